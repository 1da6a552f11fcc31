#pragma once
// The program's work item as the Task Scheduler itself reads it back, and the wait for
// the scheduler's service, for the tests that save a schedule.

#include <windows.h>
#include <mstask.h>
#include <objbase.h>
#include <string>
#include "CScheduledTask.h"
#include "Registered_Task.h"
#include "ServiceController.h"

struct Task_Item {
    bool exists = false;
    DWORD flags = 0;
    TASK_TRIGGER trigger = {};
    std::wstring application;
    std::wstring parameters;
};

// needs COM started by the caller
inline Task_Item Read_Task_Item(const wchar_t *name = CScheduledTask::Task_Name())
{
    Task_Item item;
    ITaskScheduler *scheduler = nullptr;
    if (FAILED(CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_ALL, IID_ITaskScheduler,
                                reinterpret_cast<void **>(&scheduler))))
        return item;
    ITask *task = nullptr;
    if (SUCCEEDED(scheduler->Activate(name, IID_ITask, reinterpret_cast<IUnknown **>(&task)))) {
        item.exists = true;
        task->GetFlags(&item.flags);
        LPWSTR text = nullptr;
        if (SUCCEEDED(task->GetApplicationName(&text))) {
            item.application = text;
            CoTaskMemFree(text);
        }
        if (SUCCEEDED(task->GetParameters(&text))) {
            item.parameters = text;
            CoTaskMemFree(text);
        }
        ITaskTrigger *trigger = nullptr;
        if (SUCCEEDED(task->GetTrigger(0, &trigger))) {
            item.trigger.cbTriggerSize = sizeof(TASK_TRIGGER);
            trigger->GetTrigger(&item.trigger);
            trigger->Release();
        }
        task->Release();
    }
    scheduler->Release();
    return item;
}

// The prefix is the tests': a work item left by a run that stopped half-way goes, both as
// the 1.0 interfaces and as the 2.0 ones hold it. Needs COM started by the caller.
inline void Remove_Task_Item(const wchar_t *name = CScheduledTask::Task_Name())
{
    ITaskScheduler *scheduler = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_ALL, IID_ITaskScheduler,
                                   reinterpret_cast<void **>(&scheduler)))) {
        scheduler->Delete(name);
        scheduler->Release();
    }
    Registered_Task::Delete(name);
}

inline bool Scheduler_Runs()
{
    try {
        WindowsSystemWrapers::ServiceController service(L"Schedule");
        return service.IsRunning();
    } catch (...) {
        return false;
    }
}

// A schedule object starts the service; the service database can be locked for a moment
// after the prefix started, so it is asked again for a few seconds.
inline bool Wait_For_Scheduler()
{
    for (int attempt = 0; attempt < 10 && !Scheduler_Runs(); ++attempt) {
        CScheduledTask starter;
        if (!Scheduler_Runs())
            Sleep(1000);
    }
    return Scheduler_Runs();
}
