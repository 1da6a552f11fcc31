#include "Leftovers_Folder.h"

#include <windows.h>
#include <shlobj.h>
#include <userenv.h>
#include "Uninstall_Command.h"

namespace {
bool Same(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// A drive ("C:") or a share ("\\server\share") with nothing below it.
bool Is_Root(const std::wstring &folder)
{
    if (folder.size() <= 2)
        return true;
    if (folder.compare(0, 2, L"\\\\") == 0) {
        size_t server_end = folder.find(L'\\', 2);
        return server_end == std::wstring::npos || folder.find(L'\\', server_end + 1) == std::wstring::npos;
    }
    return false;
}
}

namespace Leftovers_Folder {

std::vector<std::wstring> Protected_Folders()
{
    static const int shell_folders[] = {
        CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_SYSTEMX86, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86,
        CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_PROFILE, CSIDL_APPDATA,
        CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY,
        CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS, CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_STARTMENU,
        CSIDL_COMMON_STARTMENU, CSIDL_STARTUP, CSIDL_COMMON_STARTUP, CSIDL_FONTS, CSIDL_TEMPLATES};
    std::vector<std::wstring> folders;
    for (int csidl : shell_folders) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
            folders.push_back(Normalize(path));
    }
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (GetProfilesDirectoryW(path, &size))
        folders.push_back(Normalize(path));
    DWORD length = GetTempPathW(MAX_PATH, path);
    if (length > 0 && length < MAX_PATH)
        folders.push_back(Normalize(path));
    for (const wchar_t *variable : {L"ProgramW6432", L"CommonProgramW6432", L"SystemRoot", L"USERPROFILE"}) {
        length = GetEnvironmentVariableW(variable, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH)
            folders.push_back(Normalize(path));
    }
    return folders;
}

std::wstring Normalize(const std::wstring &path)
{
    if (path.empty() || path.find(L'\0') != std::wstring::npos)
        return std::wstring();
    // a relative path would be taken from the current folder
    bool absolute_drive = path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    bool absolute_share = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    if (!absolute_drive && !absolute_share)
        return std::wstring();
    wchar_t full[4096];
    DWORD length = GetFullPathNameW(path.c_str(), 4096, full, nullptr);
    if (length == 0 || length >= 4096)
        return std::wstring();
    std::wstring result(full, length);
    while (result.size() > 2 && result.back() == L'\\')
        result.pop_back();
    bool drive = result.size() >= 2 && iswalpha(result[0]) && result[1] == L':';
    bool share = result.size() > 2 && result.compare(0, 2, L"\\\\") == 0 && result.compare(0, 4, L"\\\\?\\") != 0 &&
                 result.compare(0, 4, L"\\\\.\\") != 0;
    if (!drive && !share)
        return std::wstring();
    return result;
}

bool Is_Inside(const std::wstring &path, const std::wstring &folder)
{
    if (folder.empty() || path.size() < folder.size())
        return false;
    if (!Same(path.substr(0, folder.size()), folder))
        return false;
    return path.size() == folder.size() || path[folder.size()] == L'\\';
}

bool Is_Allowed(const std::wstring &folder, const std::vector<std::wstring> &protected_folders)
{
    if (folder.empty() || Is_Root(folder))
        return false;
    for (const std::wstring &kept : protected_folders) {
        if (kept.empty())
            continue;
        // the folder itself, anything holding it, and anything in the Windows folder
        if (Is_Inside(kept, folder))
            return false;
    }
    wchar_t windows[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length > 0 && length < MAX_PATH && Is_Inside(folder, Normalize(windows)))
        return false;
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    // no folder on the way down to it may be a link either
    for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1)) {
        DWORD above = GetFileAttributesW(folder.substr(0, at).c_str());
        if (above == INVALID_FILE_ATTRIBUTES || (above & FILE_ATTRIBUTE_REPARSE_POINT))
            return false;
    }
    return true;
}

std::wstring Choose(const std::wstring &install_location, const std::wstring &uninstall_command,
                    const std::vector<std::wstring> &protected_folders)
{
    std::wstring folder;
    std::wstring location = install_location;
    if (location.size() >= 2 && location.front() == L'"' && location.back() == L'"')
        location = location.substr(1, location.size() - 2);
    if (!location.empty()) {
        folder = Normalize(location);
    } else {
        std::wstring program, arguments;
        if (Uninstall_Command::Resolve(uninstall_command, program, arguments)) {
            size_t slash = program.rfind(L'\\');
            if (slash != std::wstring::npos)
                folder = Normalize(program.substr(0, slash));
        }
    }
    return Is_Allowed(folder, protected_folders) ? folder : std::wstring();
}
}
