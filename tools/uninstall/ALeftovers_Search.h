#pragma once
// The search, after an uninstall, for what a program left behind: registry keys below
// HKCU\SOFTWARE and HKLM\SOFTWARE with a path component equal to its Uninstall key name,
// what is still in its install folder, and the shortcuts into that folder; and the removal
// of those the user chose. Links are never followed, each entry is deleted through a handle
// checked to be the listed one, and removal goes from the deepest entry up, so a kept entry
// keeps everything above it.

#include <windows.h>
#include "Kernel_Handle.h"
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ALeftovers_Search {
public:
    // install_folder: as Leftovers_Folder::Choose gave it (empty: registry keys only).
    ALeftovers_Search(const std::wstring &key_name, const std::wstring &install_folder);
    // Stops a running search and waits for it.
    ~ALeftovers_Search();
    ALeftovers_Search(const ALeftovers_Search &) = delete;
    ALeftovers_Search &operator=(const ALeftovers_Search &) = delete;

    // Waits for a search still running, then starts FindLeftovers on a thread of its own.
    void Start();
    // Asks a running search to end soon and waits for it.
    void Stop();
    void Wait();
    // 0 to 100; 100 once the lists are complete.
    int Get_Progress() const { return progress; }

    // After the search: every entry found, keys first. Keys read "HKEY_CURRENT_USER\..."
    // or "HKEY_LOCAL_MACHINE\...", folders end in "\", shortcut paths are lower-cased.
    std::vector<std::wstring> Get_Keys();
    std::vector<std::wstring> Get_Files();
    // Keeps only the found entries that are among chosen: nothing else is ever removed.
    void Keep_Only(const std::vector<std::wstring> &chosen);
    // Delete what is left in the lists, deepest first, empty them, and add what failed or
    // stayed (a folder or key holding what was kept) to the failed list.
    void Remove_Keys();
    void Remove_Files();
    // Takes the failed list, emptying it.
    std::vector<std::wstring> Take_Failed();

    const std::wstring &Get_Install_Folder() const { return install_folder; }

    // A key name shorter than this matches no key: it would be found all over the registry.
    static const size_t MINIMUM_KEY_NAME_LENGTH = 5;
    // The shell folders searched for shortcuts; tests point them at fixture folders.
    void Set_Shortcut_Folders(const std::vector<std::wstring> &folders);
    // The registry places searched: root and key path; tests point them at fixture keys.
    void Set_Registry_Places(const std::vector<std::pair<HKEY, std::wstring>> &places);

    // Called on the search's thread with each registry key the search enters, once the
    // progress tells it; tests hold the search there.
    void Set_Key_Hook(std::function<void(const std::wstring &key_path)> hook) { key_hook = std::move(hook); }

    // For an entry the user registered alone: only what the user's own token (a primary
    // token, taken over and closed by the search) may delete is listed and removed, the
    // search and the removal running as that user. A null token lists nothing.
    void Limit_To_User(HANDLE token);
    // Whether the user may delete a listed entry ("HKEY_...\..." key, file, or folder ending
    // in "\"), asked while the thread runs as the user: by default an open for deletion.
    // Tests stand in where Wine keeps no access lists.
    using Delete_Right = bool (*)(const std::wstring &entry);
    void Set_Delete_Right(Delete_Right judge) { delete_right = judge; }
    static bool May_Delete(const std::wstring &entry);

    // True when a path component of key_path equals name (case-insensitive), and name is
    // neither too short nor one that many programs share ("Microsoft", "Classes" and the like).
    static bool Key_Path_Matches(const std::wstring &key_path, const std::wstring &name);

private:
    // the progress a walk moves through, from its start to its end
    struct Progress_Span {
        int from, to;
    };
    // the progress at share (0 to 1) of the span's walk; it never goes back
    void Advance(const Progress_Span &span, double share);
    void FindLeftovers();
    void FindRegistryLeftovers(HKEY root, const std::wstring &path, std::vector<std::wstring> &found,
                               const Progress_Span &span);
    // Gives every entry below the folder that is no junction or link to visit (the folder
    // it stands in, its path, whether it is a folder), a folder before what it holds: visit
    // answers whether to go into it. Ends early when the search stops; goes no deeper than
    // Checked_Removal::Walk_Depth_Limit levels, as the key walk.
    using Folder_Visit = std::function<bool(const std::wstring &, const std::wstring &, bool)>;
    void Walk_Folder(const std::wstring &folder, const Folder_Visit &visit, const Progress_Span &span);
    void ListInstallFolder(const std::wstring &folder, const Progress_Span &span);
    void FindShortcutsToFolder(const std::wstring &folder, const Progress_Span &span);
    bool Is_Removable(const std::wstring &path, const std::vector<std::wstring> &shortcuts) const;
    // only what the user may delete, when the search is limited to the user
    void Keep_Deletable(std::vector<std::wstring> &entries) const;

    std::wstring key_name;
    std::wstring install_folder;
    std::mutex lock; // the lists
    std::vector<std::wstring> key_list;
    std::vector<std::wstring> file_list;
    std::vector<std::wstring> shortcut_list; // shortcut files found outside the install folder
    std::vector<std::wstring> failed_list;
    std::thread thread;
    std::atomic<int> progress{0};
    std::atomic<bool> stop{false};
    bool custom_shortcut_folders = false;
    std::vector<std::wstring> shortcut_folders;
    bool custom_places = false;
    std::vector<std::pair<HKEY, std::wstring>> registry_places;
    bool user_only = false;
    Kernel_Handle user_token;
    Delete_Right delete_right = &ALeftovers_Search::May_Delete;
    std::function<void(const std::wstring &)> key_hook;
};
