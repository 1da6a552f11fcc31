/*
 * Keeps one task's fixed inputs and hands out its results as copies made under the task's lock.
 */
#include "ScannerManagerTask.h"

namespace FileSystem {

ScannerManagerTask::ScannerManagerTask(std::list<std::wstring> paths, std::list<std::wstring> exclusions,
                                       std::list<std::wstring> masks, std::size_t id)
    : paths(std::move(paths)), exclusions(std::move(exclusions)), masks(std::move(masks)), done(false), id(id)
{
}

std::list<std::wstring> ScannerManagerTask::GetResults() const
{
    std::list<std::wstring> paths;
    // The loop walks a copy, so moving the paths out of it leaves the task's own results whole.
    for (Scanned_File &file : GetScannedResults())
        paths.push_back(std::move(file.path));
    return paths;
}

std::list<Scanned_File> ScannerManagerTask::GetScannedResults() const
{
    std::lock_guard<std::mutex> guard(lock);
    return results;
}

bool ScannerManagerTask::IsDone() const
{
    std::lock_guard<std::mutex> guard(lock);
    return done;
}

void ScannerManagerTask::Finish(std::list<Scanned_File> found)
{
    std::lock_guard<std::mutex> guard(lock);
    // Both change under one hold, so whoever sees done set finds the results in place.
    results = std::move(found);
    done = true;
}

}
