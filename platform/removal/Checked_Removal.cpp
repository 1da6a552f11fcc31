/*
 * Deletes or moves one entry through a handle opened on the entry itself, and acts only when the
 * path that handle reports matches the path asked for. Remove and Move_File both open with
 * Open_Entry, test the attributes with Is_Kind and the name with Is_Named_By, which rests on
 * Final_Path. The handle that passed is the one acted on, so a name given to something else after
 * the open doesn't redirect the work. Create_In stands apart: it opens a name below a folder
 * handle and leaves the checks to its caller.
 */
#include "Checked_Removal.h"

#include <winternl.h>
#include <cwctype>
#include <vector>

#include "Checked_Removal_Shared.h"

namespace Checked_Removal {

namespace {
// Where GetFinalPathNameByHandle gives up (Wine past MAX_PATH): the name on the volume after
// the drive of path, when the entry lies on that drive's volume.
std::wstring Name_On_Drive(HANDLE entry, const std::wstring &path)
{
    std::wstring plain = Plain_Path(path);
    if (!Is_Drive_Path(plain))
        return std::wstring();
    // The name read from the handle carries no volume, so the drive letter may be put before it
    // only when both serial numbers agree.
    DWORD entry_serial = 0, drive_serial = 0;
    if (!GetVolumeInformationByHandleW(entry, nullptr, 0, &entry_serial, nullptr, nullptr, nullptr, 0) ||
        !GetVolumeInformationW(plain.substr(0, 3).c_str(), nullptr, 0, &drive_serial, nullptr, nullptr, nullptr, 0) ||
        entry_serial != drive_serial)
        return std::wstring();
    std::vector<BYTE> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
    auto *name = reinterpret_cast<FILE_NAME_INFO *>(buffer.data());
    if (!GetFileInformationByHandleEx(entry, FileNameInfo, name, static_cast<DWORD>(buffer.size())))
        return std::wstring();
    // For C:\a\b.txt the handle gives \a\b.txt, and the first two characters of the path put C:
    // back in front.
    return plain.substr(0, 2) + std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t));
}
}

HANDLE Open_Entry(const std::wstring &path, DWORD access, DWORD share)
{
    std::wstring literal = Literal_Path(path);
    if (literal.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // Backup semantics lets CreateFileW open folders too, and the reparse flag opens a link
    // instead of its target.
    return CreateFileW(literal.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::wstring Final_Path(HANDLE entry, const std::wstring &path)
{
    std::vector<wchar_t> final_path(MAX_PATH + 1);
    DWORD length = GetFinalPathNameByHandleW(entry, final_path.data(), static_cast<DWORD>(final_path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // A buffer too small makes the call return the size needed, NUL included, while success
    // returns the length without it. With 261 characters of room, a 300-character path answers
    // 301, the buffer grows to 302 and the second call answers 300.
    if (length >= final_path.size()) {
        final_path.resize(length + 1);
        length = GetFinalPathNameByHandleW(entry, final_path.data(), static_cast<DWORD>(final_path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= final_path.size())
        return Name_On_Drive(entry, path);
    return Plain_Path(std::wstring(final_path.data(), length));
}

// If C:\a is a junction to D:\b, opening C:\a\f gives a handle whose final path is D:\b\f, which
// differs from the path asked for, so the answer is false. A final path that can't be read is
// false as well.
bool Is_Named_By(HANDLE entry, const std::wstring &path)
{
    std::wstring expected = Plain_Path(Literal_Path(path));
    if (expected.empty())
        return false;
    while (expected.size() > 3 && expected.back() == L'\\')
        expected.pop_back();
    std::wstring opened = Final_Path(entry, path);
    return !opened.empty() && Folder_Path::Same(opened, expected);
}

Outcome Remove(const std::wstring &path, Kind kind, bool retry_attributes)
{
    // The right to write attributes is asked for at the open because Delete_Through may have to
    // clear them and put them back through this handle.
    Kernel_Handle entry(Open_Entry(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES));
    if (!entry) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Outcome::Missing : Outcome::Failed;
    }
    // Stays Refused when the attributes can't be read, the kind differs or the name doesn't match;
    // nothing has been changed by then.
    Outcome outcome = Outcome::Refused;
    FILE_BASIC_INFO basic = {};
    if (GetFileInformationByHandleEx(entry.Get(), FileBasicInfo, &basic, sizeof(basic)) &&
        Is_Kind(basic.FileAttributes, kind) && Is_Named_By(entry.Get(), path)) {
        // a folder goes the plain way: its name must stay until it is really empty
        int extended = kind == Kind::Folder ? -1 : 0;
        outcome = Delete_Through(entry.Get(), basic.FileAttributes, retry_attributes, extended) ? Outcome::Removed
                                                                                                : Outcome::Failed;
    }
    return outcome;
}

bool Move_File(const std::wstring &from, const std::wstring &to)
{
    std::wstring to_literal = Literal_Path(to);
    std::wstring folder_path, name;
    // C:\x\new.txt splits into C:\x and new.txt; a destination ending in a backslash has no name
    // and is refused.
    if (to_literal.empty() || !Split(Plain_Path(to_literal), folder_path, name)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    Kernel_Handle file(Open_Entry(from, DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES));
    if (!file)
        return false;
    Kernel_Handle folder(Open_Entry(folder_path, FILE_ADD_FILE | FILE_TRAVERSE | SYNCHRONIZE | FILE_READ_ATTRIBUTES));
    if (!folder) {
        DWORD error = GetLastError();
        file.Close();
        SetLastError(error);
        return false;
    }
    bool moved = false;
    // The error reported when a check below fails and no rename is tried.
    DWORD error = ERROR_ACCESS_DENIED;
    FILE_BASIC_INFO file_basic = {}, folder_basic = {};
    if (GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &file_basic, sizeof(file_basic)) &&
        Is_Kind(file_basic.FileAttributes, Kind::File) && Is_Named_By(file.Get(), from) &&
        GetFileInformationByHandleEx(folder.Get(), FileBasicInfo, &folder_basic, sizeof(folder_basic)) &&
        Is_Kind(folder_basic.FileAttributes, Kind::Folder) && Is_Named_By(folder.Get(), folder_path)) {
        std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + (name.size() + 1) * sizeof(wchar_t));
        auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
        rename->ReplaceIfExists = FALSE;
        // The new name is a single component resolved from the checked folder handle, so the
        // destination's path isn't walked again.
        rename->RootDirectory = folder.Get();
        // Counted in bytes without a NUL: new.txt gives 14.
        rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
        std::copy(name.begin(), name.end(), rename->FileName);
        // straight to the system: the Win32 layer may take a relative name from the current folder
        IO_STATUS_BLOCK io = {};
        NTSTATUS status = NtSetInformationFile(file.Get(), &io, rename, static_cast<ULONG>(buffer.size()),
                                               static_cast<FILE_INFORMATION_CLASS>(10)); // FileRenameInformation
        moved = status == 0;
        error = moved ? ERROR_SUCCESS : RtlNtStatusToDosError(status);
    }

    // closed before the error is set again: a close may set its own
    folder.Close();
    file.Close();
    SetLastError(error);
    return moved;
}

HANDLE Create_In(HANDLE folder, const std::wstring &name, ACCESS_MASK access, ULONG file_attributes, ULONG share,
                 ULONG disposition, ULONG options, PSECURITY_DESCRIPTOR descriptor, LONG &status)
{
    UNICODE_STRING object_name;
    object_name.Buffer = const_cast<PWSTR>(name.c_str());
    // The length is a USHORT count of bytes, so a name must not exceed 32767 characters.
    object_name.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    object_name.MaximumLength = object_name.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &object_name, OBJ_CASE_INSENSITIVE, folder, descriptor);
    IO_STATUS_BLOCK io = {};
    HANDLE entry = nullptr;
    status = NtCreateFile(&entry, access, &attributes, &io, nullptr, file_attributes, share, disposition, options,
                          nullptr, 0);
    // The reason for a failure is in status, not in GetLastError; Remove_File translates it with
    // RtlNtStatusToDosError.
    return status == Status_Success ? entry : INVALID_HANDLE_VALUE;
}
}
