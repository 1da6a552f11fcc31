#pragma once
// What the checked removal's own files share: the delete through a checked handle and the
// path helpers; private to Checked_Removal.cpp and Folder_Remover.cpp.

#include <windows.h>
#include <winternl.h>
#include <cwctype>
#include <string>
#include "Checked_Removal.h"

namespace Checked_Removal {
namespace {
const DWORD GUARDED_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool Is_Drive_Path(const std::wstring &path)
{
    return path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

bool Set_Attributes(HANDLE entry, FILE_BASIC_INFO basic, DWORD attributes)
{
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    // the times stay as they are
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    return SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof(basic)) != FALSE;
}

bool Delete_Plain(HANDLE entry)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

// The extended disposition of Windows 10 (1809 for the read-only flag); older systems
// refuse the class, and the plain disposition serves there.
const FILE_INFO_BY_HANDLE_CLASS Disposition_Ex_Class = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
const DWORD Disposition_Delete = 0x1;
const DWORD Disposition_Posix_Semantics = 0x2;
const DWORD Disposition_Ignore_Readonly = 0x10;

// The name goes at once, even while others hold the file open, and the read-only bit is
// passed over rather than cleared: a file's attributes are shared by all its hard links.
bool Delete_Extended(HANDLE entry)
{
    DWORD flags = Disposition_Delete | Disposition_Posix_Semantics | Disposition_Ignore_Readonly;
    return SetFileInformationByHandle(entry, Disposition_Ex_Class, &flags, sizeof(flags)) != FALSE;
}

bool Not_Supported(DWORD error)
{
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Whether the file keeps other names after this one goes; true when that can't be read.
bool Has_Other_Links(HANDLE entry)
{
    FILE_STANDARD_INFO standard = {};
    if (!GetFileInformationByHandleEx(entry, FileStandardInfo, &standard, sizeof(standard)))
        return true;
    return standard.NumberOfLinks > 1;
}

// Deletes through the handle: the extended disposition where the volume has it (extended
// 1 or 0 on entry; -1 when it is known not to be there, as it is set on return), else the
// plain one. A read-only, hidden or system file whose plain delete is refused gets those
// attributes cleared for one more try; they are put back when the delete fails, and when
// the file keeps another name, which would otherwise have lost them.
bool Delete_Through(HANDLE entry, DWORD attributes, bool retry_attributes, int &extended)
{
    if (extended >= 0) {
        if (Delete_Extended(entry)) {
            extended = 1;
            return true;
        }
        DWORD error = GetLastError();
        if (Not_Supported(error))
            extended = -1;
        else if (error != ERROR_ACCESS_DENIED)
            return false;
    }
    if (Delete_Plain(entry))
        return true;
    DWORD guarded = attributes & GUARDED_ATTRIBUTES;
    if (!retry_attributes || !guarded || GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = attributes;
    if (!Set_Attributes(entry, basic, attributes & ~GUARDED_ATTRIBUTES))
        return false;
    if (Delete_Plain(entry)) {
        if (Has_Other_Links(entry))
            Set_Attributes(entry, basic, attributes);
        return true;
    }
    Set_Attributes(entry, basic, attributes);
    return false;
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

const NTSTATUS Status_Success = 0;

// the folder and the name of a file's path; the folder of "C:\x" is "C:\"
bool Split(const std::wstring &path, std::wstring &folder, std::wstring &name)
{
    std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 >= path.size())
        return false;
    name = path.substr(slash + 1);
    folder = path.substr(0, slash);
    if (folder.size() == 2 && folder[1] == L':')
        folder += L'\\';
    return !folder.empty();
}
}
}
