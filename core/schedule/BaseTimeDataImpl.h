#pragma once
// A scheduled work item that starts at a time of day.

#include "BaseDataImpl.h"

namespace Schedule {
class BaseTimeDataImpl : public BaseDataImpl {
public:
    WORD StartMinute = 0;
    WORD StartHour = 0;

protected:
    BaseTimeDataImpl() = default;
    BaseTimeDataImpl(const BaseTimeDataImpl &) = default;
    BaseTimeDataImpl &operator=(const BaseTimeDataImpl &other)
    {
        BaseDataImpl::operator=(other);
        return *this;
    }
    ~BaseTimeDataImpl() = default;

    // the start time, the part of the trigger every kind shares
    void Read_Start(const TASK_TRIGGER &trigger)
    {
        StartHour = trigger.wStartHour;
        StartMinute = trigger.wStartMinute;
    }
    void Write_Start(TASK_TRIGGER &trigger) const
    {
        trigger.wStartHour = StartHour;
        trigger.wStartMinute = StartMinute;
    }
};
}
