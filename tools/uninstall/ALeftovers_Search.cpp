#include "ALeftovers_Search.h"

#include <shlobj.h>
#include <objbase.h>
#include <algorithm>
#include <cwctype>
#include "Checked_Removal.h"
#include "Folder_Path.h"
#include "Registry_Key.h"
#include "Registry_Without_Links.h"
#include "Registry_Names.h"
#include "Leftovers_Folder.h"
#include "ResolveShortcut.h"

namespace {
const wchar_t *const OWN_FOLDER_NAME = L"Quillmark Hivekeeper";
const wchar_t *const HKLM_PREFIX = L"HKEY_LOCAL_MACHINE\\";
const wchar_t *const HKCU_PREFIX = L"HKEY_CURRENT_USER\\";

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), ::towlower);
    return text;
}

bool Same(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

size_t Depth(const std::wstring &path)
{
    std::wstring trimmed = path;
    if (!trimmed.empty() && trimmed.back() == L'\\')
        trimmed.pop_back();
    return static_cast<size_t>(std::count(trimmed.begin(), trimmed.end(), L'\\'));
}

void Sort_Deepest_First(std::vector<std::wstring> &paths)
{
    std::stable_sort(paths.begin(), paths.end(),
                     [](const std::wstring &a, const std::wstring &b) { return Depth(a) > Depth(b); });
}

std::wstring Shell_Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

// a link by the registry's answer: a key that only holds a link's value is searched as any
bool Is_Registry_Link(HKEY key)
{
    return Registry_Without_Links::Is_Link(key);
}

// Names that many programs share: a key is never a leftover for bearing one of them.
const wchar_t *const SHARED_KEY_NAMES[] = {
    L"Software", L"Classes", L"Microsoft", L"Windows", L"Windows NT", L"CurrentVersion", L"Policies",
    L"Wow6432Node", L"WowAA32Node", L"Clients", L"Explorer", L"Uninstall", L"Installer", L"App Paths",
    L"RunOnce", L"RunOnceEx", L"Services", L"Control", L"System", L"Shell", L"ShellEx", L"Shell Extensions",
    L"Extensions", L"Applications", L"Capabilities", L"RegisteredApplications", L"SystemFileAssociations",
    L"CLSID", L"Interface", L"TypeLib", L"AppID", L"MIME", L"Settings", L"Setup", L"Users", L"Default",
    L"Common", L"Shared", L"Shared Tools", L"Internet Explorer", L"Internet Settings", L"Group Policy",
    L"Cryptography", L"Fonts", L"Environment", L"Console", L"Keyboard Layout", L"Printers", L"Network",
    L"Session Manager"};

bool Is_Shared_Key_Name(const std::wstring &name)
{
    for (const wchar_t *shared : SHARED_KEY_NAMES)
        if (Same(name, shared))
            return true;
    return false;
}

// The share of a walk done, read from the levels it stands in: the names of a level share
// their parent's part equally, so the figure only rises and is whole at the walk's end,
// however large the tree. Read between steps: every level but the top is in its last name
// begun, the top has finished its names begun.
template <class Level, class Count>
double Share_Done(const std::vector<Level> &levels, Count count)
{
    double done = 0.0, part = 1.0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const size_t names = count(levels[i]);
        if (names == 0)
            break;
        const size_t finished = i + 1 < levels.size() ? levels[i].next - 1 : levels[i].next;
        done += part * static_cast<double>(finished) / static_cast<double>(names);
        part /= static_cast<double>(names);
    }
    return done;
}

// The calling thread runs as the token's user while it lives; Active says whether it does.
class As_User {
public:
    explicit As_User(HANDLE token) : active(token && ImpersonateLoggedOnUser(token)) {}
    ~As_User()
    {
        if (active)
            RevertToSelf();
    }
    As_User(const As_User &) = delete;
    As_User &operator=(const As_User &) = delete;
    bool Active() const { return active; }

private:
    bool active;
};
}

ALeftovers_Search::ALeftovers_Search(const std::wstring &key_name, const std::wstring &install_folder)
    : key_name(key_name), install_folder(install_folder)
{
}

ALeftovers_Search::~ALeftovers_Search()
{
    Stop();
}

void ALeftovers_Search::Limit_To_User(HANDLE token)
{
    Wait();
    user_only = true;
    user_token.Reset(token);
}

bool ALeftovers_Search::May_Delete(const std::wstring &entry)
{
    const size_t hklm = wcslen(HKLM_PREFIX), hkcu = wcslen(HKCU_PREFIX);
    HKEY root = entry.compare(0, hklm, HKLM_PREFIX) == 0   ? HKEY_LOCAL_MACHINE
                : entry.compare(0, hkcu, HKCU_PREFIX) == 0 ? HKEY_CURRENT_USER
                                                           : nullptr;
    if (root) {
        Registry_Key key;
        const std::wstring path = entry.substr(root == HKEY_LOCAL_MACHINE ? hklm : hkcu);
        return RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, DELETE, key.Receive()) == ERROR_SUCCESS;
    }
    std::wstring path = entry;
    if (!path.empty() && path.back() == L'\\')
        path.pop_back();
    // the right to delete it, or to delete what its folder holds
    Kernel_Handle opened(CreateFileW(Checked_Removal::Literal_Path(path).c_str(), DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!opened)
        return false;
    return true;
}

void ALeftovers_Search::Keep_Deletable(std::vector<std::wstring> &entries) const
{
    if (!user_only)
        return;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [this](const std::wstring &entry) { return !delete_right(entry); }),
                  entries.end());
}

void ALeftovers_Search::Set_Shortcut_Folders(const std::vector<std::wstring> &folders)
{
    custom_shortcut_folders = true;
    shortcut_folders = folders;
}

void ALeftovers_Search::Set_Registry_Places(const std::vector<std::pair<HKEY, std::wstring>> &places)
{
    custom_places = true;
    registry_places = places;
}

void ALeftovers_Search::Start()
{
    Wait();
    stop = false;
    progress = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        key_list.clear();
        file_list.clear();
        shortcut_list.clear();
    }
    thread = std::thread(&ALeftovers_Search::FindLeftovers, this);
}

void ALeftovers_Search::Stop()
{
    stop = true;
    Wait();
}

void ALeftovers_Search::Wait()
{
    if (thread.joinable())
        thread.join();
}

bool ALeftovers_Search::Key_Path_Matches(const std::wstring &key_path, const std::wstring &name)
{
    if (name.size() < MINIMUM_KEY_NAME_LENGTH || name.find(L'\\') != std::wstring::npos || Is_Shared_Key_Name(name))
        return false;
    size_t start = 0;
    while (start <= key_path.size()) {
        size_t end = key_path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = key_path.size();
        if (Same(key_path.substr(start, end - start), name))
            return true;
        start = end + 1;
    }
    return false;
}

void ALeftovers_Search::Advance(const Progress_Span &span, double share)
{
    const int at = span.from + static_cast<int>((span.to - span.from) * std::min(1.0, std::max(0.0, share)));
    int now = progress.load();
    while (at > now && !progress.compare_exchange_weak(now, at)) {
    }
}

void ALeftovers_Search::FindLeftovers()
{
    // a per-user entry's names and folder are the user's choice: searched as the user, and
    // nothing listed when that cannot be
    As_User as_user(user_token.Get());
    if (user_only && !as_user.Active()) {
        progress = 100;
        return;
    }
    progress = 10;
    std::vector<std::pair<HKEY, std::wstring>> places = registry_places;
    if (!custom_places)
        places = {{HKEY_CURRENT_USER, L"SOFTWARE"}, {HKEY_LOCAL_MACHINE, L"SOFTWARE"}};
    // HKLM's finds before HKCU's, and each key before its subkeys
    std::vector<std::wstring> keys;
    static const int steps[] = {30, 65};
    for (size_t i = 0; i < places.size(); ++i) {
        std::vector<std::wstring> found;
        const int from = i == 0 ? 10 : i == 1 ? steps[0] : steps[1];
        const Progress_Span span = {from, i < 2 ? steps[i] : from};
        if (key_name.size() >= MINIMUM_KEY_NAME_LENGTH)
            FindRegistryLeftovers(places[i].first, places[i].second, found, span);
        std::reverse(found.begin(), found.end());
        const wchar_t *prefix = places[i].first == HKEY_LOCAL_MACHINE ? HKLM_PREFIX : HKCU_PREFIX;
        for (std::wstring &path : found)
            path = prefix + path;
        keys.insert(keys.begin(), found.begin(), found.end());
        if (i < 2)
            progress = std::max(progress.load(), steps[i]);
    }
    progress = 65;
    Keep_Deletable(keys);
    {
        std::lock_guard<std::mutex> guard(lock);
        key_list = keys;
    }
    if (!install_folder.empty() && !stop) {
        HRESULT com = CoInitialize(nullptr);
        ListInstallFolder(install_folder, {65, 68});
        // each folder with the progress its walk ends at (0: none of its own)
        std::vector<std::pair<std::wstring, int>> folders;
        if (custom_shortcut_folders) {
            for (const std::wstring &folder : shortcut_folders)
                folders.push_back({folder, 0});
        } else {
            folders = {{Shell_Folder(CSIDL_COMMON_PROGRAMS), 70},
                       {Shell_Folder(CSIDL_PROGRAMS), 85},
                       {Shell_Folder(CSIDL_COMMON_DESKTOPDIRECTORY), 90},
                       {Shell_Folder(CSIDL_DESKTOPDIRECTORY), 95},
                       {Shell_Folder(CSIDL_APPDATA), 99}};
        }
        for (const auto &folder : folders) {
            if (stop)
                break;
            const int from = progress.load();
            FindShortcutsToFolder(folder.first, {from, folder.second ? folder.second : from});
            if (folder.second)
                progress = folder.second;
        }
        if (SUCCEEDED(com))
            CoUninitialize();
    }
    if (user_only) {
        std::lock_guard<std::mutex> guard(lock);
        Keep_Deletable(file_list);
        Keep_Deletable(shortcut_list);
    }
    progress = 100;
}

void ALeftovers_Search::FindRegistryLeftovers(HKEY root, const std::wstring &path, std::vector<std::wstring> &found,
                                              const Progress_Span &span)
{
    // The user makes HKCU as deep as the registry allows: the walk keeps its own stack, and
    // stops at a bound, rather than recurse until the thread's stack ends the program.
    struct Level {
        std::wstring path;
        std::vector<std::wstring> names;
        size_t next = 0;
        bool complete = false;
    };
    auto enter = [&](const std::wstring &key_path, std::vector<Level> &levels) {
        Registry_Key key;
        // a registry link is opened as itself, so neither it nor where it points is walked
        if (RegOpenKeyExW(root, key_path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, key.Receive()) != ERROR_SUCCESS ||
            Is_Registry_Link(key.Get()))
            return;
        Level level;
        level.path = key_path;
        Registry_Names names(key.Get(), Registry_Names::Subkeys);
        level.names = names.All();
        // a name cut by a NUL is another key by its text: the key is not known whole
        level.complete = names.Error() == ERROR_SUCCESS && names.Cut() == 0;
        key.Close();
        // what lies below the bound is not looked at: the key is not known whole
        if (levels.size() + 1 >= Checked_Removal::Walk_Depth_Limit && !level.names.empty()) {
            level.names.clear();
            level.complete = false;
        }
        levels.push_back(std::move(level));
    };
    std::vector<Level> levels;
    if (!stop)
        enter(path, levels);
    while (!levels.empty()) {
        if (stop)
            return;
        Advance(span, Share_Done(levels, [](const Level &level) { return level.names.size(); }));
        Level &top = levels.back();
        if (top.next == 0 && key_hook)
            key_hook(top.path);
        if (top.next < top.names.size()) {
            std::wstring child = top.path + L"\\" + top.names[top.next++];
            enter(child, levels);
            continue;
        }
        // each key after its subkeys
        if (top.complete && Key_Path_Matches(top.path, key_name))
            found.push_back(top.path);
        levels.pop_back();
    }
}

void ALeftovers_Search::Walk_Folder(const std::wstring &folder, const Folder_Visit &visit, const Progress_Span &span)
{
    if (folder.empty() || stop)
        return;
    // a user's folders can be deeper than the thread's stack would take: a stack of its own,
    // bounded, each level's names read at once
    struct Level {
        std::wstring folder;
        std::vector<std::pair<std::wstring, bool>> entries; // name, is a folder
        size_t next = 0;
    };
    auto read = [this](const std::wstring &path) {
        Level level;
        level.folder = path;
        WIN32_FIND_DATAW data;
        // the literal form: names are listed as they are, however long
        HANDLE find = FindFirstFileExW(Checked_Removal::Literal_Path(path + L"\\*").c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, 0);
        if (find == INVALID_HANDLE_VALUE)
            return level;
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            // a junction or symbolic link is neither listed nor followed
            if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                continue;
            level.entries.emplace_back(name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
        } while (!stop && FindNextFileW(find, &data));
        FindClose(find);
        return level;
    };
    std::vector<Level> levels;
    levels.push_back(read(folder));
    while (!levels.empty() && !stop) {
        Advance(span, Share_Done(levels, [](const Level &level) { return level.entries.size(); }));
        Level &top = levels.back();
        if (top.next == top.entries.size()) {
            levels.pop_back();
            continue;
        }
        const auto &entry = top.entries[top.next++];
        std::wstring path = top.folder + L"\\" + entry.first;
        if (visit(top.folder, path, entry.second) && entry.second && levels.size() < Checked_Removal::Walk_Depth_Limit)
            levels.push_back(read(path));
    }
}

void ALeftovers_Search::ListInstallFolder(const std::wstring &folder, const Progress_Span &span)
{
    Walk_Folder(folder, [this](const std::wstring &parent, const std::wstring &path, bool is_folder) {
        std::lock_guard<std::mutex> guard(lock);
        if (is_folder)
            file_list.push_back(path + L"\\");
        else if (parent.find(OWN_FOLDER_NAME) == std::wstring::npos)
            file_list.push_back(path);
        return true;
    }, span);
}

void ALeftovers_Search::FindShortcutsToFolder(const std::wstring &folder, const Progress_Span &span)
{
    Walk_Folder(folder, [this](const std::wstring &, const std::wstring &path, bool is_folder) {
        if (is_folder)
            return true;
        std::wstring lower = Lower(path);
        if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, L".lnk") != 0)
            return false;
        // the target must lie in the folder itself: "C:\App" does not take "C:\AppX"
        std::wstring target = Shortcut_Target(path);
        if (!Folder_Path::Is_Inside(target, install_folder))
            return false;
        std::lock_guard<std::mutex> guard(lock);
        if (std::find(file_list.begin(), file_list.end(), lower) == file_list.end()) {
            file_list.push_back(lower);
            shortcut_list.push_back(lower);
        }
        return false;
    }, span);
}

std::vector<std::wstring> ALeftovers_Search::Get_Keys()
{
    std::lock_guard<std::mutex> guard(lock);
    return key_list;
}

std::vector<std::wstring> ALeftovers_Search::Get_Files()
{
    std::lock_guard<std::mutex> guard(lock);
    return file_list;
}

std::vector<std::wstring> ALeftovers_Search::Take_Failed()
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::wstring> failed;
    failed.swap(failed_list);
    return failed;
}

void ALeftovers_Search::Keep_Only(const std::vector<std::wstring> &chosen)
{
    Wait();
    std::lock_guard<std::mutex> guard(lock);
    auto not_chosen = [&chosen](const std::wstring &text) {
        return std::find(chosen.begin(), chosen.end(), text) == chosen.end();
    };
    key_list.erase(std::remove_if(key_list.begin(), key_list.end(), not_chosen), key_list.end());
    file_list.erase(std::remove_if(file_list.begin(), file_list.end(), not_chosen), file_list.end());
}

void ALeftovers_Search::Remove_Keys()
{
    Wait();
    std::vector<std::wstring> keys;
    {
        std::lock_guard<std::mutex> guard(lock);
        keys.swap(key_list);
    }
    // the user's own leftovers go with the user's own rights, never more
    As_User as_user(user_token.Get());
    if (user_only && !as_user.Active()) {
        std::lock_guard<std::mutex> guard(lock);
        failed_list.insert(failed_list.end(), keys.begin(), keys.end());
        return;
    }
    Sort_Deepest_First(keys);
    std::vector<std::wstring> failed;
    for (const std::wstring &text : keys) {
        HKEY root = nullptr;
        std::wstring path;
        if (text.compare(0, wcslen(HKLM_PREFIX), HKLM_PREFIX) == 0) {
            root = HKEY_LOCAL_MACHINE;
            path = text.substr(wcslen(HKLM_PREFIX));
        } else if (text.compare(0, wcslen(HKCU_PREFIX), HKCU_PREFIX) == 0) {
            root = HKEY_CURRENT_USER;
            path = text.substr(wcslen(HKCU_PREFIX));
        }
        // only what the search can have found: a matching key below a SOFTWARE key
        if (!root || !Key_Path_Matches(path, key_name) || path.find(L'\\') == std::wstring::npos) {
            failed.push_back(text);
            continue;
        }
        // a key that still has subkeys is not deleted: it was kept below, or appeared since; a
        // link on the way deletes nothing
        if (Registry_Without_Links::Delete_Key(root, path) != ERROR_SUCCESS)
            failed.push_back(text);
    }
    std::lock_guard<std::mutex> guard(lock);
    failed_list.insert(failed_list.end(), failed.begin(), failed.end());
}

// Only what the search can have listed: below the install folder, or a shortcut it found.
bool ALeftovers_Search::Is_Removable(const std::wstring &path, const std::vector<std::wstring> &shortcuts) const
{
    if (std::find(shortcuts.begin(), shortcuts.end(), path) != shortcuts.end())
        return true;
    std::wstring trimmed = path;
    if (!trimmed.empty() && trimmed.back() == L'\\')
        trimmed.pop_back();
    return Folder_Path::Is_Inside(trimmed, install_folder) && trimmed.size() > install_folder.size();
}

void ALeftovers_Search::Remove_Files()
{
    Wait();
    std::vector<std::wstring> files;
    std::vector<std::wstring> shortcuts;
    {
        std::lock_guard<std::mutex> guard(lock);
        files.swap(file_list);
        shortcuts = shortcut_list;
    }
    As_User as_user(user_token.Get());
    if (user_only && !as_user.Active()) {
        std::lock_guard<std::mutex> guard(lock);
        failed_list.insert(failed_list.end(), files.begin(), files.end());
        return;
    }
    std::vector<std::wstring> failed;
    std::vector<std::wstring> folders;
    auto remove = [&](const std::wstring &path, Checked_Removal::Kind kind) {
        std::wstring entry = path;
        if (kind == Checked_Removal::Kind::Folder)
            entry.pop_back();
        Checked_Removal::Outcome outcome = Is_Removable(path, shortcuts)
                                               ? Checked_Removal::Remove(entry, kind, true)
                                               : Checked_Removal::Outcome::Refused;
        // what is gone since the search is passed over
        if (outcome != Checked_Removal::Outcome::Removed && outcome != Checked_Removal::Outcome::Missing)
            failed.push_back(path);
    };
    for (const std::wstring &path : files) {
        if (!path.empty() && path.back() == L'\\')
            folders.push_back(path);
        else
            remove(path, Checked_Removal::Kind::File);
    }
    // Only the folders chosen, each only when empty: one the user kept keeps its parents.
    Sort_Deepest_First(folders);
    for (const std::wstring &folder : folders)
        remove(folder, Checked_Removal::Kind::Folder);
    std::lock_guard<std::mutex> guard(lock);
    failed_list.insert(failed_list.end(), failed.begin(), failed.end());
}
