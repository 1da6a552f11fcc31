#include "Weekly.h"

namespace Schedule {
void Weekly::ReadTrigger(const TASK_TRIGGER &trigger)
{
    StartHour = trigger.wStartHour;
    StartMinute = trigger.wStartMinute;
    WeeksInterval = trigger.Type.Weekly.WeeksInterval;
    DaysOfTheWeek = trigger.Type.Weekly.rgfDaysOfTheWeek;
}

void Weekly::WriteTrigger(TASK_TRIGGER &trigger) const
{
    trigger.wStartHour = StartHour;
    trigger.wStartMinute = StartMinute;
    trigger.Type.Weekly.WeeksInterval = WeeksInterval;
    trigger.Type.Weekly.rgfDaysOfTheWeek = DaysOfTheWeek;
}
}
