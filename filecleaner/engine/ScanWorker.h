#pragma once
// One worker of the disk scanner's pool: a thread at the lowest priority that sleeps until
// the scanner hands it a folder, walks the tree below it, passes subfolders to idle
// workers while it can and hands the matching files back. It knows the scanner only
// through the five callbacks it gets at construction.

#include "FileIdentity.h"
#include "Kernel_Handle.h"
#include "MaskExpression.h"

#include <windows.h>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace FileSystem {
class FolderReader;
}

class ScanWorker {
public:
    typedef std::function<bool()> CanHandOverCallback;
    typedef std::function<bool(const std::wstring &)> HandToIdleWorkerCallback;
    typedef std::function<void()> JobStartedCallback;
    typedef std::function<void(std::list<FileSystem::Scanned_File> &)> JobFinishedCallback;
    typedef std::function<void(const std::wstring &)> SetCurrentFolderCallback;

    // The exclusions come resolved to file identities and the masks compiled, once per
    // run for the whole pool. Fails with std::system_error when an event can't be made.
    ScanWorker(std::shared_ptr<const std::vector<FileSystem::FileIdentity>> exclusions,
               std::shared_ptr<const MaskExpression> masks, CanHandOverCallback can_hand_over,
               HandToIdleWorkerCallback hand_to_idle_worker, JobStartedCallback job_started,
               JobFinishedCallback job_finished, SetCurrentFolderCallback set_current_folder);
    ~ScanWorker();
    ScanWorker(const ScanWorker &) = delete;
    ScanWorker &operator=(const ScanWorker &) = delete;

    // Signals the quit event and waits for the thread to end.
    void Quit();

    // For the scanner, under its state lock: neither finished nor busy.
    bool Is_Idle() const;
    // its thread has ended or is told to
    bool Is_Finished() const;
    // Gives the worker a job and waits until it has taken it (true, after the job-started
    // callback, which runs before any other callback of the job) or has ended without it
    // (false). Only for an idle worker.
    bool Take_Job(const std::wstring &folder);

private:
    // The hand-over of one job: the giver offers it, the worker takes it or ends without
    // it, and the worker starts only once the giver has counted it. A state rather than
    // the busy event, which a job that ends at once sets and clears before the giver looks.
    enum class Offer { None, Made, Taken, Refused };

    void ThreadProc();
    bool Accept_Job();
    void ScanFolder();
    bool OfferFolder(const std::wstring &path, const FileSystem::FolderReader &opened);
    bool IsExcluded(std::uint32_t volume, std::uint64_t index) const;

    std::shared_ptr<const std::vector<FileSystem::FileIdentity>> exclusions;
    std::shared_ptr<const MaskExpression> masks;
    std::wstring folder;
    std::thread thread;
    CanHandOverCallback can_hand_over;
    HandToIdleWorkerCallback hand_to_idle_worker;
    JobStartedCallback job_started;
    JobFinishedCallback job_finished;
    SetCurrentFolderCallback set_current_folder;
    Kernel_Handle quit_event;
    Kernel_Handle work_event;
    Kernel_Handle busy_event;
    std::mutex offer_lock;
    std::condition_variable offer_changed;
    Offer offer;
    // the thread has left its loop: an offer now is refused at once
    bool ended;
    // mirrors the quit event for the walk, which asks before every entry: a wait on the
    // event there would cost a system call an entry
    std::atomic<bool> quitting;
};
