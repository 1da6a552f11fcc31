#include "FileRemoverImpl.h"
#include "ScanPath.h"

#include "SafeEmit.h"
#include "Checked_Removal.h"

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
    if (paths.empty())
        throw std::invalid_argument("Paths < 1");
    ResetEvent(stop_event);
    worker.Start([self = shared_from_this(), paths = std::move(paths)] { self->WorkerProc(paths); });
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

void FileRemoverImpl::Remove_File(const std::wstring &path)
{
    // Opened without following a reparse point, checked to be the listed file and deleted
    // through that handle: what is deleted is what was checked, even when the path changes.
    Checked_Removal::Remove(Win32_Path(path), Checked_Removal::Kind::File, true);
}

void FileRemoverImpl::WorkerProc(const std::list<std::wstring> &paths)
{
    const wchar_t *engine = L"FileRemover";
    Safe_Emit(engine, state_signal, FileRemover::State::Working);
    const std::uint64_t total = paths.size();
    std::uint64_t current = 0;
    for (const std::wstring &text : paths) {
        std::wstring path = To_Path_Form(text);
        ++current;
        try {
            Remove_File(path);
        } catch (const std::exception &failure) {
            Log_Engine_Failure(engine, failure.what());
        }
        // only a file known to be gone counts as removed; one that can't be looked at
        // (delete pending, access denied) is reported as still there
        if (Check_Path_Exists(path) == Path_Existence::Missing)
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
