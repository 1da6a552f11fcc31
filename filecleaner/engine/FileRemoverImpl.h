#pragma once
// The file remover's signals, stop event and worker thread.

#include "FileRemover.h"
#include "EngineThread.h"

#include <atomic>

namespace FileSystem {

class FileRemoverImpl : public std::enable_shared_from_this<FileRemoverImpl> {
public:
    FileRemoverImpl();
    ~FileRemoverImpl();

    void Start(std::list<std::wstring> paths);
    void Start(std::list<Scanned_File> files);
    void Stop();
    void Shut_Down();

    FileRemover::StateSignal state_signal;
    FileRemover::KeptSignal not_removed_signal;
    FileRemover::FileSignal removed_signal;

private:
    void WorkerProc(const std::list<Scanned_File> &files);

    // asked after every file: a flag, as waiting on an event costs a call to the system
    std::atomic<bool> stop_requested;
    EngineThread worker;
};

}
