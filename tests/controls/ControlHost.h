#pragma once
// A top-level window at the screen's corner that holds the control under test, paints a
// plain background, records what its children post and send it, and takes pictures of
// itself: pixels to check and PNG files for a reader to look at.

#include "Framework.h"
#include "TestMessages.h"
#include "TestPaths.h"
#include "TestPictures.h"

#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <vector>

struct HostMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT code;  // WM_NOTIFY's code, WM_COMMAND's notification
};

class ControlHost : public CWnd {
public:
    explicit ControlHost(int width = 320, int height = 200, COLORREF background = RGB(255, 255, 255))
        : m_background(background)
    {
        // one GDI+ session for the whole test program: a shutdown waits for its thread
        static ULONG_PTR token = [] {
            ULONG_PTR started = 0;
            Gdiplus::GdiplusStartupInput input;
            Gdiplus::GdiplusStartup(&started, &input, nullptr);
            return started;
        }();
        (void)token;
        CreateEx(WS_EX_NOACTIVATE, nullptr, L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, width, height),
                 nullptr, 0);
        TestMessages::Pump();
    }
    ~ControlHost() override
    {
        DestroyWindow();
    }

    // showing a new top-level window costs seconds under Wine: the tests share one, cleared,
    // resized and repainted for each
    static ControlHost &Shared(int width, int height, COLORREF background)
    {
        static ControlHost *host = new ControlHost(width, height, background);
        host->Reset(width, height, background);
        return *host;
    }
    void Reset(int width, int height, COLORREF background)
    {
        while (HWND child = ::GetWindow(m_hWnd, GW_CHILD))
            ::DestroyWindow(child);
        m_background = background;
        watched.clear();
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        Refresh();
        Forget();
    }

    // a child control of a system class, ready to subclass
    HWND Child(const wchar_t *className, const wchar_t *text, DWORD style, const RECT &rect, UINT id)
    {
        return ::CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    }

    void Refresh()
    {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        TestMessages::Pump();
    }

    // the window's pixels as they are on the screen now
    class Picture {
    public:
        // printed: the window draws itself into the picture, whether or not the screen
        // shows it yet
        Picture(HWND window, bool printed = false) : m_window(window)
        {
            RECT client;
            ::GetClientRect(window, &client);
            m_width = client.right;
            m_height = client.bottom;
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(info.bmiHeader);
            info.bmiHeader.biWidth = m_width;
            info.bmiHeader.biHeight = -m_height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            HDC screen = ::GetDC(window);
            m_dc = ::CreateCompatibleDC(screen);
            void *bits = nullptr;
            m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            m_bits = static_cast<DWORD *>(bits);
            m_old = ::SelectObject(m_dc, m_bitmap);
            if (printed)
                ::SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(m_dc),
                               PRF_ERASEBKGND | PRF_CLIENT | PRF_CHILDREN);
            else
                ::BitBlt(m_dc, 0, 0, m_width, m_height, screen, 0, 0, SRCCOPY);
            ::GdiFlush();
            ::ReleaseDC(window, screen);
        }
        ~Picture()
        {
            ::SelectObject(m_dc, m_old);
            ::DeleteObject(m_bitmap);
            ::DeleteDC(m_dc);
        }
        COLORREF At(int x, int y) const
        {
            if (x < 0 || y < 0 || x >= m_width || y >= m_height)
                return CLR_INVALID;
            DWORD value = m_bits[y * m_width + x];
            return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        }
        // how many pixels of the rectangle have this colour
        int Count(const RECT &area, COLORREF colour) const
        {
            int count = 0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    count += At(x, y) == colour ? 1 : 0;
            return count;
        }
        bool Save(const wchar_t *name) const
        {
            std::wstring path = TestPaths::Executable_Folder() + L"\\" + name;
            Gdiplus::Bitmap image(m_bitmap, nullptr);
            return TestPictures::Save(image, path);
        }
        int Width() const { return m_width; }
        int Height() const { return m_height; }

    private:
        HWND m_window;
        int m_width = 0, m_height = 0;
        HDC m_dc;
        HBITMAP m_bitmap;
        HGDIOBJ m_old;
        DWORD *m_bits = nullptr;
    };

    Picture Take() { return Picture(m_hWnd); }

    std::vector<HostMessage> received;
    int paints = 0;
    std::vector<RECT> invalidated;
    // messages recorded besides WM_COMMAND and WM_NOTIFY
    std::vector<UINT> watched;
    void Forget() { received.clear(); invalidated.clear(); paints = 0; }
    int Count(UINT message) const
    {
        int count = 0;
        for (const HostMessage &one : received)
            count += one.message == message ? 1 : 0;
        return count;
    }
    COLORREF m_background;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        bool watch = message == WM_COMMAND || message == WM_NOTIFY;
        for (UINT one : watched)
            watch = watch || one == message;
        if (watch) {
            UINT code = message == WM_NOTIFY ? reinterpret_cast<NMHDR *>(lParam)->code
                                             : (message == WM_COMMAND ? HIWORD(wParam) : 0);
            if (!(message == WM_NOTIFY && code == static_cast<UINT>(NM_CUSTOMDRAW)))
                received.push_back({message, wParam, lParam, code});
        }
        if (message == WM_PAINT) {
            RECT update;
            if (::GetUpdateRect(m_hWnd, &update, FALSE))
                invalidated.push_back(update);
            ++paints;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL OnEraseBkgnd(CDC *dc) override
    {
        RECT client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, m_background);
        return TRUE;
    }
    void OnPaint() override
    {
        PAINTSTRUCT paint;
        ::BeginPaint(m_hWnd, &paint);
        ::EndPaint(m_hWnd, &paint);
    }
};
