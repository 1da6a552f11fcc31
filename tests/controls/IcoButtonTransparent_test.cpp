// The flat icon button over its parent's background: its icon follows the mouse, a click
// posts its command, its caption is centred, and it draws no background of its own.
#include <gtest/gtest.h>

#include "CIcoButtonTransparent.h"
#include "ControlHost.h"

namespace {
using TestMessages::Pump;

// Paints a 32 by 32 screen-compatible bitmap in one colour and makes an icon of it, so that a
// single pixel tells the test's icons apart. The caller owns the icon and has to destroy it.
HICON Icon_Of(COLORREF colour)
{
    // One bit per pixel, so four bytes for each of the 32 rows. A zero bit in an icon's mask means
    // the colour bitmap is drawn there, which makes the whole square opaque.
    BYTE mask[32 * 4] = {};
    HDC screen = ::GetDC(nullptr);
    HBITMAP colours = ::CreateCompatibleBitmap(screen, 32, 32);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, colours);
    RECT all = {0, 0, 32, 32};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    ICONINFO info = {TRUE, 0, 0, ::CreateBitmap(32, 32, 1, 1, mask), colours};
    // CreateIconIndirect copies both bitmaps, so they are deleted here while the icon lives on.
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(info.hbmMask);
    ::DeleteObject(colours);
    return icon;
}
}

TEST(IcoButtonTransparent, CaptionStartsCentredAndShortOnesMoveLeft)
{
    // The caption starts at left + (right - left - width) / 2, and two pixels further left when it
    // has fewer than ten characters. For 10 to 60 with width 20 that is 10 + 15 = 25, then 23 for
    // three characters; at length 10 the 30 stays as it is.
    struct Case {
        int left, right, width, length, x;
    } cases[] = {
        {0, 100, 40, 10, 30},
        {0, 100, 40, 9, 28},
        {10, 60, 20, 3, 23},
        {0, 100, 0, 0, 48},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.x, CIcoButtonTransparent::Caption_X(c.left, c.right, c.width, c.length));
}

TEST(IcoButtonTransparent, IconFollowsTheMouseAndAClickPostsTheCommand)
{
    ControlHost &host = ControlHost::Shared(300, 120, RGB(230, 230, 230));
    CIcoButtonTransparent button;
    button.m_normalIcon = Icon_Of(RGB(200, 0, 0));
    button.m_hoverIcon = Icon_Of(RGB(0, 200, 0));
    button.m_pressedIcon = Icon_Of(RGB(0, 0, 200));
    button.m_currentIcon = button.m_normalIcon;
    button.m_iconWidth = button.m_iconHeight = 32;
    button.m_commandId = 4242;
    button.m_caption = L"Links";
    button.m_showCaption = 1;
    ASSERT_TRUE(button.SubclassWindow(host.Child(L"BUTTON", L"", BS_PUSHBUTTON, CRect(10, 10, 90, 60), 611)));
    // The button types are values in the low four bits, not separate flags, so they are compared
    // whole after masking. The window was created as BS_PUSHBUTTON, so the change comes from
    // subclassing.
    EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), button.GetStyle() & 0x0F) << "owner-drawn";
    EXPECT_TRUE(button.GetStyle() & BS_NOTIFY);

    host.Forget();
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(button.m_hoverIcon, button.m_currentIcon);
    EXPECT_EQ(1, button.m_hover);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(button.m_pressedIcon, button.m_currentIcon);
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(button.m_hoverIcon, button.m_currentIcon);
    // The command is posted, not sent, so it reaches host.received when the queue is pumped.
    Pump();
    bool posted = false;
    for (const HostMessage &one : host.received)
        posted = posted || (one.message == WM_COMMAND && LOWORD(one.wParam) == 4242);
    EXPECT_TRUE(posted);
    EXPECT_EQ(0, button.SendMessage(WM_LBUTTONDBLCLK, 0, 0)) << "a double-click is swallowed";
    button.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(button.m_normalIcon, button.m_currentIcon);
    EXPECT_EQ(0, button.m_hover);
    EXPECT_TRUE(button.SendMessage(WM_ERASEBKGND, 0, 0)) << "draws no background";

    button.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The leave message above put the normal icon back, so red is expected here and not the hover
    // or pressed colour.
    ControlHost::Picture shot(button.m_hWnd);
    EXPECT_EQ(RGB(200, 0, 0), shot.At(5, 5)) << "the normal icon at the top left";
    EXPECT_TRUE(shot.Save(L"ico_button_transparent.png"));
    button.DestroyWindow();
    for (HICON icon : {button.m_normalIcon, button.m_hoverIcon, button.m_pressedIcon})
        ::DestroyIcon(icon);
}
