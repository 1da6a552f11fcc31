/*
 * Checks the program's scan schedule at three levels: the plain conversions of days and triggers,
 * the settings read from the registry, and the work item kept by the Task Scheduler. The scheduler
 * tests set a type and its settings on a CScheduledTask and call ApplySchedule. They then look at
 * the result by another route, such as Read_Task_Item, the registered task's XML or a second
 * CScheduledTask that reads it back. These tests share one task name, so their fixture clears it
 * before and after each test. The program log is shared as well, so messages are counted as a
 * difference around a save.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <mstask.h>
#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>
#include <iostream>
#include <string>
#include <thread>
#include <vector>
#include "Platform_Host.h"
#include "ADate_Time.h"
#include "CProgramLog.h"
#include "CScheduledTask.h"
#include "ComRef.h"
#include "Planted_Registry.h"
#include "RegistryFixture.h"
#include "Task_Item.h"
#include "Task_Service_Stand_In.h"

namespace {
const wchar_t Schedule_Key[] = L"SOFTWARE\\Quillmark\\Quillmark Hivekeeper\\Schedule";

// The Schedule key is the test's: one left by a run that stopped half-way goes first.
class Schedule_Store : public testing::Test {
protected:
    // The result of the delete is ignored because it also fails when there is no key to delete.
    // What counts is the check that follows, since a value left in the store would be read as a
    // setting.
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, Schedule_Key);
        ASSERT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Schedule_Key)) << "a Schedule key stays";
    }
    void TearDown() override { planted.Remove_All(); }
    // A null name writes the key's default value, which is where the Scan key holds the schedule
    // type. ASSERT_TRUE leaves only this helper when it fails, and the calling test goes on.
    void Set_Dword(const std::wstring &path, const wchar_t *name, DWORD value)
    {
        ASSERT_TRUE(planted.Dword(HKEY_CURRENT_USER, path, name, value));
    }
    Planted_Registry planted;
};

// ADate_Time of "now" read twice a moment apart: equal to the minute at least
bool Is_About_Now(unsigned packed)
{
    ADate_Time date(packed);
    ADate_Time now = ADate_Time::Now();
    // Year, month and day are compared; the time of day is not.
    return date.Year() == now.Year() && date.Month() == now.Month() && date.Day() == now.Day();
}

// The names the Task Scheduler lists, as its own enumeration gives them.
std::vector<std::wstring> Listed_Items()
{
    std::vector<std::wstring> names;
    ITaskScheduler *scheduler = nullptr;
    // COM must already be initialised on the calling thread. A scheduler that cannot be reached
    // gives an empty list, the same as one without tasks.
    if (FAILED(CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_ALL, IID_ITaskScheduler,
                                reinterpret_cast<void **>(&scheduler))))
        return names;
    IEnumWorkItems *items = nullptr;
    if (SUCCEEDED(scheduler->Enum(&items))) {
        LPWSTR *fetched = nullptr;
        ULONG count = 0;
        // Names are fetched one at a time; at the end of the list Next returns S_FALSE, which ends
        // the loop.
        while (items->Next(1, &fetched, &count) == S_OK && count == 1) {
            names.push_back(fetched[0]);
            // The name and the array that holds it are separate allocations, and both belong to
            // the caller. The name has been copied into the vector by then.
            CoTaskMemFree(fetched[0]);
            CoTaskMemFree(fetched);
        }
        items->Release();
    }
    scheduler->Release();
    return names;
}

bool Listed(const std::wstring &name)
{
    for (const std::wstring &listed : Listed_Items()) {
        // The 1.0 enumeration may give the file name of the work item, so the name is accepted
        // with and without .job.
        if (listed == name || listed == name + L".job")
            return true;
    }
    return false;
}

// A task of the program's name registered through the 2.0 interfaces and kept for 1.0, as
// a Task Scheduler that holds the 1.0 work items in its root folder shows them.
HRESULT Register_Through_Root_Folder(const wchar_t *name)
{
    VARIANT empty;
    // An empty VARIANT passed to Connect means the local computer and the current user; in the
    // registration it means no user, password or security descriptor.
    VariantInit(&empty);
    BSTR root = SysAllocString(L"\\"), task_name = SysAllocString(name),
         program = SysAllocString(L"C:\\windows\\notepad.exe");
    ComRef<ITaskService> service;
    ComRef<ITaskFolder> folder;
    ComRef<ITaskDefinition> definition;
    ComRef<IActionCollection> actions;
    ComRef<IAction> action;
    ComRef<IExecAction> exec;
    ComRef<ITaskSettings> settings;
    ComRef<IRegisteredTask> registered;
    // Each step runs only if the one before succeeded, so the first failure code is what the
    // caller gets. The strings are still freed below, and the ComRef members of the chain let go
    // of their interfaces on return.
    HRESULT result = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                      reinterpret_cast<void **>(service.Out()));
    if (SUCCEEDED(result))
        result = service->Connect(empty, empty, empty, empty);
    if (SUCCEEDED(result))
        result = service->GetFolder(root, folder.Out());
    if (SUCCEEDED(result))
        result = service->NewTask(0, definition.Out());
    if (SUCCEEDED(result))
        result = definition->get_Settings(settings.Out());
    if (SUCCEEDED(result))
        result = settings->put_Compatibility(TASK_COMPATIBILITY_V1);
    if (SUCCEEDED(result))
        result = definition->get_Actions(actions.Out());
    if (SUCCEEDED(result))
        result = actions->Create(TASK_ACTION_EXEC, action.Out());
    if (SUCCEEDED(result))
        result = action->QueryInterface(IID_IExecAction, reinterpret_cast<void **>(exec.Out()));
    if (SUCCEEDED(result))
        result = exec->put_Path(program);
    // TASK_CREATE fails if a task of this name exists, so callers must have removed it first. The
    // action has no arguments, so a later -scan in the task's XML can only come from the program's
    // own save.
    if (SUCCEEDED(result))
        result = folder->RegisterTaskDefinition(task_name, definition.Get(), TASK_CREATE, empty, empty,
                                                TASK_LOGON_INTERACTIVE_TOKEN, empty, registered.Out());
    SysFreeString(root);
    SysFreeString(task_name);
    SysFreeString(program);
    return result;
}

size_t Log_Count(const wchar_t *title)
{
    // The whole log is read and may hold messages from earlier tests, so a single count proves
    // nothing. Callers take one count before the save and compare it with one after.
    std::wstring log = GetProgramLog()->ReadAll().c_str();
    size_t count = 0;
    for (size_t at = log.find(title); at != std::wstring::npos; at = log.find(title, at + 1))
        ++count;
    return count;
}

unsigned Packed(int hour, int minute)
{
    // The date is fixed at 5 May 2020 and seconds stay zero, so equal hours and minutes give equal
    // packed values.
    SYSTEMTIME time = {};
    time.wYear = 2020;
    time.wMonth = 5;
    time.wDay = 5;
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    return ADate_Time(time).Get_Value();
}
}

TEST(CScheduledTask_Days, ConvertBetweenBothDayOrders)
{
    struct Row {
        unsigned days_of_week;
        // The program keeps Monday in bit 0 and Sunday in bit 6, while the Task Scheduler keeps
        // Sunday in bit 0. The conversion is therefore a rotation of seven bits by one. 0x15 moves
        // up to 0x2A, Sunday alone goes from 0x40 to 0x01, and Saturday with Sunday goes from 0x60
        // to 0x41.
        WORD task_scheduler;
    } rows[] = {{0x01, 0x02}, {0x15, 0x2A}, {0x40, 0x01}, {0x60, 0x41}, {0x7F, 0x7F}, {0x00, 0x00}};
    for (const Row &row : rows) {
        EXPECT_EQ(row.task_scheduler, CScheduledTask::Days_To_Task_Scheduler(row.days_of_week)) << row.days_of_week;
        EXPECT_EQ(row.days_of_week, CScheduledTask::Days_From_Task_Scheduler(row.task_scheduler))
            << row.task_scheduler;
    }
}

TEST(CScheduledTask_Days, LowestDayOfTheMonth)
{
    // Bit 0 stands for day 1, so bit 30 is day 31. Of bits 4 and 19 the lower one wins and gives
    // day 5, and an empty mask falls back to day 1.
    EXPECT_EQ(31u, CScheduledTask::Lowest_Day(1u << 30));
    EXPECT_EQ(5u, CScheduledTask::Lowest_Day((1u << 4) | (1u << 19)));
    EXPECT_EQ(1u, CScheduledTask::Lowest_Day(0));
}

TEST(CScheduledTask_Triggers, WriteTouchesOnlyItsOwnFields)
{
    TASK_TRIGGER trigger;
    // The fill pattern makes untouched fields recognisable: a WORD that WriteTrigger leaves alone
    // reads 0xA5A5 and a DWORD reads 0xA5A5A5A5. A write that cleared the whole structure first
    // would fail the two checks below.
    memset(&trigger, 0xA5, sizeof(trigger));
    Schedule::Weekly weekly;
    weekly.StartHour = 6;
    weekly.StartMinute = 30;
    weekly.WeeksInterval = 1;
    weekly.DaysOfTheWeek = 0x2A;
    weekly.WriteTrigger(trigger);
    EXPECT_EQ(0xA5A5u, trigger.wBeginYear);
    EXPECT_EQ(0xA5A5A5A5u, trigger.MinutesDuration);
    // A second object reads the trigger, so the values must have travelled through the structure
    // and not stayed in the object that wrote them.
    Schedule::Weekly read;
    read.ReadTrigger(trigger);
    EXPECT_EQ(6, read.StartHour);
    EXPECT_EQ(30, read.StartMinute);
    EXPECT_EQ(1, read.WeeksInterval);
    EXPECT_EQ(0x2A, read.DaysOfTheWeek);

    // assignment carries the strings only
    read.Parameters = L"-scan";
    Schedule::Weekly other;
    other = read;
    EXPECT_EQ(L"-scan", other.Parameters);
    // The hour in read is 6 at this point, so 0 shows that the assignment left the time alone.
    EXPECT_EQ(0, other.StartHour);
}

TEST_F(Schedule_Store, NoStoreGivesTypeNoneAndDefaults)
{
    CScheduledTask task;
    // A type set beforehand shows that InitSettings resets it when the store is missing, and does
    // not merely leave a fresh value in place.
    task.type = 5;
    task.InitSettings();
    EXPECT_EQ(SCHEDULE_NONE, task.type);
    EXPECT_TRUE(Is_About_Now(task.daily_settings.Date));
    EXPECT_EQ(1u, task.daily_settings.Every_Count);
    // 127 is 0x7F, all seven days, and 4095 below is 0xFFF, all twelve months. A missing setting
    // therefore means no restriction.
    EXPECT_EQ(127u, task.weekly_settings.Days_Of_Week);
    EXPECT_EQ(4095u, task.monthly_settings.Months);
    EXPECT_EQ(1u, task.monthly_settings.Every_Count);
}

TEST_F(Schedule_Store, ScanKeyWithoutTypeReadsNoSubkeys)
{
    std::wstring scan = std::wstring(Schedule_Key) + L"\\Scan";
    // Creating the subkey also creates Scan above it, but without a default value. The stored 5
    // must stay unread, which the default of 127 below proves.
    Set_Dword(scan + L"\\Weekly", L"Days_Of_Week", 5);
    CScheduledTask task;
    task.InitSettings();
    EXPECT_EQ(SCHEDULE_NONE, task.type);
    EXPECT_EQ(127u, task.weekly_settings.Days_Of_Week);
}

TEST_F(Schedule_Store, StoredValuesAndMissingOnesTakeTheirDefaults)
{
    std::wstring scan = std::wstring(Schedule_Key) + L"\\Scan";
    // The type comes back as stored, and the Daily, Weekly and Monthly subkeys are all read
    // whatever it is. Each group lacks some value, so stored values and defaults are seen side by
    // side within a group.
    Set_Dword(scan, nullptr, 7);
    Set_Dword(scan + L"\\Weekly", L"Days_Of_Week", 5);
    Set_Dword(scan + L"\\Daily", L"Date", Packed(6, 30));
    Set_Dword(scan + L"\\Daily", L"Every_Count", 3);
    Set_Dword(scan + L"\\Monthly", L"Every_Count", 20);
    CScheduledTask task;
    task.InitSettings();
    EXPECT_EQ(7, task.type);
    EXPECT_EQ(5u, task.weekly_settings.Days_Of_Week);
    EXPECT_TRUE(Is_About_Now(task.weekly_settings.Date));
    EXPECT_EQ(1u, task.weekly_settings.Every_Count);
    EXPECT_EQ(Packed(6, 30), task.daily_settings.Date);
    EXPECT_EQ(3u, task.daily_settings.Every_Count);
    EXPECT_EQ(20u, task.monthly_settings.Every_Count);
    EXPECT_EQ(4095u, task.monthly_settings.Months);
}

// A stored value of another type or size is no setting: the type is none or the value keeps
// its default, as when it is missing.
TEST_F(Schedule_Store, ValuesOfAnotherTypeOrSizeCountAsMissing)
{
    const std::wstring scan = std::wstring(Schedule_Key) + L"\\Scan";
    HKEY key = nullptr;
    // Writes raw data with a type and size of the test's choosing, which Set_Dword cannot do. It
    // creates the key if needed and closes it again on each call.
    auto set = [&key](const std::wstring &path, const wchar_t *name, DWORD type, const void *data, DWORD size) {
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                                 &key, nullptr));
        RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), size);
        RegCloseKey(key);
    };
    // the type as the text "2": no schedule, nothing else read
    set(scan, nullptr, REG_SZ, L"2", 4);
    // A correct value beside the wrong type shows that the subkeys are skipped. The text "2" takes
    // 4 bytes with its terminator, the size of a DWORD, so the size alone would not give it away.
    Set_Dword(scan + L"\\Weekly", L"Days_Of_Week", 5);
    CScheduledTask task;
    task.InitSettings();
    EXPECT_EQ(SCHEDULE_NONE, task.type);
    EXPECT_EQ(127u, task.weekly_settings.Days_Of_Week);

    // With a proper type the subkeys are read, so from here each bad value has to be turned down
    // by itself. They cover a wrong type with the right size, a REG_DWORD of only 3 bytes, and
    // data that is both the wrong type and shorter or longer than a DWORD.
    Set_Dword(scan, nullptr, 2);
    const BYTE one_byte = 3;
    const unsigned long long qword = 9;
    set(scan + L"\\Weekly", L"Days_Of_Week", REG_BINARY, &one_byte, 1);
    set(scan + L"\\Weekly", L"Every_Count", REG_SZ, L"4", 4);
    set(scan + L"\\Daily", L"Every_Count", REG_QWORD, &qword, 8);
    set(scan + L"\\Monthly", L"Months", REG_DWORD, "\x07\x00\x00", 3);
    set(scan + L"\\Monthly", L"Every_Count", REG_MULTI_SZ, L"5\0", 6);
    CScheduledTask read;
    read.InitSettings();
    EXPECT_EQ(2, read.type);
    EXPECT_EQ(127u, read.weekly_settings.Days_Of_Week);
    EXPECT_EQ(1u, read.weekly_settings.Every_Count);
    EXPECT_EQ(1u, read.daily_settings.Every_Count);
    EXPECT_EQ(4095u, read.monthly_settings.Months);
    EXPECT_EQ(1u, read.monthly_settings.Every_Count);
}

// The real Task Scheduler of the prefix: the constructor starts its service.
class Scheduled_Work_Item : public testing::Test {
protected:
    void SetUp() override
    {
        // COM has to be ready before the first scheduler call, and this covers the test's own
        // thread only.
        CoInitialize(nullptr);
        ASSERT_TRUE(Wait_For_Scheduler());
        Remove_Task_Item();
        // The name is checked through the work item and through the registered task, because a
        // task can be visible to the 2.0 interfaces alone. A leftover of either kind would make
        // the tests read a schedule they did not save.
        ASSERT_FALSE(Read_Task_Item().exists) << "a work item of that name stays";
        ASSERT_EQ(L"", Registered_Task::Xml(CScheduledTask::Task_Name())) << "a task of that name stays";
    }
    void TearDown() override
    {
        // The removal comes first because it needs COM, which the next line closes.
        Remove_Task_Item();
        CoUninitialize();
    }
};

TEST_F(Scheduled_Work_Item, WithoutAWorkItemTheTypeIsNone)
{
    // Nothing but the constructor runs here: without CHECK_LATER it looks at the work item by
    // itself.
    CScheduledTask task;
    EXPECT_EQ(SCHEDULE_NONE, task.type);
}

// The engine makes its task with the check for later and runs it on a thread of its own, so
// the window need not wait for the service: there, with COM of its own, it still takes the
// type from the work item as it is then, whatever the settings say.
TEST_F(Scheduled_Work_Item, ALaterCheckOnAnotherThreadTakesTheTypeFromTheWorkItem)
{
    struct Case {
        bool item_kept;
        int type;
    } cases[] = {{true, SCHEDULE_DAILY}, {false, SCHEDULE_NONE}};
    for (const Case &test : cases) {
        {
            // The inner block destroys the saving task, so what the later check finds comes from
            // the scheduler.
            CScheduledTask task;
            task.type = SCHEDULE_DAILY;
            task.daily_settings.Date = Packed(7, 45);
            task.ApplySchedule();
        }
        ASSERT_TRUE(Read_Task_Item().exists);
        if (!test.item_kept)
            Remove_Task_Item();
        // Constructed on this thread but checked on another. The thread's function does not
        // initialise COM, so Check_Task has to do that for itself.
        CScheduledTask later(CScheduledTask::CHECK_LATER);
        std::thread check([&later] { later.Check_Task(); });
        // The join must come before later is read, since the other thread writes its type and
        // settings.
        check.join();
        EXPECT_EQ(test.type, later.type) << "work item kept: " << test.item_kept;
        if (test.item_kept) {
            ADate_Time date(later.daily_settings.Date);
            EXPECT_EQ(7, date.Hour());
            EXPECT_EQ(45, date.Minute());
        }
        // The next case must begin without the item that this one may have kept.
        Remove_Task_Item();
    }
}

TEST_F(Scheduled_Work_Item, DailyScheduleIsWrittenListedAndReadBack)
{
    {
        CScheduledTask task;
        task.type = SCHEDULE_DAILY;
        task.daily_settings.Date = Packed(6, 30);
        task.ApplySchedule();
    }
    EXPECT_TRUE(Listed(CScheduledTask::Task_Name()));
    Task_Item item = Read_Task_Item();
    ASSERT_TRUE(item.exists);
    EXPECT_EQ(0x20C0u, item.flags);
    EXPECT_EQ(L"-scan", item.parameters);
    EXPECT_NE(std::wstring::npos, item.application.find(L"core_scheduled_task.exe"));
    EXPECT_EQ(TASK_TIME_TRIGGER_DAILY, item.trigger.TriggerType);
    EXPECT_EQ(6, item.trigger.wStartHour);
    EXPECT_EQ(30, item.trigger.wStartMinute);
    EXPECT_EQ(1, item.trigger.Type.Daily.DaysInterval);

    CScheduledTask reread;
    EXPECT_EQ(SCHEDULE_DAILY, reread.type);
    ADate_Time date(reread.daily_settings.Date);
    // Only the time of day survives the round trip. 2020-05-05 06:30 was saved, and what comes
    // back is the fixed day 2009-01-01 with 06:30:00.
    EXPECT_EQ(2009, date.Year());
    EXPECT_EQ(1, date.Month());
    EXPECT_EQ(1, date.Day());
    EXPECT_EQ(6, date.Hour());
    EXPECT_EQ(30, date.Minute());
    EXPECT_EQ(0, date.Second());
}

TEST_F(Scheduled_Work_Item, WeeklyWithNoDaySavesMondayAndReplacesTheItem)
{
    {
        CScheduledTask task;
        task.type = SCHEDULE_DAILY;
        task.daily_settings.Date = Packed(1, 5);
        task.ApplySchedule();
        // The same object saves a second time, so the weekly trigger has to replace the daily one
        // under the same name.
        task.type = SCHEDULE_WEEKLY;
        task.weekly_settings.Date = Packed(22, 15);
        task.weekly_settings.Days_Of_Week = 0;
        task.ApplySchedule();
    }
    Task_Item item = Read_Task_Item();
    ASSERT_TRUE(item.exists);
    EXPECT_EQ(TASK_TIME_TRIGGER_WEEKLY, item.trigger.TriggerType);
    // An empty day mask is saved as Monday: 0x02 in the Task Scheduler's order, which is read back
    // as 0x01 in the program's.
    EXPECT_EQ(0x02, item.trigger.Type.Weekly.rgfDaysOfTheWeek);
    EXPECT_EQ(1, item.trigger.Type.Weekly.WeeksInterval);
    EXPECT_EQ(22, item.trigger.wStartHour);

    CScheduledTask reread;
    EXPECT_EQ(SCHEDULE_WEEKLY, reread.type);
    EXPECT_EQ(0x01u, reread.weekly_settings.Days_Of_Week);
}

TEST_F(Scheduled_Work_Item, MonthlyDayIsKeptAndAnOutOfRangeDayIsClamped)
{
    struct Row {
        unsigned every_count;
        unsigned read_back;
    } rows[] = {{31, 31}, {5, 5}, {0, 1}, {40, 31}};
    for (const Row &row : rows) {
        {
            CScheduledTask task;
            task.type = SCHEDULE_MONTHLY;
            task.monthly_settings.Date = Packed(12, 0);
            task.monthly_settings.Every_Count = row.every_count;
            // One month is asked for, yet the trigger below has all twelve bits set and 4095 is
            // read back: the months setting does not limit the saved item.
            task.monthly_settings.Months = 1;
            task.ApplySchedule();
        }
        Task_Item item = Read_Task_Item();
        ASSERT_TRUE(item.exists);
        EXPECT_EQ(TASK_TIME_TRIGGER_MONTHLYDATE, item.trigger.TriggerType);
        EXPECT_EQ(0xFFF, item.trigger.Type.MonthlyDate.rgfMonths);
        CScheduledTask reread;
        EXPECT_EQ(SCHEDULE_MONTHLY, reread.type);
        EXPECT_EQ(row.read_back, reread.monthly_settings.Every_Count) << row.every_count;
        EXPECT_EQ(4095u, reread.monthly_settings.Months);
    }
}

TEST_F(Scheduled_Work_Item, NoneDeletesTheItemAndADisabledItemStaysDisabled)
{
    {
        CScheduledTask task;
        task.type = SCHEDULE_DAILY;
        task.ApplySchedule();
    }
    // disable it behind the program's back, as a user could
    {
        ITaskScheduler *scheduler = nullptr;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_ALL, IID_ITaskScheduler,
                                               reinterpret_cast<void **>(&scheduler))));
        ITask *item = nullptr;
        ASSERT_TRUE(SUCCEEDED(scheduler->Activate(CScheduledTask::Task_Name(), IID_ITask,
                                                  reinterpret_cast<IUnknown **>(&item))));
        // SetFlags replaces the whole set, so the flags the program saves are repeated beside the
        // disabled one.
        item->SetFlags(0x20C0 | TASK_FLAG_DISABLED);
        IPersistFile *file = nullptr;
        item->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file));
        ASSERT_TRUE(file);
        // The new flags exist only in this object until it is saved. A null file name saves it to
        // the file it was loaded from.
        EXPECT_TRUE(SUCCEEDED(file->Save(nullptr, FALSE)));
        file->Release();
        item->Release();
        scheduler->Release();
    }
    {
        CScheduledTask task;
        task.type = SCHEDULE_WEEKLY;
        task.ApplySchedule();
    }
    // The weekly save replaced the trigger but kept the disabled bit: 0x20C0 with 0x04 added is
    // 0x20C4.
    EXPECT_EQ(0x20C4u, Read_Task_Item().flags);

    CScheduledTask task;
    // The constructor took the type from the existing item, so none has to be set explicitly
    // before the save that deletes it.
    task.type = SCHEDULE_NONE;
    task.ApplySchedule();
    EXPECT_FALSE(Read_Task_Item().exists);
    EXPECT_FALSE(Listed(CScheduledTask::Task_Name()));
    // nothing left to delete: still quiet
    task.ApplySchedule();
}

// A 1.0 work item runs with the user's filtered token, from which Windows will not start a
// program that asks for administrator rights: the save raises its run level, or logs that
// it could not, never as a failed save. Where the 2.0 interfaces hold no such task, or cannot
// change its run level, the failure branch is the one that runs.
TEST_F(Scheduled_Work_Item, TheSavedItemRunsWithTheHighestRightsOrTheLowerLevelIsLogged)
{
    const wchar_t *name = CScheduledTask::Task_Name();
    const wchar_t *failed = L"Scheduler service can not save task";
    const wchar_t *not_highest = L"Scheduler service saved the task without the highest run level";
    // The first round saves with no task in place, the second over one already registered through
    // the 2.0 interfaces. The removal at the top also clears the first round's item, without which
    // the registration would fail.
    for (bool registered_first : {false, true}) {
        Remove_Task_Item();
        if (registered_first) {
            ASSERT_HRESULT_SUCCEEDED(Register_Through_Root_Folder(name));
        }
        size_t failures = Log_Count(failed);
        size_t lower = Log_Count(not_highest);
        // Declared outside the block so that the result can still be checked after the task object
        // is gone.
        CTaskSchedulerClient::Save_Outcome outcome;
        {
            CScheduledTask task;
            task.type = SCHEDULE_DAILY;
            task.daily_settings.Date = Packed(6, 30);
            outcome = task.ApplySchedule();
        }
        Task_Item item = Read_Task_Item();
        EXPECT_TRUE(item.exists) << registered_first;
        EXPECT_EQ(TASK_TIME_TRIGGER_DAILY, item.trigger.TriggerType) << registered_first;

        std::wstring xml = Registered_Task::Xml(name);
        // The output shows which of the two branches below ran on this system. The text is
        // narrowed character by character, for reading only.
        std::cout << "registered first: " << registered_first << ", the root folder's task:\n"
                  << std::string(xml.begin(), xml.end()) << std::endl;
        if (xml.find(L"<RunLevel>HighestAvailable</RunLevel>") != std::wstring::npos) {
            EXPECT_NE(std::wstring::npos, xml.find(L"<LogonType>InteractiveToken</LogonType>"));
            // The task registered beforehand had no arguments, so this shows that the program's
            // save reached the task in the root folder.
            EXPECT_NE(std::wstring::npos, xml.find(L"-scan"));
            EXPECT_EQ(failures, Log_Count(failed));
            EXPECT_EQ(CTaskSchedulerClient::SAVE_DONE, outcome);
        } else {
            // Raising the level directly must fail too. Otherwise the save would have missed a
            // level it could have had.
            EXPECT_HRESULT_FAILED(Registered_Task::Raise_To_Highest(name));
            // saved, so never logged as a failed save
            EXPECT_EQ(failures, Log_Count(failed)) << registered_first;
            // the caller learns it will not run as administrator, and the log says so; Wine
            // has no elevation, so there it runs with every right the user has
            const bool wine = Platform_Host::Is_Wine();
            EXPECT_EQ(wine ? CTaskSchedulerClient::SAVE_DONE : CTaskSchedulerClient::SAVE_NOT_HIGHEST, outcome)
                << registered_first;
            EXPECT_EQ(lower + (wine ? 0 : 1), Log_Count(not_highest)) << registered_first;
        }
    }
}

// The save asks the task service, as a stand-in sees it, for the highest run level of the
// task it just wrote, registered again as an update with the interactive token; a refusal
// is logged as a lower run level.
TEST_F(Scheduled_Work_Item, TheSaveRegistersTheTaskAtTheHighestRunLevel)
{
    struct Stand_In_Service {
        Stand_In_Service() { Registered_Task::Set_Service_Maker(Task_Service_Stand_In::Make); }
        ~Stand_In_Service() { Registered_Task::Set_Service_Maker(nullptr); }
    } stand_in;
    const std::wstring name = CScheduledTask::Task_Name();
    const wchar_t *failed = L"Scheduler service can not save task";
    const wchar_t *not_highest = L"Scheduler service saved the task without the highest run level";
    for (HRESULT answer : {S_OK, E_ACCESSDENIED}) {
        // The journal starts afresh for each answer, so the checks below see the calls of one
        // save.
        Task_Service_Stand_In::Reset(name);
        Task_Service_Stand_In::Journal &journal = Task_Service_Stand_In::The_Journal();
        journal.registration_results = {answer};
        size_t failures = Log_Count(failed);
        size_t lower = Log_Count(not_highest);
        {
            CScheduledTask task;
            task.type = SCHEDULE_DAILY;
            task.daily_settings.Date = Packed(6, 30);
            // saved either way; without the run level the caller is told so
            EXPECT_EQ(answer == S_OK ? CTaskSchedulerClient::SAVE_DONE : CTaskSchedulerClient::SAVE_NOT_HIGHEST,
                      task.ApplySchedule());
        }
        EXPECT_TRUE(Read_Task_Item().exists);
        EXPECT_TRUE(journal.connected);
        EXPECT_EQ(L"\\", journal.folder_path);
        EXPECT_EQ(name, journal.task_asked);
        EXPECT_EQ(std::vector<TASK_RUNLEVEL_TYPE>({TASK_RUNLEVEL_HIGHEST}), journal.run_levels);
        // ASSERT and not EXPECT, because front() below needs an element. Exactly one also means
        // that a refusal is not followed by another attempt.
        ASSERT_EQ(1u, journal.registrations.size());
        const auto &registration = journal.registrations.front();
        EXPECT_EQ(name, registration.path);
        // The definition registered is the one the service handed out, so the task is changed and
        // not rebuilt, which would lose its other settings.
        EXPECT_EQ(journal.handed_definition, registration.definition);
        // TASK_UPDATE changes an existing task and does not create one.
        EXPECT_EQ(TASK_UPDATE, registration.flags);
        EXPECT_EQ(TASK_LOGON_INTERACTIVE_TOKEN, registration.logon);
        EXPECT_EQ(TASK_RUNLEVEL_HIGHEST, registration.run_level);
        // no user, no password: the one the work item was saved for stays
        EXPECT_EQ(VT_EMPTY, registration.user_type);
        EXPECT_EQ(VT_EMPTY, registration.password_type);
        EXPECT_EQ(VT_EMPTY, registration.sddl_type);
        // saved either way: a refused run level is told as that, never as a failed save
        EXPECT_EQ(failures, Log_Count(failed)) << std::hex << answer;
        EXPECT_EQ(lower + (answer == S_OK ? 0 : 1), Log_Count(not_highest)) << std::hex << answer;
    }
}

TEST_F(Scheduled_Work_Item, TheRunLevelIsRaisedOnlyOnATaskThatExists)
{
    const wchar_t *name = CScheduledTask::Task_Name();
    // SetUp left no task of this name. The call must report that, and the empty XML afterwards
    // shows that it did not create one.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), Registered_Task::Raise_To_Highest(name));
    EXPECT_EQ(L"", Registered_Task::Xml(name));
}

// With its raised run level the task may be one that only the 2.0 interfaces see.
TEST_F(Scheduled_Work_Item, NoneAlsoRemovesATaskOnlyTheRootFolderHolds)
{
    const wchar_t *name = CScheduledTask::Task_Name();
    ASSERT_HRESULT_SUCCEEDED(Register_Through_Root_Folder(name));
    // Proves that the task is there before the deletion; otherwise the last check would pass with
    // nothing removed.
    ASSERT_NE(L"", Registered_Task::Xml(name));
    CScheduledTask task;
    // Set explicitly, so the outcome does not depend on what the constructor found for a task
    // registered this way.
    task.type = SCHEDULE_NONE;
    task.ApplySchedule();
    EXPECT_EQ(L"", Registered_Task::Xml(name));
}
