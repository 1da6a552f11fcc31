// The skin service, the themed button, the hyperlink and the tip window.
#include <gtest/gtest.h>
#include "TestMessages.h"

#include "CXTButton.h"
#include "CXTHyperLink.h"
#include "CXTPSkinManager.h"
#include "CXTTipWindow.h"
#include "Framework.h"
#include "Refused_Shell_Token.h"
#include "TestPaths.h"

namespace {
using TestMessages::Pump;

// Counts BN_CLICKED notifications from control id 1125 alone, so a button under test must be
// created with that id for its clicks to be seen.
class ButtonParent : public CWnd {
public:
    int clicks = 0;
    void On_Click() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ButtonParent, CWnd)
    ON_BN_CLICKED(1125, On_Click)
END_MESSAGE_MAP()

class CountingButton : public CXTButton {
public:
    int drawn = 0;
    void DrawItem(LPDRAWITEMSTRUCT draw) override
    {
        // Counting comes first and the base class still paints, so the test exercises the real
        // drawing code.
        ++drawn;
        CXTButton::DrawItem(draw);
    }
};
}

TEST(SkinManager, MissingSkinFileNeverStopsStartUp)
{
    CXTPSkinManager *skin = XTPSkinManager();
    // Both calls return the same object, so options set here stay in force for whatever runs later
    // in the process.
    EXPECT_EQ(skin, XTPSkinManager());
    skin->SetApplyOptions(skin->GetApplyOptions() | 1);
    EXPECT_FALSE(skin->LoadSkin(L"Styles\\Vista.cjstyles"));
    // A failed load must leave the option bit set just before it untouched.
    EXPECT_EQ(skin->GetApplyOptions() & 1, 1u);
    EXPECT_FALSE(skin->GetLoadError().empty());

    // a file of that name that is no skin is refused the same way
    std::wstring folder = TestPaths::Make_Scratch_Folder(L"skin");
    std::wstring file = folder + L"\\Vista.cjstyles";
    ASSERT_TRUE(TestPaths::Write_File(file, "skin"));
    EXPECT_FALSE(skin->LoadSkin(file.c_str()));
    EXPECT_NE(skin->GetLoadError().find(file), std::wstring::npos);
    EXPECT_FALSE(skin->Current());
    TestPaths::Remove_Tree(folder);
}

TEST(ThemedButton, ClickReachesTheParentAndItDrawsItself)
{
    ButtonParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 60), nullptr, 0));
    CountingButton button;
    ASSERT_TRUE(button.Create(L"Optimize", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 105, 35), &parent, 1125));
    // Created as BS_PUSHBUTTON, the button must have turned itself into BS_OWNERDRAW; otherwise
    // Windows sends no WM_DRAWITEM and DrawItem is not reached. The mask is needed because the
    // button type is a number in the low bits, not a single flag.
    EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_OWNERDRAW));
    button.SetXButtonStyle(0x1000);
    button.SetTextColor(RGB(10, 20, 30));
    HICON icon = ::LoadIconW(nullptr, IDI_INFORMATION);
    button.SetIcon(CSize(16, 16), icon);
    EXPECT_EQ(button.GetXButtonStyle(), 0x1000u);
    button.SendMessage(BM_CLICK);
    // BM_CLICK is sent, not posted, so the parent has already counted the click when SendMessage
    // returns.
    EXPECT_EQ(parent.clicks, 1);
    button.Invalidate();
    button.UpdateWindow();
    Pump();
    // A lower bound, because showing or clicking the button can cause extra paints.
    EXPECT_GE(button.drawn, 1);
    parent.DestroyWindow();
}

TEST(HyperLink, FlagsAndOnlyWebOrMailAddressesOpen)
{
    CXTHyperLink link;
    link.EnableShellOpen(false);
    link.SetUnderline(false);
    link.EnableToolTips(false);
    link.SetLinkCursor(nullptr);
    EXPECT_FALSE(link.IsShellOpen());
    EXPECT_FALSE(link.GetUnderline());
    EXPECT_FALSE(link.HasToolTip());
    EXPECT_EQ(link.GetLinkCursor(), nullptr);
    // RGB() leaves the top byte zero, so no real colour can equal -1 (0xFFFFFFFF); a link starts
    // with this value until a background is set.
    EXPECT_EQ(link.GetBackColor(), static_cast<COLORREF>(-1));
    // A local path, a host without a scheme, a file URL and an empty text: none starts with a web
    // or mail scheme, so each is refused.
    for (const wchar_t *address : {L"C:\\windows\\notepad.exe", L"www.example.com", L"file:///C:/x", L""}) {
        link.SetURL(address);
        EXPECT_FALSE(link.GotoURL()) << address;
    }
}

// A web or mail address opens only with the user's own shell token; without one nothing
// starts and the link is not marked visited.
TEST(HyperLink, AnAddressOpensOnlyThroughTheUsersShell)
{
    // Has to stay in scope for the whole loop, since both addresses are tried under it.
    Refused_Shell_Token::Scope refused;
    CXTHyperLink link;
    int asked = 0;
    for (const wchar_t *address : {L"https://example.org/help", L"mailto:someone@example.org"}) {
        link.SetURL(address);
        EXPECT_FALSE(link.GotoURL()) << address;
        // Expects 1 after the first address and 2 after the second: exactly one token request
        // each, counted from zero.
        EXPECT_EQ(++asked, Refused_Shell_Token::Requests().load()) << address;
    }
}

TEST(HyperLink, PaintsOverItsBackgroundColour)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 60), nullptr, 0));
    CXTHyperLink link;
    ASSERT_TRUE(link.Create(L"click here.", WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 20), &parent, 1022));
    link.SetBackColor(RGB(0, 128, 0));
    link.UpdateWindow();
    Pump();
    HDC dc = ::GetDC(link.m_hWnd);
    // Near the bottom right corner of the 150 by 20 link, whose last pixel is (149, 19), so the
    // short text should not cover it.
    EXPECT_EQ(::GetPixel(dc, 148, 18), RGB(0, 128, 0));
    ::ReleaseDC(link.m_hWnd, dc);
    parent.DestroyWindow();
}

TEST(TipWindow, ShowsBesideTheControlAndHides)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    CXTTipWindow tip;
    // A refused null parent must not spoil the object: the next line creates the same tip
    // successfully.
    EXPECT_FALSE(tip.Create(nullptr));
    ASSERT_TRUE(tip.Create(&parent));
    tip.SetTipText(L"", L"You can easily create restore point at any moment.");
    tip.SetMargins(CSize(5, 5));
    EXPECT_TRUE(tip.ShowTipWindow(CRect(10, 10, 60, 30), CPoint(20, 20), 4, 0, 0, false, true));
    EXPECT_TRUE(tip.IsWindowVisible());
    // The tip was given an empty first text, and GetText returns the second one.
    EXPECT_EQ(tip.GetText(), CString(L"You can easily create restore point at any moment."));
    tip.HideTipWindow();
    EXPECT_FALSE(tip.IsWindowVisible());
    parent.DestroyWindow();
}
