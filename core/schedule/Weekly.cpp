/*
 * Moves the week interval and the weekday mask between the record and the trigger's Weekly union
 * member, beside the base's start.
 */
#include "Weekly.h"

namespace Schedule {
void Weekly::ReadTrigger(const TASK_TRIGGER &trigger)
{
    Read_Start(trigger);
    WeeksInterval = trigger.Type.Weekly.WeeksInterval;
    DaysOfTheWeek = trigger.Type.Weekly.rgfDaysOfTheWeek;
}

void Weekly::WriteTrigger(TASK_TRIGGER &trigger) const
{
    Write_Start(trigger);
    trigger.Type.Weekly.WeeksInterval = WeeksInterval;
    trigger.Type.Weekly.rgfDaysOfTheWeek = DaysOfTheWeek;
}
}
