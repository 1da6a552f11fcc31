#pragma once
// The main window's part in the scan pages' tests: a top-level window that the engine
// reports to, that records what the pages post to it and forwards the engine's messages
// to the pages as the main window's routing does; and a PNG of a window's client area.

#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "CWnd.h"
#include "TestMessages.h"
#include "TestPictures.h"

class Page_Host {
public:
    Page_Host()
    {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = Procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        window_class.lpszClassName = L"HkScanPagesTestHost";
        RegisterClassW(&window_class);
        window = CreateWindowExW(0, window_class.lpszClassName, L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                 760, 400, nullptr, nullptr, window_class.hInstance, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        host.Attach(window);
    }
    ~Page_Host()
    {
        host.Detach();
        DestroyWindow(window);
    }
    Page_Host(const Page_Host &) = delete;
    Page_Host &operator=(const Page_Host &) = delete;

    struct Posted {
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
    };
    size_t Count(UINT message) const
    {
        size_t count = 0;
        for (const Posted &posted : received)
            count += posted.message == message;
        return count;
    }
    // pumps until one more engine job has ended than at the last wait (true), or the bound
    // passes
    bool Wait_For_Job_End(DWORD bound_ms = 300000)
    {
        DWORD start = GetTickCount();
        while (job_ends <= ends_waited_for && GetTickCount() - start < bound_ms) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            TestMessages::Pump();
        }
        TestMessages::Pump();
        bool ended = job_ends > ends_waited_for;
        ends_waited_for = job_ends;
        return ended;
    }

    HWND window = nullptr;
    CWnd host;
    std::vector<Posted> received;
    // the main window's routing of a message; answers true when it handled it
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT &)> route;
    size_t job_ends = 0;
    size_t ends_waited_for = 0;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        auto *self = reinterpret_cast<Page_Host *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message >= WM_USER) {
            self->received.push_back({message, wparam, lparam});
            if (message == WM_USER + 3 || message == WM_USER + 4)
                ++self->job_ends;
            LRESULT result = 0;
            if (self->route && self->route(message, wparam, lparam, result))
                return result;
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
};

// the window repainted with its children, then its client area as a PNG
inline bool Save_Png(HWND window, const std::wstring &path)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    TestMessages::Pump();
    return TestPictures::Save_Client(window, path);
}
