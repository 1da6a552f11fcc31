// The picture control on a template, and the memory device context's fill and copy.
#include <gtest/gtest.h>
#include "TestMessages.h"

#include "CMemDC.h"
#include "CXTPReportControl.h"
#include "Framework.h"
#include "ImageTarget.h"
#include "PngPictureControl.h"
#include "resource.h"

namespace {
using TestMessages::Pump;

// The picture member gets its window only when CDialog::OnInitDialog runs DoDataExchange, so
// LoadImage comes after the base call. All of this happens inside Create, so a test sets image
// before Create and can read loaded straight after it.
class PictureDialog : public CDialog {
public:
    PictureDialog() : CDialog(IDD_FRAMEWORK_TEST) {}
    PngPictureControl picture;
    UINT image = IDB_TEST_PATTERN;
    bool loaded = false;
    void DoDataExchange(CDataExchange *exchange) override { DDX_Control(exchange, IDC_TEST_PICTURE, picture); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        loaded = picture.LoadImage(image);
        return TRUE;
    }
};

// Takes client coordinates. GetPixel returns CLR_INVALID for a point outside the DC's clipping
// region, so the window has to be visible and painted before this is called.
COLORREF Screen_Pixel(HWND window, int x, int y)
{
    HDC dc = ::GetDC(window);
    COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return colour;
}

// Evaluated during static initialisation, so the class is registered before a test creates a
// dialog; a template that names an unregistered window class fails to create.
const bool report_class = CXTPReportControl::RegisterWindowClass();
}

TEST(PngPictureControl, ShowsItsImageClippedToItself)
{
    PictureDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FRAMEWORK_TEST));
    EXPECT_TRUE(dialog.loaded);
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    Pump();
    EXPECT_EQ(Screen_Pixel(dialog.picture.m_hWnd, 1, 1), RGB(220, 20, 30));
    EXPECT_EQ(Screen_Pixel(dialog.picture.m_hWnd, 12, 1), RGB(20, 40, 220));

    // narrower than the picture: the blue half never shows beside it
    CRect place;
    dialog.picture.GetWindowRect(&place);
    dialog.ScreenToClient(&place);
    dialog.picture.MoveWindow(place.left, place.top, 8, place.Height());
    dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    EXPECT_EQ(Screen_Pixel(dialog.picture.m_hWnd, 1, 1), RGB(220, 20, 30));
    // Read through the dialog's DC, since the control's own would give CLR_INVALID beyond its
    // edge, which also differs from blue. At a width of 8 the control covers x 0 to 7, so 12 lies
    // on the dialog.
    EXPECT_NE(Screen_Pixel(dialog.m_hWnd, place.left + 12, place.top + 1), RGB(20, 40, 220));
    dialog.DestroyWindow();
}

TEST(PngPictureControl, FailedLoadPaintsNothing)
{
    PictureDialog dialog;
    dialog.image = 4242;
    ASSERT_TRUE(dialog.Create(IDD_FRAMEWORK_TEST));
    EXPECT_FALSE(dialog.loaded);
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    Pump();
    COLORREF seen = Screen_Pixel(dialog.picture.m_hWnd, 1, 1);
    EXPECT_NE(seen, RGB(220, 20, 30));
    EXPECT_EQ(seen, ::GetSysColor(COLOR_BTNFACE)) << "the dialog's own background";
    dialog.DestroyWindow();
}

TEST(CMemDC, CopiesItsRectangleBackToAMemoryTarget)
{
    ImageTarget target(40, 40);
    ::SetBkColor(target.Dc(), RGB(1, 2, 3));
    {
        // Right and bottom are exclusive: the area covers 10 to 29, and the pixel at 30,30 checked
        // below is just outside it.
        CRect area(10, 10, 30, 30);
        CMemDC memory(target.Cdc(), &area);
        EXPECT_NE(memory.m_hDC, target.Dc());
        // logical coordinates stay those of the target
        memory.FillSolidRect(15, 15, 2, 2, RGB(0, 255, 0));
        EXPECT_EQ(target.Pixel(15, 15), RGB(255, 255, 255)) << "nothing reaches the target before the end";
    }
    // The copy back happens when memory is destroyed, at the end of the block above.
    EXPECT_EQ(target.Pixel(15, 15), RGB(0, 255, 0));
    EXPECT_EQ(target.Pixel(11, 11), RGB(1, 2, 3)) << "no window: filled with the target's background colour";
    EXPECT_EQ(target.Pixel(5, 5), RGB(255, 255, 255)) << "outside the rectangle untouched";
    EXPECT_EQ(target.Pixel(30, 30), RGB(255, 255, 255));
}

TEST(CMemDC, FillFollowsTheTargetsWindow)
{
    // a window class with a brush of its own
    HBRUSH brush = ::CreateSolidBrush(RGB(200, 0, 200));
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hbrBackground = brush;
    windowClass.lpszClassName = L"MemDcBrushed";
    ASSERT_NE(::RegisterClassW(&windowClass), 0);
    HWND brushed = ::CreateWindowExW(0, L"MemDcBrushed", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                                     nullptr, nullptr);
    ASSERT_NE(brushed, nullptr);

    PictureDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FRAMEWORK_TEST));
    dialog.ShowWindow(SW_SHOW);
    Pump();

    struct Case {
        HWND window;
        COLORREF expected;
    } cases[] = {
        {brushed, RGB(200, 0, 200)},
        {dialog.m_hWnd, ::GetSysColor(COLOR_BTNFACE)},
    };
    for (const Case &test : cases) {
        // The background colour set next must not show up in the result: it is the fill for a
        // target without a window, while here the class brush or the dialog's face colour has to
        // win.
        HDC dc = ::GetDC(test.window);
        ::SetBkColor(dc, RGB(1, 2, 3));
        {
            CRect area(0, 0, 20, 20);
            CMemDC memory(CDC::FromHandle(dc), &area);
        }
        EXPECT_EQ(::GetPixel(dc, 5, 5), test.expected);
        ::ReleaseDC(test.window, dc);
    }
    // Windows go before their class, because UnregisterClassW fails while a window of the class
    // still exists.
    dialog.DestroyWindow();
    ::DestroyWindow(brushed);
    ::UnregisterClassW(L"MemDcBrushed", ::GetModuleHandleW(nullptr));
    ::DeleteObject(brush);
}
