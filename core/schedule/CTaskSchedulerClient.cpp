/*
 * Reads and writes one work item through the COM interfaces of the Task Scheduler, with the public
 * fields as the buffer between the stored item and its callers. LoadTask fills the fields and the
 * getters turn them into a schedule; the setters copy a schedule into the fields and SaveTask
 * writes them out, after which Registered_Task raises the run level. Each operation creates its
 * own scheduler object, so the calling thread must have COM initialized. SECURITY_WIN32 has to be
 * defined before security.h is included.
 */
#define SECURITY_WIN32
#include "CTaskSchedulerClient.h"
#include "Error_Text.h"
#include "Platform_Host.h"

#include <security.h>
#include <secext.h>
#include <vector>
#include "ComRef.h"
#include "CProgramLog.h"
#include "CouldNotLoadTask.h"
#include "Registered_Task.h"

namespace {
// Takes over a text that the Task Scheduler allocated.
std::wstring Take_Text(LPWSTR text)
{
    // The caller hands over ownership: the text is freed here and must not be used afterwards.
    // Null gives an empty string.
    std::wstring copy = text ? text : L"";
    if (text)
        CoTaskMemFree(text);
    return copy;
}

std::wstring Error_Description(HRESULT error)
{
    return Error_Text::Of(static_cast<DWORD>(error));
}
}

CTaskSchedulerClient::CTaskSchedulerClient(const wchar_t *task_name)
    : Loaded(false), Disabled(false), DeleteWhenDone(false), Name(task_name ? task_name : L"")
{
    // A zeroed trigger has no end date and no repetition, but it needs a valid begin date, so it
    // starts from today and the present time.
    ZeroMemory(&Trigger, sizeof(Trigger));
    Trigger.cbTriggerSize = sizeof(TASK_TRIGGER);
    SYSTEMTIME now;
    GetLocalTime(&now);
    Trigger.wBeginYear = now.wYear;
    Trigger.wBeginMonth = now.wMonth;
    Trigger.wBeginDay = now.wDay;
    Trigger.wStartHour = now.wHour;
    Trigger.wStartMinute = now.wMinute;
}

HRESULT CTaskSchedulerClient::Create_Scheduler(ITaskScheduler **scheduler)
{
    return CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_ALL, IID_ITaskScheduler,
                            reinterpret_cast<void **>(scheduler));
}

bool CTaskSchedulerClient::TaskExists()
{
    ComRef<ITaskScheduler> scheduler;
    // This also fails when the thread has not initialized COM, so that case throws rather than
    // reading as a missing item.
    if (FAILED(Create_Scheduler(scheduler.Out())))
        throw Schedule::CouldNotLoadTask();
    ComRef<ITask> task;
    // Any failure to activate the item counts as not existing, not just a missing name.
    return SUCCEEDED(scheduler->Activate(Name.c_str(), IID_ITask, reinterpret_cast<IUnknown **>(task.Out())));
}

void CTaskSchedulerClient::LoadTask()
{
    // Set ahead of the work and taken back in the failure branch at the end, before the exception
    // is thrown.
    Loaded = true;
    ComRef<ITaskScheduler> scheduler;
    ComRef<ITask> task;
    HRESULT result = Create_Scheduler(scheduler.Out());
    // From here each step runs only if result is still a success, so the first failure skips the
    // rest and reaches the check at the end. Fields read before it keep their new values.
    if (SUCCEEDED(result))
        result = scheduler->Activate(Name.c_str(), IID_ITask, reinterpret_cast<IUnknown **>(task.Out()));
    LPWSTR text = nullptr;
    if (SUCCEEDED(result) && SUCCEEDED(result = task->GetParameters(&text)))
        Parameters = Take_Text(text);
    if (SUCCEEDED(result) && SUCCEEDED(result = task->GetWorkingDirectory(&text)))
        WorkingDirectory = Take_Text(text);
    if (SUCCEEDED(result) && SUCCEEDED(result = task->GetApplicationName(&text)))
        ApplicationName = Take_Text(text);
    if (SUCCEEDED(result) && SUCCEEDED(result = task->GetComment(&text)))
        Comment = Take_Text(text);
    DWORD flags = 0;
    if (SUCCEEDED(result) && SUCCEEDED(result = task->GetFlags(&flags))) {
        Disabled = (flags & TASK_FLAG_DISABLED) != 0;
        DeleteWhenDone = (flags & TASK_FLAG_DELETE_WHEN_DONE) != 0;
    }
    if (SUCCEEDED(result)) {
        // not implemented everywhere; an empty description is fine
        text = nullptr;
        TriggerText = SUCCEEDED(task->GetTriggerString(0, &text)) ? Take_Text(text) : std::wstring();
    }
    ComRef<ITaskTrigger> trigger;
    // Only the first trigger is looked at; an item without one fails here, and with it the whole
    // load.
    if (SUCCEEDED(result))
        result = task->GetTrigger(0, trigger.Out());
    if (SUCCEEDED(result)) {
        // Read into a local record, so that a failure leaves Trigger as it was.
        TASK_TRIGGER read = {};
        read.cbTriggerSize = sizeof(read);
        result = trigger->GetTrigger(&read);
        if (SUCCEEDED(result))
            Trigger = read;
    }
    if (FAILED(result)) {
        Loaded = false;
        throw Schedule::CouldNotLoadTask();
    }
}

void CTaskSchedulerClient::DeleteTask()
{
    ComRef<ITaskScheduler> scheduler;
    if (SUCCEEDED(Create_Scheduler(scheduler.Out()))) {
        // The scheduler service reads a work item just saved and may hold it open for a
        // moment: a delete refused then would leave the old schedule running unseen.
        auto still_there = [&] {
            // Tells a refused deletion from one that failed because there was no such item, which
            // needs neither a retry nor a log entry.
            ComRef<ITask> task;
            return SUCCEEDED(scheduler->Activate(Name.c_str(), IID_ITask, reinterpret_cast<IUnknown **>(task.Out())));
        };
        HRESULT result = scheduler->Delete(Name.c_str());
        // At most 20 retries 50 ms apart, so the caller may be held for about a second. The item
        // is looked up only after a failed deletion.
        for (int attempt = 0; FAILED(result) && attempt < 20 && still_there(); ++attempt) {
            ::Sleep(50);
            result = scheduler->Delete(Name.c_str());
        }
        if (FAILED(result) && still_there())
            GetProgramLog()->WriteEntry(L"Scheduler service can not delete task", Error_Description(result).c_str());
    }
    // with its raised run level the task may no longer be one the 1.0 interfaces see
    Registered_Task::Delete(Name);
}

DWORD CTaskSchedulerClient::Item_Flags() const
{
    // The two optional flags carry over what LoadTask found: a disabled item stays disabled after
    // a save, with 0x20C0 becoming 0x20C4.
    DWORD flags = TASK_ITEM_FLAGS_BASE;
    if (Disabled)
        flags |= TASK_FLAG_DISABLED;
    if (DeleteWhenDone)
        flags |= TASK_FLAG_DELETE_WHEN_DONE;
    return flags;
}

// The existing work item is changed in place and saved, so a failure on the way leaves
// the old schedule standing instead of none.
HRESULT CTaskSchedulerClient::Save_Into(ITaskScheduler *scheduler)
{
    // A new item, like a changed one, lives only in memory until the Save at the end, so every
    // early return leaves the stored state alone.
    ComRef<ITask> task;
    bool existing =
        SUCCEEDED(scheduler->Activate(Name.c_str(), IID_ITask, reinterpret_cast<IUnknown **>(task.Out())));
    HRESULT result = S_OK;
    if (!existing)
        result = scheduler->NewWorkItem(Name.c_str(), CLSID_CTask, IID_ITask, reinterpret_cast<IUnknown **>(task.Out()));
    if (FAILED(result))
        return result;
    // The chain stops at the first setter that fails, and result then holds its error.
    if (FAILED(result = task->SetApplicationName(ApplicationName.c_str())) ||
        FAILED(result = task->SetParameters(Parameters.c_str())) ||
        FAILED(result = task->SetWorkingDirectory(WorkingDirectory.c_str())) ||
        FAILED(result = task->SetComment(Comment.c_str())) || FAILED(result = task->SetFlags(Item_Flags())))
        return result;

    // An empty account would make the work item run as LocalSystem: without the user's
    // name the task is not saved.
    ULONG length = 0;
    // With no buffer this call only reports the length needed, including the terminating null.
    GetUserNameExW(NameSamCompatible, nullptr, &length);
    std::vector<wchar_t> account(length + 1, 0);
    if (!length || !GetUserNameExW(NameSamCompatible, account.data(), &length) || !account[0]) {
        DWORD error = GetLastError();
        // HRESULT_FROM_WIN32(0) would be S_OK, and the caller would take an unsaved item for a
        // saved one; E_FAIL prevents that.
        return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    // A null password is accepted because Item_Flags includes TASK_FLAG_RUN_ONLY_IF_LOGGED_ON;
    // without that flag the account would need its password.
    if (FAILED(result = task->SetAccountInformation(account.data(), nullptr)))
        return result;

    // Stays 0 for a new item, which then gets its trigger from CreateTrigger below, as does an
    // existing item that has none.
    WORD trigger_count = 0;
    if (existing && FAILED(result = task->GetTriggerCount(&trigger_count)))
        return result;
    // one trigger only: the first is replaced, any others go
    for (WORD index = trigger_count; index > 1; --index) {
        // Deleting from the end keeps the lower indexes valid: with three triggers, index 2 goes,
        // then index 1, and index 0 is left.
        if (FAILED(result = task->DeleteTrigger(static_cast<WORD>(index - 1))))
            return result;
    }
    ComRef<ITaskTrigger> trigger;
    WORD new_index = 0;
    result = trigger_count ? task->GetTrigger(0, trigger.Out()) : task->CreateTrigger(&new_index, trigger.Out());
    if (FAILED(result))
        return result;
    TASK_TRIGGER record = Trigger;
    record.cbTriggerSize = sizeof(record);
    if (FAILED(result = trigger->SetTrigger(&record)))
        return result;

    ComRef<IPersistFile> file;
    if (FAILED(result = task->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(file.Out()))))
        return result;
    // This is the step that stores the item; the null name means the file the item already belongs
    // to.
    return file->Save(nullptr, FALSE);
}

CTaskSchedulerClient::Save_Outcome CTaskSchedulerClient::SaveTask()
{
    // Two stages share result: storing the item and raising its run level. The flag saved
    // remembers that the first one succeeded, since the second overwrites result.
    HRESULT result = E_FAIL;
    bool saved = false;
    try {
        ComRef<ITaskScheduler> scheduler;
        result = Create_Scheduler(scheduler.Out());
        if (SUCCEEDED(result))
            result = Save_Into(scheduler.Get());
        saved = SUCCEEDED(result);
        // without the highest run level Windows refuses to start the program from the item
        if (saved)
            result = Registered_Task::Raise_To_Highest(Name);
    } catch (...) {
        // If the exception came while raising the run level, saved is already true and the outcome
        // is SAVE_NOT_HIGHEST, not SAVE_FAILED.
        result = E_UNEXPECTED;
    }
    if (SUCCEEDED(result))
        return SAVE_DONE;
    // Wine has no elevation: the task starts the program with every right the user has, and
    // a saved task is all there is to it
    if (saved && Platform_Host::Is_Wine() && Registered_Task::Uses_System_Service())
        return SAVE_DONE;
    // The schedule itself stands at this point, so the caller gets a milder outcome than a failure
    // and the log names the reason.
    if (saved) {
        GetProgramLog()->WriteEntry(L"Scheduler service saved the task without the highest run level",
                                    Error_Description(result).c_str());
        return SAVE_NOT_HIGHEST;
    }
    GetProgramLog()->WriteEntry(L"Scheduler service can not save task", Error_Description(result).c_str());
    return SAVE_FAILED;
}

void CTaskSchedulerClient::Take_Strings(const Schedule::BaseDataImpl &data)
{
    Parameters = data.Parameters;
    WorkingDirectory = data.WorkingDirectory;
    Comment = data.Comment;
    ApplicationName = data.ApplicationName;
}

// Loads the item on first use and afterwards works from the fields, so it does not see changes
// made to the stored item since. A failed load throws CouldNotLoadTask through the getters.
template <typename T> T CTaskSchedulerClient::Get_Schedule()
{
    if (!Loaded)
        LoadTask();
    T schedule;
    schedule.ReadTrigger(Trigger);
    schedule.Parameters = Parameters;
    schedule.WorkingDirectory = WorkingDirectory;
    schedule.Comment = Comment;
    schedule.ApplicationName = ApplicationName;
    return schedule;
}

Schedule::Daily CTaskSchedulerClient::GetDaily()
{
    return Get_Schedule<Schedule::Daily>();
}

Schedule::Weekly CTaskSchedulerClient::GetWeekly()
{
    return Get_Schedule<Schedule::Weekly>();
}

Schedule::MonthlyByDay CTaskSchedulerClient::GetMonthlyByDay()
{
    return Get_Schedule<Schedule::MonthlyByDay>();
}

CTaskSchedulerClient::Save_Outcome CTaskSchedulerClient::SetDaily(const Schedule::Daily &daily)
{
    // Trigger is edited in place: whatever WriteTrigger leaves alone keeps its value from the
    // constructor or the last load.
    daily.WriteTrigger(Trigger);
    Trigger.TriggerType = TASK_TIME_TRIGGER_DAILY;
    Take_Strings(daily);
    return SaveTask();
}

CTaskSchedulerClient::Save_Outcome CTaskSchedulerClient::SetWeekly(const Schedule::Weekly &weekly)
{
    weekly.WriteTrigger(Trigger);
    Trigger.TriggerType = TASK_TIME_TRIGGER_WEEKLY;
    // The fields are overwritten before the save, so after a failed one they hold the new schedule
    // while the stored item may still have the old.
    Take_Strings(weekly);
    return SaveTask();
}

CTaskSchedulerClient::Save_Outcome CTaskSchedulerClient::SetMonthlyByDay(const Schedule::MonthlyByDay &monthly)
{
    monthly.WriteTrigger(Trigger);
    // The type has to match the member of the trigger's union that was filled; this one stands for
    // days of the month, the case Take_Type_From_Task reads back as monthly.
    Trigger.TriggerType = TASK_TIME_TRIGGER_MONTHLYDATE;
    Take_Strings(monthly);
    return SaveTask();
}
