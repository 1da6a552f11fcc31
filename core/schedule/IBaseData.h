#pragma once
// A schedule that can be copied out of and into a Task Scheduler trigger record.

#include <windows.h>
#include <mstask.h>

namespace Schedule {
class IBaseData {
public:
    virtual void ReadTrigger(const TASK_TRIGGER &trigger) = 0;
    // puts the record's own fields back and touches nothing else of the trigger
    virtual void WriteTrigger(TASK_TRIGGER &trigger) const = 0;

protected:
    ~IBaseData() = default;
};
}
