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
// Removes the tree through literal paths: names Win32 would alter and paths past MAX_PATH
// included, which the library's removal does not manage.
void Remove_Literal_Tree(const std::wstring &path);
// A root like Make_Root's for trees of such names, removed again with the object.
struct Literal_Root {
    explicit Literal_Root(const wchar_t *name);
    ~Literal_Root() { Remove_Literal_Tree(path); }
    Literal_Root(const Literal_Root &) = delete;
    Literal_Root &operator=(const Literal_Root &) = delete;
    std::wstring path;
};
// Folders and files are made through the literal "\\?\" form of their full path, so a
// name that Win32 would alter ("a.", "a ") is made as written.
std::wstring Literal(const std::wstring &path);
void Make_Folder(const std::wstring &path);
void Make_File(const std::wstring &path, std::size_t bytes = 0);
bool Exists(const std::wstring &path);
// folders below root, each level a 60-character name, until the path is longer than length
std::wstring Make_Long_Folder(const std::wstring &root, std::size_t length);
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
    // waits until `count` events of that state arrived; false after the time limit
    bool Wait_For_State(State state, std::size_t count, int milliseconds = 20000)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] {
            std::size_t seen = 0;
            for (const Event &event : events)
                seen += event.state == state;
            return seen >= count;
        });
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
