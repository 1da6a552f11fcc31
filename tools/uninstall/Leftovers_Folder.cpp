#include "Leftovers_Folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <userenv.h>
#include <vector>
#include "Checked_Removal.h"
#include "Uninstall_Command.h"

namespace {
// A folder as the volume knows it: its full long path and its file identity.
struct Folder_Identity {
    std::wstring path;
    bool known = false;
    DWORD serial = 0;
    ULONGLONG index = 0;
};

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
    if (folder.size() == 3 && folder[1] == L':')
        return true;
    if (folder.compare(0, 2, L"\\\\") == 0) {
        size_t server_end = folder.find(L'\\', 2);
        return server_end == std::wstring::npos || folder.find(L'\\', server_end + 1) == std::wstring::npos;
    }
    return false;
}

std::wstring Long_Path(const std::wstring &path)
{
    // the plain form where it fits, as not every system expands short names in the literal one
    std::wstring literal = Checked_Removal::Literal_Path(path);
    std::wstring asked = path.size() < MAX_PATH ? Checked_Removal::Plain_Path(path) : literal;
    if (literal.empty())
        return path;
    DWORD length = GetLongPathNameW(asked.c_str(), nullptr, 0);
    if (length == 0)
        return path;
    std::vector<wchar_t> buffer(length + 1);
    length = GetLongPathNameW(asked.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return path;
    return Checked_Removal::Plain_Path(std::wstring(buffer.data(), length));
}

// Opened as itself: a protected link is known by its own place, not by where it leads.
Folder_Identity Identify(const std::wstring &path)
{
    Folder_Identity identity;
    identity.path = Long_Path(path);
    HANDLE folder = Checked_Removal::Open_Entry(path, FILE_READ_ATTRIBUTES);
    if (folder == INVALID_HANDLE_VALUE)
        return identity;
    BY_HANDLE_FILE_INFORMATION information = {};
    if (GetFileInformationByHandle(folder, &information)) {
        identity.known = true;
        identity.serial = information.dwVolumeSerialNumber;
        identity.index = (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    std::wstring final_path = Checked_Removal::Final_Path(folder, path);
    if (!final_path.empty())
        identity.path = final_path;
    CloseHandle(folder);
    return identity;
}

bool Is_Same_Folder(const Folder_Identity &a, const Folder_Identity &b)
{
    return (a.known && b.known && a.serial == b.serial && a.index == b.index) || Same(a.path, b.path);
}

void Add(std::vector<std::wstring> &folders, const std::wstring &path)
{
    std::wstring normal = Leftovers_Folder::Normalize(path);
    if (!normal.empty())
        folders.push_back(normal);
}

std::wstring Known_Folder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        result = path;
    CoTaskMemFree(path);
    return result;
}

std::vector<std::wstring> Fixed_Drives()
{
    std::vector<std::wstring> drives;
    wchar_t names[512] = {};
    DWORD length = GetLogicalDriveStringsW(511, names);
    if (length == 0 || length > 511)
        return drives;
    for (const wchar_t *name = names; *name; name += wcslen(name) + 1)
        drives.push_back(name);
    return drives;
}

// Every profile: the folders below the profiles root and those the system lists elsewhere.
std::vector<std::wstring> Profiles(const std::wstring &profiles_root)
{
    std::vector<std::wstring> profiles;
    if (!profiles_root.empty()) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileExW(Checked_Removal::Literal_Path(profiles_root + L"\\*").c_str(),
                                         FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = entry.cFileName;
                if (name != L"." && name != L".." && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    profiles.push_back(profiles_root + L"\\" + name);
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
    }
    HKEY list = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0,
                      KEY_READ, &list) != ERROR_SUCCESS)
        return profiles;
    DWORD subkeys = 0;
    if (RegQueryInfoKeyW(list, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) == ERROR_SUCCESS) {
        for (DWORD index = 0; index < subkeys; ++index) {
            wchar_t name[256];
            DWORD length = 256;
            if (RegEnumKeyExW(list, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            wchar_t image[MAX_PATH] = {};
            DWORD size = sizeof(image) - sizeof(wchar_t);
            if (RegGetValueW(list, name, L"ProfileImagePath", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, image,
                             &size) == ERROR_SUCCESS)
                profiles.push_back(image);
        }
    }
    RegCloseKey(list);
    return profiles;
}

// Folders whose whole content is kept too: the Windows folder, ProgramData's Microsoft
// folder and every recycle bin.
std::vector<Folder_Identity> Protected_Trees()
{
    std::vector<std::wstring> trees;
    wchar_t path[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(path, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        Add(trees, path);
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        Add(trees, std::wstring(path) + L"\\Microsoft");
    for (const std::wstring &drive : Fixed_Drives())
        for (const wchar_t *bin : {L"$Recycle.Bin", L"RECYCLER", L"Recycled", L"System Volume Information"})
            Add(trees, drive + bin);
    std::vector<Folder_Identity> identities;
    for (const std::wstring &tree : trees)
        identities.push_back(Identify(tree));
    return identities;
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
        CSIDL_COMMON_STARTMENU, CSIDL_STARTUP, CSIDL_COMMON_STARTUP, CSIDL_FONTS, CSIDL_TEMPLATES,
        CSIDL_COMMON_TEMPLATES, CSIDL_MYPICTURES, CSIDL_MYMUSIC, CSIDL_MYVIDEO, CSIDL_COMMON_PICTURES,
        CSIDL_COMMON_MUSIC, CSIDL_COMMON_VIDEO, CSIDL_FAVORITES, CSIDL_COMMON_FAVORITES, CSIDL_INTERNET_CACHE,
        CSIDL_COOKIES, CSIDL_HISTORY, CSIDL_SENDTO, CSIDL_RECENT, CSIDL_NETHOOD, CSIDL_PRINTHOOD,
        CSIDL_ADMINTOOLS, CSIDL_COMMON_ADMINTOOLS, CSIDL_RESOURCES};
    std::vector<std::wstring> folders;
    wchar_t path[MAX_PATH] = {};
    for (int csidl : shell_folders) {
        if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
            Add(folders, path);
    }
    for (const KNOWNFOLDERID *id : {&FOLDERID_Downloads, &FOLDERID_SavedGames, &FOLDERID_Links, &FOLDERID_Contacts,
                                    &FOLDERID_LocalAppDataLow, &FOLDERID_Public, &FOLDERID_PublicDownloads})
        Add(folders, Known_Folder(*id));
    DWORD size = MAX_PATH;
    std::wstring profiles_root;
    if (GetProfilesDirectoryW(path, &size))
        profiles_root = Normalize(path);
    Add(folders, profiles_root);
    // another user's known folders cannot be asked for: their usual places stand for them
    static const wchar_t *const profile_folders[] = {
        L"", L"\\AppData", L"\\AppData\\Roaming", L"\\AppData\\Local", L"\\AppData\\LocalLow",
        L"\\AppData\\Local\\Temp", L"\\Desktop", L"\\Documents", L"\\Downloads", L"\\Music", L"\\Pictures",
        L"\\Videos", L"\\Favorites", L"\\Links", L"\\Contacts", L"\\Saved Games", L"\\Searches",
        L"\\My Documents", L"\\Application Data", L"\\Local Settings"};
    for (const std::wstring &profile : Profiles(profiles_root))
        for (const wchar_t *below : profile_folders)
            Add(folders, profile + below);
    DWORD length = GetTempPathW(MAX_PATH, path);
    if (length > 0 && length < MAX_PATH)
        Add(folders, path);
    for (const wchar_t *variable : {L"ProgramW6432", L"CommonProgramW6432", L"ProgramFiles", L"ProgramFiles(x86)",
                                    L"CommonProgramFiles", L"CommonProgramFiles(x86)", L"ProgramData",
                                    L"SystemRoot", L"USERPROFILE", L"PUBLIC", L"ALLUSERSPROFILE"}) {
        length = GetEnvironmentVariableW(variable, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH)
            Add(folders, path);
    }
    // this program's own folder
    length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        std::wstring program = path;
        size_t slash = program.rfind(L'\\');
        if (slash != std::wstring::npos)
            Add(folders, program.substr(0, slash));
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
    return path.size() == folder.size() || path[folder.size()] == L'\\' || folder.back() == L'\\';
}

bool Is_Allowed(const std::wstring &folder, const std::vector<std::wstring> &protected_folders)
{
    if (folder.empty() || Is_Root(folder))
        return false;
    // a link, or a folder reached through one, is refused: the final path would differ
    HANDLE entry = Checked_Removal::Open_Entry(folder, FILE_READ_ATTRIBUTES);
    if (entry == INVALID_HANDLE_VALUE)
        return false;
    FILE_BASIC_INFO basic = {};
    bool plain_folder = GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof(basic)) &&
                        (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                        Checked_Removal::Is_Named_By(entry, folder);
    CloseHandle(entry);
    if (!plain_folder)
        return false;
    Folder_Identity candidate = Identify(folder);
    if (!candidate.known || Is_Root(candidate.path))
        return false;
    for (const std::wstring &kept : protected_folders) {
        if (kept.empty())
            continue;
        // the folder itself, in any spelling, and anything holding it
        Folder_Identity identity = Identify(kept);
        if (Is_Same_Folder(identity, candidate) || Is_Inside(identity.path, candidate.path))
            return false;
    }
    for (const Folder_Identity &tree : Protected_Trees()) {
        if (Is_Same_Folder(tree, candidate) || Is_Inside(candidate.path, tree.path) ||
            Is_Inside(tree.path, candidate.path))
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
    if (!folder.empty())
        folder = Long_Path(folder);
    return Is_Allowed(folder, protected_folders) ? folder : std::wstring();
}
}
