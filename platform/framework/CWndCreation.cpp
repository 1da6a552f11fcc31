#include "CWndCreation.h"

#include "CWnd.h"
#include "HandlerException.h"

namespace {
thread_local CWnd *pending = nullptr;
}

CWndCreation::CWndCreation(CWnd *window) : m_previous(pending)
{
    pending = window;
    m_hook = ::SetWindowsHookExW(WH_CBT, Hook, nullptr, ::GetCurrentThreadId());
}

CWndCreation::~CWndCreation()
{
    if (m_hook)
        ::UnhookWindowsHookEx(m_hook);
    pending = m_previous;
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
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
