#pragma once
// The disk scanner: finds, below a list of start folders, every file whose name matches
// one of the masks and that is not excluded, with a pool of low-priority workers that pass
// subfolders to each other. Runs in the background and reports through a state signal.

#include "FileIdentity.h"

#include <boost/signals2/signal.hpp>
#include <cstddef>
#include <list>
#include <memory>
#include <string>

namespace FileSystem {

class ScannerImpl;

class Scanner {
public:
    struct State {
        enum Enumeration { Stopped = 0, Working = 1, Done = 2, Idle = 3 };
    };
    typedef boost::signals2::signal<void(State::Enumeration)> StateSignal;

    Scanner();
    // Stops a run that is still going and waits for its controller.
    ~Scanner();
    Scanner(const Scanner &) = delete;
    Scanner &operator=(const Scanner &) = delete;

    // 0 fails with std::invalid_argument "ThreadCount < 1"; the next run uses the count.
    void SetThreadCount(std::size_t count);
    // "Paths < 1" and "FileMask < 1" (std::invalid_argument) for empty lists; returns at once.
    void Start(std::list<std::wstring> paths, std::list<std::wstring> exclusions, std::list<std::wstring> masks);
    void Stop();
    std::list<std::wstring> GetFoundFiles() const;
    // the same, each with what the file was on its volume when it was found
    std::list<Scanned_File> GetScannedFiles() const;
    std::wstring GetCurrentFolder() const;
    boost::signals2::connection ConnectStateChanged(const StateSignal::slot_type &slot);

private:
    std::shared_ptr<ScannerImpl> impl;
};

}
