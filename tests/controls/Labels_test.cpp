// The text label and the hover label: their arithmetic as tables, then each in a window,
// checked by its pixels and by what its parent receives. Writes labels.png.
#include <gtest/gtest.h>

#include "AsFonts_Manager.h"
#include "CLabel.h"
#include "CLabelEx.h"
#include "ControlHost.h"
#include "ControlMessages.h"
#include "ImageTarget.h"
#include "Refused_Shell_Token.h"

#include <cstring>
#include <functional>
#include <thread>

namespace {
using TestMessages::Pump;

// Records the address a click would open instead of starting a program. The override sits behind
// the label's own checks, so an empty list means the click was refused or handled in another way.
class RecordingLabel : public CLabel {
public:
    std::vector<CString> opened;

protected:
    void Open_Address(const CString &address) override { opened.push_back(address); }
};

// Sends both messages instead of posting them, so the label's handlers have finished when this
// returns and the tests can look at the result at once. The position is in the label's client
// coordinates.
void Click(CWnd &window, int x = 2, int y = 2)
{
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}
}

TEST(CLabelLayout, TextFormatFollowsTheStaticStyle)
{
    // Without SS_CENTERIMAGE the alignment carries over and word breaking is added, except for
    // SS_LEFTNOWORDWRAP; a tab in the text adds DT_EXPANDTABS. With SS_CENTERIMAGE a one-line text
    // is centred vertically, which DrawText does only together with DT_SINGLELINE. A text with a
    // line break can't use that, so it gets plain DT_CENTER, even from SS_LEFT.
    struct Case {
        DWORD style;
        const wchar_t *text;
        UINT format;
    } cases[] = {
        {SS_LEFT, L"a", DT_WORDBREAK},
        {SS_CENTER, L"a", DT_CENTER | DT_WORDBREAK},
        {SS_RIGHT, L"a", DT_RIGHT | DT_WORDBREAK},
        {SS_LEFTNOWORDWRAP, L"a", 0},
        {SS_LEFT, L"a\tb", DT_WORDBREAK | DT_EXPANDTABS},
        {SS_CENTER | SS_CENTERIMAGE, L"one line", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {SS_LEFT | SS_CENTERIMAGE, L"two\r\nlines", DT_CENTER},
    };
    for (const Case &one : cases)
        EXPECT_EQ(CLabel::Text_Format(one.style, one.text), one.format) << one.style << " " << one.text;
}

TEST(CLabelLayout, GradientBands)
{
    // Up to this width a band is one pixel wide, so 60 pixels give 60 bands. Band i takes the
    // share i / count of the way between the colours: at 30 of 60 that is half of 240, 120 and 60,
    // hence RGB(120, 60, 30).
    auto narrow = CLabel::Gradient_Bands(0, 60, RGB(0, 0, 0), RGB(240, 120, 60));
    ASSERT_EQ(narrow.size(), 60u);
    for (size_t i = 0; i < narrow.size(); ++i) {
        EXPECT_EQ(narrow[i].left, static_cast<int>(i));
        EXPECT_EQ(narrow[i].right - narrow[i].left, 1);
    }
    EXPECT_EQ(narrow.front().colour, RGB(0, 0, 0));
    EXPECT_EQ(narrow[30].colour, RGB(120, 60, 30));

    // The count stops at 100 here, and 301 / 100 gives bands 3 pixels wide. Band 98 ends at 99 * 3
    // = 297, and the last one runs from 297 to 301, 4 pixels, so the remainder of the division
    // leaves no gap at the right edge.
    auto wide = CLabel::Gradient_Bands(0, 301, RGB(255, 0, 0), RGB(0, 0, 255));
    ASSERT_EQ(wide.size(), 100u);
    EXPECT_EQ(wide[0].right - wide[0].left, 3);
    EXPECT_EQ(wide[98].right, 297);
    EXPECT_EQ(wide.back().right, 301) << "the last band reaches the right edge";

    auto empty = CLabel::Gradient_Bands(5, 5, 0, 0);
    EXPECT_EQ(empty.size(), 1u) << "at least one band";
}

TEST(CLabelLayout, LinesFontHeightAndAddresses)
{
    // A run of line breaks counts as one separator: the blank line between a and b is dropped, and
    // a text of nothing but breaks gives no lines at all.
    auto lines = CLabel::Split_Lines(L"a\r\n\r\nb");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"a");
    EXPECT_EQ(lines[1], L"b");
    EXPECT_TRUE(CLabel::Split_Lines(L"\r\n\n").empty());

    EXPECT_EQ(CLabel::Font_Height(10, 96), CLabel::Font_Height(10, 120)) << "same pixel height at any DPI";
    // Ten points at 96 DPI are 10 * 96 / 72 = 13.3 pixels. The negative sign tells GDI that this
    // is the character height without the internal leading.
    EXPECT_EQ(CLabel::Font_Height(10, 96), -13);

    struct Case {
        const wchar_t *address;
        const wchar_t *opened;
    } cases[] = {
        {L"http://example.org/", L"http://example.org/"},
        {L"HTTPS://example.org", L"HTTPS://example.org"},
        {L"mailto:someone@example.org", L"mailto:someone@example.org"},
        {L"  https://example.org ", L"https://example.org"},
        {L"http://", L""},
        {L"file:///C:/Windows/notepad.exe", L""},
        {L"C:\\Windows\\system32\\calc.exe", L""},
        {L"javascript:alert(1)", L""},
        {L"www.example.org", L""},
        {L"\"http://x\" & calc", L""},
        {L"", L""},
    };
    for (const Case &one : cases)
        EXPECT_EQ(CLabel::Checked_Address(one.address), one.opened) << one.address;
}

// Makes plain STATIC children of the shared host, which the tests then hand to a label by
// subclassing. The host's green is used in none of the labels, so finding it inside a label's
// rectangle shows that the label left that pixel unpainted.
class LabelWindow : public testing::Test {
protected:
    ControlHost &host = ControlHost::Shared(360, 160, RGB(40, 160, 60));
    HWND Static(const wchar_t *text, DWORD style, const RECT &rect, UINT id = 100)
    {
        return host.Child(L"STATIC", text, style, rect, id);
    }
};

TEST_F(LabelWindow, TextAsInt)
{
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(Static(L"12", SS_LEFT, CRect(0, 0, 50, 20))));
    // The number is read from the front of the text, after spaces and a sign, and ends at the
    // first character that isn't a digit: "7 ab" gives 7. A text with no number at its front gives
    // 0, the same as an empty one. SetText on the window's own thread takes effect at once, so no
    // pumping is needed between the two calls.
    struct Case {
        const wchar_t *text;
        int value;
    } cases[] = {{L"12", 12}, {L"", 0}, {L"7 ab", 7}, {L" -3", -3}, {L"+4x", 4}, {L"x5", 0}};
    for (const Case &one : cases) {
        label.SetText(one.text);
        EXPECT_EQ(label.GetTextAsInt(), one.value) << one.text;
    }
}

TEST_F(LabelWindow, StartsAtEightPointsInTheSharedFace)
{
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(Static(L"x", SS_LEFT, CRect(0, 0, 50, 20))));
    EXPECT_STREQ(label.Get_Log_Font().lfFaceName, AsFonts_Manager::Get_Instance()->Get_Face_Name().c_str());
    EXPECT_EQ(label.Get_Log_Font().lfHeight, CLabel::Font_Height(8, 96));
    EXPECT_EQ(label.Get_Log_Font().lfQuality, ANTIALIASED_QUALITY);
}

TEST_F(LabelWindow, GradientSolidAndTransparentBackgrounds)
{
    CLabel gradient, solid, transparent, lines;
    ASSERT_TRUE(gradient.SubclassWindow(Static(L"", SS_LEFT, CRect(10, 10, 310, 30), 101)));
    ASSERT_TRUE(solid.SubclassWindow(Static(L"Solid", SS_CENTER, CRect(10, 40, 110, 60), 102)));
    ASSERT_TRUE(transparent.SubclassWindow(Static(L"Transparent", SS_LEFT, CRect(120, 40, 300, 60), 103)));
    ASSERT_TRUE(lines.SubclassWindow(Static(L"A\r\n\r\nB", SS_LEFT, CRect(10, 70, 110, 130), 104)));
    // These four set up the cases to compare: a two-colour gradient, one solid colour, no
    // background of its own, and paint mode 2, which draws line by line. The setters return the
    // label, so they can be chained.
    gradient.SetBkColor(RGB(255, 0, 0), RGB(0, 0, 255), 1);
    solid.SetBkColor(RGB(250, 250, 200)).SetTextColor(RGB(0, 0, 0)).SetFontSize(10).SetFontBold(TRUE);
    transparent.SetTransparent(TRUE).SetTextColor(RGB(255, 255, 255)).SetFontSize(10);
    lines.SetPaintMode(2).SetLineHeight(20).SetTextColor(RGB(0, 0, 0)).SetFontSize(10);
    host.Refresh();

    ControlHost::Picture picture = host.Take();
    // Bands make the colour change in steps, so the edges are compared with a tolerance. By the
    // band arithmetic above, the last of 100 bands is 99 / 100 of the way and reaches about 252 of
    // 255, not the full end colour.
    EXPECT_TRUE(Near(picture.At(11, 20), RGB(255, 0, 0), 6)) << "gradient's left colour";
    EXPECT_TRUE(Near(picture.At(308, 20), RGB(0, 0, 255), 8)) << "gradient's right colour";
    // Halfway along, red and blue are both near 127, so a lower limit of 90 for each tells a real
    // blend from a hard switch between the two colours.
    COLORREF middle = picture.At(160, 20);
    EXPECT_GT(GetRValue(middle), 90);
    EXPECT_GT(GetBValue(middle), 90);
    EXPECT_EQ(picture.At(12, 42), RGB(250, 250, 200)) << "own solid background";
    EXPECT_EQ(picture.At(298, 58), RGB(40, 160, 60)) << "the page shows through a transparent label";
    // Count looks for the exact colour, and the smoothed edges of the letters have mixed ones. The
    // limits are therefore low: they show that there is text, not how much.
    EXPECT_GT(picture.Count(CRect(120, 40, 300, 60), RGB(255, 255, 255)), 5) << "its text is drawn";
    // line mode: two lines one line height apart, nothing between them painted
    int first = picture.Count(CRect(10, 70, 110, 90), RGB(0, 0, 0));
    int second = picture.Count(CRect(10, 90, 110, 110), RGB(0, 0, 0));
    EXPECT_GT(first, 5);
    EXPECT_GT(second, 5);
    // The text has a blank line between A and B. It is dropped in the split and takes no row, so B
    // stands in the second 20-pixel row and the third stays empty.
    EXPECT_EQ(picture.Count(CRect(10, 110, 110, 130), RGB(0, 0, 0)), 0);
    EXPECT_EQ(picture.At(100, 128), RGB(40, 160, 60)) << "line mode paints no background";
    EXPECT_TRUE(picture.Save(L"labels.png"));
}

// The line paint wraps prose too long for the label onto the rows below, every word kept,
// the next line after it; a path stays on its one line, shortened in its middle.
TEST_F(LabelWindow, TheLinePaintWrapsProseAndKeepsAPathOnOneLine)
{
    CLabel prose, path;
    ASSERT_TRUE(prose.SubclassWindow(Static(L"one two three four five six seven eight nine ten eleven twelve\r\nlast",
                                            SS_LEFT, CRect(10, 10, 210, 110), 105)));
    ASSERT_TRUE(path.SubclassWindow(Static(L"C:\\first folder\\second folder\\third folder\\a file.txt", SS_LEFT,
                                           CRect(220, 10, 420, 110), 106)));
    for (CLabel *label : {&prose, &path})
        label->SetPaintMode(2).SetLineHeight(20).SetTextColor(RGB(0, 0, 0)).SetFontSize(10);
    host.Refresh();
    ControlHost::Picture picture = host.Take();
    EXPECT_GT(picture.Count(CRect(10, 30, 210, 50), RGB(0, 0, 0)), 5) << "the first line's words go on below";
    // The range covers two rows, because the row in which the last line lands depends on how many
    // rows the wrapped words before it take.
    EXPECT_GT(picture.Count(CRect(10, 50, 210, 90), RGB(0, 0, 0)), 5) << "the second line comes after the first";
    EXPECT_GT(picture.Count(CRect(220, 10, 420, 30), RGB(0, 0, 0)), 5);
    EXPECT_EQ(picture.Count(CRect(220, 30, 420, 110), RGB(0, 0, 0)), 0) << "the path went onto a second row";
    picture.Save(L"labels_lines.png");
}

TEST_F(LabelWindow, SetTextRedrawsTheParentUnderATransparentLabel)
{
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(Static(L"before", SS_LEFT, CRect(50, 50, 150, 70))));
    label.SetTransparent(TRUE);
    host.Refresh();
    // The setup above has already invalidated parts of the host. Forgetting that makes the first
    // recorded rectangle the one caused by SetText.
    host.Forget();
    label.SetText(L"after");
    EXPECT_EQ(label.GetWindowText(), L"after");
    host.UpdateWindow();
    ASSERT_FALSE(host.invalidated.empty());
    // The rectangle is the label's own place in the host's coordinates. A transparent label can't
    // wipe its old text itself, so the parent has to paint that area again.
    EXPECT_EQ(CRect(host.invalidated.front()), CRect(50, 50, 150, 70));
}

TEST_F(LabelWindow, TextFromAWorkerReachesTheWindowWithoutBlockingIt)
{
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(Static(L"0", SS_LEFT, CRect(0, 0, 80, 20))));
    // the window's thread waits for the worker without handling messages: a send from
    // the worker would hang both
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The lambda holds label and done by reference, so the thread is joined before the event is
    // closed and before the label goes out of scope.
    std::thread worker([&] {
        label.SetText(L"42");
        ::SetEvent(done);
    });
    EXPECT_EQ(::WaitForSingleObject(done, 5000), WAIT_OBJECT_0);
    worker.join();
    ::CloseHandle(done);
    EXPECT_EQ(label.GetWindowText(), L"0") << "not yet: it waits in the window's queue";
    // Handling the queued message on the window's thread is what changes the text, so the new
    // number can be read only after this.
    Pump();
    EXPECT_EQ(label.GetTextAsInt(), 42);
}

TEST_F(LabelWindow, ClickNotifiesOrOpensOnlyCheckedLinks)
{
    RecordingLabel notify, web, badWeb, mail, plain;
    ASSERT_TRUE(notify.SubclassWindow(Static(L"n", SS_LEFT, CRect(0, 0, 40, 20), 201)));
    ASSERT_TRUE(web.SubclassWindow(Static(L"site", SS_LEFT, CRect(0, 20, 40, 40), 202)));
    ASSERT_TRUE(badWeb.SubclassWindow(Static(L"file:///C:/x.exe", SS_LEFT, CRect(0, 40, 40, 60), 203)));
    ASSERT_TRUE(mail.SubclassWindow(Static(L"someone@example.org", SS_LEFT, CRect(0, 60, 40, 80), 204)));
    ASSERT_TRUE(plain.SubclassWindow(Static(L"p", SS_LEFT, CRect(0, 80, 40, 100), 205)));
    // The second argument chooses what a click does: TRUE tells the parent, FALSE opens the
    // address. The labels below differ in where the address comes from: web has a link text apart
    // from its caption, badWeb falls back on its caption, and mail puts mailto: before its
    // caption.
    notify.SetLink(TRUE, TRUE);
    web.SetLink(TRUE, FALSE).SetLinkText(L"https://example.org/help");
    badWeb.SetLink(TRUE, FALSE);
    mail.SetMailLink(TRUE, FALSE);
    // A static control without SS_NOTIFY lets the mouse through to its parent, so a link needs
    // this style to be clicked by a real mouse.
    EXPECT_TRUE(web.GetStyle() & SS_NOTIFY);

    Click(notify);
    // The notification is counted without pumping the queue first, so it has to be sent and not
    // posted. Its wParam is the label's control id.
    ASSERT_EQ(host.Count(WM_NOTIFY), 1);
    EXPECT_EQ(host.received[0].wParam, 201u);
    EXPECT_EQ(host.received[0].code, CLabel::Notify_Code);
    EXPECT_TRUE(notify.opened.empty());

    Click(web);
    Click(badWeb);
    Click(mail);
    Click(plain);
    ASSERT_EQ(web.opened.size(), 1u);
    EXPECT_EQ(web.opened[0], L"https://example.org/help");
    EXPECT_TRUE(badWeb.opened.empty()) << "no scheme but http, https and mailto";
    ASSERT_EQ(mail.opened.size(), 1u);
    EXPECT_EQ(mail.opened[0], L"mailto:someone@example.org");
    EXPECT_TRUE(plain.opened.empty());
}

// A web or mail link opens only with the user's own shell token: without one nothing starts,
// never the user's chosen browser or mail program with this program's rights.
TEST_F(LabelWindow, ALinkClickAsksForTheUsersShellAndStartsNothingWithoutIt)
{
    // Stays in force until the end of the test, so it has to stand before the clicks. The labels
    // are plain CLabel objects here, not RecordingLabel, so that a click goes through the real
    // opening code.
    Refused_Shell_Token::Scope refused;
    CLabel web, mail;
    ASSERT_TRUE(web.SubclassWindow(Static(L"site", SS_LEFT, CRect(0, 0, 40, 20), 211)));
    ASSERT_TRUE(mail.SubclassWindow(Static(L"someone@example.org", SS_LEFT, CRect(0, 20, 40, 40), 212)));
    web.SetLink(TRUE, FALSE).SetLinkText(L"https://example.org/help");
    mail.SetMailLink(TRUE, FALSE);
    Click(web);
    EXPECT_EQ(1, Refused_Shell_Token::Requests().load()) << "the web link did not go through the user's shell";
    Click(mail);
    // The counter adds up over the test: one request from the web link and one from the mail link
    // make two.
    EXPECT_EQ(2, Refused_Shell_Token::Requests().load()) << "the mail link did not go through the user's shell";
}

TEST_F(LabelWindow, FlashingTogglesAndEndsDrawnNormally)
{
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(Static(L"FLASH", SS_LEFT, CRect(0, 0, 120, 30))));
    label.SetBkColor(RGB(255, 255, 255)).SetTextColor(RGB(0, 0, 0)).SetFontSize(14).SetFontBold(TRUE);
    host.Refresh();
    // The number of pure black pixels in normal drawing is the yardstick: the shown phase and the
    // state after flashing have to match it exactly.
    int normal = host.Take().Count(CRect(0, 0, 120, 30), RGB(0, 0, 0));
    ASSERT_GT(normal, 10);

    label.FlashText(TRUE);
    EXPECT_EQ(label.Get_Flash_Kind(), 1);
    host.Refresh();
    EXPECT_EQ(host.Take().Count(CRect(0, 0, 120, 30), RGB(0, 0, 0)), 0) << "the hidden phase";
    // The timer message is sent by hand, so the test moves one phase on without waiting for the
    // clock. Phase 0 hides the text and phase 1 shows it.
    label.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(label.Get_Flash_Phase(), 1);
    host.Refresh();
    EXPECT_EQ(host.Take().Count(CRect(0, 0, 120, 30), RGB(0, 0, 0)), normal) << "the shown phase";

    // Starting again goes back to the hidden phase. Flashing is then stopped from there, the
    // harder case, because the label has to bring its text back and not stay blank.
    label.FlashText(TRUE);
    EXPECT_EQ(label.Get_Flash_Phase(), 0);
    label.FlashText(FALSE);
    EXPECT_EQ(label.Get_Flash_Kind(), 0);
    host.Refresh();
    EXPECT_EQ(host.Take().Count(CRect(0, 0, 120, 30), RGB(0, 0, 0)), normal);
}

TEST_F(LabelWindow, LinkCursorAndStyles)
{
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(Static(L"x", SS_LEFT, CRect(0, 0, 40, 20))));
    HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
    label.SetLinkCursor(hand);
    // The low word of lParam is the hit-test code and the high word the mouse message. TRUE tells
    // Windows that the cursor has been set, so the parent or the default handling doesn't replace
    // it.
    EXPECT_TRUE(label.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(label.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), hand);
    label.SetSunken(TRUE).SetBorder(TRUE);
    EXPECT_TRUE(label.GetExStyle() & WS_EX_STATICEDGE);
    EXPECT_TRUE(label.GetStyle() & WS_BORDER);
    label.SetSunken(FALSE).SetBorder(FALSE).SetTransparent(FALSE);
    EXPECT_FALSE(label.GetExStyle() & WS_EX_STATICEDGE);
    EXPECT_FALSE(label.GetStyle() & WS_BORDER);
    EXPECT_TRUE(label.GetExStyle() & WS_EX_TRANSPARENT) << "the style is added whatever the flag";
    // Simple painting is paint mode 1, not a separate flag, so turning it off gives mode 0
    // whatever mode was set before it was turned on.
    label.SetSimplePaint(TRUE);
    EXPECT_EQ(label.Get_Paint_Mode(), 1);
    label.SetSimplePaint(FALSE);
    EXPECT_EQ(label.Get_Paint_Mode(), 0);
}

class HoverLabel : public LabelWindow {
protected:
    // The host is shared between tests, so the list is set again before each one. It replaces the
    // earlier list as a whole and doesn't add to it.
    void SetUp() override { host.watched = {WM_LABEL_HOVER}; }
};

TEST_F(HoverLabel, PostsTheCaptionUnderTheMouseAndZeroOnLeaving)
{
    CLabelEx label;
    ASSERT_TRUE(label.SubclassWindow(Static(L"Fonts", SS_LEFT, CRect(0, 0, 80, 20), 701)));
    label.InitHoverTracking();
    // Three moves inside the label give three messages with its id, 701; a repeated move isn't
    // swallowed. Leaving adds one with 0, which can't be taken for this label.
    for (int x = 1; x <= 3; ++x)
        label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, 5));
    label.SendMessage(WM_MOUSELEAVE);
    Pump();
    std::vector<WPARAM> ids;
    // The host may have recorded other messages as well, so they are filtered here; the order of
    // the remaining ones is part of what is checked.
    for (const HostMessage &one : host.received)
        if (one.message == WM_LABEL_HOVER)
            ids.push_back(one.wParam);
    EXPECT_EQ(ids, (std::vector<WPARAM>{701, 701, 701, 0}));

    host.Forget();
    label.DisableHoverNotify();
    label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(4, 5));
    Pump();
    EXPECT_EQ(host.Count(WM_LABEL_HOVER), 0);
}

TEST_F(HoverLabel, ClickTogglesItsCheckBox)
{
    HWND box = host.Child(L"BUTTON", L"", BS_AUTO3STATE, CRect(100, 0, 120, 20), 702);
    CLabelEx label, loose;
    ASSERT_TRUE(label.SubclassWindow(Static(L"Fonts", SS_LEFT, CRect(0, 0, 80, 20), 703)));
    ASSERT_TRUE(loose.SubclassWindow(Static(L"Other", SS_LEFT, CRect(0, 30, 80, 50), 704)));
    label.SetCheckBoxId(702);
    // The box has three states, but a click on the label leads to two: unchecked becomes checked,
    // and both checked and indeterminate become unchecked. The state is set anew before each
    // click, so the rows don't depend on each other.
    struct Case {
        UINT before, after;
    } cases[] = {{BST_UNCHECKED, BST_CHECKED}, {BST_CHECKED, BST_UNCHECKED}, {BST_INDETERMINATE, BST_UNCHECKED}};
    for (const Case &one : cases) {
        ::SendMessageW(box, BM_SETCHECK, one.before, 0);
        Click(label);
        EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(one.after)) << one.before;
    }
    ::SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    Click(loose);
    EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED) << "no check box id: nothing toggles";
}

TEST_F(HoverLabel, ColoursFontAndCursor)
{
    CLabelEx label;
    ASSERT_TRUE(label.SubclassWindow(Static(L"Caption", SS_LEFT, CRect(0, 0, 200, 30), 705)));
    EXPECT_FALSE(label.IsShellOpen());
    EXPECT_FALSE(label.GetUnderline());
    EXPECT_FALSE(label.HasToolTip());
    label.SetFontSize(AsFonts_Manager::Get_Instance()->Label_Size);
    label.SetFontName(L"Tahoma");
    label.SetBold(true);
    label.SetTextColor(RGB(200, 0, 0));
    EXPECT_EQ(label.Get_Log_Font().lfHeight, -12);
    EXPECT_EQ(label.Get_Log_Font().lfWeight, FW_BOLD);

    HDC dc = ::GetDC(label.m_hWnd);
    // Sent to the parent, as a static control does before it draws. The label's answer shows in
    // two places: the returned brush and the text colour left in the device context.
    LRESULT brush = host.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label.m_hWnd));
    EXPECT_NE(brush, 0);
    EXPECT_EQ(::GetTextColor(dc), RGB(200, 0, 0));
    // Asks the default handling directly with the same context and label, which gives the brush to
    // compare with.
    LRESULT parentBrush = ::DefWindowProcW(host.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                           reinterpret_cast<LPARAM>(label.m_hWnd));
    EXPECT_EQ(brush, parentBrush) << "no background colour: the parent's static brush";
    label.SetBackColor(RGB(1, 2, 3));
    brush = host.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label.m_hWnd));
    // A hollow brush paints nothing, so the static's own drawing doesn't cover the colour already
    // laid down.
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(::GetStockObject(HOLLOW_BRUSH))) << "its own colour is painted beneath";
    ::ReleaseDC(label.m_hWnd, dc);
    // RGB leaves the top byte zero, so a value with all bits set can't be mistaken for a real
    // colour.
    label.SetBackColor(static_cast<COLORREF>(-1));

    label.ClearLinkCursor();
    EXPECT_EQ(label.GetLinkCursor(), nullptr);
    label.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(label.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));

    host.Refresh();
    ControlHost::Picture picture = host.Take();
    EXPECT_GT(picture.Count(CRect(0, 0, 200, 30), RGB(200, 0, 0)), 5) << "drawn in its colour";
    EXPECT_TRUE(picture.Save(L"hover_label.png"));
}

namespace {
// a page that paints its own grey and leaves its statics' background to that
class Grey_Panel : public CWnd {
protected:
    // Returning TRUE says that the background is done, so the default erasing doesn't paint over
    // the grey.
    BOOL OnEraseBkgnd(CDC *dc) override
    {
        CRect client;
        GetClientRect(&client);
        HBRUSH grey = ::CreateSolidBrush(RGB(200, 200, 200));
        ::FillRect(dc->m_hDC, &client, grey);
        ::DeleteObject(grey);
        return TRUE;
    }
    // With a hollow brush and transparent text a static lays nothing under its letters. Old text
    // therefore goes away only if the panel paints that area again, which is what the tests using
    // this page depend on.
    HBRUSH OnCtlColor(CDC *dc, CWnd *, UINT) override
    {
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
    }
};
}

TEST_F(HoverLabel, OnAPageThatPaintsItsOwnBackgroundNoBoxShowsAndOldTextGoes)
{
    // The panel sits at 0, 0 in the host, so positions in the panel and in the host's picture are
    // the same. The statics are created directly because host.Child would make them children of
    // the host and not of the panel.
    Grey_Panel panel;
    ASSERT_TRUE(panel.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &host, 710));
    CLabelEx label, coloured;
    ASSERT_TRUE(label.SubclassWindow(::CreateWindowExW(0, L"STATIC", L"Scan Again and again", WS_CHILD | WS_VISIBLE | SS_LEFT,
                                                       10, 10, 250, 24, panel.m_hWnd, reinterpret_cast<HMENU>(711),
                                                       ::GetModuleHandleW(nullptr), nullptr)));
    ASSERT_TRUE(coloured.SubclassWindow(::CreateWindowExW(0, L"STATIC", L"Own", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 50,
                                                          100, 24, panel.m_hWnd, reinterpret_cast<HMENU>(712),
                                                          ::GetModuleHandleW(nullptr), nullptr)));
    label.SetFontSize(16);
    label.SetTextColor(RGB(0, 0, 160));
    coloured.SetBackColor(RGB(250, 250, 200));
    host.Refresh();
    {
        ControlHost::Picture picture = host.Take();
        // This point lies near the label's bottom right corner, inside its rectangle of 10 to 260
        // by 10 to 34 but clear of the text.
        EXPECT_EQ(picture.At(255, 30), RGB(200, 200, 200)) << "no box behind the label";
        EXPECT_GT(picture.Count(CRect(10, 10, 260, 34), RGB(0, 0, 160)), 20) << "its text is drawn";
        EXPECT_EQ(picture.At(105, 70), RGB(250, 250, 200)) << "its own colour, not white";
        EXPECT_TRUE(picture.Save(L"hover_label_on_panel.png"));
    }
    // Goes through the plain window text and not through SetText, so the label has to notice the
    // change by itself. The short letter ends before x = 40, and ink to the right of that could
    // come only from the old text.
    label.SetWindowText(L"S");
    TestMessages::Pump();
    ControlHost::Picture after = host.Take();
    EXPECT_EQ(after.Count(CRect(40, 10, 260, 34), RGB(0, 0, 160)), 0) << "the longer old text is gone";
    EXPECT_GT(after.Count(CRect(10, 10, 40, 34), RGB(0, 0, 160)), 5);
}

TEST(AsFonts_Manager, OneSetUntilReleasedWithItsFaces)
{
    AsFonts_Manager *first = AsFonts_Manager::Get_Instance();
    EXPECT_EQ(AsFonts_Manager::Get_Instance(), first);
    EXPECT_EQ(first->Get_Face_Name(), L"Trebuchet MS");
    LOGFONTW choice = {}, control = {}, button = {}, caption = {}, heading = {}, link = {};
    ASSERT_NE(first->Choice_Font, first->Control_Font) << "two font objects";
    ::GetObjectW(first->Choice_Font, sizeof(choice), &choice);
    ::GetObjectW(first->Control_Font, sizeof(control), &control);
    // Both structures start zeroed and are filled by GetObject, so comparing all their bytes, the
    // face name's tail included, is meaningful.
    EXPECT_EQ(memcmp(&choice, &control, sizeof(choice)), 0) << "with equal attributes";
    EXPECT_STREQ(choice.lfFaceName, L"Trebuchet MS");
    // A positive height is that of the whole character cell, unlike the negative heights of the
    // label fonts, which leave out the internal leading.
    EXPECT_EQ(choice.lfHeight, 16);
    ::GetObjectW(first->Button_Font, sizeof(button), &button);
    EXPECT_STREQ(button.lfFaceName, L"Tahoma");
    EXPECT_EQ(button.lfHeight, 14);
    EXPECT_EQ(button.lfWeight, FW_BOLD);
    ::GetObjectW(first->Caption_Font, sizeof(caption), &caption);
    EXPECT_EQ(caption.lfHeight, 12);
    EXPECT_EQ(caption.lfWeight, FW_BOLD);
    ::GetObjectW(first->Heading_Font, sizeof(heading), &heading);
    EXPECT_EQ(heading.lfWeight, FW_BOLD);
    ::GetObjectW(first->Link_Font, sizeof(link), &link);
    EXPECT_TRUE(link.lfUnderline);
    EXPECT_EQ(first->Text_Style.colour, 0x444444u);
    EXPECT_EQ(first->Title_Style.size, 11);
    EXPECT_TRUE(first->Highlight_Style.bold);

    // After this the first pointer is no longer valid. The second isn't compared with it, since a
    // new object may well get the same address; a working face name is checked instead.
    AsFonts_Manager::Release_Instance();
    AsFonts_Manager *second = AsFonts_Manager::Get_Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Get_Face_Name(), L"Trebuchet MS");
}

TEST(LabelOnAPage, ANewTextSetByTheWindowTextReplacesTheOldOneInEveryPaintWithoutBackground)
{
    // the scan page sets its current item with SetDlgItemText many times a second
    ControlHost &host = ControlHost::Shared(360, 160, RGB(40, 160, 60));
    Grey_Panel panel;
    ASSERT_TRUE(panel.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 340, 140), &host, 720));
    // Each row picks another way of painting that lays down no background, and all of them have to
    // get rid of the old text. Keeping the style as a function lets one loop run the same steps
    // for the three.
    struct Case {
        const char *name;
        std::function<void(CLabel &)> style;
    } cases[] = {
        {"simple", [](CLabel &label) { label.SetSimplePaint(true); }},
        {"lines", [](CLabel &label) { label.SetPaintMode(2); }},
        {"transparent", [](CLabel &label) { label.SetTransparent(TRUE).SetFontSize(10); }},
    };
    for (const Case &one : cases) {
        CLabel label;
        ASSERT_TRUE(label.SubclassWindow(::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10,
                                                           320, 20, panel.m_hWnd, reinterpret_cast<HMENU>(721),
                                                           ::GetModuleHandleW(nullptr), nullptr)));
        one.style(label);
        label.SetTextColor(RGB(0, 0, 0));
        host.Refresh();
        ::SetWindowTextW(label.m_hWnd, L"HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{0000-1111}");
        TestMessages::Pump();
        // Counts whatever isn't the panel's grey, not just the text colour, so smoothed letter
        // edges and a stray background box count too. The range starts at x = 100, where the long
        // path still has letters and the short HKCU has already ended.
        auto ink_beyond_the_short_text = [](const ControlHost::Picture &picture) {
            int ink = 0;
            for (int y = 10; y < 30; ++y)
                for (int x = 100; x < 330; ++x)
                    ink += picture.At(x, y) != RGB(200, 200, 200) ? 1 : 0;
            return ink;
        };
        EXPECT_GT(ink_beyond_the_short_text(host.Take()), 20) << one.name << ": the long text is drawn";
        ::SetWindowTextW(label.m_hWnd, L"HKCU");
        TestMessages::Pump();
        ControlHost::Picture after = host.Take();
        EXPECT_EQ(ink_beyond_the_short_text(after), 0)
            << one.name << ": nothing of the longer old text is left beyond the new one";
        after.Save((L"label_new_text_" + std::wstring(one.name, one.name + strlen(one.name)) + L".png").c_str());
        // The next round makes a label in the same place with the same id, so this one has to go
        // first.
        label.DestroyWindow();
    }
    // The host outlives the test, so the panel is taken away and doesn't cover what later tests
    // draw there.
    panel.DestroyWindow();
}

// The window's pages are made and styled before they show: what a label is given while its
// page is hidden is drawn when the page shows, and a text set after the show still replaces
// the old one.
TEST(LabelOnAPage, WhatALabelIsGivenWhileItsPageIsHiddenIsDrawnWhenThePageShows)
{
    ControlHost &host = ControlHost::Shared(360, 160, RGB(40, 160, 60));
    Grey_Panel panel;
    // WS_VISIBLE is left out on purpose: the children below have it, yet stay unseen as long as
    // their parent is hidden.
    ASSERT_TRUE(panel.CreateEx(0, nullptr, L"", WS_CHILD, CRect(0, 0, 340, 140), &host, 730));
    CLabelEx plain;
    CLabel transparent;
    auto child = [&](int y, UINT id) {
        return ::CreateWindowExW(0, L"STATIC", L"x", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, y, 320, 24, panel.m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                 nullptr);
    };
    ASSERT_TRUE(plain.SubclassWindow(child(10, 731)));
    ASSERT_TRUE(transparent.SubclassWindow(child(60, 732)));
    // Refreshing before the labels are styled gives the host a paint with the page still hidden.
    // What they are given next has to be kept by the labels until the page shows.
    host.Refresh();
    plain.SetFontSize(16);
    plain.SetTextColor(RGB(0, 0, 160));
    plain.SetWindowText(L"HKEY_CURRENT_USER\\Software\\Classes");
    transparent.SetTransparent(TRUE).SetFontSize(14);
    transparent.SetTextColor(RGB(160, 0, 0));
    transparent.SetText(L"HKEY_LOCAL_MACHINE\\Software\\Classes");
    // No setter is called between this and the picture, so the text and colours in it are those
    // stored while the page was hidden.
    panel.ShowWindow(SW_SHOW);
    TestMessages::Pump();
    ControlHost::Picture shown = host.Take();
    // The statics were created with the text x, which ends far to the left of 100, so ink in this
    // range proves that the later, longer text was drawn.
    EXPECT_GT(shown.Count(CRect(100, 10, 330, 34), RGB(0, 0, 160)), 20) << "the last text, in the last colour";
    EXPECT_GT(shown.Count(CRect(100, 60, 330, 84), RGB(160, 0, 0)), 20) << "the last text, in the last colour";
    EXPECT_TRUE(shown.Save(L"labels_given_while_hidden.png"));
    // The two labels take the two ways of changing a text, the plain window text and SetText, and
    // both have to clear the old letters on a page that is now visible.
    plain.SetWindowText(L"HK");
    transparent.SetText(L"HK");
    TestMessages::Pump();
    ControlHost::Picture after = host.Take();
    EXPECT_EQ(after.Count(CRect(100, 10, 330, 34), RGB(0, 0, 160)), 0) << "the longer old text is gone";
    EXPECT_EQ(after.Count(CRect(100, 60, 330, 84), RGB(160, 0, 0)), 0) << "the longer old text is gone";
    plain.DestroyWindow();
    transparent.DestroyWindow();
    panel.DestroyWindow();
}
