/*
 * Paints a red square with GDI+ in answer to WM_PAINT, then copies the window's client area into a
 * memory bitmap and compares two of its pixels with the colours they should have. GDI+ is started
 * before the window exists and shut down after it is destroyed, because the window procedure draws
 * with it.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <gdiplus.h>

namespace {
LRESULT CALLBACK Paint_Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        {
            // The inner block ends the Graphics object before EndPaint gives back the device
            // context it draws on.
            Gdiplus::Graphics graphics(dc);
            Gdiplus::SolidBrush red(Gdiplus::Color(255, 200, 30, 40));
            graphics.FillRectangle(&red, 10, 10, 50, 50);
        }
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
}

TEST(Harness, WindowPaintedWithGdiplusReadsBack)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);

    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = Paint_Proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszClassName = L"HarnessPaint";
    ASSERT_NE(RegisterClassW(&window_class), 0);
    HWND window = CreateWindowExW(0, L"HarnessPaint", L"harness", WS_POPUP | WS_VISIBLE, 50, 50, 120, 120, nullptr,
                                  nullptr, window_class.hInstance, nullptr);
    ASSERT_NE(window, nullptr) << "no display";
    // Sends WM_PAINT straight to Paint_Proc, without waiting for the queue.
    UpdateWindow(window);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);

    // read the client area back through a memory bitmap
    HDC window_dc = GetDC(window);
    HDC memory = CreateCompatibleDC(window_dc);
    HBITMAP bitmap = CreateCompatibleBitmap(window_dc, 120, 120);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, 120, 120, window_dc, 0, 0, SRCCOPY);
    // The square covers 10 to 59 both ways, so (30, 30) is inside it; (90, 90) shows the white
    // class brush.
    COLORREF inside = GetPixel(memory, 30, 30);
    COLORREF outside = GetPixel(memory, 90, 90);
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, window_dc);
    DestroyWindow(window);
    Gdiplus::GdiplusShutdown(token);

    EXPECT_EQ(inside, RGB(200, 30, 40));
    EXPECT_EQ(outside, RGB(255, 255, 255));
}
