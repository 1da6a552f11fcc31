/*
 * Gathers the shortcuts of the Start-menu program folders on a detached thread into one list
 * guarded by a mutex. Start_Search marks the search as running and launches the thread, which asks
 * the shell for the folders and calls Search; Search walks them, then sets the flags and wakes the
 * waiters. A reader may see a partial list until Wait_For_Search returns.
 */
#include "StartMenuShortcuts.h"

#include <windows.h>
#include <shlobj.h>
#include <algorithm>
#include <thread>

namespace {
size_t Backslashes(const std::wstring &path)
{
    return static_cast<size_t>(std::count(path.begin(), path.end(), L'\\'));
}

std::wstring Shell_Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

void StartMenuSearchThread(StartMenuShortcuts *list)
{
    std::wstring user = Shell_Folder(CSIDL_PROGRAMS);
    std::wstring common = Shell_Folder(CSIDL_COMMON_PROGRAMS);
    std::vector<std::wstring> folders;
    if (!user.empty() && !common.empty())
        folders = {user, common};
    // Search is called even with no folders, because it clears the searching flag; without that
    // call Wait_For_Search would block forever.
    list->Search(folders);
}
}

StartMenuShortcuts &StartMenuShortcuts::Instance()
{
    static StartMenuShortcuts list;
    return list;
}

void StartMenuShortcuts::Start_Search()
{
    {
        // Testing and setting the flag under one lock keeps two callers from both starting a
        // thread.
        std::lock_guard<std::mutex> guard(lock);
        if (searching || searched)
            return;
        searching = true;
    }
    try {
        std::thread(StartMenuSearchThread, this).detach();
    } catch (...) {
        // No thread exists to clear the flag, so it is done here. The searched flag stays false,
        // which lets a later call try again.
        std::lock_guard<std::mutex> guard(lock);
        searching = false;
        search_ended.notify_all();
    }
}

void StartMenuShortcuts::Search(const std::vector<std::wstring> &folders)
{
    // For C:\Menu, with one backslash, the limit is 3: C:\Menu\A has two and is read, C:\Menu\A\B
    // has three and is not.
    for (const std::wstring &folder : folders)
        Collect(folder, Backslashes(folder) + 2);
    // The lock is taken only after the walk, as Append locks the same non-recursive mutex for each
    // path.
    std::lock_guard<std::mutex> guard(lock);
    searching = false;
    searched = true;
    search_ended.notify_all();
}

void StartMenuShortcuts::Wait_For_Search()
{
    std::unique_lock<std::mutex> guard(lock);
    // Returns at once when no search was ever started.
    search_ended.wait(guard, [this] { return !searching; });
}

bool StartMenuShortcuts::Is_Empty()
{
    std::lock_guard<std::mutex> guard(lock);
    return paths.empty();
}

std::vector<std::wstring> StartMenuShortcuts::Snapshot()
{
    std::lock_guard<std::mutex> guard(lock);
    return paths;
}

void StartMenuShortcuts::Append(const std::wstring &path)
{
    std::lock_guard<std::mutex> guard(lock);
    paths.push_back(path);
}

// The limit travels with the walk, and any folder at or past it ends the descent: a folder
// reached through a link can hold more backslashes than its parent plus one.
void StartMenuShortcuts::Collect(const std::wstring &folder, size_t depth_limit)
{
    if (folder.empty() || Backslashes(folder) >= depth_limit)
        return;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The length test comes first because a shorter name would make the start position
            // wrap around and compare throw.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                Collect(folder + L"\\" + name, depth_limit);
        } else if (name.size() >= 4 && name.compare(name.size() - 4, 4, L".lnk") == 0) {
            Append(folder + L"\\" + name);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}
