#include "AsCore.h"

#include "ABackup_Descr.h"
#include "ARegistry.h"
#include "AsActions_Manager.h"
#include "CantDeleteList.h"
#include "CategoryScanner.h"
#include "IgnoreList.h"

namespace {
struct List_Capacity {
    int collected;
    int result;
};

// initial capacities per category index; a list that is full doubles, so that a key of
// many thousands of entries (a hostile Run key) costs no copy of the list per 16 of them
const List_Capacity Capacities[SCAN_CATEGORY_COUNT] = {
    {4096, 4096}, {16, 16},     {16, 16},     {16, 16},     {16, 16},   {4096, 4096}, {16, 16},     {1024, 1024},
    {16, 16},     {4096, 1024}, {4096, 1024}, {4096, 1024}, {16, 16},   {4096, 1024}, {4096, 1024}, {4096, 4096}};
}

AsCore::AsCore(AsLanguage_Manager *language)
    : remembered_backup(nullptr), remembered_params(0), registry(nullptr), actions_manager(nullptr), scheduled_task(CScheduledTask::CHECK_LATER), scanner(nullptr), job(0),
      clsid_root_entries(16, true), progress_total(0), last_percent(0), window(nullptr), scan_mask(0), hive_mask(0),
      ignore_list(nullptr), language(language), cant_delete_list(nullptr), pause_event(nullptr),
      clean_list(nullptr), backup_kind(0), backup_scope(0), run(false), idle(true), job_owner(nullptr),
      end_told(true), last_outcome(JOB_OUTCOME_DONE), worker_watch(nullptr), job_outcome(JOB_OUTCOME_DONE),
      job_step(JOB_STEP_NONE), backup_undoable(false)
{
    for (int i = 0; i < SCAN_CATEGORY_COUNT; ++i) {
        collected[i] = AList<AKey_Descr *>(Capacities[i].collected, true);
        results[i] = AList<AKey_Descr *>(Capacities[i].result, true);
    }
    pause_event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    registry = new ARegistry(this);
    ignore_list = new IgnoreList(registry);
    actions_manager = new AsActions_Manager();
    cant_delete_list = new CantDeleteList(registry);
    // Starting the Schedule service and reading the work item can take seconds: the window
    // need not wait for them, only the settings page does.
    try {
        task_check = std::thread([this] { scheduled_task.Check_Task(); });
    } catch (...) {
        scheduled_task.Check_Task();
    }
}

CScheduledTask &AsCore::Get_Scheduled_Task()
{
    std::lock_guard<std::mutex> hold(task_check_lock);
    if (task_check.joinable())
        task_check.join();
    return scheduled_task;
}

AsCore::~AsCore()
{
    // the check of the scheduled task uses the task and the log
    Get_Scheduled_Task();
    // the worker must be gone before anything it uses is freed
    Stop();
    bool ended = Wait_Idle(ENGINE_WAIT_MS);
    if (ended && started && handle)
        ended = WaitForSingleObject(handle, ENGINE_WAIT_MS) == WAIT_OBJECT_0;
    if (!ended && started && handle) {
        // last resort: a worker that does not end would use freed members
        Terminate();
        started = false;
    }
    Stop_Watching();

    if (actions_manager)
        actions_manager->Stop();
    delete scanner;
    scanner = nullptr;
    delete ignore_list;
    ignore_list = nullptr;
    // the lists hold the registry store: they go first
    delete cant_delete_list;
    cant_delete_list = nullptr;
    delete registry;
    registry = nullptr;
    // the clean list holds result records: the list goes, its records with the results
    Free_Clean_List();
    Clear_Results();
    Forget_Remembered_Backup();
    // the ticker's loop has been told to end; freeing it waits for that
    delete actions_manager;
    actions_manager = nullptr;
    if (pause_event)
        CloseHandle(pause_event);
}

void AsCore::Set_Window(HWND new_window)
{
    if (new_window)
        window = new_window;
    if (scanner) {
        // a later window gets the scanner's reports too
        scanner->Set_Main_Window(window);
        return;
    }
    scanner = new CategoryScanner(registry, ignore_list, cant_delete_list, language);
    scanner->Set_Run_Flag(&run);
    scanner->Set_Main_Window(window);
}

bool AsCore::Claim_Job(int job_code, const void *owner)
{
    int free_code = 0;
    if (!job.compare_exchange_strong(free_code, job_code))
        return false;
    job_owner = owner;
    // a new job: nothing of the last backup can be undone any more
    backup_undoable = false;
    return true;
}

bool AsCore::Start_Worker()
{
    // A worker that has just cleared the job code may not have ended yet: its thread
    // leaves at once, so wait for it instead of refusing the job.
    if (started && handle && WaitForSingleObject(handle, ENGINE_WAIT_MS) != WAIT_OBJECT_0) {
        job = 0;
        return false;
    }
    Stop_Watching();
    job_outcome = JOB_OUTCOME_DONE;
    job_step = JOB_STEP_NONE;
    last_outcome = JOB_OUTCOME_FAILED;
    end_told = false;
    // A Stop from here on ends this job, and a pause left from an earlier job is gone.
    run = true;
    idle = false;
    if (pause_event)
        SetEvent(pause_event);
    paused = false;
    if (!Start()) {
        run = false;
        idle = true;
        last_outcome = JOB_OUTCOME_DONE;
        end_told = true;
        job = 0;
        return false;
    }
    Watch_Worker();
    return true;
}

void AsCore::Watch_Worker()
{
    HANDLE watch = nullptr;
    // Run in a pool thread, not in the wait thread: Wine's unregister, when it meets a call
    // made in the wait thread that is still running, unlinks it from a list it was never in
    // and corrupts the pool, and the engine unregisters just as its worker ends.
    if (RegisterWaitForSingleObject(&watch, handle, &AsCore::Worker_Ended, this, INFINITE, WT_EXECUTEONLYONCE))
        worker_watch = watch;
}

void AsCore::Stop_Watching()
{
    if (worker_watch) {
        // waits for a call of Worker_Ended that has begun
        UnregisterWaitEx(worker_watch, INVALID_HANDLE_VALUE);
        worker_watch = nullptr;
    }
}

void CALLBACK AsCore::Worker_Ended(void *self, BOOLEAN)
{
    AsCore *engine = static_cast<AsCore *>(self);
    // A call for an earlier worker, which Wine's unregister can leave to run after the next
    // job has begun: that job's worker is still running, and this call must not end it.
    if (!engine->handle || WaitForSingleObject(engine->handle, 0) != WAIT_OBJECT_0)
        return;
    bool told = false;
    if (!engine->end_told.compare_exchange_strong(told, true))
        return;
    // the thread was ended under the job: nothing else will free the job or tell its end
    int code = engine->job;
    engine->started = false;
    engine->job = 0;
    engine->Post(WM_ENGINE_JOB_ABORTED, static_cast<WPARAM>(code), Job_End_Param(JOB_OUTCOME_FAILED, JOB_STEP_EXCEPTION));
    engine->idle = true;
}

void AsCore::Set_Outcome(int outcome, int step)
{
    if (outcome > job_outcome || (outcome == job_outcome && job_step == JOB_STEP_NONE)) {
        job_outcome = outcome;
        job_step = step;
    }
}

bool AsCore::Start_Scan(unsigned mask, const void *owner)
{
    if (!Claim_Job(ENGINE_OP_SCAN, owner))
        return false;
    scan_mask = mask;
    return Start_Worker();
}

void AsCore::Stop()
{
    if (pause_event)
        SetEvent(pause_event);
    run = false;
}

void AsCore::Pause(bool pause)
{
    if (!pause_event)
        return;
    if (pause) {
        ResetEvent(pause_event);
        paused = true;
    } else {
        SetEvent(pause_event);
        paused = false;
    }
}

void AsCore::Free_Records(AList<AKey_Descr *> &list)
{
    for (int i = 0; i < list.count; ++i)
        delete list.items[i];
    list.Clear();
}

void AsCore::Clear_Results()
{
    {
        // what the window has not taken yet goes with the records; a message still on its
        // way finds nothing, and the next find is told anew
        std::lock_guard<std::mutex> hold(found_lock);
        found_queue.clear();
        found_told = false;
    }
    for (int i = 0; i < SCAN_CATEGORY_COUNT; ++i) {
        Free_Records(collected[i]);
        Free_Records(results[i]);
    }
    Free_Records(clsid_root_entries);
}

bool AsCore::Add_Ignored(AKey_Descr *record)
{
    return ignore_list && record && ignore_list->Add(record);
}

bool AsCore::Remove_Ignored(AKey_Descr *record)
{
    return ignore_list && record && ignore_list->Remove(record);
}

bool AsCore::Is_Ignored(AKey_Descr *record)
{
    return ignore_list && record && ignore_list->Contains(record);
}

void AsCore::Send(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (window)
        SendMessageW(window, message, wparam, lparam);
}

namespace {
// Windows keeps at most 10,000 posted messages in a thread's queue and refuses more
// (ERROR_NOT_ENOUGH_QUOTA): a worker that outruns the window waits for room rather than
// lose a removed record or a count. Bounded, never on the window's own thread and never
// while stopping, so a window that waits for the worker is not waited for in turn.
const ULONGLONG Post_Room_Wait_Ms = 5000;
const DWORD Post_Room_Retry_Ms = 10;
AsCore::Post_Function post_function = &PostMessageW;
}

void AsCore::Set_Post_Function(Post_Function function)
{
    post_function = function ? function : &PostMessageW;
}

void AsCore::Post(UINT message, WPARAM wparam, LPARAM lparam)
{
    // a null window would make it a message to the worker's own queue
    if (window)
        Post_With_Room(message, wparam, lparam);
}

bool AsCore::Post_With_Room(UINT message, WPARAM wparam, LPARAM lparam)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (post_function(window, message, wparam, lparam))
            return true;
        if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA || !run || !IsWindow(window) ||
            GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() ||
            GetTickCount64() - start >= Post_Room_Wait_Ms)
            return false;
        Sleep(Post_Room_Retry_Ms);
    }
}

void AsCore::Queue_Found(AKey_Descr *record, int index, int count)
{
    // with no window nobody takes them
    if (!window)
        return;
    {
        std::lock_guard<std::mutex> hold(found_lock);
        found_queue.push_back({record, index, count});
    }
    found_waiting = true;
    Deliver_Found(false);
}

void AsCore::Deliver_Found(bool at_once)
{
    if (!found_waiting)
        return;
    ULONGLONG now = GetTickCount64();
    if (!at_once && now - found_told_at < Found_Interval_Ms)
        return;
    {
        std::lock_guard<std::mutex> hold(found_lock);
        // a message not handled yet takes these too
        if (found_told || found_queue.empty()) {
            found_waiting = false;
            return;
        }
        found_told = true;
        found_told_at = now;
    }
    // posted without the lock, so the window can take what is queued while the worker waits for room
    if (at_once ? Post_With_Room(WM_ENGINE_ITEMS_FOUND, 0, 0)
                : post_function(window, WM_ENGINE_ITEMS_FOUND, 0, 0)) {
        found_waiting = false;
        return;
    }
    // a full queue of the window's: tried again later
    std::lock_guard<std::mutex> hold(found_lock);
    found_told = false;
}

void AsCore::Take_Found(std::vector<Found_Item> &items)
{
    std::lock_guard<std::mutex> hold(found_lock);
    items.insert(items.end(), found_queue.begin(), found_queue.end());
    found_queue.clear();
    found_told = false;
}

void AsCore::Show_Current(AKey_Descr *record, bool first_of_pass)
{
    ULONGLONG now = GetTickCount64();
    if (!first_of_pass && now - current_shown_at < Current_Interval_Ms)
        return;
    current_shown_at = now;
    Send(WM_ENGINE_CURRENT_ITEM, reinterpret_cast<WPARAM>(record), 0);
}

void AsCore::Add_Progress(float fraction)
{
    progress_total += fraction * 100.0f;
    int percent = static_cast<int>(progress_total);
    if (percent > last_percent) {
        last_percent = percent;
        Send(WM_ENGINE_PROGRESS, static_cast<WPARAM>(percent), 0);
    }
}

void AsCore::Set_Progress(float fraction)
{
    progress_total = fraction * 100.0f;
    last_percent = static_cast<int>(progress_total);
    Send(WM_ENGINE_PROGRESS, static_cast<WPARAM>(last_percent), 0);
}

void AsCore::Notify(int first, int second)
{
    Post(WM_ENGINE_NOTIFY, static_cast<WPARAM>(first), static_cast<LPARAM>(second));
}

void AsCore::Hive_State(int hive_bit, int state)
{
    // straight to the window, never held back for room: a picture that comes late is drawn over
    PostMessageW(window, WM_ENGINE_ANIMATION_STATE, static_cast<WPARAM>(hive_bit), static_cast<LPARAM>(state));
}

unsigned long AsCore::Run()
{
    int code = job;
    try {
        switch (code) {
        case ENGINE_OP_SCAN:
            Scan_Job();
            break;
        case ENGINE_OP_CLEAN:
            Clean_Job();
            break;
        case ENGINE_OP_BACKUP:
            Backup_Job();
            break;
        case ENGINE_OP_RESTORE:
            Restore_Job();
            break;
        default:
            break;
        }
    } catch (...) {
        // every job catches its own failures; this one only keeps the worker from dying
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_EXCEPTION);
    }
    int outcome = job_outcome, step = job_step;
    if (!run && outcome != JOB_OUTCOME_FAILED) {
        outcome = JOB_OUTCOME_STOPPED;
        step = JOB_STEP_NONE;
    }
    // the page's cancel may come just after the end: this backup is still the one it undoes
    if (code == ENGINE_OP_BACKUP)
        backup_undoable = true;
    UINT end = outcome == JOB_OUTCOME_DONE || outcome == JOB_OUTCOME_WARNINGS ? WM_ENGINE_JOB_DONE
                                                                              : WM_ENGINE_JOB_ABORTED;
    // Free for the next job before the end is told, so a page that starts one on the end
    // message is not refused; that entry point waits for this thread to be gone.
    last_outcome = outcome;
    end_told = true;
    job = 0;
    Post(end, static_cast<WPARAM>(code), Job_End_Param(outcome, step));
    idle = true;
    return 0;
}

bool AsCore::Wait_Idle(DWORD timeout_ms)
{
    ULONGLONG start = GetTickCount64();
    while (!idle) {
        ULONGLONG waited = GetTickCount64() - start;
        if (waited >= timeout_ms)
            return false;
        // the worker may be blocked sending to a window of this thread
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_SENDMESSAGE);
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return true;
}
