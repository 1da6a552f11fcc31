#include "FileRemoverImpl.h"
#include "ScanPath.h"

#include "SafeEmit.h"

#include <stdexcept>
#include <system_error>
#include <vector>

namespace FileSystem {

namespace {

std::wstring Without_Prefix(const std::wstring &path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

// The path as the system spells it: full, backslashes, long names.
std::wstring Normal_Path(const std::wstring &path)
{
    std::wstring native = Win32_Path(path);
    DWORD length = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return std::wstring();
    std::vector<wchar_t> full(length + 1);
    length = GetFullPathNameW(native.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return std::wstring();
    std::wstring result(full.data(), length);
    DWORD long_length = GetLongPathNameW(result.c_str(), nullptr, 0);
    if (long_length != 0) {
        std::vector<wchar_t> long_path(long_length + 1);
        long_length = GetLongPathNameW(result.c_str(), long_path.data(), static_cast<DWORD>(long_path.size()));
        if (long_length != 0 && long_length < long_path.size())
            result.assign(long_path.data(), long_length);
    }
    return Without_Prefix(result);
}

// Whether the open file is the one the path names, and was not reached through a link
// or junction put into the path since the scan.
bool Is_Named_By(HANDLE file, const std::wstring &path)
{
    std::vector<wchar_t> final_path(MAX_PATH + 1);
    DWORD length = GetFinalPathNameByHandleW(file, final_path.data(), static_cast<DWORD>(final_path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= final_path.size()) {
        final_path.resize(length + 1);
        length = GetFinalPathNameByHandleW(file, final_path.data(), static_cast<DWORD>(final_path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= final_path.size())
        return false;
    std::wstring opened = Without_Prefix(std::wstring(final_path.data(), length));
    std::wstring expected = Normal_Path(path);
    return !expected.empty() &&
           CompareStringOrdinal(opened.c_str(), static_cast<int>(opened.size()), expected.c_str(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

bool Set_Attributes(HANDLE file, FILE_BASIC_INFO basic, DWORD attributes)
{
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    // leave the times as they are
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof(basic)) != FALSE;
}

}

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
    // Opened without following a reparse point, and deleted through this handle: what is
    // deleted is what was checked, even when the path changes meanwhile.
    HANDLE file = CreateFileW(Win32_Path(path).c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    FILE_BASIC_INFO basic = {};
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)) &&
        !(basic.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        Is_Named_By(file, path)) {
        DWORD attributes = basic.FileAttributes;
        bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        if (!read_only || Set_Attributes(file, basic, attributes & ~FILE_ATTRIBUTE_READONLY)) {
            FILE_DISPOSITION_INFO disposition = {TRUE};
            if (!SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) &&
                read_only)
                Set_Attributes(file, basic, attributes);
        }
    }
    CloseHandle(file);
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
        Path_Existence existence = Check_Path_Exists(path);
        if (existence == Path_Existence::Exists)
            Safe_Emit(engine, not_removed_signal, current, total, path);
        else if (existence == Path_Existence::Missing)
            Safe_Emit(engine, removed_signal, current, total, path);
        if (WaitForSingleObject(stop_event, 0) == WAIT_OBJECT_0) {
            Safe_Emit(engine, state_signal, FileRemover::State::Stopped);
            break;
        }
    }
    Safe_Emit(engine, state_signal, FileRemover::State::Done);
}

}
