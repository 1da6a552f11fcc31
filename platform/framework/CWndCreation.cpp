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
        window->Attach(handle);
        try {
            window->PreSubclassWindow();
        } catch (...) {
            // carried to the creating code; the hook is a system frame
            HandlerException::Capture();
        }
        window->Bind_Procedure();
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
