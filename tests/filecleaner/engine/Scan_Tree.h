#pragma once
// Scratch trees of folders and files for the file cleaner's tests, and a recorder of
// the engines' state signals with the thread each came on.

#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Scan_Tree {

// A new empty folder below the prefix's temp folder, in the scanner's path form.
std::wstring Make_Root(const wchar_t *name);
void Make_Folder(const std::wstring &path);
void Make_File(const std::wstring &path);
// folders x files_each below root (two levels: root/dNN/eNN), every tenth file "*.tmp";
// answers the paths of the .tmp files in path form
std::set<std::wstring> Make_Wide_Tree(const std::wstring &root, int folders, int files_each);
std::set<std::wstring> As_Set(const std::list<std::wstring> &list);
// the folder of the running test program, with forward slashes
std::wstring Program_Folder();

template <typename State>
class Recorder {
public:
    struct Event {
        State state;
        std::thread::id thread;
    };

    void operator()(State state)
    {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back({state, std::this_thread::get_id()});
        changed.notify_all();
    }
    // waits until `count` events arrived; false after the time limit
    bool Wait_For(std::size_t count, int milliseconds = 20000)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                [&] { return events.size() >= count; });
    }
    std::vector<Event> Events()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    std::vector<State> States()
    {
        std::vector<State> states;
        for (const Event &event : Events())
            states.push_back(event.state);
        return states;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Event> events;
};

}
