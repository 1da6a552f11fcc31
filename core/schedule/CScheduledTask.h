#pragma once
// The scheduled scan: its settings as read from Schedule\Scan, and the Task Scheduler
// work item "Quillmark Hivekeeper" that starts the program with "-scan".

#include <windows.h>
#include <string>
#include "CTaskSchedulerClient.h"
#include "DailySettings.h"
#include "MonthlySettings.h"
#include "Product_Settings.h"
#include "ServiceController.h"
#include "WeeklySettings.h"

enum CScheduledTask_Type {
    SCHEDULE_NONE = 0,
    SCHEDULE_DAILY = 1,
    SCHEDULE_WEEKLY = 2,
    SCHEDULE_MONTHLY = 3
};

class CScheduledTask {
public:
    // When the Schedule service and the work item are looked at: at once, or by Check_Task.
    enum Task_Check { CHECK_NOW, CHECK_LATER };
    // Nothing escapes: it runs while the program's global objects are built.
    explicit CScheduledTask(Task_Check when = CHECK_NOW);
    ~CScheduledTask();
    CScheduledTask(const CScheduledTask &) = delete;
    CScheduledTask &operator=(const CScheduledTask &) = delete;

    // Starts the Schedule service when it is stopped and takes the type from the work item.
    // Runs on any thread, with COM of its own; nothing escapes.
    void Check_Task();
    void InitSettings();
    void ReadSettings();
    void ReadDaily(HKEY scan_key);
    void ReadWeekly(HKEY scan_key);
    void ReadMonthly(HKEY scan_key);
    // Replaces the work item from the type and the records, or deletes it for
    // SCHEDULE_NONE. Runs on any thread; nothing escapes. How the save ended (SAVE_DONE for
    // a deletion).
    CTaskSchedulerClient::Save_Outcome ApplySchedule();

    // Days_Of_Week (bit 0 Monday) to the Task Scheduler's mask (bit 0 Sunday) and back.
    static WORD Days_To_Task_Scheduler(unsigned days_of_week);
    static unsigned Days_From_Task_Scheduler(WORD days);
    // the lowest day (1-31) of a day-of-month mask, 1 when none is set
    static unsigned Lowest_Day(DWORD days);

    static const wchar_t *Task_Name() { return L"Quillmark Hivekeeper"; }
    static std::wstring Settings_Key() { return Product_Settings::Subkey_Path(Product_Settings::Schedule); }

    int type;
    Schedule::DailySettings daily_settings;
    Schedule::WeeklySettings weekly_settings;
    Schedule::MonthlySettings monthly_settings;

private:
    void Check_Service_And_Task();
    void Take_Type_From_Task();

    bool com_initialized;
    WindowsSystemWrapers::ServiceController service;
    CTaskSchedulerClient client;
    Schedule::Daily daily;
    Schedule::Weekly weekly;
    Schedule::MonthlyByDay monthly;
    std::wstring program_folder;
    std::wstring program_path;
};
