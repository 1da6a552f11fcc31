#include "Skin_Subclass.h"

#include <mutex>
#include <unordered_map>

namespace {
struct Link {
    SUBCLASSPROC procedure;
    UINT_PTR id;
    DWORD_PTR data;
    bool removed;
    Link *next;  // set earlier
};

// a window's procedures; only the window's own thread calls them, changes them or ends them
struct Chain {
    WNDPROC original = nullptr;
    Link *first = nullptr;
    Link *running = nullptr;  // the procedure now answering a message, or null for the window's own
    int depth = 0;            // messages of the window being answered, one inside another
    bool ended = false;
    ~Chain()
    {
        while (first) {
            Link *next = first->next;
            delete first;
            first = next;
        }
    }
};

std::mutex table_lock;
std::unordered_map<HWND, Chain *> &Table()
{
    static auto *table = new std::unordered_map<HWND, Chain *>;
    return *table;
}

Chain *Chain_Of(HWND window)
{
    std::lock_guard<std::mutex> hold(table_lock);
    auto found = Table().find(window);
    return found == Table().end() ? nullptr : found->second;
}

// from link on, the first procedure still set answers; past the last, the window's own
LRESULT Call_From(Chain &chain, Link *link, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    while (link && link->removed)
        link = link->next;
    Link *const outer = chain.running;
    chain.running = link;
    LRESULT result = link ? link->procedure(window, message, wParam, lParam, link->id, link->data)
                          : ::CallWindowProcW(chain.original, window, message, wParam, lParam);
    chain.running = outer;
    return result;
}

LRESULT CALLBACK Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Chain *chain = Chain_Of(window);
    if (!chain)
        return ::DefWindowProcW(window, message, wParam, lParam);
    ++chain->depth;
    LRESULT result = Call_From(*chain, chain->first, window, message, wParam, lParam);
    --chain->depth;
    if (message == WM_NCDESTROY)
        chain->ended = true;
    if (chain->ended && chain->depth == 0) {
        {
            std::lock_guard<std::mutex> hold(table_lock);
            Table().erase(window);
        }
        delete chain;
    }
    return result;
}
}

bool Skin_Subclass::Set(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data)
{
    // the chain is walked by its window's thread without the lock
    if (!window || !procedure || ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId())
        return false;
    std::lock_guard<std::mutex> hold(table_lock);
    Chain *&chain = Table()[window];
    if (!chain) {
        chain = new Chain;
        // the procedure the window has now, whoever set it, answers after ours
        chain->original = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Dispatch)));
        if (!chain->original) {
            delete chain;
            Table().erase(window);
            return false;
        }
    }
    for (Link *link = chain->first; link; link = link->next)
        if (!link->removed && link->procedure == procedure && link->id == id) {
            link->data = data;
            return true;
        }
    chain->first = new Link{procedure, id, data, false, chain->first};
    return true;
}

LRESULT Skin_Subclass::Next(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Chain *chain = Chain_Of(window);
    if (!chain)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return Call_From(*chain, chain->running ? chain->running->next : nullptr, window, message, wParam, lParam);
}

void Skin_Subclass::Remove(HWND window, SUBCLASSPROC procedure, UINT_PTR id)
{
    // the chain is walked by its window's thread without the lock
    if (::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId())
        return;
    std::lock_guard<std::mutex> hold(table_lock);
    auto found = Table().find(window);
    if (found == Table().end())
        return;
    // the link stays in the chain, passed over: a procedure may remove itself while it answers
    for (Link *link = found->second->first; link; link = link->next)
        if (!link->removed && link->procedure == procedure && link->id == id)
            link->removed = true;
}

DWORD_PTR Skin_Subclass::Data_Of(HWND window, SUBCLASSPROC procedure, UINT_PTR id)
{
    std::lock_guard<std::mutex> hold(table_lock);
    auto found = Table().find(window);
    if (found == Table().end())
        return 0;
    for (Link *link = found->second->first; link; link = link->next)
        if (!link->removed && link->procedure == procedure && link->id == id)
            return link->data;
    return 0;
}
