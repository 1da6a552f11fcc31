/*
 * Turns tables of rows into lists of real folders. Each source has a small reader that gives an
 * empty string on failure; Path_Of picks the reader for sources that name one folder and
 * normalizes its answer. Folders walks the rows, expands the profile and drive sources into many
 * bases, and passes every base through Add, which joins the row's tail and drops whatever does not
 * normalize. A folder the system lacks therefore leaves no entry, and a folder reached by two rows
 * appears twice.
 */
#include "Known_Folder.h"

#include "Folder_Path.h"
#include "Kernel_Handle.h"
#include "Registry_Key.h"
#include "Registry_Names.h"

#include <userenv.h>
#include <cwchar>

namespace Known_Folder {

namespace {
std::wstring Shell_Folder(const KNOWNFOLDERID &id)
{
    PWSTR path = nullptr;
    std::wstring result;
    // The flag asks for the path without a check that the folder exists, so one that is absent or
    // not reachable is still named.
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        result = path;
    // Runs after a failure too: the shell asks for the release either way, and a null pointer is
    // ignored.
    CoTaskMemFree(path);
    return result;
}

std::wstring Windows_Folder()
{
    wchar_t path[MAX_PATH + 1] = {};
    // The system-wide Windows folder; GetWindowsDirectoryW can give a user's private one on a
    // terminal server.
    UINT length = GetSystemWindowsDirectoryW(path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::wstring Image_Folder()
{
    std::vector<wchar_t> path(32768);
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size())
        return std::wstring();
    std::wstring image(path.data(), length);
    std::size_t slash = image.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : image.substr(0, slash);
}

std::wstring Variable(const wchar_t *name)
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(name, path, MAX_PATH);
    // When the value does not fit, the call returns the size it needs and the buffer holds no
    // usable text, so a length of MAX_PATH or more counts as no value.
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::wstring Profiles_Root()
{
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    return GetProfilesDirectoryW(path, &size) ? std::wstring(path) : std::wstring();
}

std::wstring Own_Profile()
{
    Kernel_Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()))
        return std::wstring();
    std::vector<wchar_t> path(MAX_PATH + 1);
    DWORD size = static_cast<DWORD>(path.size());
    bool read = GetUserProfileDirectoryW(token.Get(), path.data(), &size) != FALSE;
    return read ? std::wstring(path.data()) : std::wstring();
}

std::wstring Temp_Folder()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH, path);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

// Every profile: the folders below the profiles root and those the system lists elsewhere.
std::vector<std::wstring> Profiles()
{
    std::vector<std::wstring> profiles;
    const std::wstring root = Folder_Path::Normalize(Profiles_Root());
    if (!root.empty()) {
        WIN32_FIND_DATAW entry;
        // The literal form lets the search work under a root longer than MAX_PATH, and
        // FindExInfoBasic leaves out the short names, which are not used here.
        HANDLE search = FindFirstFileExW(Folder_Path::Literal_Path(root + L"\\*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = entry.cFileName;
                if (name != L"." && name != L".." && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    profiles.push_back(root + L"\\" + name);
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
    }
    // Adds profiles kept outside the root. One below the root that is listed here as well stands
    // twice in the result, and if the list cannot be opened the folders found so far are still
    // returned.
    Registry_Key list;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0,
                      KEY_READ, list.Receive()) != ERROR_SUCCESS)
        return profiles;
    Registry_Names names(list.Get(), Registry_Names::Subkeys);
    while (names.Next()) {
        wchar_t image[MAX_PATH] = {};
        // Set anew for each name because RegGetValueW overwrites it with the size it read.
        DWORD size = sizeof(image) - sizeof(wchar_t);
        if (RegGetValueW(list.Get(), names.Name().c_str(), L"ProfileImagePath", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ,
                         nullptr, image, &size) == ERROR_SUCCESS)
            profiles.push_back(image);
    }
    return profiles;
}

// Appends folder plus below, or nothing when either step gives no valid folder. "C:\" with
// "\Windows" skips the second backslash and gives "C:\Windows"; "C:\Users" with "" stays as it is.
// The joined text is normalized again, since below can bring in parts the first pass has not seen.
void Add(std::vector<std::wstring> &folders, const std::wstring &folder, const wchar_t *below)
{
    const std::wstring base = Folder_Path::Normalize(folder);
    if (base.empty())
        return;
    // a drive root ends in its backslash already
    const std::wstring joined = base.back() == L'\\' && below[0] == L'\\' ? base + (below + 1) : base + below;
    const std::wstring normal = Folder_Path::Normalize(joined);
    if (!normal.empty())
        folders.push_back(normal);
}
}

std::vector<std::wstring> Logical_Drives()
{
    std::vector<std::wstring> drives;
    wchar_t names[512] = {};
    DWORD length = GetLogicalDriveStringsW(511, names);
    if (length == 0 || length > 511)
        return drives;
    // The names lie one after another, each with its own terminator, and an empty one ends the
    // list: "C:\" takes four characters, so the next name starts at offset 4.
    for (const wchar_t *name = names; *name; name += wcslen(name) + 1)
        drives.push_back(name);
    return drives;
}

std::wstring Path_Of(Source source, const KNOWNFOLDERID *id, const wchar_t *variable)
{
    switch (source) {
    case Source::Shell:
        return id ? Folder_Path::Normalize(Shell_Folder(*id)) : std::wstring();
    case Source::Windows:
        return Folder_Path::Normalize(Windows_Folder());
    case Source::Windows_Drive: {
        const std::wstring windows = Folder_Path::Normalize(Windows_Folder());
        // "C:\Windows" gives "C:\"; a Windows folder on a share has no drive letter and gives
        // nothing.
        return windows.size() >= 3 && windows[1] == L':' ? windows.substr(0, 3) : std::wstring();
    }
    case Source::Image:
        return Folder_Path::Normalize(Image_Folder());
    case Source::Environment:
        return variable ? Folder_Path::Normalize(Variable(variable)) : std::wstring();
    case Source::Profiles_Root:
        return Folder_Path::Normalize(Profiles_Root());
    case Source::Own_Profile:
        return Folder_Path::Normalize(Own_Profile());
    case Source::Temp:
        return Folder_Path::Normalize(Temp_Folder());
    default:
        return std::wstring();
    }
}

std::vector<std::wstring> Folders(const Row *rows, std::size_t count, unsigned reach,
                                  const std::vector<std::wstring> &drives)
{
    std::vector<std::wstring> folders;
    // read once for all the rows that name many folders
    bool profiles_read = false;
    std::vector<std::wstring> profiles;
    for (std::size_t i = 0; i < count; ++i) {
        const Row &row = rows[i];
        // One common bit is enough: a row with Itself and Tree (3) is taken when Tree (2) is asked
        // for, and skipped for Holder (4).
        if (!(row.reach & reach))
            continue;
        const wchar_t *below = row.below ? row.below : L"";
        if (row.source == Source::Each_Profile) {
            // A flag of its own rather than a test for an empty list, so a search that found no
            // profile is not repeated for every such row.
            if (!profiles_read)
                profiles = Profiles();
            profiles_read = true;
            for (const std::wstring &profile : profiles)
                Add(folders, profile, below);
        } else if (row.source == Source::Each_Drive) {
            for (const std::wstring &root : drives)
                Add(folders, root, below);
        } else {
            Add(folders, Path_Of(row.source, row.id, row.variable), below);
        }
    }
    return folders;
}
}
