/*
 * Runs a search and then a removal on one worker thread and reports to the page by posted
 * messages. Start_Search prepares the search on the caller's thread; Search polls it, copies its
 * results and sets found. Start_Removal needs that flag, turns places into entries and gives them
 * to Remove. Both starters wait for the previous thread, so neither changes the lists under it.
 */
#include "Leftovers_Worker.h"

#include <algorithm>

#include "App_Manager_Messages.h"
#include "Leftovers_Folder.h"
#include "Shell_Token.h"

Leftovers_Worker::Leftovers_Worker(HWND page) : page(page), token_source(&Shell_Token::Open) {}

// The thread's function uses this object, so it must have ended before the members are destroyed.
Leftovers_Worker::~Leftovers_Worker()
{
    Cancel();
    thread.Wait_Pumping(INFINITE);
}

bool Leftovers_Worker::Start_Search(const AUninstall_Entry &entry)
{
    Cancel();
    thread.Wait_Pumping(INFINITE);
    // the earlier search's thread has ended with the worker's, so it may go
    search.reset();
    found = false;
    keys.clear();
    files.clear();
    failed.clear();
    key_name = entry.key_name;
    folder = Leftovers_Folder::Choose(entry.install_location, entry.registered_command,
                                      Leftovers_Folder::Protected_Folders(),
                                      Leftovers_Folder::Installed_Folders(entry.key_name));
    search = std::make_unique<ALeftovers_Search>(key_name, folder);
    if (!entry.machine_wide) {
        // what the user registered alone names keys and folders of the user's choosing
        DWORD error = ERROR_SUCCESS;
        search->Limit_To_User(token_source ? token_source(error) : nullptr);
    }
    if (setup)
        setup(*search);
    return thread.Start([this] { Search(); });
}

void Leftovers_Worker::Cancel()
{
    thread.Request_Stop();
}

void Leftovers_Worker::Search()
{
    search->Start();
    for (;;) {
        int progress = search->Get_Progress();
        PostMessageW(page, WM_APP_LEFTOVERS_PROGRESS, static_cast<WPARAM>(progress), 0);
        // Tested before the end of the search, so a cancelled one returns without setting found or
        // posting its result.
        if (thread.Stop_Requested()) {
            search->Stop();
            return;
        }
        if (progress >= 100)
            break;
        Sleep(100);
    }
    search->Wait();
    keys = search->Get_Keys();
    files = search->Get_Files();
    // Set after the lists are complete and before the message, whose handler may lead to
    // Start_Removal.
    found = true;
    PostMessageW(page, WM_APP_LEFTOVERS_FOUND, 0, 0);
}

bool Leftovers_Worker::Start_Removal(const std::vector<size_t> &ticked)
{
    if (!search || !found)
        return false;
    // the search thread is past its last message
    thread.Wait_Pumping(INFINITE);
    // Each search allows one removal; another needs a new search.
    found = false;
    // the entries as the search stored them: a place outside the lists names nothing
    std::vector<std::wstring> chosen;
    // With 3 keys and 2 files, place 4 is files[1], while place 5 gives 2, which is not below the
    // file count, and is skipped.
    for (size_t place : ticked) {
        if (place < keys.size())
            chosen.push_back(keys[place]);
        else if (place - keys.size() < files.size())
            chosen.push_back(files[place - keys.size()]);
    }
    unticked.clear();
    for (const std::vector<std::wstring> *found_list : {&keys, &files})
        for (const std::wstring &entry : *found_list)
            if (std::find(chosen.begin(), chosen.end(), entry) == chosen.end())
                unticked.push_back(entry);
    return thread.Start([this, chosen] { Remove(chosen); });
}

void Leftovers_Worker::Remove(std::vector<std::wstring> ticked)
{
    search->Keep_Only(ticked);
    search->Remove_Keys();
    search->Remove_Files();
    failed = search->Take_Failed();
    // The deletions are already done here; the loop only moves the bar to 100 before the final
    // message.
    for (int percent = 0; percent <= 100; percent += 2) {
        PostMessageW(page, WM_APP_LEFTOVERS_PROGRESS, static_cast<WPARAM>(percent), 0);
        Sleep(10);
    }
    PostMessageW(page, WM_APP_LEFTOVERS_REMOVED, static_cast<WPARAM>(failed.size()), 0);
}

std::vector<std::wstring> Leftovers_Worker::Take_Failed()
{
    std::vector<std::wstring> taken;
    taken.swap(failed);
    return taken;
}
