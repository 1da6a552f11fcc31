// The question box run modally and ended by each of its buttons, in every language, and
// the wait box that keeps its parent disabled while shown. Writes message_box.png and
// wait_box.png.
#include <gtest/gtest.h>

#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "CAddExtention.h"
#include "CDownloadUpdate.h"
#include "CPromtUpdate.h"
#include "CWinApp.h"
#include "ControlMessages.h"
#include "StartupFunctions.h"
#include "CMessageBox.h"
#include "GdiplusFont.h"
#include "CWaitDialog.h"
#include "ControlHost.h"
#include "ImageTarget.h"
#include "ModalWatch.h"
#include "ProgramIdentity.h"
#include "resource.h"

#include <algorithm>
#include <functional>

namespace {
using TestMessages::Pump;

// runs once the modal box of this thread is up, from inside its loop
std::function<void(HWND)> pending;

// Callback for EnumThreadWindows: found carries the address of an HWND, which stays null when
// nothing matches. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK Find_Dialog(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    // #32770 is the window class of system dialogs. A dialog that exists but is not visible yet is
    // passed over, so the caller's action does not run on a half-built box.
    if (std::wstring(name) == L"#32770" && ::IsWindowVisible(window)) {
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Fires from the dialog's own message loop every 30 ms. While no visible dialog is found it
// returns with the timer still running, so the next tick tries again.
void CALLBACK When_Up(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), Find_Dialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog || !pending)
        return;
    ::KillTimer(nullptr, timer);
    // The timer is stopped and the action taken out of pending before it runs, because the action
    // may pump messages itself and a further tick must not start it again. A moved-from
    // std::function has no specified content, hence the explicit reset.
    auto action = std::move(pending);
    pending = nullptr;
    action(dialog);
}

// DoModal blocks, so the work on the open box has to be arranged beforehand: the action is stored,
// a thread timer started, and When_Up calls it from inside the modal loop. The action must end the
// dialog, or DoModal does not return.
INT_PTR Run_Modal(CDialog &dialog, std::function<void(HWND)> action)
{
    pending = std::move(action);
    UINT_PTR timer = ::SetTimer(nullptr, 0, 30, When_Up);
    INT_PTR result = dialog.DoModal();
    ::KillTimer(nullptr, timer);
    // The actions capture the caller's locals by reference. If DoModal returned without the box
    // ever being seen, the action would still be stored here and must not outlive this call.
    pending = nullptr;
    return result;
}

// Holds up to 255 characters and cuts off what is longer. A control that does not exist gives an
// empty string.
CString Text_Of(HWND dialog, int id)
{
    wchar_t text[256] = {};
    ::GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

// the screen shows a new box with its controls only once the display has mapped it: wait
// until it shows what the box draws at (x, y), then save it
void Save_When_Shown(HWND dialog, const wchar_t *name, int x, int y)
{
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // WM_PRINT makes the box draw itself into a bitmap whatever the screen shows, and that
    // supplies the colour to wait for. The caller should choose a point whose colour differs from
    // what is there before the box appears.
    COLORREF drawn = ControlHost::Picture(dialog, true).At(x, y);
    for (DWORD end = ::GetTickCount() + 4000; ::GetTickCount() < end;) {
        TestMessages::Pump();
        ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ControlHost::Picture screen(dialog);
        if (screen.At(x, y) == drawn) {
            EXPECT_TRUE(screen.Save(name));
            return;
        }
        ::Sleep(50);
    }
    // Reached when four seconds pass without a match. The failure is not fatal, so the caller's
    // action goes on and still presses the button that ends the modal loop.
    ADD_FAILURE() << "never shown";
}

// BM_CLICK is sent, not posted, so the button has handled its click when this returns. Texts and
// places must be read from the box before a button that closes it is pressed.
void Press(HWND dialog, int id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// The language and update settings these tests store go to a private key of this
// process, never to the key that other tests read while these run.
class PrivateUserKey : public testing::Environment {
public:
    // Google Test runs this before the first test. From then on HKEY_CURRENT_USER means the
    // private key throughout this process, for the code under test as well as for the fixtures.
    void SetUp() override
    {
        ::RegCreateKeyExW(HKEY_CURRENT_USER, Key_Path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, m_key), ERROR_SUCCESS);
    }
    // The order matters: the redirection is lifted first, so that the path given to the delete is
    // looked up under the real user key and not inside the private one.
    void TearDown() override
    {
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        ::RegCloseKey(m_key);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Quillmark Tests");
    }

private:
    static constexpr const wchar_t *Key_Path = L"SOFTWARE\\Quillmark Tests\\controls_dialogs";
    HKEY m_key = nullptr;
};
// The initialiser of this variable registers the environment before main runs. Google Test takes
// ownership of the object, so nothing here deletes it.
const testing::Environment *private_user_key = testing::AddGlobalTestEnvironment(new PrivateUserKey);

// the stored language goes back as it was
class StoredLanguage : public testing::Test {
protected:
    void SetUp() override
    {
        DWORD size = sizeof(m_value);
        // m_had stays false when the value is absent or is not a DWORD, and m_value is then not
        // used.
        m_had = ::RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"Language", RRF_RT_REG_DWORD, nullptr, &m_value, &size) ==
                ERROR_SUCCESS;
    }
    void TearDown() override
    {
        HKEY key;
        // If the product key cannot be opened, the stored language is left alone. Otherwise a
        // value that was not there before is deleted rather than written as 0, since absent and
        // zero are different states.
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        if (m_had)
            ::RegSetValueExW(key, L"Language", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&m_value), sizeof(m_value));
        else
            ::RegDeleteValueW(key, L"Language");
        ::RegCloseKey(key);
    }
    bool m_had = false;
    DWORD m_value = 0;
};
}

TEST_F(StoredLanguage, MessageBoxEndsWithEachButtonInEveryLanguage)
{
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    struct Case {
        const char *how;
        std::function<void(HWND)> end;
        // Yes alone gives 1; No, the close button and Escape all give 0. Enter has to leave the
        // box open, so that row checks it is still visible and then presses No to end the loop.
        INT_PTR result;
    } cases[] = {
        {"yes", [](HWND box) { Press(box, IDC_BOX_YES); }, 1},
        {"no", [](HWND box) { Press(box, IDC_BOX_NO); }, 0},
        {"close", [](HWND box) { Press(box, IDC_BOX_CLOSE); }, 0},
        {"escape", [](HWND box) { ::SendMessageW(box, WM_COMMAND, IDCANCEL, 0); }, 0},
        {"enter, then no",
         [](HWND box) {
             ::SendMessageW(box, WM_COMMAND, IDOK, 0);
             EXPECT_TRUE(::IsWindowVisible(box)) << "Enter answers nothing";
             Press(box, IDC_BOX_NO);
         },
         0},
    };
    // each button once, the languages in turn
    int lang = 0;
    for (const Case &one : cases) {
        // Counts 1, 2, 3, 4 and then 1 again, so the five endings cover all four languages.
        lang = lang % 4 + 1;
        language.Set_Language(lang);
        {
            CMessageBox box(&language, L"Hidden caption", L"Do you want to exit?", 1);
            CString yes, no, title, caption;
            // Everything is read before one.end runs, because the controls are gone once the box
            // has closed. The comparisons wait until the modal loop is over.
            INT_PTR result = Run_Modal(box, [&](HWND dialog) {
                yes = Text_Of(dialog, IDC_BOX_YES);
                no = Text_Of(dialog, IDC_BOX_NO);
                title = Text_Of(dialog, IDC_BOX_TITLE);
                wchar_t text[64] = {};
                ::GetWindowTextW(dialog, text, 64);
                caption = text;
                one.end(dialog);
            });
            EXPECT_EQ(result, one.result) << one.how << " in language " << lang;
            EXPECT_EQ(yes, language.Get_String(15, lang));
            EXPECT_EQ(no, language.Get_String(16, lang));
            EXPECT_EQ(title, L"Quillmark Hivekeeper 2013");
            // The caption handed to the constructor must not become the window's text.
            EXPECT_NE(caption, L"Hidden caption");
        }
    }
}

TEST(QuestionBox, DrawsThePictureOnlyInModeOne)
{
    for (int mode : {1, 0}) {
        // Runs without a language manager and with a text wider than one line, so the same box
        // also shows that the height grows past the background's 187.
        CMessageBox box(nullptr, L"", L"A question that is far too long to fit on the one line the box has for it", mode);
        COLORREF picture = 0, text_band = 0;
        int grey = 0;
        CRect size;
        Run_Modal(box, [&](HWND dialog) {
            ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            ::GetWindowRect(dialog, &size);
            ControlHost::Picture shot(dialog, true);
            // The point (127, 73) lies on the picture in mode 1 and on the plain background in
            // mode 0, so its colour tells the modes apart.
            picture = shot.At(127, 73);
            text_band = shot.At(141, 140);
            // Two bands are added up because the place of the wrapped text is not fixed to a
            // single line; a pixel of the exact text colour in either one is enough.
            grey = shot.Count(CRect(20, 95, 262, 120), RGB(0x64, 0x64, 0x64)) +
                   shot.Count(CRect(0, 121, 282, 129), RGB(0x64, 0x64, 0x64));
            if (mode == 1) {
                // the screen shows the box with its buttons once the display has mapped it
                for (DWORD end = ::GetTickCount() + 4000; ::GetTickCount() < end;) {
                    // Unlike Save_When_Shown this loop waits for a fixed colour and gives up after
                    // four seconds without a failure. The checks below use the printed shot and do
                    // not depend on it.
                    Pump();
                    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                    ControlHost::Picture screen(dialog);
                    if (screen.At(127, 73) == RGB(40, 110, 200)) {
                        EXPECT_TRUE(screen.Save(L"message_box.png"));
                        break;
                    }
                    ::Sleep(50);
                }
            }
            Press(dialog, IDC_BOX_NO);
        });
        EXPECT_EQ(size.Width(), 282) << "as wide as its background";
        EXPECT_GT(size.Height(), 187) << "a question longer than a line makes the box taller";
        if (mode == 1)
            EXPECT_EQ(picture, RGB(40, 110, 200));
        else
            EXPECT_EQ(picture, RGB(246, 246, 246));
        EXPECT_GT(grey, 0) << "the question is drawn";
        (void)text_band;
    }
}

TEST(MessageBox, EveryMessageShowsInTheOneBoxWithMessageBoxAnswers)
{
    Test_Language language(AsLanguage_Manager::LANGUAGE_GERMAN);
    ControlHost &owner = ControlHost::Shared(600, 400, RGB(255, 255, 255));
    struct Case {
        const char *how;
        UINT type;
        UINT command;  // the command that ends the box
        // Ending the box without choosing gives the answer that does the least: IDOK if OK is the
        // sole button, IDNO for a yes/no box, IDCANCEL for OK and Cancel. Enter is tried on the OK
        // box alone.
        int answer;
        bool no_shown;
    } cases[] = {
        {"OK", MB_OK | MB_ICONWARNING, IDC_BOX_YES, IDOK, false},
        {"OK by Escape", MB_OK, IDCANCEL, IDOK, false},
        {"OK by Enter", MB_OK | MB_ICONERROR, IDOK, IDOK, false},
        {"Yes", MB_YESNO | MB_ICONQUESTION, IDC_BOX_YES, IDYES, true},
        {"No", MB_YESNO, IDC_BOX_NO, IDNO, true},
        {"No by the close button", MB_YESNO, IDC_BOX_CLOSE, IDNO, true},
        {"Cancel", MB_OKCANCEL | MB_ICONINFORMATION, IDC_BOX_NO, IDCANCEL, true},
        {"Cancel by Escape", MB_OKCANCEL, IDCANCEL, IDCANCEL, true},
    };
    const std::wstring long_text =
        L"The automatic backup could not be written, so nothing was repaired. The backup folder is refused: it is "
        L"not owned by the Administrators or SYSTEM. Choose another folder in the settings and try again.";
    for (const Case &one : cases) {
        ModalWatch watch;
        bool no_shown = false;
        CString ok_text;
        // Runs while the box is open and returns the command that ends it, so button visibility
        // and text have to be collected here.
        watch.act = [&](HWND box) -> UINT {
            no_shown = ::IsWindowVisible(::GetDlgItem(box, IDC_BOX_NO)) != FALSE;
            wchar_t text[32] = {};
            ::GetDlgItemTextW(box, IDC_BOX_YES, text, 32);
            ok_text = text;
            return one.command;
        };
        // None of the expected answers is -1, so an answer that was never assigned fails the
        // comparison.
        int answer = -1;
        watch.Run([&] { answer = CMessageBox::Show(owner.m_hWnd, &language, long_text.c_str(), one.type); });
        ASSERT_TRUE(watch.seen) << one.how;
        EXPECT_EQ(answer, one.answer) << one.how;
        EXPECT_EQ(no_shown, one.no_shown) << one.how;
        // The mask strips the icon bits: MB_YESNO with MB_ICONQUESTION is 0x24, and 0x24 & 0x0F
        // leaves 4, MB_YESNO. The first button carries the language's string 15 in that case and a
        // plain OK in the others.
        EXPECT_EQ(ok_text, (one.type & MB_TYPEMASK) == MB_YESNO ? CString(language.Get_String(15)) : CString(L"OK")) << one.how;
        // the box grows to hold the whole text and stands in the middle of its owner
        RECT place;
        owner.GetWindowRect(&place);
        EXPECT_EQ(watch.window.right - watch.window.left, 282) << one.how;
        EXPECT_GT(watch.window.bottom - watch.window.top, 187) << one.how << ": a long text makes the box taller";
        // Halving the window and owner sizes can each lose a pixel, so the centres may differ by
        // up to 2.
        EXPECT_NEAR((watch.window.left + watch.window.right) / 2, (place.left + place.right) / 2, 2) << one.how;
        EXPECT_NEAR((watch.window.top + watch.window.bottom) / 2, (place.top + place.bottom) / 2, 2) << one.how;
        RECT yes;
        ASSERT_TRUE(watch.Control(IDC_BOX_YES, &yes)) << one.how;
        EXPECT_LE(yes.bottom, watch.client.bottom - watch.client.top) << one.how << ": the button lies inside the box";
        // True for the first row alone: the other row that ends with this button is a yes/no box.
        if (one.command == IDC_BOX_YES && (one.type & MB_TYPEMASK) == MB_OK)
            watch.screen->Save(L"message_box_long.png");
    }
}

// A word wider than a line, a path mostly, breaks only after a separator, as many parts on a
// line as fit; the rest of the text is left to the box's own wrapping.
TEST(MessageBox, AWordTooWideForALineBreaksOnlyAfterASeparator)
{
    // ten pixels a character, lines of ten characters
    auto width_of = [](const CString &piece) { return 10.0f * static_cast<float>(piece.GetLength()); };
    const struct {
        // A null broken text means the input comes back unchanged: either no word is wider than a
        // line, as in the first row, or the wide word has no separator to break at, as in the
        // last.
        const wchar_t *text, *broken;
    } cases[] = {
        {L"Short words only, and more of them than a line holds", nullptr},
        {L"Restore?\n\nC:\\aaaa\\bbbbbbb\\cccc", L"Restore?\n\nC:\\aaaa\\\nbbbbbbb\\\ncccc"},
        {L"At C:\\ab\\cd\\ef\\gh\\ij now", L"At C:\\ab\\cd\\\nef\\gh\\ij now"},
        {L"x/averyveryverylongname/y", L"x/\naveryveryverylongname/\ny"},
        {L"C:\\averyveryverylongname", L"C:\\\naveryveryverylongname"},
        {L"aloooooooooongword", nullptr},
    };
    // Traced for the second row with ten characters to a line: "C:\" and "aaaa\" make 8, adding
    // "bbbbbbb\" would make 16, so a break goes before it; 8 and "cccc" make 12, so another
    // follows. The width is counted from the start of the word, which is why "At " does not
    // shorten the third row's first part.
    for (const auto &one : cases)
        EXPECT_EQ(CMessageBox::Break_At_Separators(one.text, width_of, 100.0f), one.broken ? one.broken : one.text)
            << CString(one.text).GetString();
}

// The question of a backup by an earlier version names its folder: in every language the
// path's lines end at a separator and each fits the band it is drawn in, so nothing breaks
// a name in the middle.
TEST(MessageBox, APathInAQuestionIsBrokenOnlyAtItsSeparatorsInEveryLanguage)
{
    const std::wstring path = L"C:\\Users\\Somebody\\AppData\\Roaming\\RvwOldBackups\\12.01.2026,10-00-00";
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    for (int lang = 1; lang <= 4; ++lang) {
        SCOPED_TRACE(lang);
        language.Set_Language(lang);
        const std::wstring text = std::wstring(language.Get_String(1772)) + L"\n\n" + path;
        CMessageBox box(&language, L"", text.c_str(), 1);
        std::vector<float> widths;
        float band = 0;
        Run_Modal(box, [&](HWND dialog) {
            RECT client;
            ::GetClientRect(dialog, &client);
            // The width the message may take depends on the client width of the open box, so it is
            // fetched here and compared after the loop.
            band = CMessageBox::Message_Band(client.right).Width;
            HDC dc = ::GetDC(dialog);
            {
                // The inner scope destroys the Graphics object before the device context it was
                // made from is released.
                Gdiplus::Graphics graphics(dc);
                graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
                // The widths say something about the drawn lines only while hint, font and
                // alignment match what the box itself draws with, so a change of its font has to
                // be followed here.
                auto font = Make_Gdiplus_Font(dc, L"Tahoma", 9.0f, Gdiplus::FontStyleBold);
                Gdiplus::StringFormat format;
                format.SetAlignment(Gdiplus::StringAlignmentCenter);
                const std::wstring drawn = box.Drawn_Message().GetString();
                // The last blank line separates the question from the path. Breaks put into the
                // path are single line ends, so searching from the back finds where the path
                // begins.
                const std::wstring lines = drawn.substr(drawn.rfind(L"\n\n") + 2);
                // Cuts the path at its line ends. For the last line, end is the length of the
                // text, so at becomes one more than that and the loop stops.
                for (std::size_t at = 0; at <= lines.size();) {
                    std::size_t end = lines.find(L'\n', at);
                    if (end == std::wstring::npos)
                        end = lines.size();
                    const std::wstring line = lines.substr(at, end - at);
                    Gdiplus::RectF needed;
                    graphics.MeasureString(line.c_str(), static_cast<INT>(line.size()), font.get(),
                                           Gdiplus::PointF(0.0f, 0.0f), &format, &needed);
                    widths.push_back(needed.Width);
                    // The last line is left out because it ends with the end of the path, where no
                    // separator is expected.
                    if (end < lines.size())
                        EXPECT_EQ(line.back(), L'\\') << "a line of the path ends inside a name";
                    at = end + 1;
                }
            }
            ::ReleaseDC(dialog, dc);
            ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            ControlHost::Picture shot(dialog, true);
            shot.Save((L"message_box_path_" + std::to_wstring(lang) + L".png").c_str());
            Press(dialog, IDC_BOX_NO);
        });
        std::wstring drawn = box.Drawn_Message().GetString();
        // The text has line ends of its own between question and path, so they are taken out of
        // both strings; what is left must agree character for character.
        drawn.erase(std::remove(drawn.begin(), drawn.end(), L'\n'), drawn.end());
        std::wstring asked = text;
        asked.erase(std::remove(asked.begin(), asked.end(), L'\n'), asked.end());
        EXPECT_EQ(drawn, asked) << "only line ends were put in";
        // A path that fitted on one line would pass the separator check without a single break
        // having been tested.
        ASSERT_GE(widths.size(), 2u) << "the path fits one line: the test shows nothing";
        for (float width : widths)
            EXPECT_LE(width, band);
    }
}

TEST(MessageBox, TheQuestionBoxStandsInTheMiddleOfItsOwner)
{
    ControlHost &owner = ControlHost::Shared(600, 400, RGB(255, 255, 255));
    ModalWatch watch;
    watch.act = [](HWND) -> UINT { return IDC_BOX_NO; };
    watch.Run([&] {
        // Here the owner goes in through the constructor, while the test of CMessageBox::Show
        // passes a window handle; both must lead to a centred box.
        CMessageBox question(nullptr, L"", L"Do you want to exit?", 1, &owner);
        question.DoModal();
    });
    ASSERT_TRUE(watch.seen);
    RECT place;
    owner.GetWindowRect(&place);
    EXPECT_NEAR((watch.window.left + watch.window.right) / 2, (place.left + place.right) / 2, 2);
    EXPECT_NEAR((watch.window.top + watch.window.bottom) / 2, (place.top + place.bottom) / 2, 2);
    // a question of one line keeps the size of the box's picture
    EXPECT_EQ(watch.window.right - watch.window.left, 282);
    EXPECT_EQ(watch.window.bottom - watch.window.top, 187);
}

TEST(WaitDialog, KeepsItsParentDisabledOnlyWhileShown)
{
    ControlHost &host = ControlHost::Shared(400, 300, RGB(255, 255, 255));
    {
        // The inner scope lets the wait box be destroyed while it is visible, which must enable
        // the host again just as hiding it does.
        CWaitDialog wait(&host);
        ASSERT_TRUE(wait.Create());
        EXPECT_FALSE(wait.IsWindowVisible()) << "made hidden";
        EXPECT_TRUE(host.IsWindowEnabled());
        wait.SetText(L"Please wait", L"Backing up the registry\r\nThis takes a while");
        wait.ShowWindow(SW_SHOW);
        Pump();
        EXPECT_FALSE(host.IsWindowEnabled());
        CRect place;
        wait.GetWindowRect(&place);
        CRect over;
        host.GetWindowRect(&over);
        EXPECT_NEAR(place.CenterPoint().x, over.CenterPoint().x, 1) << "centred on the window it belongs to";
        EXPECT_NEAR(place.CenterPoint().y, over.CenterPoint().y, 1) << "centred on the window it belongs to";
        EXPECT_EQ(place.Width(), 282);
        // The picture below is copied from the screen, not printed, so the box has to be painted
        // completely before it is taken.
        wait.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ControlHost::Picture shot(wait.m_hWnd);
        EXPECT_GT(shot.Count(CRect(38, 10, 220, 25), RGB(200, 200, 200)), 5) << "the caption";
        EXPECT_GT(shot.Count(CRect(30, 90, 250, 150), RGB(0x32, 0x32, 0x32)), 5) << "the message";
        EXPECT_TRUE(shot.Save(L"wait_box.png"));
        wait.ShowWindow(SW_HIDE);
        EXPECT_TRUE(host.IsWindowEnabled());
        wait.ShowWindow(SW_SHOW);
        EXPECT_FALSE(host.IsWindowEnabled());
    }
    EXPECT_TRUE(host.IsWindowEnabled()) << "destroyed while shown";

    // No SetText is called on this one, so the box must be able to paint without any text.
    CWaitDialog blank(&host);
    ASSERT_TRUE(blank.Create());
    blank.ShowWindow(SW_SHOW);
    blank.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(ControlHost::Picture(blank.m_hWnd).At(100, 100), RGB(246, 246, 246)) << "only the background";
    // The host is shared with later tests and is disabled while the box is visible, so the box is
    // hidden before the test ends.
    blank.ShowWindow(SW_HIDE);
}

TEST(AddExtention, OkTakesTheTypedTextsCancelLeavesThemEmpty)
{
    struct Case {
        const wchar_t *extension, *description;
        int button;
        INT_PTR result;
        // The typed texts reach the dialog's members when OK ends it. With Cancel both stay empty
        // although the fields were filled, and OK accepts empty fields as well.
        const wchar_t *kept_extension, *kept_description;
    } cases[] = {
        {L".tmp", L"Temporary files", IDOK, IDOK, L".tmp", L"Temporary files"},
        {L"", L"", IDOK, IDOK, L"", L""},
        {L".bak", L"Backups", IDCANCEL, IDCANCEL, L"", L""},
    };
    for (const Case &one : cases) {
        CAddExtention dialog;
        CString title;
        INT_PTR result = Run_Modal(dialog, [&](HWND box) {
            wchar_t text[64] = {};
            ::GetWindowTextW(box, text, 64);
            title = text;
            EXPECT_EQ(Text_Of(box, IDC_EXTENSION_EDIT), L"") << "opens empty";
            ::SetDlgItemTextW(box, IDC_EXTENSION_EDIT, one.extension);
            ::SetDlgItemTextW(box, IDC_DESCRIPTION_EDIT, one.description);
            Press(box, one.button);
        });
        EXPECT_EQ(result, one.result);
        EXPECT_EQ(title, L"Add new extension");
        EXPECT_EQ(dialog.m_extension, one.kept_extension);
        EXPECT_EQ(dialog.m_description, one.kept_description);
    }
}

class UpdateAutoCheck : public StoredLanguage {
protected:
    // Writes any type and size, so that a test can store data of the wrong kind. A failed
    // assertion leaves just this helper, not the test that called it.
    void Put(DWORD type, const void *data, DWORD size)
    {
        HKEY key;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                    &key, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(key, L"update_auto_check", 0, type, static_cast<const BYTE *>(data), size);
        ::RegCloseKey(key);
    }
    void Remove() { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"update_auto_check"); }
    // This fixture's own value is removed first; the base class then puts back the language under
    // the same product key.
    void TearDown() override
    {
        Remove();
        StoredLanguage::TearDown();
    }
};

TEST_F(UpdateAutoCheck, ReadsOnlyADwordOfOneAndWritesWhatItReports)
{
    Remove();
    EXPECT_FALSE(ReadUpdateAutoCheck()) << "no value";
    DWORD one = 1, two = 2, zero = 0;
    struct Case {
        DWORD type;
        const void *data;
        DWORD size;
        // Both the type and the number count: the bytes of 1 stored as REG_BINARY are refused, and
        // so is the text "1", which with its terminator is also 4 bytes long. A DWORD of 2 is not
        // taken as yes.
        bool allowed;
    } cases[] = {
        {REG_DWORD, &one, 4, true},
        {REG_DWORD, &two, 4, false},
        {REG_DWORD, &zero, 4, false},
        {REG_BINARY, &one, 4, false},
        {REG_SZ, L"1", 4, false},
    };
    for (const Case &c : cases) {
        Put(c.type, c.data, c.size);
        EXPECT_EQ(ReadUpdateAutoCheck(), c.allowed) << c.type;
    }
    EXPECT_EQ(WriteUpdateAutoCheck(1), ERROR_SUCCESS);
    EXPECT_TRUE(ReadUpdateAutoCheck());
    EXPECT_EQ(WriteUpdateAutoCheck(0), ERROR_SUCCESS);
    EXPECT_FALSE(ReadUpdateAutoCheck());
    RegisterAppRestart();  // the system has it here; it must simply return
}

namespace {
// An application object whose m_pMainWnd the fixture can point at the host for the length of a
// test.
class TestApplication : public CWinApp {};

// the dialogs' main window: the shared host, at a known place
class UpdateDialogs : public UpdateAutoCheck {
protected:
    TestApplication application;
    ControlHost &host = ControlHost::Shared(300, 200, RGB(255, 255, 255));
    Test_Language language{AsLanguage_Manager::LANGUAGE_ENGLISH};
    // Worked out for the 540 by 360 prompt: the host's centre is (420 + 150, 380 + 100) = (570,
    // 480), so the prompt starts at (300, 300). With the host at (0, 0) it would start at (-120,
    // -80), off the screen.
    static constexpr POINT Host_Corner = {420, 380};
    // the corner of a dialog of this size centred on the host
    CPoint Centred(const CRect &dialog) const
    {
        CRect over;
        host.GetWindowRect(&over);
        return CPoint(over.CenterPoint().x - dialog.Width() / 2, over.CenterPoint().y - dialog.Height() / 2);
    }
    void SetUp() override
    {
        UpdateAutoCheck::SetUp();
        application.m_pMainWnd = &host;
        // The host records WM_COMMAND and WM_NOTIFY by itself; other messages must be listed.
        // Shared clears that list when the fixture is built, so it is filled here.
        host.watched = {WM_AUTO_UPDATE_CHANGED};
        // far enough from the screen's edges for a dialog centred on it to stay whole
        host.SetWindowPos(nullptr, Host_Corner.x, Host_Corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        // Moving the host and pumping may leave messages behind; they are dropped so that a test
        // counts its own.
        host.Forget();
    }
    void TearDown() override
    {
        // ControlHost::Reset changes the host's size but keeps its position, so a host left here
        // would also stand here for the tests that follow.
        host.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        application.m_pMainWnd = nullptr;
        UpdateAutoCheck::TearDown();
    }
    DWORD Stored()
    {
        // 99 comes back when the value is missing or is not a DWORD, and so cannot be mistaken for
        // a stored 0 or 1.
        DWORD value = 99, size = sizeof(value);
        ::RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"update_auto_check", RRF_RT_REG_DWORD, nullptr,
                       &value, &size);
        return value;
    }
    std::vector<WPARAM> Posted()
    {
        // Posted messages are recorded when they are dispatched, so the queue is emptied before
        // the list is read. The flags keep the order of arrival.
        Pump();
        std::vector<WPARAM> flags;
        for (const HostMessage &one : host.received)
            if (one.message == WM_AUTO_UPDATE_CHANGED)
                flags.push_back(one.wParam);
        return flags;
    }
};
}

TEST_F(UpdateDialogs, PromptStoresTheChoiceWhicheverWayItEnds)
{
    struct Case {
        int lang;
        bool tick;
        int button;
        INT_PTR result;
        DWORD stored;
        // A ticked run expects two messages with 1 and an unticked run a single 0, and it makes no
        // difference whether OK or Cancel ends the prompt. Cancel stores the choice too.
        std::vector<WPARAM> posted;
    } cases[] = {
        {1, true, IDCANCEL, IDCANCEL, 1, {1, 1}},
        {2, false, IDOK, IDOK, 0, {0}},
        {3, true, IDOK, IDOK, 1, {1, 1}},
        {4, false, IDCANCEL, IDCANCEL, 0, {0}},
    };
    for (const Case &one : cases) {
        language.Set_Language(one.lang);
        host.Forget();
        CPromtUpdate prompt(&language);
        CString ok, cancel, text, allow, explanation;
        CRect place;
        // The runs share the registry value: the first leaves 1 behind, and the second prompt must
        // still open unticked.
        bool startsClear = false;
        INT_PTR result = Run_Modal(prompt, [&](HWND box) {
            ok = Text_Of(box, IDOK);
            cancel = Text_Of(box, IDCANCEL);
            text = Text_Of(box, IDC_PROMPT_TEXT);
            allow = Text_Of(box, IDC_PROMPT_ALLOW);
            explanation = Text_Of(box, IDC_PROMPT_EXPLANATION);
            ::GetWindowRect(box, &place);
            startsClear = ::IsDlgButtonChecked(box, IDC_PROMPT_AUTO_CHECK) == BST_UNCHECKED;
            // The tick comes before the picture is saved, so the English picture shows the box
            // ticked.
            if (one.tick)
                Press(box, IDC_PROMPT_AUTO_CHECK);
            if (one.lang == 1)
                Save_When_Shown(box, L"update_prompt.png", 72, 127);
            Press(box, one.button);
        });
        EXPECT_EQ(result, one.result) << one.lang;
        EXPECT_TRUE(startsClear);
        EXPECT_EQ(Stored(), one.stored);
        EXPECT_EQ(Posted(), one.posted);
        EXPECT_EQ(ok, language.Get_String(36, one.lang));
        EXPECT_EQ(cancel, language.Get_String(380, one.lang));
        EXPECT_EQ(text, language.Get_String(1415, one.lang));
        EXPECT_EQ(allow, language.Get_String(1417, one.lang));
        EXPECT_EQ(explanation, language.Get_String(1416, one.lang));
        EXPECT_NEAR(place.TopLeft().x, Centred(place).x, 1);
        EXPECT_NEAR(place.TopLeft().y, Centred(place).y, 1);
        EXPECT_EQ(place.Width(), 540);
        EXPECT_EQ(place.Height(), 360);
    }
}

TEST_F(UpdateDialogs, DownloadOrCancelInEveryLanguage)
{
    struct Case {
        int lang;
        // The third row sends the system menu's close command, which must give the same result as
        // the Cancel button.
        std::function<void(HWND)> end;
        INT_PTR result;
    } cases[] = {
        {1, [](HWND box) { Press(box, IDOK); }, IDOK},
        {2, [](HWND box) { Press(box, IDCANCEL); }, IDCANCEL},
        {3, [](HWND box) { ::SendMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        {4, [](HWND box) { Press(box, IDOK); }, IDOK},
    };
    // With the host hidden, the dialog cannot rely on a visible main window for its position, yet
    // it must still be centred there.
    host.ShowWindow(SW_HIDE);
    for (const Case &one : cases) {
        language.Set_Language(one.lang);
        CDownloadUpdate dialog(&language);
        CString ok, cancel, text, note;
        CRect place;
        INT_PTR result = Run_Modal(dialog, [&](HWND box) {
            ok = Text_Of(box, IDOK);
            cancel = Text_Of(box, IDCANCEL);
            text = Text_Of(box, IDC_DOWNLOAD_TEXT);
            note = Text_Of(box, IDC_DOWNLOAD_NOTE);
            ::GetWindowRect(box, &place);
            if (one.lang == 1) {
                ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                ControlHost::Picture shot(box, true);
                // The picture starts at (40, 135), so its own point (19, 5) is (59, 140) in the
                // dialog. Save_When_Shown then waits for that same point on the screen.
                EXPECT_EQ(shot.At(40 + 19, 135 + 5), RGB(0, 150, 60)) << "the picture at (40, 135)";
                Save_When_Shown(box, L"download_update.png", 59, 140);
            }
            one.end(box);
        });
        EXPECT_EQ(result, one.result) << one.lang;
        EXPECT_EQ(ok, language.Get_String(43, one.lang));
        EXPECT_EQ(cancel, language.Get_String(380, one.lang));
        EXPECT_EQ(text, language.Get_String(1418, one.lang));
        EXPECT_EQ(note, language.Get_String(1419, one.lang));
        EXPECT_NEAR(place.TopLeft().x, Centred(place).x, 1) << "centred on the main window while it is hidden";
        EXPECT_NEAR(place.TopLeft().y, Centred(place).y, 1) << "centred on the main window while it is hidden";
    }
    // Reset does not make a hidden host visible again, so it is shown here for the tests that
    // follow, without taking the focus.
    host.ShowWindow(SW_SHOWNOACTIVATE);
}
