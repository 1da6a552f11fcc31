/*
 * Creates a message-only window and turns what reaches it into a list a test can inspect. The pump
 * loops hand each queued message to Dispatch, which marks it as dispatched while Procedure runs;
 * Procedure appends the entry, takes found items if an engine is set, then calls on_message.
 * Wait_For_End searches the same list, so clearing it drops an end already recorded. The window
 * belongs to the thread that built the object, so the pumps must run there.
 */
#include "Engine_Message_Log.h"

namespace {
const wchar_t Class_Name[] = L"HkEngineMessageLog";
}

Engine_Message_Log::Engine_Message_Log() : window(nullptr), dispatching(false)
{
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = &Engine_Message_Log::Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = Class_Name;
    // A second log in the same process finds the class name taken; this call then fails and its
    // window is made from the first registration.
    RegisterClassW(&window_class);
    window = CreateWindowExW(0, Class_Name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    // Messages sent during creation come before this, see a null pointer and go to DefWindowProcW.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Engine_Message_Log::~Engine_Message_Log()
{
    if (window)
        DestroyWindow(window);
}

LRESULT CALLBACK Engine_Message_Log::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *log = reinterpret_cast<Engine_Message_Log *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (log && message >= WM_USER && message <= WM_USER + 300) {
        // a posted message comes through DispatchMessage; a send from another thread is
        // delivered inside the pump, and one from this thread by a direct call
        Engine_Message entry = {message, wparam, lparam, InSendMessage() != FALSE || !log->dispatching};
        // Stored before on_message runs, so the callback already finds this message through Of and
        // Count.
        log->messages.push_back(entry);
        // what on_message sees includes the problems the message brought
        if (message == WM_ENGINE_ITEMS_FOUND && log->engine) {
            std::vector<AsCore::Found_Item> taken;
            log->engine->Take_Found(taken);
            for (const AsCore::Found_Item &item : taken)
                log->found.push_back({item, log->messages.size() - 1});
        }
        if (log->on_message)
            log->on_message(entry);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void Engine_Message_Log::Dispatch(const MSG &message)
{
    dispatching = true;
    DispatchMessageW(&message);
    dispatching = false;
}

bool Engine_Message_Log::Ended() const
{
    for (const Engine_Message &entry : messages) {
        if (entry.message == WM_ENGINE_JOB_DONE || entry.message == WM_ENGINE_JOB_ABORTED)
            return true;
    }
    return false;
}

bool Engine_Message_Log::Wait_For_End(DWORD bound_ms)
{
    ULONGLONG start = GetTickCount64();
    while (!Ended()) {
        // Tested once per round, after a wait of up to 100 ms and the handling of messages, so the
        // return can come later than the bound.
        if (GetTickCount64() - start > bound_ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        // Emptied completely, because the wait wakes for new input and not for messages an earlier
        // peek already saw.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            Dispatch(message);
        }
    }
    // what was posted just before the end is handled too
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        Dispatch(message);
    return true;
}

void Engine_Message_Log::Pump_For(DWORD ms)
{
    ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < ms) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            Dispatch(message);
    }
}

std::vector<Engine_Message> Engine_Message_Log::Of(UINT message) const
{
    std::vector<Engine_Message> found;
    for (const Engine_Message &entry : messages) {
        if (entry.message == message)
            found.push_back(entry);
    }
    return found;
}

size_t Engine_Message_Log::Count(UINT message, WPARAM wparam) const
{
    size_t count = 0;
    for (const Engine_Message &entry : messages) {
        if (entry.message == message && entry.wparam == wparam)
            count++;
    }
    return count;
}
