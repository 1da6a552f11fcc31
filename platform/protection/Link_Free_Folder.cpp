/*
 * Opens and makes folders one level at a time, working from handles so that a link cannot lead the
 * work elsewhere. Make climbs from the wanted path to the deepest folder that Open can hold,
 * noting the missing names, then goes back down, making each with Make_In inside the handle of the
 * one before. Open and Make_In both pass their handle through Checked, which accepts only a plain
 * folder that the path names.
 */
#include "Link_Free_Folder.h"

#include <winternl.h>
#include <sddl.h>
#include <vector>
#include "Checked_Removal.h"
#include "Kernel_Handle.h"

namespace {
const NTSTATUS Status_Name_Collision = static_cast<NTSTATUS>(0xC0000035L);

// what a held level may be used for: its name, making entries in it, and passing through
const ACCESS_MASK Held_Access = FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY |
                                FILE_TRAVERSE | SYNCHRONIZE;

// no delete sharing: nobody renames or deletes the level, or swaps a folder on its way
const ULONG Held_Sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Takes over entry: the same handle comes back when it passes, otherwise it is closed here.
// Attributes that cannot be read count as a refusal.
HANDLE Checked(HANDLE entry, const std::wstring &path)
{
    if (entry == INVALID_HANDLE_VALUE)
        return entry;
    Kernel_Handle owned(entry);
    FILE_BASIC_INFO basic = {};
    if (GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof(basic)) &&
        (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        Checked_Removal::Is_Named_By(entry, path))
        return owned.Release();
    owned.Close();
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

// the folder and the last name of a path without a trailing backslash; false at a root
bool Split(const std::wstring &path, std::wstring &parent, std::wstring &name)
{
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 >= path.size() || slash < 2)
        return false;
    // C:\Data\Logs gives C:\Data and Logs. C:\Data gives C:, which gets its backslash back because
    // C: alone means the drive's current folder.
    parent = path.substr(0, slash);
    name = path.substr(slash + 1);
    if (parent.size() == 2 && parent[1] == L':')
        parent += L'\\';
    // a share's root ("\\server\share") is where a network path starts
    return !(parent.size() > 2 && parent.compare(0, 2, L"\\\\") == 0 &&
             parent.find(L'\\', 2) == std::wstring::npos);
}

std::wstring Trimmed(const std::wstring &path)
{
    std::wstring plain = Checked_Removal::Plain_Path(Checked_Removal::Literal_Path(path));
    while (plain.size() > 3 && plain.back() == L'\\')
        plain.pop_back();
    return plain;
}
}

HANDLE Link_Free_Folder::Open(const std::wstring &path)
{
    const std::wstring literal = Checked_Removal::Literal_Path(path);
    if (literal.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS;
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which Checked then refuses.
    HANDLE folder = CreateFileW(literal.c_str(), Held_Access, Held_Sharing, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return Checked(folder, path);
}

HANDLE Link_Free_Folder::Make_In(HANDLE parent, const std::wstring &name, const std::wstring &path, const wchar_t *sddl,
                                 bool only_new, bool &made)
{
    made = false;
    // The name must be a single level: a separator or .. would leave the held parent, and a colon
    // would name a stream.
    if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"\\/:") != std::wstring::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sddl && !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return INVALID_HANDLE_VALUE;
    const ULONG options = FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT;
    LONG status = 0;
    // Creating comes first and opening only after a name collision, so made is true only when this
    // call made the folder. The descriptor goes with the creation alone; a folder found there
    // keeps its own.
    HANDLE entry = Checked_Removal::Create_In(parent, name, Held_Access, FILE_ATTRIBUTE_NORMAL, Held_Sharing,
                                              FILE_CREATE, options, descriptor, status);
    if (entry != INVALID_HANDLE_VALUE)
        made = true;
    else if (status == Status_Name_Collision && !only_new)
        entry = Checked_Removal::Create_In(parent, name, Held_Access, 0, Held_Sharing, FILE_OPEN, options, nullptr,
                                           status);
    if (descriptor)
        LocalFree(descriptor);
    if (entry == INVALID_HANDLE_VALUE) {
        SetLastError(RtlNtStatusToDosError(status));
        return INVALID_HANDLE_VALUE;
    }
    return Checked(entry, path);
}

HANDLE Link_Free_Folder::Make(const std::wstring &path, const wchar_t *sddl, bool *made_last)
{
    if (made_last)
        *made_last = false;
    std::wstring at = Trimmed(path);
    if (at.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // up to the deepest level that is there
    std::vector<std::wstring> missing;
    Kernel_Handle held;
    for (;;) {
        held.Reset(Open(at));
        if (held)
            break;
        const DWORD error = GetLastError();
        std::wstring parent, name;
        // Only a missing level is climbed past. Another error, such as the ERROR_ACCESS_DENIED
        // that Checked sets for a link, ends the search, and so does a root, which Split refuses.
        if ((error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) || !Split(at, parent, name)) {
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        missing.push_back(name);
        at = parent;
    }
    // Names were pushed deepest first, so the back is the next level down: for C:\Data\App\Logs
    // with only C:\Data there, missing holds Logs, App and App is made first. With nothing missing
    // the loop is skipped and made_last stays false.
    while (!missing.empty()) {
        at += (at.back() == L'\\' ? L"" : L"\\") + missing.back();
        bool made = false;
        Kernel_Handle child(Make_In(held.Get(), missing.back(), at, missing.size() == 1 ? sddl : nullptr, false, made));
        // Kept before held is closed, as closing may change it. The parent is let go only after
        // the attempt to open the child in it.
        const DWORD error = GetLastError();
        held.Close();
        if (!child) {
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        held = std::move(child);
        missing.pop_back();
        if (missing.empty() && made_last)
            *made_last = made;
    }
    return held.Release();
}

bool Link_Free_Folder::Ensure(const std::wstring &path)
{
    Kernel_Handle folder(Make(path));
    if (!folder)
        return false;
    return true;
}
