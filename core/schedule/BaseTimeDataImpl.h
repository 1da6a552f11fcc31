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
};
}
