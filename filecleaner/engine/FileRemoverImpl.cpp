#include "FileRemoverImpl.h"
#include "ScanPath.h"

#include "SafeEmit.h"

#include <stdexcept>
#include <cstdint>
#include <system_error>
#include <vector>

namespace FileSystem {

namespace {

bool Same_Text(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Whether the open file lies at "X:\rest" of the path: "\rest" on the volume of "X:\".
bool Volume_Path_Is(HANDLE file, const std::wstring &expected)
{
    std::vector<std::uint64_t> buffer(8192);
    if (!GetFileInformationByHandleEx(file, FileNameInfo, buffer.data(),
                                      static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t))))
        return false;
    const auto *name = reinterpret_cast<const FILE_NAME_INFO *>(buffer.data());
    const std::wstring on_volume(name->FileName, name->FileNameLength / sizeof(wchar_t));
    BY_HANDLE_FILE_INFORMATION information;
    DWORD serial = 0;
    const std::wstring root = Win32_Path(expected.substr(0, 2) + L"\\");
    return Same_Text(on_volume, expected.substr(2)) && GetFileInformationByHandle(file, &information) &&
           GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) &&
           serial == information.dwVolumeSerialNumber;
}

// Whether the open file is the one the path names, name for name as it was listed, and
// was not reached through a link or junction put into the path since the scan. The path
// is not read again as Win32 reads it: "a.txt." must never stand for "a.txt".
bool Is_Named_By(HANDLE file, const std::wstring &path)
{
    // the longest path there is: a short buffer does not always get told the length it needs
    std::vector<wchar_t> final_path(32768);
    DWORD length = GetFinalPathNameByHandleW(file, final_path.data(), static_cast<DWORD>(final_path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    std::wstring expected = Without_Prefix(Win32_Path(path));
    if (length != 0 && length < final_path.size())
        return Same_Text(Without_Prefix(std::wstring(final_path.data(), length)), expected);
    // Some systems give no final path past MAX_PATH: then the file's name on its volume,
    // and the volume, must both be the listed ones.
    return expected.size() > 2 && expected[1] == L':' && Volume_Path_Is(file, expected);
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
