/*
 * Keeps two separate stores: one locked map of bound objects for the whole process, and a set of
 * temporary wrappers per thread, which needs no lock. Temporary does not consult the map, so a
 * caller that wants the bound object has to ask Find first.
 */
#include "WindowHandleMap.h"

#include "CWnd.h"
#include "Thread_Owned.h"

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
    // Built on first use, so it is ready even for a global object constructed before this file's
    // own statics.
    static auto *map = new std::unordered_map<HWND, CWnd *>;
    return *map;
}
}

bool WindowHandleMap::Add(HWND window, CWnd *object)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto added = Permanent().emplace(window, object);
    // emplace leaves an existing entry alone: adding the same pair again succeeds, while a second
    // object for the window is refused and the first stays bound.
    return added.second || added.first->second == object;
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

TemporaryWrappers<CWnd, HWND> &WindowHandleMap::Temporaries()
{
    static Thread_Owned<TemporaryWrappers<CWnd, HWND>> wrappers([] {
        // Binding only writes m_hWnd, so a wrapper never enters the permanent map, and one set to
        // null before deletion no longer refers to the window.
        return new TemporaryWrappers<CWnd, HWND>([](HWND window) { return ::IsWindow(window) != FALSE; },
                                                 [](CWnd &wrapper, HWND window) { wrapper.m_hWnd = window; });
    });
    return wrappers.Get();
}

CWnd *WindowHandleMap::Temporary(HWND window)
{
    return Temporaries().Get(window);
}
