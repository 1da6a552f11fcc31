#pragma once
// A work item that runs on days of the month (bit 0 = day 1) in chosen months.

#include "BaseTimeDataImpl.h"

namespace Schedule {
class MonthlyByDay : public BaseTimeDataImpl {
public:
    MonthlyByDay() = default;
    MonthlyByDay(const MonthlyByDay &) = default;
    MonthlyByDay &operator=(const MonthlyByDay &other)
    {
        BaseTimeDataImpl::operator=(other);
        return *this;
    }
    virtual ~MonthlyByDay() = default;

    void ReadTrigger(const TASK_TRIGGER &trigger) override;
    void WriteTrigger(TASK_TRIGGER &trigger) const override;

    DWORD Days = 0;
    WORD Months = 0;
};
}
