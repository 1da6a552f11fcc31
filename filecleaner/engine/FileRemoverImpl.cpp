#include "FileRemoverImpl.h"
#include "ScanPath.h"

#include "SafeEmit.h"
#include "Checked_Removal.h"
#include "CProgramLog.h"

#include <stdexcept>
#include <cstdint>
#include <algorithm>
#include <iterator>
#include <vector>

namespace FileSystem {

FileRemoverImpl::FileRemoverImpl() : stop_requested(false) {}

FileRemoverImpl::~FileRemoverImpl() {}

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
    stop_requested = false;
    worker.Start([self = shared_from_this(), files = std::move(files)] { self->WorkerProc(files); });
}

void FileRemoverImpl::Stop()
{
    stop_requested = true;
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
    bool stopped = false;
    // the files still held are let go before the end of the run is reported
    {
        // each folder opened once for its files, which the scan gives one after another, and
        // its files held a few at a time
        const std::size_t Held_At_Once = 128;
        Checked_Removal::Folder_Remover remover;
        std::uint64_t held_until = 0;
        // the native paths of the files held, the first of them the file numbered ahead_first
        std::vector<std::wstring> ahead;
        std::uint64_t ahead_first = 0;
        for (auto next = files.begin(); next != files.end(); ++next) {
            const Scanned_File &file = *next;
            std::wstring path = To_Path_Form(file.path);
            ++current;
            Checked_Removal::Outcome outcome = Checked_Removal::Outcome::Failed;
            FileRemover::Kept_Reason reason = {FileRemover::Kept_Reason::Refused_By_System, 0};
            try {
                if (current > held_until) {
                    ahead.clear();
                    ahead.push_back(Win32_Path(path));
                    for (auto later = std::next(next); later != files.end() && ahead.size() < Held_At_Once; ++later)
                        ahead.push_back(Win32_Path(To_Path_Form(later->path)));
                    ahead_first = current;
                    held_until = current - 1 + std::max<std::size_t>(remover.Hold(ahead), 1);
                }
                const std::wstring &native = ahead[static_cast<std::size_t>(current - ahead_first)];
                Checked_Removal::File_Identity expected;
                expected.serial = file.identity.volume;
                expected.index = file.identity.index;
                outcome = remover.Remove_File(native, file.identified ? &expected : nullptr, true);
                reason.error = remover.Last_Error();
                // a name that goes only with the last handle on the file is looked for again
                if (outcome == Checked_Removal::Outcome::Removed && !remover.Name_Gone_At_Once() &&
                    Check_Path_Exists(path) != Path_Existence::Missing) {
                    outcome = Checked_Removal::Outcome::Failed;
                    reason.kind = FileRemover::Kept_Reason::Held_Open;
                }
            } catch (const std::exception &failure) {
                Log_Engine_Failure(engine, failure.what());
            }
            if (outcome == Checked_Removal::Outcome::Refused)
                reason.kind = FileRemover::Kept_Reason::Not_Plain_File;
            if (outcome == Checked_Removal::Outcome::Replaced) {
                reason.kind = FileRemover::Kept_Reason::Replaced;
                if (CProgramLog *log = GetProgramLog())
                    log->WriteEntry(engine,
                                    (L"Not removed, it is no longer the file that was found: " + path).c_str());
            }
            // only a file that was deleted, or was not there, counts as removed: one that could
            // not be opened, was refused or replaced stays, and is reported
            if (outcome == Checked_Removal::Outcome::Removed || outcome == Checked_Removal::Outcome::Missing)
                Safe_Emit(engine, removed_signal, current, total, path);
            else
                Safe_Emit(engine, not_removed_signal, current, total, path, reason);
            if (stop_requested) {
                stopped = true;
                break;
            }
        }
    }
    if (stopped)
        Safe_Emit(engine, state_signal, FileRemover::State::Stopped);
    Safe_Emit(engine, state_signal, FileRemover::State::Done);
}

}
