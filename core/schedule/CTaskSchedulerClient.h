#pragma once
// One Task Scheduler 1.0 work item by name: whether it exists, reading it with its
// first trigger, deleting it, and saving it from a daily, weekly or monthly schedule.

#include <windows.h>
#include <mstask.h>
#include <string>
#include "Daily.h"
#include "MonthlyByDay.h"
#include "Weekly.h"

class CTaskSchedulerClient {
public:
    explicit CTaskSchedulerClient(const wchar_t *task_name);
    CTaskSchedulerClient(const CTaskSchedulerClient &) = delete;
    CTaskSchedulerClient &operator=(const CTaskSchedulerClient &) = delete;

    // Schedule::CouldNotLoadTask when the Task Scheduler cannot be reached at all.
    bool TaskExists();
    // Schedule::CouldNotLoadTask on any failure.
    void LoadTask();
    // Nothing escapes these two; a failed save is logged.
    void DeleteTask();
    void SaveTask();

    Schedule::Daily GetDaily();
    Schedule::Weekly GetWeekly();
    Schedule::MonthlyByDay GetMonthlyByDay();
    void SetDaily(const Schedule::Daily &daily);
    void SetWeekly(const Schedule::Weekly &weekly);
    void SetMonthlyByDay(const Schedule::MonthlyByDay &monthly);

    // TASK_FLAG_RUN_ONLY_IF_LOGGED_ON | TASK_FLAG_KILL_IF_GOING_ON_BATTERIES |
    // TASK_FLAG_DONT_START_IF_ON_BATTERIES
    static const DWORD TASK_ITEM_FLAGS_BASE = 0x20C0;
    DWORD Item_Flags() const;

    bool Loaded;
    bool Disabled;
    bool DeleteWhenDone;
    std::wstring Name;
    std::wstring Parameters;
    std::wstring WorkingDirectory;
    std::wstring Comment;
    std::wstring ApplicationName;
    std::wstring TriggerText;
    TASK_TRIGGER Trigger;

private:
    void Take_Strings(const Schedule::BaseDataImpl &data);
    template <typename T> T Get_Schedule();
    static HRESULT Create_Scheduler(ITaskScheduler **scheduler);
    HRESULT Save_Into(ITaskScheduler *scheduler);
};
