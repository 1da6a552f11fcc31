#pragma once
// One scan location of the scanner manager: its start folders, exclusions and masks, and
// the files its last run found.

#include "FileIdentity.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>

namespace FileSystem {

class ScannerManager;

class ScannerManagerTask {
public:
    ScannerManagerTask(std::list<std::wstring> paths, std::list<std::wstring> exclusions,
                       std::list<std::wstring> masks, std::size_t id);

    std::list<std::wstring> GetPaths() const { return paths; }
    std::list<std::wstring> GetExclusions() const { return exclusions; }
    std::list<std::wstring> GetMasks() const { return masks; }
    std::list<std::wstring> GetResults() const;
    // the results with what each file was on its volume when it was found
    std::list<Scanned_File> GetScannedResults() const;
    bool IsDone() const;
    std::size_t GetId() const { return id; }

private:
    friend class ScannerManager;
    void Finish(std::list<Scanned_File> found);

    const std::list<std::wstring> paths;
    const std::list<std::wstring> exclusions;
    const std::list<std::wstring> masks;
    std::list<Scanned_File> results;
    bool done;
    const std::size_t id;
    // the results and the flag are written on the scanner's thread and read on the page's
    mutable std::mutex lock;
};

}
