#pragma once
// The disk scanner's state and its runs. Each run owns its pool, its busy count and its
// found files, so a run started from the previous run's Done never shares workers with
// the controller that is still winding that run down.

#include "Scanner.h"
#include "FileIdentity.h"
#include "ThreadRuns.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class ScanWorker;

namespace FileSystem {

class ScannerImpl : public std::enable_shared_from_this<ScannerImpl> {
public:
    struct Run {
        explicit Run(std::size_t thread_count) : thread_count(thread_count) {}

        const std::size_t thread_count;
        std::list<Scanned_File> found_files;
        // read without the lock by the workers' hand-over hint
        std::atomic<std::int64_t> busy_count{0};
        // set by a Stop at any time, even before the pool exists; never cleared
        std::atomic<bool> stopped{false};
        std::list<std::shared_ptr<ScanWorker>> workers;
        // the busy count came back to 0
        std::condition_variable_any all_finished;
    };

    ScannerImpl();

    void SetThreadCount(std::size_t count);
    void Start(std::list<std::wstring> paths, std::list<std::wstring> exclusions, std::list<std::wstring> masks);
    void Stop();
    std::list<std::wstring> GetFoundFiles() const;
    std::list<Scanned_File> GetScannedFiles() const;
    std::wstring GetCurrentFolder() const;
    boost::signals2::connection ConnectStateChanged(const Scanner::StateSignal::slot_type &slot);
    // The scanner goes away: no slot is called any more, the run is stopped and every
    // controller has ended when this returns (but the caller's own).
    void Shut_Down();

    // the workers' callbacks
    bool CanHandOver(const Run &run) const;
    bool HandToIdleWorker(Run &run, const std::wstring &folder);
    void JobStarted(Run &run);
    void JobFinished(Run &run, std::list<Scanned_File> &matches);
    void SetCurrentFolder(const std::wstring &folder);

private:
    void ControllerProc(const std::shared_ptr<Run> &run, std::list<std::wstring> paths,
                        const std::list<std::wstring> &exclusions, const std::list<std::wstring> &masks);
    bool Hand_Start_Folder(Run &run, const std::wstring &folder);
    void Emit(Scanner::State::Enumeration state);

    std::wstring current_folder;
    std::size_t thread_count;
    Scanner::StateSignal state_signal;
    mutable std::recursive_mutex state_lock;
    mutable std::recursive_mutex folder_lock;
    // the last run started; its found files are the scanner's
    std::shared_ptr<Run> current_run;
    std::thread controller;
    ThreadRuns controllers;
    bool shut_down;
};

}
