#include "WindowHandleMap.h"

#include "CWnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {
// Never destroyed: window objects owned by global objects may still look here while
// the program's statics are being torn down.
std::mutex &Lock()
{
    static std::mutex *lock = new std::mutex;
    return *lock;
}

std::unordered_map<HWND, CWnd *> &Permanent()
{
    static auto *map = new std::unordered_map<HWND, CWnd *>;
    return *map;
}
}

void WindowHandleMap::Add(HWND window, CWnd *object)
{
    std::lock_guard<std::mutex> guard(Lock());
    Permanent()[window] = object;
}

void WindowHandleMap::Remove(HWND window)
{
    std::lock_guard<std::mutex> guard(Lock());
    Permanent().erase(window);
}

CWnd *WindowHandleMap::Find(HWND window)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto found = Permanent().find(window);
    return found == Permanent().end() ? nullptr : found->second;
}

CWnd *WindowHandleMap::Temporary(HWND window)
{
    // Temporary wrappers only carry the handle's value; they stay for the thread's
    // lifetime so that no caller is ever left holding a deleted one.
    thread_local std::map<HWND, std::unique_ptr<CWnd, void (*)(CWnd *)>> temporaries;
    auto found = temporaries.find(window);
    if (found == temporaries.end()) {
        std::unique_ptr<CWnd, void (*)(CWnd *)> wrapper(new CWnd, [](CWnd *object) {
            object->m_hWnd = nullptr;
            delete object;
        });
        found = temporaries.emplace(window, std::move(wrapper)).first;
    }
    found->second->m_hWnd = window;
    return found->second.get();
}
