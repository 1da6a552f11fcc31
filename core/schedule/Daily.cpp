#include "Daily.h"

namespace Schedule {
void Daily::ReadTrigger(const TASK_TRIGGER &trigger)
{
    StartHour = trigger.wStartHour;
    StartMinute = trigger.wStartMinute;
    DaysInterval = trigger.Type.Daily.DaysInterval;
}

void Daily::WriteTrigger(TASK_TRIGGER &trigger) const
{
    trigger.wStartHour = StartHour;
    trigger.wStartMinute = StartMinute;
    trigger.Type.Daily.DaysInterval = DaysInterval;
}
}
