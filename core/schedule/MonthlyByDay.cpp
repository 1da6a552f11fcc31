#include "MonthlyByDay.h"

namespace Schedule {
void MonthlyByDay::ReadTrigger(const TASK_TRIGGER &trigger)
{
    StartHour = trigger.wStartHour;
    StartMinute = trigger.wStartMinute;
    Days = trigger.Type.MonthlyDate.rgfDays;
    Months = trigger.Type.MonthlyDate.rgfMonths;
}

void MonthlyByDay::WriteTrigger(TASK_TRIGGER &trigger) const
{
    trigger.wStartHour = StartHour;
    trigger.wStartMinute = StartMinute;
    trigger.Type.MonthlyDate.rgfDays = Days;
    trigger.Type.MonthlyDate.rgfMonths = Months;
}
}
