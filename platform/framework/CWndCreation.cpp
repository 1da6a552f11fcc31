#include "CWndCreation.h"

#include "CWnd.h"
#include "HandlerException.h"

namespace {
thread_local CWnd *pending = nullptr;
// the hook of the creation whose window has not come yet
thread_local HHOOK pending_hook = nullptr;
}

CWndCreation::CWndCreation(CWnd *window) : m_previous(pending), m_previous_hook(pending_hook)
{
    pending = window;
    m_hook = ::SetWindowsHookExW(WH_CBT, Hook, nullptr, ::GetCurrentThreadId());
    pending_hook = m_hook;
}

CWndCreation::~CWndCreation()
{
    // still there when the call made no window
    if (m_hook && pending_hook == m_hook)
        ::UnhookWindowsHookEx(m_hook);
    pending = m_previous;
    pending_hook = m_previous_hook;
}

LRESULT CALLBACK CWndCreation::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && pending) {
        CWnd *window = pending;
        // only the first window of the call is ours; its children are created later
        pending = nullptr;
        HWND handle = reinterpret_cast<HWND>(wParam);
        if (window->Attach(handle)) {
            try {
                window->PreSubclassWindow();
            } catch (...) {
                // the hook is a system frame; what is not the framework's own error
                // reaches the creating code
                LRESULT ignored = 0;
                HandlerException::Handle_Current(handle, 0, &ignored);
            }
            window->Bind_Procedure();
        }
        // the call's later windows (a dialog's controls) are not ours: the hook goes now
        // rather than run for each of them
        if (HHOOK done = pending_hook) {
            pending_hook = nullptr;
            ::UnhookWindowsHookEx(done);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
