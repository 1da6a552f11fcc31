#include "ScanWorker.h"
#include "FolderReader.h"
#include "ScanPath.h"
#include "CProgramLog.h"

#include <algorithm>
#include <system_error>

namespace {

HANDLE Make_Event(bool manual_reset)
{
    HANDLE event = CreateEventW(nullptr, manual_reset ? TRUE : FALSE, FALSE, nullptr);
    if (!event)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEvent");
    return event;
}

bool Is_Signalled(HANDLE event)
{
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

}

ScanWorker::ScanWorker(std::shared_ptr<const std::vector<FileSystem::FileIdentity>> exclusions,
                       std::shared_ptr<const MaskExpression> masks, CanHandOverCallback can_hand_over,
                       HandToIdleWorkerCallback hand_to_idle_worker, JobStartedCallback job_started,
                       JobFinishedCallback job_finished, SetCurrentFolderCallback set_current_folder)
    : exclusions(std::move(exclusions)), masks(std::move(masks)), can_hand_over(std::move(can_hand_over)),
      hand_to_idle_worker(std::move(hand_to_idle_worker)), job_started(std::move(job_started)),
      job_finished(std::move(job_finished)), set_current_folder(std::move(set_current_folder)), offer(Offer::None),
      ended(false), quitting(false) {
    // an event made before a failure is closed with its member
    quit_event.Reset(Make_Event(true));
    work_event.Reset(Make_Event(false));
    busy_event.Reset(Make_Event(true));
    thread = std::thread(&ScanWorker::ThreadProc, this);
}

ScanWorker::~ScanWorker()
{
    Quit();
    busy_event.Close();
    work_event.Close();
    quit_event.Close();
}

void ScanWorker::Quit()
{
    quitting = true;
    SetEvent(quit_event.Get());
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

bool ScanWorker::Is_Idle() const
{
    return !Is_Signalled(quit_event.Get()) && !Is_Signalled(busy_event.Get());
}

bool ScanWorker::Is_Finished() const
{
    return Is_Signalled(quit_event.Get());
}

bool ScanWorker::Take_Job(const std::wstring &job_folder)
{
    {
        std::lock_guard<std::mutex> guard(offer_lock);
        if (ended)
            return false;
        folder = job_folder;
        offer = Offer::Made;
    }
    SetEvent(work_event.Get());
    std::unique_lock<std::mutex> guard(offer_lock);
    offer_changed.wait(guard, [this] { return offer != Offer::Made; });
    bool taken = offer == Offer::Taken;
    if (taken) {
        guard.unlock();
        // the worker waits for this count; it must go on even if the count fails
        struct Release {
            ScanWorker &worker;
            ~Release()
            {
                {
                    std::lock_guard<std::mutex> guard(worker.offer_lock);
                    worker.offer = Offer::None;
                }
                worker.offer_changed.notify_all();
            }
        } release{*this};
        job_started();
    } else {
        offer = Offer::None;
    }
    return taken;
}

bool ScanWorker::Accept_Job()
{
    std::unique_lock<std::mutex> guard(offer_lock);
    if (offer != Offer::Made)
        return false;
    offer = Offer::Taken;
    offer_changed.notify_all();
    offer_changed.wait(guard, [this] { return offer == Offer::None; });
    return true;
}

void ScanWorker::ThreadProc()
{
    // THREAD_PRIORITY_LOWEST rather than IDLE: a busy machine slows the scan, but never
    // starves it completely
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
    for (;;) {
        // the quit event first, so that it wins when both are signalled
        HANDLE events[2] = {quit_event.Get(), work_event.Get()};
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            break;
        SetEvent(busy_event.Get());
        if (Accept_Job())
            ScanFolder();
        ResetEvent(busy_event.Get());
    }
    // finished for good, whatever ended the loop: a hand-over that waits on this worker
    // must not wait forever
    quitting = true;
    SetEvent(quit_event.Get());
    {
        std::lock_guard<std::mutex> guard(offer_lock);
        ended = true;
        if (offer == Offer::Made)
            offer = Offer::Refused;
    }
    offer_changed.notify_all();
}

bool ScanWorker::IsExcluded(std::uint32_t volume, std::uint64_t index) const
{
    for (const FileSystem::FileIdentity &exclusion : *exclusions)
        if (exclusion.index == index && exclusion.volume == volume)
            return true;
    return false;
}

bool ScanWorker::OfferFolder(const std::wstring &path, const FileSystem::FolderReader &opened)
{
    // An empty folder is never offered: its owner keeps it and finds nothing in it. Nor is
    // one without subfolders: its few entries cost less here than a hand-over, and idle
    // workers then take the folders that hold whole trees.
    return can_hand_over() && opened.Has_Subfolders_Ahead() && hand_to_idle_worker(path);
}

void ScanWorker::ScanFolder()
{
    std::list<FileSystem::Scanned_File> matches;
    try {
        struct Level {
            std::unique_ptr<FileSystem::FolderReader> reader;
            std::wstring path;
        };
        // one open folder a level, deepest last: a folder's entries come right after it
        std::vector<Level> levels;
        std::size_t depth = 0;
        auto enter = [&](const std::wstring &path, bool follow_link) {
            if (levels.size() <= depth)
                levels.push_back({std::make_unique<FileSystem::FolderReader>(), std::wstring()});
            if (!levels[depth].reader->Open(path, follow_link))
                return false;
            levels[depth].path = path;
            ++depth;
            return true;
        };

        // the job's own folder is taken as given: a start folder may be a link itself
        if (enter(FileSystem::To_Path_Form(folder), true)) {
            bool check_exclusions = !exclusions->empty();
            std::uint32_t volume = 0;
            // links are never entered, so the whole job stays on the volume of its folder;
            // when that volume is unknown neither the exclusions nor the files found can be
            // told apart from others, and nothing is walked
            if (!levels[0].reader->Volume(volume)) {
                if (CProgramLog *log = GetProgramLog())
                    log->WriteEntry(L"Scanner", (L"Not scanned, its volume can't be read, so its exclusions and "
                                                 L"files can't be told: " + folder).c_str());
                depth = 0;
            }
            FileSystem::FolderReader::Entry entry;
            while (depth > 0 && !quitting) {
                Level &level = levels[depth - 1];
                if (!level.reader->Next(entry)) {
                    level.reader->Close();
                    --depth;
                    continue;
                }
                if (check_exclusions && IsExcluded(volume, entry.index))
                    continue;
                if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
                    // any reparse point counts as a link: junctions, symbolic links, and
                    // the links of other file systems that report no tag at all
                    if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                        continue;
                    std::wstring path = FileSystem::Child_Path(level.path, entry.name, entry.length);
                    // opened once, whether it is offered or walked here; `level` is not
                    // used after this, as the list of levels may grow
                    if (levels.size() <= depth)
                        levels.push_back({std::make_unique<FileSystem::FolderReader>(), std::wstring()});
                    Level &next = levels[depth];
                    // a folder that can't be opened is skipped
                    if (!next.reader->Open(path, false))
                        continue;
                    if (OfferFolder(path, *next.reader)) {
                        next.reader->Close();
                        continue;
                    }
                    set_current_folder(path);
                    next.path = std::move(path);
                    ++depth;
                } else if (masks->Matches(entry.name, entry.length)) {
                    std::wstring path = FileSystem::Child_Path(level.path, entry.name, entry.length);
                    // the file's identity goes with it, so that only this very file is removed
                    if (FileSystem::Check_Path_Exists(path) == FileSystem::Path_Existence::Exists)
                        matches.push_back({std::move(path), true, {volume, entry.index}});
                }
            }
        }
    } catch (...) {
        // a failure ends the walk, never the job: what was found so far still goes back
    }
    job_finished(matches);
}
