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
    // How a save ended: saved whole; saved, but without the highest run level (Windows then
    // does not start the program from it as administrator); or not saved.
    enum Save_Outcome { SAVE_DONE, SAVE_NOT_HIGHEST, SAVE_FAILED };
    // Nothing escapes these two; a failed save is logged.
    void DeleteTask();
    Save_Outcome SaveTask();

    Schedule::Daily GetDaily();
    Schedule::Weekly GetWeekly();
    Schedule::MonthlyByDay GetMonthlyByDay();
    Save_Outcome SetDaily(const Schedule::Daily &daily);
    Save_Outcome SetWeekly(const Schedule::Weekly &weekly);
    Save_Outcome SetMonthlyByDay(const Schedule::MonthlyByDay &monthly);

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
