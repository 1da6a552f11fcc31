/*
 * Copies a window once, in the constructor, into a 32-bit bitmap whose pixels are then read
 * straight from memory. The printed way asks the window for its frame, then its client area, then
 * its visible direct children through Print_Into; the other way copies the window's device
 * context. At, Count and Save work on that one copy, so later changes of the window do not show in
 * it. The object owns the bitmap and its device context, and so cannot be copied.
 */
#pragma once
// The whole of a top-level window, frame and caption included, as a picture: taken from the
// screen, or printed (the window and each of its controls draw themselves into it).

#include "TestPictures.h"

#include <windows.h>

#include <string>
#include <vector>

class WindowPicture {
public:
    WindowPicture(HWND window, bool printed)
    {
        RECT place;
        ::GetWindowRect(window, &place);
        m_width = place.right - place.left;
        m_height = place.bottom - place.top;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = m_width;
        // A negative height lays the rows top-down, so row y starts at m_bits[y * m_width]; at 32
        // bits a pixel no row needs padding.
        info.bmiHeader.biHeight = -m_height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = ::CreateCompatibleDC(nullptr);
        void *bits = nullptr;
        m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<DWORD *>(bits);
        m_old = ::SelectObject(m_dc, m_bitmap);
        if (printed) {
            ::SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(m_dc), PRF_NONCLIENT);
            RECT client;
            ::GetClientRect(window, &client);
            ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT *>(&client), 2);
            Print_Into(window, PRF_ERASEBKGND | PRF_CLIENT, client.left - place.left, client.top - place.top,
                       client.right - client.left, client.bottom - client.top);
            // the controls, bottom of the Z-order first, each at its place
            std::vector<HWND> children;
            for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                children.push_back(child);
            // GetWindow walks from the top of the Z-order down, so the reverse walk draws a
            // control lying over another after it.
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                if (!::IsWindowVisible(*child))
                    continue;
                RECT at;
                ::GetWindowRect(*child, &at);
                // PRF_CHILDREN brings in the control's own children, which the list of direct
                // children does not hold.
                Print_Into(*child, PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT | PRF_CHILDREN, at.left - place.left,
                           at.top - place.top, at.right - at.left, at.bottom - at.top);
            }
        } else {
            HDC screen = ::GetWindowDC(window);
            ::BitBlt(m_dc, 0, 0, m_width, m_height, screen, 0, 0, SRCCOPY);
            ::ReleaseDC(window, screen);
        }
        ::GdiFlush();
    }
    ~WindowPicture()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    WindowPicture(const WindowPicture &) = delete;
    WindowPicture &operator=(const WindowPicture &) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // in window coordinates
    COLORREF At(int x, int y) const
    {
        // A point outside the picture gives CLR_INVALID, which Count passes over.
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return CLR_INVALID;
        DWORD value = m_bits[y * m_width + x];
        // The bitmap keeps red in bits 16 to 23 and blue lowest, a COLORREF the other way round:
        // 0x00102030 becomes RGB(0x10, 0x20, 0x30).
        return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    }
    // how many pixels of the rectangle are within tolerance of the colour
    int Count(const RECT &area, COLORREF colour, int tolerance = 12) const
    {
        int count = 0;
        // The right and bottom edges are left out: {2, 3, 5, 4} covers the three pixels at x 2 to
        // 4 of row 3.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                COLORREF pixel = At(x, y);
                if (pixel != CLR_INVALID && std::abs(GetRValue(pixel) - GetRValue(colour)) <= tolerance &&
                    std::abs(GetGValue(pixel) - GetGValue(colour)) <= tolerance &&
                    std::abs(GetBValue(pixel) - GetBValue(colour)) <= tolerance)
                    ++count;
            }
        return count;
    }
    bool Save(const std::wstring &path) const
    {
        ULONG_PTR token;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
        // The image gets a block of its own, because GDI+ objects must be gone before
        // GdiplusShutdown. It reads m_bits in place, with m_width * 4 bytes a row.
        bool saved = false;
        {
            Gdiplus::Bitmap image(m_width, m_height, m_width * 4, PixelFormat32bppRGB,
                                  reinterpret_cast<BYTE *>(m_bits));
            saved = TestPictures::Save(image, path);
        }
        Gdiplus::GdiplusShutdown(token);
        return saved;
    }

private:
    // a window prints at its own origin (a dialog's background is laid at the device's): into
    // a picture of its own, copied to its place
    void Print_Into(HWND window, UINT flags, int x, int y, int width, int height)
    {
        // For a zero width or height CreateCompatibleBitmap would give a 1-by-1 monochrome bitmap,
        // so an empty control is left out.
        if (width <= 0 || height <= 0)
            return;
        // What the picture already holds at that place is copied in first, so parts the window
        // leaves undrawn keep what lies beneath them.
        HDC dc = ::CreateCompatibleDC(m_dc);
        HBITMAP bitmap = ::CreateCompatibleBitmap(m_dc, width, height);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        ::BitBlt(dc, 0, 0, width, height, m_dc, x, y, SRCCOPY);
        ::SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags);
        ::BitBlt(m_dc, x, y, width, height, dc, 0, 0, SRCCOPY);
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }

    int m_width = 0, m_height = 0;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    // The pixels belong to m_bitmap and are gone once it is deleted.
    DWORD *m_bits = nullptr;
};
