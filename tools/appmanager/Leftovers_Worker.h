#pragma once
// The leftovers steps of the application manager on a worker thread: the search for what
// an uninstalled program left, then the removal of the entries the user ticked. Progress
// and results go to the page's window by message; the page fills its list itself, every
// row unticked.

#include <windows.h>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "ALeftovers_Search.h"
#include "AUninstall_Entry.h"
#include "Worker_Thread.h"

class Leftovers_Worker {
public:
    explicit Leftovers_Worker(HWND page);
    // Stops a search, waits for a removal, handling messages meanwhile.
    ~Leftovers_Worker();

    // Waits for what still runs, then searches for the entry's leftovers: in its install
    // folder only when that folder may be searched; for a per-user entry only what the user
    // may delete, as the user. Posts WM_APP_LEFTOVERS_PROGRESS and,
    // unless cancelled, WM_APP_LEFTOVERS_FOUND.
    bool Start_Search(const AUninstall_Entry &entry);
    // Stops watching a search: it ends soon and posts nothing more. A removal goes on.
    void Cancel();
    // After WM_APP_LEFTOVERS_FOUND: keys first, then files, in the search's order.
    const std::vector<std::wstring> &Get_Keys() const { return keys; }
    const std::vector<std::wstring> &Get_Files() const { return files; }
    const std::wstring &Get_Install_Folder() const { return folder; }

    // Removes the ticked entries found (nothing else), each given by its place among the
    // keys, then the files; posts WM_APP_LEFTOVERS_PROGRESS and WM_APP_LEFTOVERS_REMOVED.
    bool Start_Removal(const std::vector<size_t> &ticked);
    // After WM_APP_LEFTOVERS_REMOVED: what was not deleted, emptied by the call.
    std::vector<std::wstring> Take_Failed();
    // The entries found that the last removal was not given: a kept one keeps what holds it.
    const std::vector<std::wstring> &Get_Unticked() const { return unticked; }

    bool Is_Running() const { return thread.Is_Running(); }
    bool Wait_Pumping(DWORD milliseconds) { return thread.Wait_Pumping(milliseconds); }
    // Where a per-user entry's search gets the user's own token (a primary token the search
    // closes, or null and why): Shell_Token::Open unless a test stands in.
    using User_Token_Source = HANDLE (*)(DWORD &error);
    void Set_User_Token_Source(User_Token_Source source) { token_source = source; }
    // A search used for tests: its places set by the caller before Start_Search.
    void Set_Search_Setup(std::function<void(ALeftovers_Search &)> setup) { this->setup = setup; }

private:
    void Search();
    void Remove(std::vector<std::wstring> ticked);

    HWND page;
    std::unique_ptr<ALeftovers_Search> search;
    std::wstring key_name;
    std::wstring folder;
    std::vector<std::wstring> keys;
    std::vector<std::wstring> files;
    std::vector<std::wstring> failed;
    std::vector<std::wstring> unticked;
    std::function<void(ALeftovers_Search &)> setup;
    User_Token_Source token_source;
    std::atomic<bool> found{false}; // the search ended and its lists were taken
    Worker_Thread thread;
};
