#include "Checked_Removal.h"

#include <cwctype>
#include <vector>

namespace Checked_Removal {

namespace {
const DWORD GUARDED_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool Same(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

bool Is_Drive_Path(const std::wstring &path)
{
    return path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

// Where GetFinalPathNameByHandle gives up (Wine past MAX_PATH): the name on the volume after
// the drive of path, when the entry lies on that drive's volume.
std::wstring Name_On_Drive(HANDLE entry, const std::wstring &path)
{
    std::wstring plain = Plain_Path(path);
    if (!Is_Drive_Path(plain))
        return std::wstring();
    DWORD entry_serial = 0, drive_serial = 0;
    if (!GetVolumeInformationByHandleW(entry, nullptr, 0, &entry_serial, nullptr, nullptr, nullptr, 0) ||
        !GetVolumeInformationW(plain.substr(0, 3).c_str(), nullptr, 0, &drive_serial, nullptr, nullptr, nullptr, 0) ||
        entry_serial != drive_serial)
        return std::wstring();
    std::vector<BYTE> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
    auto *name = reinterpret_cast<FILE_NAME_INFO *>(buffer.data());
    if (!GetFileInformationByHandleEx(entry, FileNameInfo, name, static_cast<DWORD>(buffer.size())))
        return std::wstring();
    return plain.substr(0, 2) + std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t));
}

bool Set_Attributes(HANDLE entry, FILE_BASIC_INFO basic, DWORD attributes)
{
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    // the times stay as they are
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    return SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof(basic)) != FALSE;
}

bool Delete_Through(HANDLE entry)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

bool Is_Kind(DWORD attributes, Kind kind)
{
    bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    switch (kind) {
    case Kind::File:
        return !folder && !link;
    case Kind::Folder:
        return folder && !link;
    case Kind::Link:
        return link;
    }
    return false;
}
}

std::wstring Literal_Path(const std::wstring &path)
{
    if (path.find(L'\0') != std::wstring::npos || path.find(L'/') != std::wstring::npos)
        return std::wstring();
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    if (Is_Drive_Path(path))
        return L"\\\\?\\" + path;
    if (path.size() > 2 && path.compare(0, 2, L"\\\\") == 0 && path[2] != L'.' && path[2] != L'?')
        return L"\\\\?\\UNC\\" + path.substr(2);
    return std::wstring();
}

std::wstring Plain_Path(const std::wstring &path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

HANDLE Open_Entry(const std::wstring &path, DWORD access)
{
    std::wstring literal = Literal_Path(path);
    if (literal.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(literal.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::wstring Final_Path(HANDLE entry, const std::wstring &path)
{
    std::vector<wchar_t> final_path(MAX_PATH + 1);
    DWORD length = GetFinalPathNameByHandleW(entry, final_path.data(), static_cast<DWORD>(final_path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= final_path.size()) {
        final_path.resize(length + 1);
        length = GetFinalPathNameByHandleW(entry, final_path.data(), static_cast<DWORD>(final_path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= final_path.size())
        return Name_On_Drive(entry, path);
    return Plain_Path(std::wstring(final_path.data(), length));
}

bool Is_Named_By(HANDLE entry, const std::wstring &path)
{
    std::wstring expected = Plain_Path(Literal_Path(path));
    if (expected.empty())
        return false;
    while (expected.size() > 3 && expected.back() == L'\\')
        expected.pop_back();
    std::wstring opened = Final_Path(entry, path);
    return !opened.empty() && Same(opened, expected);
}

Outcome Remove(const std::wstring &path, Kind kind, bool retry_attributes)
{
    HANDLE entry = Open_Entry(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (entry == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Outcome::Missing : Outcome::Failed;
    }
    Outcome outcome = Outcome::Refused;
    FILE_BASIC_INFO basic = {};
    if (GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof(basic)) &&
        Is_Kind(basic.FileAttributes, kind) && Is_Named_By(entry, path)) {
        outcome = Outcome::Removed;
        if (!Delete_Through(entry)) {
            DWORD guarded = basic.FileAttributes & GUARDED_ATTRIBUTES;
            outcome = Outcome::Failed;
            if (retry_attributes && guarded && GetLastError() == ERROR_ACCESS_DENIED &&
                Set_Attributes(entry, basic, basic.FileAttributes & ~GUARDED_ATTRIBUTES)) {
                if (Delete_Through(entry))
                    outcome = Outcome::Removed;
                else
                    Set_Attributes(entry, basic, basic.FileAttributes);
            }
        }
    }
    CloseHandle(entry);
    return outcome;
}
}
