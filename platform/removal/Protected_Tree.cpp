#include "Protected_Tree.h"

#include "Checked_Removal.h"
#include "Kernel_Handle.h"
#include "Registry_Key.h"
#include "Platform_Host.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <userenv.h>
#include <algorithm>
#include <cwctype>
#include <cwchar>

namespace Protected_Tree {

namespace {
// The absolute path without a trailing backslash, ".." resolved; empty when it is not an
// absolute drive or network path.
std::wstring Normalize(const std::wstring &path)
{
    if (path.empty() || path.find(L'\0') != std::wstring::npos)
        return std::wstring();
    bool absolute_drive = path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    bool absolute_share = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    if (!absolute_drive && !absolute_share)
        return std::wstring();
    std::vector<wchar_t> full(32768);
    DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return std::wstring();
    std::wstring result(full.data(), length);
    while (result.size() > 3 && result.back() == L'\\')
        result.pop_back();
    return result;
}

std::wstring Long_Path(const std::wstring &path)
{
    // the plain form where it fits, as not every system expands short names in the literal one
    std::wstring literal = Checked_Removal::Literal_Path(path);
    if (literal.empty())
        return path;
    std::wstring asked = path.size() < MAX_PATH ? Checked_Removal::Plain_Path(path) : literal;
    DWORD length = GetLongPathNameW(asked.c_str(), nullptr, 0);
    if (length == 0)
        return path;
    std::vector<wchar_t> buffer(length + 1);
    length = GetLongPathNameW(asked.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return path;
    return Checked_Removal::Plain_Path(std::wstring(buffer.data(), length));
}

Identity Identify_Handle(HANDLE entry, const std::wstring &path)
{
    Identity identity;
    identity.path = Long_Path(path);
    BY_HANDLE_FILE_INFORMATION information = {};
    if (GetFileInformationByHandle(entry, &information)) {
        identity.known = true;
        identity.serial = information.dwVolumeSerialNumber;
        identity.index = (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    std::wstring final_path = Checked_Removal::Final_Path(entry, path);
    if (!final_path.empty())
        identity.path = final_path;
    return identity;
}

void Add(std::vector<std::wstring> &folders, const std::wstring &path)
{
    std::wstring normal = Normalize(path);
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

std::wstring Shell_Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return path;
    return std::wstring();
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
    Registry_Key list;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0, KEY_READ,
                      list.Receive()) != ERROR_SUCCESS)
        return profiles;
    DWORD subkeys = 0;
    if (RegQueryInfoKeyW(list.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) == ERROR_SUCCESS) {
        for (DWORD index = 0; index < subkeys; ++index) {
            wchar_t name[256];
            DWORD length = 256;
            if (RegEnumKeyExW(list.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            wchar_t image[MAX_PATH] = {};
            DWORD size = sizeof(image) - sizeof(wchar_t);
            if (RegGetValueW(list.Get(), name, L"ProfileImagePath", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr,
                             image, &size) == ERROR_SUCCESS)
                profiles.push_back(image);
        }
    }
    return profiles;
}

// The user's profile as the machine records it, not as the user's shell folders say.
std::wstring Own_Profile()
{
    Kernel_Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()))
        return std::wstring();
    std::vector<wchar_t> path(MAX_PATH + 1);
    DWORD size = static_cast<DWORD>(path.size());
    bool read = GetUserProfileDirectoryW(token.Get(), path.data(), &size) != FALSE;
    return read ? Normalize(path.data()) : std::wstring();
}

// A place: a plain folder, no link, and named by its path with no link on the way.
bool Identify_Place(const std::wstring &path, Identity &identity)
{
    if (path.empty())
        return false;
    Kernel_Handle entry(Checked_Removal::Open_Entry(path, FILE_READ_ATTRIBUTES));
    if (!entry)
        return false;
    FILE_BASIC_INFO basic = {};
    bool plain = GetFileInformationByHandleEx(entry.Get(), FileBasicInfo, &basic, sizeof(basic)) &&
                 (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                 !(basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                 Checked_Removal::Is_Named_By(entry.Get(), path);
    if (plain)
        identity = Identify_Handle(entry.Get(), path);
    return plain && identity.known;
}

// The first of the identities that the folder at path is, or -1.
int Find(const std::vector<Identity> &identities, const Identity &folder)
{
    for (std::size_t i = 0; i < identities.size(); ++i)
        if (identities[i].Same_Object(folder))
            return static_cast<int>(i);
    return -1;
}
}

Identity Identify(const std::wstring &path)
{
    Kernel_Handle entry(Checked_Removal::Open_Entry(path, FILE_READ_ATTRIBUTES));
    if (!entry) {
        Identity identity;
        identity.path = Long_Path(path);
        return identity;
    }
    return Identify_Handle(entry.Get(), path);
}

Identity Identify_Target(const std::wstring &path)
{
    Identity identity;
    identity.path = path;
    std::wstring literal = Checked_Removal::Literal_Path(path);
    if (literal.empty())
        return identity;
    Kernel_Handle entry(CreateFileW(literal.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry)
        return identity;
    return Identify_Handle(entry.Get(), path);
}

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
    for (int csidl : shell_folders)
        Add(folders, Shell_Folder(csidl));
    for (const KNOWNFOLDERID *id : {&FOLDERID_Downloads, &FOLDERID_SavedGames, &FOLDERID_Links, &FOLDERID_Contacts,
                                    &FOLDERID_LocalAppDataLow, &FOLDERID_Public, &FOLDERID_PublicDownloads})
        Add(folders, Known_Folder(*id));
    wchar_t path[MAX_PATH] = {};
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
    for (const wchar_t *variable : {L"ProgramW6432", L"CommonProgramW6432", L"ProgramFiles", L"ProgramFiles(x86)",
                                    L"CommonProgramFiles", L"CommonProgramFiles(x86)", L"ProgramData",
                                    L"SystemRoot", L"USERPROFILE", L"PUBLIC", L"ALLUSERSPROFILE"}) {
        DWORD length = GetEnvironmentVariableW(variable, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH)
            Add(folders, path);
    }
    // this program's own folder
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        std::wstring program = path;
        size_t slash = program.rfind(L'\\');
        if (slash != std::wstring::npos)
            Add(folders, program.substr(0, slash));
    }
    return folders;
}

std::vector<Identity> Protected_Trees()
{
    std::vector<std::wstring> trees;
    wchar_t path[MAX_PATH] = {};
    UINT length = GetSystemWindowsDirectoryW(path, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        Add(trees, path);
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        Add(trees, std::wstring(path) + L"\\Microsoft");
    for (const std::wstring &drive : Fixed_Drives())
        for (const wchar_t *bin : {L"$Recycle.Bin", L"RECYCLER", L"Recycled", L"System Volume Information"})
            Add(trees, drive + bin);
    std::vector<Identity> identities;
    for (const std::wstring &tree : trees)
        identities.push_back(Identify(tree));
    return identities;
}

std::vector<Identity> Temporary_Places()
{
    std::vector<Identity> places;
    Identity place;
    const std::wstring profile = Own_Profile();
    if (!profile.empty() && Identify_Place(profile + L"\\AppData\\Local\\Temp", place))
        places.push_back(place);
    // Wine sets TEMP to the profile's own Temp folder, which Windows never uses
    if (Platform_Host::Is_Wine() && !profile.empty() && Identify_Place(profile + L"\\Temp", place))
        places.push_back(place);
    wchar_t windows[MAX_PATH + 1] = {};
    UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (length > 0 && length < MAX_PATH && Identify_Place(Normalize(windows) + L"\\Temp", place))
        places.push_back(place);
    // the user's shell folders are the user's to write: the cache counts only where it lies
    // in the profile's AppData\Local, with no protected folder between
    Identity local;
    Identity cache;
    if (!profile.empty() && Identify_Place(profile + L"\\AppData\\Local", local) &&
        Identify_Place(Normalize(Shell_Folder(CSIDL_INTERNET_CACHE)), cache)) {
        std::vector<Identity> kept;
        for (const std::wstring &folder : Protected_Folders())
            kept.push_back(Identify(folder));
        for (const Identity &tree : Protected_Trees())
            kept.push_back(tree);
        for (std::wstring above = Parent_Of(cache.path); !above.empty(); above = Parent_Of(above)) {
            Identity folder = Identify(above);
            if (folder.Same_Object(local)) {
                places.push_back(cache);
                break;
            }
            if (!folder.known || Find(kept, folder) >= 0)
                break;
        }
    }
    return places;
}

std::wstring Parent_Of(const std::wstring &path)
{
    std::wstring plain = Checked_Removal::Plain_Path(path);
    while (plain.size() > 3 && plain.back() == L'\\')
        plain.pop_back();
    std::size_t slash = plain.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 >= plain.size())
        return std::wstring();
    // "C:\x" has the parent "C:\"; a share's root has none
    if (slash == 2 && plain[1] == L':')
        return plain.substr(0, 3);
    if (plain.compare(0, 2, L"\\\\") == 0 && std::count(plain.begin(), plain.end(), L'\\') <= 3)
        return std::wstring();
    return plain.substr(0, slash);
}

bool Is_Or_Holds(const Identity &folder, const std::wstring &path)
{
    if (!folder.known)
        return false;
    Identity target = Identify_Target(path);
    if (!target.known)
        target = Identify(path);
    if (target.Same_Object(folder))
        return true;
    for (std::wstring above = Parent_Of(target.path); !above.empty(); above = Parent_Of(above))
        if (Identify(above).Same_Object(folder))
            return true;
    return false;
}

Folder_Refusal Temporary_Folder_Refusal_Of(const std::wstring &folder, const std::vector<Identity> &places,
                                           const std::vector<std::wstring> &protected_folders)
{
    const auto refused = [](Folder_Refusal::Reason reason, const std::wstring &named) {
        Folder_Refusal refusal;
        refusal.reason = reason;
        refusal.named = named;
        return refusal;
    };
    const Identity target = Identify_Target(Normalize(folder));
    if (!target.known)
        return refused(Folder_Refusal::NOT_OPENED, std::wstring());
    std::vector<Identity> kept;
    std::vector<std::wstring> kept_names;
    for (const std::wstring &name : protected_folders) {
        kept.push_back(Identify(name));
        kept_names.push_back(name);
    }
    for (const Identity &tree : Protected_Trees()) {
        kept.push_back(tree);
        kept_names.push_back(tree.path);
    }
    // up from the folder to a place for temporary files, with no protected folder on the way
    bool inside = false;
    for (std::wstring above = target.path; !above.empty(); above = Parent_Of(above)) {
        Identity step = above == target.path ? target : Identify(above);
        if (!step.known)
            return refused(Folder_Refusal::WAY_NOT_OPENED, above);
        if (Find(places, step) >= 0) {
            inside = true;
            break;
        }
        int found = Find(kept, step);
        if (found >= 0)
            return refused(Folder_Refusal::IN_PROTECTED, kept_names[found]);
    }
    if (!inside)
        return refused(Folder_Refusal::NOT_TEMPORARY, std::wstring());
    // nor may it hold one: a protected folder below it, the places themselves aside
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!kept[i].known || Find(places, kept[i]) >= 0)
            continue;
        if (Is_Or_Holds(target, kept[i].path))
            return refused(Folder_Refusal::HOLDS_PROTECTED, kept_names[i]);
    }
    return Folder_Refusal();
}

Folder_Refusal Temporary_Folder_Refusal_Of(const std::wstring &folder)
{
    return Temporary_Folder_Refusal_Of(folder, Temporary_Places(), Protected_Folders());
}

std::wstring Refusal_Text(const Folder_Refusal &refusal)
{
    switch (refusal.reason) {
    case Folder_Refusal::NOT_OPENED:
        return L"it can't be opened";
    case Folder_Refusal::WAY_NOT_OPENED:
        return L"the folder \"" + refusal.named + L"\" on its way can't be opened";
    case Folder_Refusal::IN_PROTECTED:
        return L"it lies in the protected folder \"" + refusal.named + L"\"";
    case Folder_Refusal::NOT_TEMPORARY:
        return L"it is not in a folder meant for temporary files";
    case Folder_Refusal::HOLDS_PROTECTED:
        return L"it holds the protected folder \"" + refusal.named + L"\"";
    default:
        return std::wstring();
    }
}

std::wstring Temporary_Folder_Refusal(const std::wstring &folder, const std::vector<Identity> &places,
                                      const std::vector<std::wstring> &protected_folders)
{
    return Refusal_Text(Temporary_Folder_Refusal_Of(folder, places, protected_folders));
}

std::wstring Temporary_Folder_Refusal(const std::wstring &folder)
{
    return Refusal_Text(Temporary_Folder_Refusal_Of(folder));
}
}
