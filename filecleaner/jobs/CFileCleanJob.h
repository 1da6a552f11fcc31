#pragma once
// One clean of the file cleaner: the ticked files go to the file remover, the ticked
// cookies to the cache remover, and the clean is done once every remover it started is.
// Files and cookies that stay are filed in the scan's results; no window is touched.

#include "CFileScanResults.h"
#include "FileRemover.h"
#include "IECache.h"
#include "IECacheRemover.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <string>

class CFileCleanJob {
public:
    struct Events {
        std::function<void(std::uint64_t number)> progress; // at most one waits unhandled
        std::function<void()> clean_done;                   // once per clean
    };

    CFileCleanJob(CFileScanResults &results, Events events);
    ~CFileCleanJob();
    CFileCleanJob(const CFileCleanJob &) = delete;
    CFileCleanJob &operator=(const CFileCleanJob &) = delete;

    // Keeps in both lists only what a ticked row shows: a path equal to a ticked row's
    // text, a cookie whose display text equals one; an unticked row with the same text
    // takes every copy out.
    static void Keep_Ticked(const std::set<std::wstring> &ticked, const std::set<std::wstring> &unticked,
                            std::list<std::wstring> &files, std::list<IECache> &cookies);
    static void Keep_Ticked(const std::set<std::wstring> &ticked, const std::set<std::wstring> &unticked,
                            std::list<FileSystem::Scanned_File> &files, std::list<IECache> &cookies);

    // Starts the removers for the non-empty lists; answers how many started. With none the
    // clean is done at once and clean_done is not called.
    int Start(const std::list<std::wstring> &files, const std::list<IECache> &cookies);
    // Files found by a scan: each is removed only while it is still the file found.
    int Start(const std::list<FileSystem::Scanned_File> &files, const std::list<IECache> &cookies);
    void Stop();
    // The page has shown the last progress: the next one may be reported.
    void Progress_Handled() { progress_ready = 1; }
    bool Running() const { return removers_left > 0; }

private:
    void On_Remover_Done();

    CFileScanResults &results;
    Events events;
    std::atomic<int> removers_left{0};
    std::atomic<int> progress_ready{1};
    FileSystem::FileRemover file_remover;
    FileSystem::IECacheRemover cookie_remover;
};
