#include "ScannerImpl.h"
#include "FileIdentity.h"
#include "Folder_Path.h"
#include "MaskExpression.h"
#include "ScanPath.h"
#include "ScanWorker.h"

#include "SafeEmit.h"

#include <windows.h>
#include <chrono>
#include <iostream>
#include <stdexcept>

namespace FileSystem {

namespace {

// A name the console can't show puts the stream in a failed state, which would swallow
// every later line, the total included.
void Write_Line(const std::wstring &text)
{
    std::wcout << text << std::endl;
    if (!std::wcout)
        std::wcout.clear();
}

}

ScannerImpl::ScannerImpl() : thread_count(2), shut_down(false) {}

void ScannerImpl::SetThreadCount(std::size_t count)
{
    std::lock_guard<std::recursive_mutex> guard(state_lock);
    if (count == 0)
        throw std::invalid_argument("ThreadCount < 1");
    thread_count = count;
}

void ScannerImpl::Start(std::list<std::wstring> paths, std::list<std::wstring> exclusions,
                        std::list<std::wstring> masks)
{
    if (paths.empty())
        throw std::invalid_argument("Paths < 1");
    if (masks.empty())
        throw std::invalid_argument("FileMask < 1");

    std::lock_guard<std::recursive_mutex> guard(state_lock);
    if (shut_down)
        return;
    std::shared_ptr<Run> run = std::make_shared<Run>(thread_count);
    current_run = run;
    controllers.Begin();
    std::thread next;
    try {
        next = std::thread([self = shared_from_this(), run, paths = std::move(paths),
                            exclusions = std::move(exclusions), masks = std::move(masks)]() mutable {
            ThreadRuns::Scope scope(self->controllers);
            try {
                self->ControllerProc(run, std::move(paths), exclusions, masks);
            } catch (const std::exception &failure) {
                Log_Engine_Failure(L"Scanner", failure.what());
            }
        });
    } catch (...) {
        controllers.Cancel();
        throw;
    }
    // This may be the previous run's own controller, starting the next run from its
    // Done: never join here. The destructor waits for every controller instead.
    if (controller.joinable())
        controller.detach();
    controller = std::move(next);
}

void ScannerImpl::Stop()
{
    std::shared_ptr<Run> run;
    std::list<std::shared_ptr<ScanWorker>> workers;
    {
        std::lock_guard<std::recursive_mutex> guard(state_lock);
        run = current_run;
        if (run) {
            // also stops a run whose pool does not exist yet
            run->stopped = true;
            workers.swap(run->workers);
        }
    }
    // without the lock: a stopping worker still hands its matches in, which takes it
    for (const std::shared_ptr<ScanWorker> &worker : workers)
        worker->Quit();
    Emit(Scanner::State::Stopped);
    workers.clear();
    Emit(Scanner::State::Idle);
}

std::list<std::wstring> ScannerImpl::GetFoundFiles() const
{
    std::list<std::wstring> paths;
    for (Scanned_File &file : GetScannedFiles())
        paths.push_back(std::move(file.path));
    return paths;
}

std::list<Scanned_File> ScannerImpl::GetScannedFiles() const
{
    std::lock_guard<std::recursive_mutex> guard(state_lock);
    return current_run ? current_run->found_files : std::list<Scanned_File>();
}

std::wstring ScannerImpl::GetCurrentFolder() const
{
    std::lock_guard<std::recursive_mutex> guard(folder_lock);
    return current_folder;
}

boost::signals2::connection ScannerImpl::ConnectStateChanged(const Scanner::StateSignal::slot_type &slot)
{
    return state_signal.connect(slot);
}

void ScannerImpl::Shut_Down()
{
    {
        std::lock_guard<std::recursive_mutex> guard(state_lock);
        shut_down = true;
    }
    // the owner of the slots is going away too
    state_signal.disconnect_all_slots();
    Stop();
    controllers.Wait_All();
    std::lock_guard<std::recursive_mutex> guard(state_lock);
    if (controller.joinable())
        controller.detach();
}

bool ScannerImpl::CanHandOver(const Run &run) const
{
    return !run.stopped && run.busy_count < static_cast<std::int64_t>(run.thread_count);
}

bool ScannerImpl::HandToIdleWorker(Run &run, const std::wstring &folder)
{
    // held through the whole hand-over: the chosen worker takes its job without any lock of
    // ours, and Stop signals quit events without the lock
    std::lock_guard<std::recursive_mutex> guard(state_lock);
    for (const std::shared_ptr<ScanWorker> &worker : run.workers)
        if (worker->Is_Idle())
            return worker->Take_Job(folder);
    return false;
}

void ScannerImpl::JobStarted(Run &run)
{
    std::lock_guard<std::recursive_mutex> guard(state_lock);
    ++run.busy_count;
}

void ScannerImpl::JobFinished(Run &run, std::list<Scanned_File> &matches)
{
    std::lock_guard<std::recursive_mutex> guard(state_lock);
    run.found_files.splice(run.found_files.end(), matches);
    if (--run.busy_count == 0)
        run.all_finished.notify_all();
}

void ScannerImpl::SetCurrentFolder(const std::wstring &folder)
{
    std::lock_guard<std::recursive_mutex> guard(folder_lock);
    current_folder = folder;
}

bool ScannerImpl::Hand_Start_Folder(Run &run, const std::wstring &folder)
{
    for (;;) {
        if (HandToIdleWorker(run, folder))
            return true;
        // The busy count reaches 0 just before the last worker clears its busy event, so
        // a worker can be missed for a moment; only a stop or a pool without a living
        // worker gives a start folder up.
        {
            std::lock_guard<std::recursive_mutex> guard(state_lock);
            if (run.stopped)
                return false;
            bool any_alive = false;
            for (const std::shared_ptr<ScanWorker> &worker : run.workers)
                any_alive = any_alive || !worker->Is_Finished();
            if (!any_alive)
                return false;
        }
        Sleep(1);
    }
}

void ScannerImpl::ControllerProc(const std::shared_ptr<Run> &run, std::list<std::wstring> paths,
                                 const std::list<std::wstring> &exclusions, const std::list<std::wstring> &masks)
{
    // The workers die before their run: Stop and this routine join them while they hold
    // the run, and this routine holds the scanner.
    Run *self_run = run.get();
    std::list<std::shared_ptr<ScanWorker>> pool;
    try {
        // once per run for the whole pool: the identities of the exclusions, and the masks
        auto identities = std::make_shared<const std::vector<FileIdentity>>(Resolve_Exclusions(exclusions));
        auto expression = std::make_shared<const MaskExpression>(masks);
        for (std::size_t i = 0; i < run->thread_count; ++i)
            pool.push_back(std::make_shared<ScanWorker>(
                identities, expression, [this, self_run] { return CanHandOver(*self_run); },
                [this, self_run](const std::wstring &folder) { return HandToIdleWorker(*self_run, folder); },
                [this, self_run] { JobStarted(*self_run); },
                [this, self_run](std::list<Scanned_File> &matches) { JobFinished(*self_run, matches); },
                [this](const std::wstring &folder) { SetCurrentFolder(folder); }));
    } catch (const std::exception &failure) {
        Log_Engine_Failure(L"Scanner pool", failure.what());
        pool.clear();
    }

    bool working = false;
    {
        std::lock_guard<std::recursive_mutex> guard(state_lock);
        // a Stop that came while the pool was being made is kept
        if (!run->stopped && !pool.empty()) {
            run->workers.swap(pool);
            working = true;
        }
    }
    pool.clear();
    if (working)
        Emit(Scanner::State::Working);

    while (!paths.empty()) {
        const std::wstring start_folder = paths.front();
        // what the rule reads as no folder ("C:" is the drive's current folder) would be
        // listed in one place and its files named in another
        const std::wstring named = Named_Folder(start_folder);
        if (working && !run->stopped && !Folder_Path::Normalize(named).empty())
            Hand_Start_Folder(*run, named);
        Write_Line(L"Current Disk " + start_folder);
        paths.pop_front();
        std::unique_lock<std::recursive_mutex> guard(state_lock);
        while (run->busy_count != 0)
            run->all_finished.wait_for(guard, std::chrono::milliseconds(500));
    }

    std::size_t total = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(state_lock);
        total = run->found_files.size();
    }
    Write_Line(L"total " + std::to_wstring(total));
    Emit(Scanner::State::Done);

    std::list<std::shared_ptr<ScanWorker>> workers;
    {
        std::lock_guard<std::recursive_mutex> guard(state_lock);
        workers.swap(run->workers);
    }
    workers.clear();
    Emit(Scanner::State::Idle);
}

void ScannerImpl::Emit(Scanner::State::Enumeration state)
{
    Safe_Emit(L"Scanner", state_signal, state);
}

}
