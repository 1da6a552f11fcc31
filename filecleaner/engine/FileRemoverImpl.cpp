#include "FileRemoverImpl.h"
#include "ScanPath.h"

#include "SafeEmit.h"
#include "Checked_Removal.h"
#include "CProgramLog.h"

#include <stdexcept>
#include <cstdint>
#include <system_error>
#include <vector>

namespace FileSystem {

FileRemoverImpl::FileRemoverImpl() : stop_event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (!stop_event)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEvent");
}

FileRemoverImpl::~FileRemoverImpl()
{
    CloseHandle(stop_event);
}

void FileRemoverImpl::Start(std::list<std::wstring> paths)
{
    std::list<Scanned_File> files;
    for (std::wstring &path : paths)
        files.push_back({std::move(path), false, {}});
    Start(std::move(files));
}

void FileRemoverImpl::Start(std::list<Scanned_File> files)
{
    if (files.empty())
        throw std::invalid_argument("Paths < 1");
    ResetEvent(stop_event);
    worker.Start([self = shared_from_this(), files = std::move(files)] { self->WorkerProc(files); });
}

void FileRemoverImpl::Stop()
{
    SetEvent(stop_event);
    worker.Join();
}

void FileRemoverImpl::Shut_Down()
{
    state_signal.disconnect_all_slots();
    not_removed_signal.disconnect_all_slots();
    removed_signal.disconnect_all_slots();
    Stop();
    worker.Wait_All();
}

void FileRemoverImpl::WorkerProc(const std::list<Scanned_File> &files)
{
    const wchar_t *engine = L"FileRemover";
    Safe_Emit(engine, state_signal, FileRemover::State::Working);
    const std::uint64_t total = files.size();
    std::uint64_t current = 0;
    // each folder opened once for its files, which the scan gives one after another
    Checked_Removal::Folder_Remover remover;
    for (const Scanned_File &file : files) {
        std::wstring path = To_Path_Form(file.path);
        ++current;
        Checked_Removal::Outcome outcome = Checked_Removal::Outcome::Failed;
        try {
            std::wstring native = Win32_Path(path);
            Checked_Removal::File_Identity expected;
            expected.serial = file.identity.volume;
            expected.index = file.identity.index;
            outcome = remover.Remove_File(native, file.identified ? &expected : nullptr, true);
            // a name that goes only with the last handle on the file is looked for again
            if (outcome == Checked_Removal::Outcome::Removed && !remover.Name_Gone_At_Once() &&
                Check_Path_Exists(path) != Path_Existence::Missing)
                outcome = Checked_Removal::Outcome::Failed;
        } catch (const std::exception &failure) {
            Log_Engine_Failure(engine, failure.what());
        }
        if (outcome == Checked_Removal::Outcome::Replaced) {
            if (CProgramLog *log = GetProgramLog())
                log->WriteEntry(engine, (L"Not removed, it is no longer the file that was found: " + path).c_str());
        }
        // only a file that was deleted, or was not there, counts as removed: one that could
        // not be opened, was refused or replaced stays, and is reported
        if (outcome == Checked_Removal::Outcome::Removed || outcome == Checked_Removal::Outcome::Missing)
            Safe_Emit(engine, removed_signal, current, total, path);
        else
            Safe_Emit(engine, not_removed_signal, current, total, path);
        if (WaitForSingleObject(stop_event, 0) == WAIT_OBJECT_0) {
            Safe_Emit(engine, state_signal, FileRemover::State::Stopped);
            break;
        }
    }
    Safe_Emit(engine, state_signal, FileRemover::State::Done);
}

}
