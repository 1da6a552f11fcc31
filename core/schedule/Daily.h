/*
 * Adds a day interval to the start data kept by the base class.
 */
#pragma once
// A work item that runs every DaysInterval days.

#include "BaseTimeDataImpl.h"

namespace Schedule {
class Daily : public BaseTimeDataImpl {
public:
    Daily() = default;
    Daily(const Daily &) = default;
    Daily &operator=(const Daily &other)
    {
        BaseTimeDataImpl::operator=(other);
        return *this;
    }
    virtual ~Daily() = default;

    // Reads the Daily member of the trigger's type union, so the trigger must be a daily one.
    void ReadTrigger(const TASK_TRIGGER &trigger) override;
    void WriteTrigger(TASK_TRIGGER &trigger) const override;

    WORD DaysInterval = 0;
};
}
