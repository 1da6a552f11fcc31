// The navigation tabs and the in-page tab buttons: their state machine, what a click
// tells the parent, and what each state paints. Writes tab_buttons.png.
#include <gtest/gtest.h>

#include "CIcoButton.h"
#include "CTabButton.h"
#include "CTabButtonEx.h"
#include "ControlHost.h"
#include "ControlMessages.h"
#include "ImageTarget.h"
#include "resource.h"

#include <cstdlib>
#include <memory>

namespace {
using TestMessages::Pump;

// Selected borrows the close-hover bitmap: its red is far from the blue of the normal and hover
// images, so one pixel tells which was painted.
const UINT Normal = IDB_BUTTON_NORMAL, Pressed = IDB_BUTTON_PRESSED, Hover = IDB_BUTTON_HOVER, Selected = IDB_CLOSE_HOVER;

class TabWindow : public testing::Test {
protected:
    ControlHost &host = ControlHost::Shared(560, 80, RGB(255, 255, 255));
    void SetUp() override { host.watched = {WM_GO_TO_PAGE}; }
};

// Mouse messages go straight to the tab instead of moving the real cursor, so the state can be
// checked as soon as the call returns.
void Move(CWnd &tab) { tab.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3)); }
void Leave(CWnd &tab) { tab.SendMessage(WM_MOUSELEAVE); }
// The tab handles both messages before this returns, but what it tells the parent is posted, so
// tests call Pump before they count.
void Click(CWnd &tab)
{
    tab.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    tab.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}
}

TEST_F(TabWindow, NavigationTabsSelectTheirPage)
{
    // The place in this list is the page number expected in wParam: 312 stands third, so its click
    // must send 2. The window ids, 349 to 353, share no number with it.
    const int ids[] = {766, 348, 312, 315, 316};
    CTabButton tabs[5];
    // Tab i starts at x = i * 110, which leaves a 10 pixel gap; the pixel checks below rely on
    // these offsets.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(tabs[i].Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(i * 110, 0, i * 110 + 100, 30), &host, 349 + i));
        tabs[i].SetImages(ids[i], CSize(150, 60), Normal, Pressed, Hover, Selected);
        // Each tab gets the same five pointers, itself included, so that a click on one can put
        // the others back to NORMAL.
        tabs[i].SetGroup(&tabs[0], &tabs[1], &tabs[2], &tabs[3], &tabs[4]);
    }
    // state x event -> state
    Move(tabs[1]);
    EXPECT_EQ(tabs[1].Get_State(), CTabButton::HOVER);
    Leave(tabs[1]);
    EXPECT_EQ(tabs[1].Get_State(), CTabButton::NORMAL);

    Click(tabs[2]);
    Pump();
    ASSERT_EQ(host.Count(WM_GO_TO_PAGE), 1);
    EXPECT_EQ(host.received.back().wParam, 2u) << "by the id given to SetImages, not the window's";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs[i].Get_State(), i == 2 ? CTabButton::SELECTED : CTabButton::NORMAL) << i;
    Move(tabs[2]);
    Leave(tabs[2]);
    EXPECT_EQ(tabs[2].Get_State(), CTabButton::SELECTED) << "a selected tab ignores the mouse";
    Click(tabs[2]);
    Pump();
    // Nothing was forgotten since the first click, so the count adds up: 1 + 1 = 2.
    EXPECT_EQ(host.Count(WM_GO_TO_PAGE), 2) << "clicking the selected tab asks again";
    EXPECT_EQ(host.received.back().wParam, 2u);

    // Hovering the last tab puts three states into one picture: tab 2 selected, tab 4 hovered, tab
    // 0 normal.
    Move(tabs[4]);
    host.Refresh();
    ControlHost::Picture picture = host.Take();
    // 225 is 5 pixels into tab 2 (220 + 5), and 445 is 5 pixels into tab 4 (440 + 5).
    EXPECT_TRUE(Near(picture.At(225, 5), RGB(200, 70, 60), 30)) << "selected image";
    EXPECT_TRUE(Near(picture.At(445, 5), RGB(110, 170, 240), 20)) << "hover image";
    EXPECT_TRUE(Near(picture.At(5, 5), RGB(80, 130, 200), 20)) << "normal image";
    EXPECT_TRUE(picture.Save(L"tab_buttons.png"));

    // an unknown id posts nothing; a tab with no group yet is safe to click
    CTabButton lone;
    ASSERT_TRUE(lone.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 40, 100, 70), &host, 360));
    lone.SetImages(999, CSize(150, 60), Normal, Pressed, Hover, Selected);
    // Drops the two earlier page messages, so the final count of 1 covers both clicks on this tab:
    // none for id 999, one for id 766.
    host.Forget();
    Click(lone);
    lone.SetImages(766, CSize(150, 60), Normal, Pressed, Hover, Selected);
    Click(lone);
    Pump();
    EXPECT_EQ(host.Count(WM_GO_TO_PAGE), 1);
}

TEST_F(TabWindow, PageTabsSendTheirCommandAndDeselectTheirMates)
{
    CTabButtonEx first, second;
    // The page tab takes over an existing BUTTON window, whose class sends BN_CLICKED by itself;
    // the exact counts below make sure that the parent hears of a click once.
    ASSERT_TRUE(first.SubclassWindow(host.Child(L"BUTTON", L"", BS_PUSHBUTTON, CRect(0, 0, 100, 30), 1100)));
    ASSERT_TRUE(second.SubclassWindow(host.Child(L"BUTTON", L"", BS_PUSHBUTTON, CRect(110, 0, 210, 30), 1101)));
    EXPECT_TRUE(first.SetImages(1100, Normal, Pressed, Hover, Selected));
    EXPECT_TRUE(second.SetImages(1101, Normal, Pressed, Hover, Selected));
    first.SetGroup(&first, &second);
    second.SetGroup(&first, &second);

    Click(second);
    Pump();
    ASSERT_EQ(host.Count(WM_COMMAND), 1);
    EXPECT_EQ(host.received[0].wParam, MAKEWPARAM(1101, BN_CLICKED));
    EXPECT_EQ(host.received[0].lParam, reinterpret_cast<LPARAM>(second.m_hWnd));
    EXPECT_EQ(second.Get_State(), CTabButtonEx::SELECTED);
    Click(first);
    Pump();
    EXPECT_EQ(first.Get_State(), CTabButtonEx::SELECTED);
    EXPECT_EQ(second.Get_State(), CTabButtonEx::NORMAL);
    host.Forget();
    first.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    Pump();
    EXPECT_EQ(host.Count(WM_COMMAND), 0) << "no click of the system's own";
    Move(second);
    EXPECT_EQ(second.Get_State(), CTabButtonEx::HOVER);
    // Deselect ends a hover too, not just a selection.
    second.Deselect();
    EXPECT_EQ(second.Get_State(), CTabButtonEx::NORMAL);
}

namespace {
// a greyed pixel: no colour of its own, and lighter than the picture's own shade of it
bool Greyed(COLORREF pixel, COLORREF picture)
{
    int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
    // Brightness in whole numbers, with weights that add up to 1000. RGB(80, 130, 200) gives
    // 123030 / 1000 = 123, so r must be above 143; RGB(200, 70, 60) gives 107, so the limit is
    // 127.
    int shade = (GetRValue(picture) * 299 + GetGValue(picture) * 587 + GetBValue(picture) * 114) / 1000;
    return std::abs(r - g) <= 3 && std::abs(g - b) <= 3 && r > shade + 20;
}
}

TEST_F(TabWindow, DisabledTabsShowTheirPictureGreyedAndComeBackWhole)
{
    // a navigation tab and a page tab, each once normal and once selected
    CTabButton normal_tab, selected_tab;
    ASSERT_TRUE(normal_tab.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 30), &host, 349));
    ASSERT_TRUE(selected_tab.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(110, 0, 210, 30), &host, 350));
    normal_tab.SetImages(766, CSize(150, 60), Normal, Pressed, Hover, Selected);
    selected_tab.SetImages(348, CSize(150, 60), Normal, Pressed, Hover, Selected);
    selected_tab.Select();
    CTabButtonEx normal_page_tab, selected_page_tab;
    ASSERT_TRUE(normal_page_tab.SubclassWindow(host.Child(L"BUTTON", L"", BS_PUSHBUTTON, CRect(220, 0, 320, 30), 1300)));
    ASSERT_TRUE(selected_page_tab.SubclassWindow(host.Child(L"BUTTON", L"", BS_PUSHBUTTON, CRect(330, 0, 430, 30), 1301)));
    normal_page_tab.SetImages(1300, Normal, Pressed, Hover, Selected);
    selected_page_tab.SetImages(1301, Normal, Pressed, Hover, Selected);
    selected_page_tab.Select();
    host.Refresh();
    // Taken before any hover, so this is the plain look the tabs must return to after the lock.
    ControlHost::Picture enabled = host.Take();
    // a tab hovered when the lock comes is not left hovered
    Move(normal_tab);
    Move(normal_page_tab);

    CWnd *tabs[] = {&normal_tab, &selected_tab, &normal_page_tab, &selected_page_tab};
    // the window's own switch is all it takes: no one repaints the tabs by hand
    for (CWnd *tab : tabs)
        tab->EnableWindow(false);
    Pump();
    ControlHost::Picture disabled = host.Take();
    EXPECT_TRUE(disabled.Save(L"tab_buttons_disabled.png"));
    EXPECT_EQ(normal_tab.Get_State(), CTabButton::NORMAL);
    EXPECT_EQ(normal_page_tab.Get_State(), CTabButtonEx::NORMAL);
    EXPECT_EQ(selected_tab.Get_State(), CTabButton::SELECTED) << "the lock keeps the selection";
    const COLORREF normal_colour = RGB(80, 130, 200), selected_colour = RGB(200, 70, 60);
    // Each x is 5 pixels into one tab, and picture is the colour that tab shows while enabled.
    const struct {
        int x;
        COLORREF picture;
    } faces[] = {{5, normal_colour}, {115, selected_colour}, {225, normal_colour}, {335, selected_colour}};
    for (const auto &face : faces) {
        COLORREF pixel = disabled.At(face.x, 5);
        EXPECT_TRUE(Greyed(pixel, face.picture)) << face.x << ": " << std::hex << pixel;
    }
    EXPECT_NE(disabled.At(5, 5), disabled.At(115, 5)) << "a greyed selection still differs from a greyed normal tab";

    for (CWnd *tab : tabs)
        tab->EnableWindow(true);
    Pump();
    ControlHost::Picture again = host.Take();
    for (const auto &face : faces)
        EXPECT_EQ(again.At(face.x, 5), enabled.At(face.x, 5)) << face.x;
    // A leftover hover would show about RGB(110, 170, 240), at least 30 away in each channel and
    // so outside the tolerance of 20.
    EXPECT_TRUE(Near(again.At(5, 5), normal_colour, 20)) << "the hover went with the lock";
    EXPECT_TRUE(Near(again.At(115, 5), selected_colour, 30));
}

TEST_F(TabWindow, PageTabsWithMissingImagesPaintNothing)
{
    // The return value does not tell of each gap: a missing selected image gives false, a missing
    // hover image gives true. Images_Loaded is false in both cases.
    struct Case {
        UINT hover, selected;
        bool result;
    } cases[] = {{Hover, 4242, false}, {4242, Selected, true}};
    for (const Case &one : cases) {
        CTabButtonEx tab;
        ASSERT_TRUE(tab.SubclassWindow(host.Child(L"BUTTON", L"", BS_PUSHBUTTON, CRect(0, 0, 100, 30), 1200)));
        EXPECT_EQ(tab.SetImages(1200, Normal, Pressed, one.hover, one.selected), one.result);
        EXPECT_FALSE(tab.Images_Loaded());
        host.Refresh();
        EXPECT_EQ(host.Take().At(50, 15), RGB(255, 255, 255)) << "nothing painted";
    }
}

TEST_F(TabWindow, IconButtonFollowsTheMouseAndALockedOneSendsNothing)
{
    CIcoButton button;
    ASSERT_TRUE(button.SubclassWindow(host.Child(L"BUTTON", L"Report", BS_PUSHBUTTON, CRect(0, 0, 100, 40), 1263)));
    // LoadIconW with a null instance returns shared system icons; CopyIcon makes separate handles,
    // and four different ones let Shown_Icon be compared by handle.
    HICON normal = ::CopyIcon(::LoadIconW(nullptr, IDI_APPLICATION));
    HICON pressed = ::CopyIcon(::LoadIconW(nullptr, IDI_WARNING));
    HICON hover = ::CopyIcon(::LoadIconW(nullptr, IDI_INFORMATION));
    HICON locked = ::CopyIcon(::LoadIconW(nullptr, IDI_ERROR));
    button.Set_Icons(1263, CSize(32, 32), normal, pressed, hover, locked);
    EXPECT_EQ(button.Shown_Icon(), normal);
    Move(button);
    EXPECT_EQ(button.Shown_Icon(), hover);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(button.Shown_Icon(), pressed);
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    // Releasing goes back to hover, not to normal, because no WM_MOUSELEAVE has arrived yet.
    EXPECT_EQ(button.Shown_Icon(), hover);
    Pump();
    ASSERT_EQ(host.Count(WM_COMMAND), 1);
    EXPECT_EQ(host.received[0].wParam, MAKEWPARAM(1263, BN_CLICKED));
    Leave(button);
    EXPECT_EQ(button.Shown_Icon(), normal);

    // The answer is the previous setting: 1 when locking an open button, 0 when unlocking it
    // below.
    EXPECT_EQ(button.EnableButton(0), 1);
    EXPECT_TRUE(button.Is_Locked());
    EXPECT_EQ(button.Shown_Icon(), locked);
    EXPECT_TRUE(button.IsWindowEnabled()) << "locked, not disabled";
    host.Forget();
    Move(button);
    // The window stays enabled and still receives these messages, so the button itself has to
    // ignore them while locked.
    Click(button);
    Pump();
    EXPECT_EQ(host.Count(WM_COMMAND), 0) << "a locked button sends no command";
    EXPECT_EQ(button.Shown_Icon(), locked);
    EXPECT_EQ(button.EnableButton(1), 0);
    // The Move sent during the lock leaves no trace, or the hover icon would show here.
    EXPECT_EQ(button.Shown_Icon(), normal);
}
