#pragma once
// A work item that runs on chosen days every WeeksInterval weeks; DaysOfTheWeek is in
// the Task Scheduler's order (bit 0 Sunday ... bit 6 Saturday).

#include "BaseTimeDataImpl.h"

namespace Schedule {
class Weekly : public BaseTimeDataImpl {
public:
    Weekly() = default;
    Weekly(const Weekly &) = default;
    Weekly &operator=(const Weekly &other)
    {
        BaseTimeDataImpl::operator=(other);
        return *this;
    }
    virtual ~Weekly() = default;

    void ReadTrigger(const TASK_TRIGGER &trigger) override;
    void WriteTrigger(TASK_TRIGGER &trigger) const override;

    WORD WeeksInterval = 0;
    WORD DaysOfTheWeek = 0;
};
}
