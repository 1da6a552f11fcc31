#pragma once
// Runs the file cleaner's scan tasks (one per chosen location) one after another on the
// program's one disk scanner and keeps each task's found files apart.

#include "Scanner.h"
#include "ScannerManagerTask.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace FileSystem {

class ScannerManager {
public:
    ScannerManager();
    ~ScannerManager();
    ScannerManager(const ScannerManager &) = delete;
    ScannerManager &operator=(const ScannerManager &) = delete;

    // Slots run after the manager's own bookkeeping: on Done the finished task's results
    // are in place and the next task has started.
    boost::signals2::connection ConnectStateChanged(const Scanner::StateSignal::slot_type &slot);
    void SetThreadCount(std::size_t count);
    std::wstring GetCurrentFolder() const;
    void ClearTasks();
    // "Paths empty", then "FileMask empty" (std::invalid_argument); returns the task's id.
    std::size_t AddTask(std::list<std::wstring> paths, std::list<std::wstring> exclusions,
                        std::list<std::wstring> masks);
    // "already started", "no task scheduled" (std::logic_error). When every task is done
    // already (a Stop came first) nothing runs and the slots get Done and Idle at once.
    void Start();
    void Stop();
    // "no current task" (std::logic_error) without one
    std::size_t CurrentTaskId() const;
    bool AllTasksDone() const;
    std::list<std::shared_ptr<ScannerManagerTask>> GetTasks() const;

private:
    void OnScannerState(Scanner::State::Enumeration state);
    void RunTask();
    std::shared_ptr<ScannerManagerTask> First_Undone() const;

    // Declared before the scanner, so that they outlive it: the scanner's destruction
    // waits for a controller that may still be in this manager's handler.
    mutable std::recursive_mutex lock;
    bool closing;
    Scanner::StateSignal state_signal;

    Scanner scanner;
    std::list<std::shared_ptr<ScannerManagerTask>> tasks;
    std::shared_ptr<ScannerManagerTask> current_task;
};

}
