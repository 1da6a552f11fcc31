/*
 * Keeps the scan's schedule in step with the Task Scheduler. Construction fills the settings with
 * defaults, then from the registry; a check then lets the work item's trigger overrule the type
 * and that kind's settings. ApplySchedule goes the other way, from the type and settings to the
 * work item, and the registry is only read here. Construction, check and save each initialize COM
 * for themselves, because COM counts per thread and they may run on different ones.
 */
#include "CScheduledTask.h"

#include <objbase.h>
#include <cstring>
#include "ADate_Time.h"
#include "ARegistry.h"
#include "CProgramLog.h"
#include "CouldNotLoadTask.h"
#include "Registry_Key.h"

namespace {
const wchar_t Log_Text[] = L"Scheduler service";

bool Open_Existing(HKEY parent, const wchar_t *path, HKEY &key)
{
    // Full access is asked for, so a key the user may read but not change counts as not there.
    return RegOpenKeyExW(parent, path, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS;
}

// only a stored DWORD: a value of another type or size keeps the setting's default
bool Read_Dword(HKEY key, const wchar_t *name, unsigned &value)
{
    DWORD data = 0;
    if (!ReadDwordValue(key, name, data))
        return false;
    value = data;
    return true;
}

// the settings' date of a work item: its start time on a fixed day
unsigned Start_Date(const Schedule::BaseTimeDataImpl &item)
{
    // Only the time matters: an item at 14:30 becomes 14:30 on the fixed day, and Set_Start later
    // takes just the hour and minute back out.
    SYSTEMTIME time = {};
    time.wYear = 2009;
    time.wMonth = 1;
    time.wDay = 1;
    time.wHour = item.StartHour;
    time.wMinute = item.StartMinute;
    return ADate_Time(time).Get_Value();
}

// Assignment carries the program's strings only, so the start time comes over by hand;
// each kind copies its own trigger fields.
template <typename Item>
void Take_Item(Item &target, const Item &read)
{
    target = read;
    target.StartMinute = read.StartMinute;
    target.StartHour = read.StartHour;
}

// The way back from Start_Date: the day in the settings' date is dropped.
void Set_Start(Schedule::BaseTimeDataImpl &item, unsigned date)
{
    ADate_Time start(date);
    item.StartHour = static_cast<WORD>(start.Hour());
    item.StartMinute = static_cast<WORD>(start.Minute());
}

bool Com_Succeeded(HRESULT result)
{
    // S_FALSE means COM was already initialized on this thread, and it needs its CoUninitialize
    // just as S_OK does. A failure, such as a different threading model, must not be paired with
    // one.
    return result == S_OK || result == S_FALSE;
}
}

// The settings are read before the work item is checked, so that the item has the last word on the
// type. Each step catches its own exceptions, so a failed one does not keep the later ones from
// running.
CScheduledTask::CScheduledTask(Task_Check when)
    : type(SCHEDULE_NONE), com_initialized(false), service(L"Schedule"), client(Task_Name())
{
    try {
        InitSettings();
    } catch (...) {
        type = SCHEDULE_NONE;
    }
    com_initialized = Com_Succeeded(CoInitialize(nullptr));
    try {
        wchar_t path[MAX_PATH + 1] = {};
        DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        program_path.assign(path, length < MAX_PATH ? length : MAX_PATH);
        size_t slash = program_path.find_last_of(L'\\');
        // "C:\Tools\app.exe" gives "C:\Tools"; a path without a backslash gives an empty folder.
        program_folder = slash == std::wstring::npos ? std::wstring() : program_path.substr(0, slash);
    } catch (...) {
        GetProgramLog()->WriteEntry(L"can't load task", Log_Text);
    }
    if (when == CHECK_NOW)
        Check_Task();
}

void CScheduledTask::Check_Task()
{
    // The constructor's initialization does not help when this runs on another thread; on the same
    // thread this call only adds to the count.
    bool checks_initialized = Com_Succeeded(CoInitialize(nullptr));
    try {
        Check_Service_And_Task();
    } catch (...) {
        GetProgramLog()->WriteEntry(L"can't load task", Log_Text);
    }
    if (checks_initialized)
        CoUninitialize();
}

CScheduledTask::~CScheduledTask()
{
    // Pairs with the constructor's CoInitialize, which holds for the thread that made it, so the
    // object has to be destroyed on the thread that built it.
    if (com_initialized)
        CoUninitialize();
}

void CScheduledTask::Check_Service_And_Task()
{
    // Without the service the work item cannot be asked, so the type read from the registry
    // stands.
    try {
        if (!service.IsRunning())
            service.StartAutomatic();
        GetProgramLog()->WriteEntry(L"Try to run", Log_Text);
    } catch (const WindowsSystemWrapers::ServiceErrors &error) {
        const char *what = error.what();
        std::wstring wide(what, what + strlen(what));
        GetProgramLog()->WriteEntry(L"can't load service", wide.c_str());
        return;
    }

    try {
        // No work item means no schedule, whatever the registry says. When the Task Scheduler
        // cannot be reached, TaskExists throws instead and the type is left as it was.
        if (!client.TaskExists()) {
            type = SCHEDULE_NONE;
            return;
        }
        if (!client.Loaded)
            client.LoadTask();
        Take_Type_From_Task();
        GetProgramLog()->WriteEntry(L"Set type", Log_Text);
    } catch (const Schedule::CouldNotLoadTask &) {
        GetProgramLog()->WriteEntry(L"can't load task", Log_Text);
    }
}

void CScheduledTask::Take_Type_From_Task()
{
    switch (client.Trigger.TriggerType) {
    case TASK_TIME_TRIGGER_DAILY: {
        Schedule::Daily read = client.GetDaily();
        Take_Item(daily, read);
        daily.DaysInterval = read.DaysInterval;
        daily_settings.Date = Start_Date(read);
        // The item's own interval goes into the work item record only; the settings count 1, as
        // ApplySchedule saves an interval of 1.
        daily_settings.Every_Count = 1;
        type = SCHEDULE_DAILY;
        break;
    }
    case TASK_TIME_TRIGGER_WEEKLY: {
        Schedule::Weekly read = client.GetWeekly();
        Take_Item(weekly, read);
        weekly.WeeksInterval = read.WeeksInterval;
        weekly.DaysOfTheWeek = read.DaysOfTheWeek;
        weekly_settings.Date = Start_Date(read);
        weekly_settings.Every_Count = 1;
        // The settings number the days from Monday and the trigger from Sunday, so the mask cannot
        // be copied as it is.
        weekly_settings.Days_Of_Week = Days_From_Task_Scheduler(read.DaysOfTheWeek);
        type = SCHEDULE_WEEKLY;
        break;
    }
    case TASK_TIME_TRIGGER_MONTHLYDATE: {
        Schedule::MonthlyByDay read = client.GetMonthlyByDay();
        Take_Item(monthly, read);
        monthly.Days = read.Days;
        monthly.Months = read.Months;
        monthly_settings.Date = Start_Date(read);
        // For a monthly schedule Every_Count is the day of the month, not an interval. Of several
        // days in the mask only the lowest is taken.
        monthly_settings.Every_Count = Lowest_Day(read.Days);
        monthly_settings.Months = 4095;
        type = SCHEDULE_MONTHLY;
        break;
    }
    default:
        // Any other trigger, such as one that runs once or at logon, shows as no schedule;
        // applying that type unchanged deletes the item.
        type = SCHEDULE_NONE;
        break;
    }
}

void CScheduledTask::InitSettings()
{
    // The defaults have to be set before ReadSettings, which returns early when a key is missing
    // and leaves the records as they are here.
    unsigned now = ADate_Time::Now().Get_Value();
    daily_settings = Schedule::DailySettings();
    weekly_settings = Schedule::WeeklySettings();
    monthly_settings = Schedule::MonthlySettings();
    daily_settings.Date = now;
    weekly_settings.Date = now;
    monthly_settings.Date = now;
    ReadSettings();
}

void CScheduledTask::ReadSettings()
{
    Registry_Key schedule_key;
    if (!Open_Existing(HKEY_CURRENT_USER, Settings_Key().c_str(), *schedule_key.Receive())) {
        type = SCHEDULE_NONE;
        return;
    }
    Registry_Key scan_key;
    if (!Open_Existing(schedule_key.Get(), L"Scan", *scan_key.Receive())) {
        type = SCHEDULE_NONE;
        return;
    }
    unsigned stored_type = 0;
    // The null name stands for the key's default value, which holds the type. Without it the three
    // kinds are not read and keep their defaults.
    if (!Read_Dword(scan_key.Get(), nullptr, stored_type)) {
        type = SCHEDULE_NONE;
    } else {
        // kept as read, unknown values included
        type = static_cast<int>(stored_type);
        ReadDaily(scan_key.Get());
        ReadWeekly(scan_key.Get());
        ReadMonthly(scan_key.Get());
    }
}

namespace {
// A kind's own stored value besides the common ones.
struct Own_Value {
    // The value points into the settings record being read, and missing is written there when no
    // DWORD is stored.
    const wchar_t *name;
    unsigned *value;
    unsigned missing;
};

// Date and Every_Count, which every kind of schedule stores, and the kind's own value if
// it has one; a missing value keeps its default.
template <typename Settings>
void Read_Kind(HKEY scan_key, const wchar_t *name, Settings &settings, const Own_Value *own = nullptr)
{
    // Without the kind's key the record stays untouched; with it, each value that cannot be read
    // is set to its default one by one.
    Registry_Key key;
    if (!Open_Existing(scan_key, name, *key.Receive()))
        return;
    if (!Read_Dword(key.Get(), L"Date", settings.Date))
        settings.Date = ADate_Time::Now().Get_Value();
    if (!Read_Dword(key.Get(), L"Every_Count", settings.Every_Count))
        settings.Every_Count = 1;
    if (own && !Read_Dword(key.Get(), own->name, *own->value))
        *own->value = own->missing;
}
}

void CScheduledTask::ReadDaily(HKEY scan_key)
{
    Read_Kind(scan_key, L"Daily", daily_settings);
}

void CScheduledTask::ReadWeekly(HKEY scan_key)
{
    // 127 has the seven low bits set, Monday to Sunday, so a missing value means every day.
    const Own_Value days = {L"Days_Of_Week", &weekly_settings.Days_Of_Week, 127};
    Read_Kind(scan_key, L"Weekly", weekly_settings, &days);
}

void CScheduledTask::ReadMonthly(HKEY scan_key)
{
    const Own_Value months = {L"Months", &monthly_settings.Months, 4095};
    Read_Kind(scan_key, L"Monthly", monthly_settings, &months);
}

// Monday and Sunday, 0x41, give 0x02 for Monday and 0x01 for Sunday, together 0x03. Bits above the
// seventh are dropped.
WORD CScheduledTask::Days_To_Task_Scheduler(unsigned days_of_week)
{
    // Monday..Saturday move up one bit; Sunday (bit 6) becomes bit 0
    WORD days = static_cast<WORD>((days_of_week & 0x3F) << 1);
    if (days_of_week & 0x40)
        days |= 0x01;
    return days;
}

unsigned CScheduledTask::Days_From_Task_Scheduler(WORD days)
{
    // The inverse: 0x03 gives 0x01 from the shift and 0x40 for Sunday, 0x41 again.
    unsigned days_of_week = (days >> 1) & 0x3F;
    if (days & 0x01)
        days_of_week |= 0x40;
    return days_of_week;
}

unsigned CScheduledTask::Lowest_Day(DWORD days)
{
    // Day n is bit n - 1, so 0x4000, bit 14, gives 15.
    for (unsigned day = 1; day <= 31; ++day) {
        if (days & (1u << (day - 1)))
            return day;
    }
    return 1;
}

CTaskSchedulerClient::Save_Outcome CScheduledTask::ApplySchedule()
{
    bool initialized = Com_Succeeded(CoInitialize(nullptr));
    CTaskSchedulerClient::Save_Outcome outcome = CTaskSchedulerClient::SAVE_DONE;
    try {
        GetProgramLog()->WriteEntry(L"save", Log_Text);
        Schedule::BaseTimeDataImpl *target = nullptr;
        switch (type) {
        case SCHEDULE_NONE:
            // DeleteTask reports no result, so the outcome stays SAVE_DONE even if the deletion
            // failed.
            client.DeleteTask();
            break;
        case SCHEDULE_DAILY:
            Set_Start(daily, daily_settings.Date);
            daily.DaysInterval = 1;
            target = &daily;
            break;
        case SCHEDULE_WEEKLY:
            Set_Start(weekly, weekly_settings.Date);
            weekly.DaysOfTheWeek = Days_To_Task_Scheduler(weekly_settings.Days_Of_Week);
            // A weekly trigger without a day would have nothing to start on; 0x02 is Monday in the
            // Task Scheduler's mask.
            if (weekly.DaysOfTheWeek == 0)
                weekly.DaysOfTheWeek = 0x02;
            weekly.WeeksInterval = 1;
            target = &weekly;
            break;
        case SCHEDULE_MONTHLY: {
            Set_Start(monthly, monthly_settings.Date);
            // a day read from the registry may lie outside the month: keep it in 1..31
            unsigned day = monthly_settings.Every_Count;
            if (day < 1)
                day = 1;
            if (day > 31)
                day = 31;
            // Day 1 gives 0x1 and day 31 gives 0x40000000; the clamp above keeps the shift inside
            // the mask.
            monthly.Days = 1u << (day - 1);
            monthly.Months = 0xFFF;
            target = &monthly;
            break;
        }
        // An unknown type, which ReadSettings lets through, leaves target null: the work item is
        // neither saved nor deleted.
        default:
            break;
        }
        if (target) {
            target->ApplicationName = program_path;
            target->WorkingDirectory = program_folder;
            // The trigger's description as the last LoadTask read it, so it tells of the earlier
            // schedule and is empty when nothing was loaded.
            target->Comment = client.TriggerText;
            target->Parameters = L"-scan";
            // The setters differ by kind, so the address tells which record was prepared.
            if (target == &daily)
                outcome = client.SetDaily(daily);
            else if (target == &weekly)
                outcome = client.SetWeekly(weekly);
            else
                outcome = client.SetMonthlyByDay(monthly);
        }
    } catch (...) {
        outcome = CTaskSchedulerClient::SAVE_FAILED;
        GetProgramLog()->WriteEntry(L"Scheduler service can not save task", L"");
    }
    if (initialized)
        CoUninitialize();
    return outcome;
}
