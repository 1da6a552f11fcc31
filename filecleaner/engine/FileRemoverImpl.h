#pragma once
// The file remover's signals, stop event and worker thread.

#include "FileRemover.h"
#include "EngineThread.h"

#include <windows.h>

namespace FileSystem {

class FileRemoverImpl : public std::enable_shared_from_this<FileRemoverImpl> {
public:
    FileRemoverImpl();
    ~FileRemoverImpl();

    void Start(std::list<std::wstring> paths);
    void Stop();
    void Shut_Down();

    FileRemover::StateSignal state_signal;
    FileRemover::FileSignal not_removed_signal;
    FileRemover::FileSignal removed_signal;

    // Deletes the file at the path (path form) when it is a plain file that is still the
    // one the path names; a file that stays keeps its read-only bit.
    static void Remove_File(const std::wstring &path);

private:
    void WorkerProc(const std::list<std::wstring> &paths);

    HANDLE stop_event;
    EngineThread worker;
};

}
