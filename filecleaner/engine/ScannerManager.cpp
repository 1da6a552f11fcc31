/*
 * Runs the queued scan tasks one at a time on a single scanner. Start hands the first undone task
 * to the scanner; the scanner's Done comes back to OnScannerState, which stores the found files in
 * the current task, starts the next undone one and then passes the state on to the manager's own
 * slots. The lock guards the task list, current_task and closing, and each method gives up its
 * hold before it emits.
 */
#include "ScannerManager.h"
#include "SafeEmit.h"

#include <stdexcept>

namespace FileSystem {

namespace {

// runs of neighbouring equal entries become their first entry; the list is not sorted
std::list<std::wstring> Without_Neighbour_Repeats(std::list<std::wstring> list)
{
    list.unique();
    return list;
}

}

ScannerManager::ScannerManager() : closing(false)
{
    scanner.ConnectStateChanged([this](Scanner::State::Enumeration state) { OnScannerState(state); });
}

ScannerManager::~ScannerManager()
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // Set before the scanner is stopped: the Done that the stop brings would otherwise start
        // the next undone task, as stopping the scanner alone marks no task done.
        closing = true;
    }
    scanner.Stop();
}

boost::signals2::connection ScannerManager::ConnectStateChanged(const Scanner::StateSignal::slot_type &slot)
{
    return state_signal.connect(slot);
}

void ScannerManager::SetThreadCount(std::size_t count)
{
    scanner.SetThreadCount(count);
}

std::wstring ScannerManager::GetCurrentFolder() const
{
    return scanner.GetCurrentFolder();
}

void ScannerManager::ClearTasks()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    tasks.clear();
}

std::size_t ScannerManager::AddTask(std::list<std::wstring> paths, std::list<std::wstring> exclusions,
                                    std::list<std::wstring> masks)
{
    // CFileScanJob looks these exact texts up to show a translated message, so they must match its
    // table.
    if (paths.empty())
        throw std::invalid_argument("Paths empty");
    if (masks.empty())
        throw std::invalid_argument("FileMask empty");
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The id is the task's position in the list, 0 for the first one after ClearTasks.
    // CFileScanJob uses it as an index into its own list of locations, so the order of adding
    // matters.
    std::size_t id = tasks.size();
    tasks.push_back(std::make_shared<ScannerManagerTask>(Without_Neighbour_Repeats(std::move(paths)),
                                                         Without_Neighbour_Repeats(std::move(exclusions)),
                                                         Without_Neighbour_Repeats(std::move(masks)), id));
    return id;
}

std::shared_ptr<ScannerManagerTask> ScannerManager::First_Undone() const
{
    // The caller holds the lock. Null means that all tasks are done or that there are none, so
    // AllTasksDone is true for an empty list.
    for (const std::shared_ptr<ScannerManagerTask> &task : tasks)
        if (!task->IsDone())
            return task;
    return nullptr;
}

void ScannerManager::Start()
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // current_task stays set from one task to the next, so a Start between two tasks of a
        // queue is refused as well.
        if (current_task)
            throw std::logic_error("already started");
        if (tasks.empty())
            throw std::logic_error("no task scheduled");
        // a task given up by a Stop before this Start is not run
        current_task = First_Undone();
        if (current_task) {
            RunTask();
            return;
        }
    }
    // Nothing left to run: the page learns it as it learns the end of a run.
    Safe_Emit(L"ScannerManager", state_signal, Scanner::State::Done);
    Safe_Emit(L"ScannerManager", state_signal, Scanner::State::Idle);
}

void ScannerManager::RunTask()
{
    // Needs the lock held and current_task set. If the scanner refuses to start, current_task is
    // cleared so that a later Start is not turned away as already started; the task itself stays
    // undone.
    try {
        scanner.Start(current_task->GetPaths(), current_task->GetExclusions(), current_task->GetMasks());
    } catch (...) {
        current_task.reset();
        throw;
    }
}

void ScannerManager::Stop()
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // The tasks still waiting become done with no files, so the coming Done finds nothing
        // further to start. The current task is left out because that Done finishes it with the
        // files the scanner holds.
        for (const std::shared_ptr<ScannerManagerTask> &task : tasks)
            if (task != current_task && !task->IsDone())
                task->Finish(std::list<Scanned_File>());
    }
    // without the lock: the Done that the stop brings takes it
    scanner.Stop();
}

std::size_t ScannerManager::CurrentTaskId() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!current_task)
        throw std::logic_error("no current task");
    return current_task->GetId();
}

bool ScannerManager::AllTasksDone() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return !First_Undone();
}

std::list<std::shared_ptr<ScannerManagerTask>> ScannerManager::GetTasks() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return tasks;
}

void ScannerManager::OnScannerState(Scanner::State::Enumeration state)
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (closing)
            return;
        if (state == Scanner::State::Done && current_task) {
            current_task->Finish(scanner.GetScannedFiles());
            // With tasks 0 and 1, the Done of 0 makes 1 current and starts it; the Done of 1
            // leaves current_task null, and the slots then see AllTasksDone answer true.
            current_task = First_Undone();
            if (current_task) {
                try {
                    RunTask();
                } catch (const std::exception &failure) {
                    Log_Engine_Failure(L"ScannerManager", failure.what());
                }
            }
        }
    }
    // the page's slots, without the lock
    Safe_Emit(L"ScannerManager", state_signal, state);
}

}
