/*
 * Carries the day interval, and through the base class the start, between record and trigger.
 */
#include "Daily.h"

namespace Schedule {
void Daily::ReadTrigger(const TASK_TRIGGER &trigger)
{
    Read_Start(trigger);
    DaysInterval = trigger.Type.Daily.DaysInterval;
}

void Daily::WriteTrigger(TASK_TRIGGER &trigger) const
{
    Write_Start(trigger);
    trigger.Type.Daily.DaysInterval = DaysInterval;
}
}
