// The PNG button's faces, caption and clicks, and the report's state cell. Writes
// png_button.png.
#include <gtest/gtest.h>

#include "ControlHost.h"
#include "ImageTarget.h"
#include "PngButton.h"
#include "ReportRecordItemStateImage.h"
#include "resource.h"

namespace {
using TestMessages::Pump;
using Face = PngButton::Face;

// ControlHost::Shared resets the one host window when the fixture is built: it destroys leftover
// child windows, clears the recorded messages and repaints. A test therefore starts with an empty
// 300 by 120 host, whatever ran before it.
class ButtonWindow : public testing::Test {
protected:
    ControlHost &host = ControlHost::Shared(300, 120, RGB(230, 230, 230));
    // The host is the button's parent, so the button's WM_COMMAND ends up in host.received. The
    // returned handle still has to be subclassed by the caller.
    HWND Button(DWORD style, const RECT &rect, UINT id)
    {
        return host.Child(L"BUTTON", L"Scan", style, rect, id);
    }
};
}

TEST(PngButtonLayout, CaptionRectangles)
{
    // The offset is added to the computed place: with height 30 and text height 16 the caption
    // starts at top 3, left 0, and an offset of (4, 2) moves it to top 5, left 4.
    struct Case {
        int mode, height, cy;
        CPoint offset;
        int top, left;
    } cases[] = {
        {0, 30, 16, CPoint(0, 0), 3, 0},
        {1, 30, 16, CPoint(0, 0), 20, 0},
        {0, 30, 16, CPoint(4, 2), 5, 4},
        {0, 23, 13, CPoint(0, 0), 2, 0},
    };
    for (const Case &one : cases) {
        CRect rect(0, 0, 100, one.height);
        // Mode 1 is measured on a rectangle 35 taller than the listed height, so its row runs from
        // 0 to 65 and expects top 20, where mode 0 with the same text height expects 3.
        if (one.mode == 1)
            rect.bottom += 35;
        CRect box = PngButton::Caption_Rect(rect, one.cy, one.offset);
        EXPECT_EQ(box.top, one.top) << one.mode << " " << one.height;
        EXPECT_EQ(box.left, one.left);
    }
}

TEST_F(ButtonWindow, BecomesOwnerDrawnKeepingItsOtherStyle)
{
    struct Case {
        DWORD type;
    } cases[] = {{BS_PUSHBUTTON}, {BS_DEFPUSHBUTTON}, {BS_AUTORADIOBUTTON}, {BS_AUTO3STATE}, {BS_CHECKBOX}};
    UINT id = 300;
    for (const Case &one : cases) {
        PngButton button;
        ASSERT_TRUE(button.SubclassWindow(Button(one.type | BS_MULTILINE | WS_TABSTOP, CRect(0, 0, 100, 30), ++id)));
        DWORD style = button.GetStyle();
        // The button type is a number in the low four bits, not a set of flags, so the whole field
        // is compared. BS_AUTO3STATE shows the difference: 6 or-ed with BS_OWNERDRAW (11) gives
        // 15, so the old type must be replaced, not added to.
        EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW)) << one.type;
        EXPECT_TRUE(style & BS_MULTILINE) << "other bits stay";
        EXPECT_TRUE(style & WS_TABSTOP);
    }
}

TEST_F(ButtonWindow, FacesFollowTheMouseAndClicksReachTheParent)
{
    PngButton button;
    ASSERT_TRUE(button.SubclassWindow(Button(BS_PUSHBUTTON, CRect(10, 10, 110, 40), 401)));
    EXPECT_TRUE(button.SetImages(IDB_BUTTON_NORMAL, IDB_BUTTON_HOVER, IDB_BUTTON_PRESSED));
    EXPECT_EQ(button.Current_Face(), Face::Normal);

    // The messages are sent straight to the button with client coordinates, so the real pointer
    // plays no part and each face can be read as soon as SendMessage returns.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(button.Current_Face(), Face::Hover);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(button.Current_Face(), Face::Pressed);
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(button.Current_Face(), Face::Pressed);
    // A notification that is posted rather than sent is recorded when the queue is pumped, so this
    // has to come before the count. The assertion on the count also guards the access to
    // received[0] below it.
    Pump();
    ASSERT_EQ(host.Count(WM_COMMAND), 1);
    EXPECT_EQ(LOWORD(host.received[0].wParam), 401);
    EXPECT_EQ(host.received[0].code, static_cast<UINT>(BN_CLICKED));
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    EXPECT_EQ(button.Current_Face(), Face::Pressed) << "no hover face again until the mouse left";
    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(button.Current_Face(), Face::Normal);

    // The click recorded above has to go first, or the count of zero below would not speak for the
    // keyboard alone. Space down and up would click a plain system button.
    host.Forget();
    button.SetFocus();
    button.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    button.SendMessage(WM_KEYUP, VK_SPACE, 0);
    Pump();
    EXPECT_EQ(host.Count(WM_COMMAND), 0) << "the keyboard does not press it";
}

TEST_F(ButtonWindow, DrawsItsFaceAndCaptionAndRestoresTheFont)
{
    // The third button is part of the same repaint although its images did not all load, so
    // painting in that state is exercised too, without a pixel check of its own.
    PngButton enabled, disabled, missing;
    ASSERT_TRUE(enabled.SubclassWindow(Button(BS_PUSHBUTTON, CRect(10, 10, 110, 40), 501)));
    ASSERT_TRUE(disabled.SubclassWindow(Button(BS_PUSHBUTTON, CRect(150, 10, 250, 40), 502)));
    ASSERT_TRUE(missing.SubclassWindow(Button(BS_PUSHBUTTON, CRect(10, 60, 110, 90), 503)));
    enabled.SetImages(IDB_BUTTON_NORMAL, IDB_BUTTON_HOVER, IDB_BUTTON_PRESSED);
    disabled.SetImages(IDB_BUTTON_NORMAL, IDB_BUTTON_HOVER, IDB_BUTTON_PRESSED);
    EXPECT_FALSE(missing.SetImages(IDB_BUTTON_NORMAL, 4242, IDB_BUTTON_PRESSED)) << "one face missing";
    enabled.SetTextColor(RGB(255, 255, 255));
    enabled.SetFontBold();
    enabled.SetFontHeight(18);
    disabled.SetWindowText(L"Off");
    disabled.EnableWindow(false);
    host.Refresh();

    ControlHost::Picture picture = host.Take();
    // The picture is in host coordinates: (15, 14) is the point (5, 4) inside the button placed at
    // (10, 10), the same point that is read from the memory context at the end of the test.
    EXPECT_TRUE(Near(picture.At(15, 14), RGB(80, 130, 200), 12)) << "the normal face";
    EXPECT_GT(picture.Count(CRect(10, 10, 110, 40), RGB(255, 255, 255)), 10) << "the caption in its colour";
    EXPECT_GT(picture.Count(CRect(150, 10, 250, 40), RGB(0xAA, 0xAA, 0xAA)), 5) << "disabled caption colour";
    EXPECT_TRUE(picture.Save(L"png_button.png"));

    // drawn into a memory context, the context gets its own font back
    ImageTarget target(100, 30);
    // DrawItem is called by hand here because a memory context outlives the call and can be asked
    // which font it holds. The button has its own bold font of height 18, so a font left selected
    // would show up as a different handle.
    HGDIOBJ before = ::GetCurrentObject(target.Dc(), OBJ_FONT);
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_BUTTON;
    draw.hwndItem = enabled.m_hWnd;
    draw.hDC = target.Dc();
    draw.rcItem = CRect(0, 0, 100, 30);
    enabled.DrawItem(&draw);
    EXPECT_EQ(::GetCurrentObject(target.Dc(), OBJ_FONT), before);
    EXPECT_TRUE(Near(target.Pixel(5, 4), RGB(80, 130, 200), 12));
}

TEST_F(ButtonWindow, ACaptionWiderThanItsButtonIsDrawnSmallerAndWhole)
{
    // the main window's settings button is 62 wide: its captions by language
    const wchar_t *captions[] = {L"Settings", L"Param\u00e8tres", L"Einstellungen", L"Impostazioni",
                                 L"Configuraci\u00f3n"};
    // The buttons stand in a column, 22 high each, with tops at 4, 26, 48, 70 and 92. The last one
    // ends at 114, still inside the host's height of 120.
    PngButton buttons[5];
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(buttons[i].SubclassWindow(Button(BS_PUSHBUTTON, CRect(10, 4 + i * 22, 72, 26 + i * 22), 600 + i)));
        buttons[i].SetTextColor(RGB(0, 0, 0));
        buttons[i].SetText(captions[i]);
    }
    host.Refresh();
    ControlHost::Picture picture = host.Take();
    EXPECT_TRUE(picture.Save(L"png_button_captions.png"));
    for (int i = 0; i < 5; ++i) {
        int top = 4 + i * 22, left = 10, right = 72;
        // ink: what is darker than the host's grey
        auto inked = [&](int x0, int x1) {
            // No images are set, so the host's grey of 230 is the light ground and the black text
            // is the ink. A point outside the picture reads as CLR_INVALID, whose green part is
            // 255, and so never counts as ink.
            int count = 0;
            for (int y = top; y < top + 22; ++y)
                for (int x = x0; x < x1; ++x)
                    count += GetGValue(picture.At(x, y)) < 150 ? 1 : 0;
            return count;
        };
        EXPECT_GT(inked(left, right), 20) << i << ": the caption is drawn";
        // The two columns checked are x 10 and x 71, the first and last inside the button. Ink in
        // either would mean that the caption reaches the edge.
        EXPECT_EQ(inked(left, left + 1) + inked(right - 1, right), 0) << i << ": no letter is cut at an end";
    }
}

TEST(StateCell, DrawsItsBarStretchedAndCentred)
{
    // The bar keeps 5 pixels free at both ends, so 120 wide gives 5 to 115, and its height of 6 is
    // centred in 20: (20 - 6) / 2 = 7, so it runs from 7 to 13.
    EXPECT_EQ(ReportRecordItemStateImage::Bar_Rect(CRect(0, 0, 120, 20), 6), CRect(5, 7, 115, 13));
    struct Case {
        // State 0 expects white in the middle of the cell, which means no bar is visible; the
        // other three have a colour each.
        int state;
        COLORREF colour;
    } cases[] = {{1, RGB(230, 60, 20)}, {2, RGB(0, 170, 0)}, {3, RGB(240, 170, 0)}, {0, RGB(255, 255, 255)}};
    ImageTarget all(120, 80);
    int row = 0;
    for (const Case &one : cases) {
        ReportRecordItemStateImage cell(one.state);
        ImageTarget target(120, 20);
        XTP_REPORTRECORDITEM_DRAWARGS args;
        args.pDC = target.Cdc();
        args.rcItem = CRect(0, 0, 120, 20);
        cell.OnDrawCaption(&args, nullptr);
        EXPECT_EQ(target.Pixel(60, 10), one.colour) << one.state;
        EXPECT_EQ(target.Pixel(3, 10), RGB(255, 255, 255)) << "5 pixels free at each end";
        EXPECT_EQ(target.Pixel(116, 10), RGB(255, 255, 255));
        EXPECT_EQ(target.Pixel(60, 3), RGB(255, 255, 255)) << "centred vertically";
        args.pDC = all.Cdc();
        args.rcItem = CRect(0, row * 20, 120, row * 20 + 20);
        cell.OnDrawCaption(&args, nullptr);
        ++row;
    }
}
