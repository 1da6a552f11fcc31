#pragma once
// The process-wide list of Start-menu shortcuts (full paths of ".lnk" files) that the icon
// choice of the installed programs walks, and the background search that fills it. One
// search runs at a time and the list is filled once per process.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class StartMenuShortcuts {
public:
    StartMenuShortcuts() = default;
    // A search still running at the end of the process is waited for: it walks this list.
    ~StartMenuShortcuts() { Wait_For_Search(); }
    StartMenuShortcuts(const StartMenuShortcuts &) = delete;
    StartMenuShortcuts &operator=(const StartMenuShortcuts &) = delete;

    // The one list of the process.
    static StartMenuShortcuts &Instance();

    // Starts StartMenuSearchThread over the user's and the common Programs folders, unless
    // a search is running or one has already finished.
    void Start_Search();
    // The walk of one search, on the calling thread: each folder in order with its own
    // depth limit (its backslashes + 2), so a folder and its direct subfolders are searched.
    void Search(const std::vector<std::wstring> &folders);
    // Waits for a running search (tests, and callers that need the whole list).
    void Wait_For_Search();

    bool Is_Empty();
    // A copy of the list as it is now; appends of a running search go on meanwhile.
    std::vector<std::wstring> Snapshot();

private:
    void Collect(const std::wstring &folder, size_t depth_limit);
    void Append(const std::wstring &path);

    std::mutex lock;
    std::vector<std::wstring> paths;
    bool searching = false;
    bool searched = false;
    std::condition_variable search_ended;
};
