/*
 * Moves the day and month bit masks between the record and the trigger's MonthlyDate union member,
 * beside the base's start.
 */
#include "MonthlyByDay.h"

namespace Schedule {
void MonthlyByDay::ReadTrigger(const TASK_TRIGGER &trigger)
{
    Read_Start(trigger);
    Days = trigger.Type.MonthlyDate.rgfDays;
    Months = trigger.Type.MonthlyDate.rgfMonths;
}

void MonthlyByDay::WriteTrigger(TASK_TRIGGER &trigger) const
{
    Write_Start(trigger);
    trigger.Type.MonthlyDate.rgfDays = Days;
    trigger.Type.MonthlyDate.rgfMonths = Months;
}
}
