#pragma once
// Deletes a list of files on a thread of its own and reports each file as removed or not
// removed. A read-only file is removed too; folders and links are never removed, and a file
// found by a scan is removed only while it is still the file the scan found.

#include "FileIdentity.h"

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace FileSystem {

class FileRemoverImpl;

class FileRemover {
public:
    struct State {
        enum Enumeration { Stopped = 0, Working = 1, Done = 2 };
    };
    typedef boost::signals2::signal<void(State::Enumeration)> StateSignal;
    // (current from 1, total, path in the path form)
    typedef boost::signals2::signal<void(std::uint64_t, std::uint64_t, std::wstring)> FileSignal;
    // Why a file stayed: the system refused (its error code, 0 when none was given), another
    // file holds its name now, it is no plain file of its folder (a link, or reached through
    // one), or its name stays while another program holds it open.
    struct Kept_Reason {
        enum Kind { Refused_By_System, Replaced, Not_Plain_File, Held_Open };
        Kind kind;
        std::uint32_t error;
    };
    typedef boost::signals2::signal<void(std::uint64_t, std::uint64_t, std::wstring, Kept_Reason)> KeptSignal;

    FileRemover();
    // Stops a run that is still going and waits for it.
    ~FileRemover();
    FileRemover(const FileRemover &) = delete;
    FileRemover &operator=(const FileRemover &) = delete;

    // An empty list fails with std::invalid_argument "Paths < 1"; returns at once.
    void Start(std::list<std::wstring> paths);
    // The same for files a scan found: a file whose name now holds another file (another
    // volume serial or file index) is kept and reported as not removed.
    void StartScanned(std::list<Scanned_File> files);
    // Returns once the run has ended, at most one file's work after the request.
    void Stop();
    boost::signals2::connection ConnectStateChanged(const StateSignal::slot_type &slot);
    boost::signals2::connection ConnectFileNotRemoved(const KeptSignal::slot_type &slot);
    boost::signals2::connection ConnectFileRemoved(const FileSignal::slot_type &slot);

private:
    std::shared_ptr<FileRemoverImpl> impl;
};

}
