// The program's dialogs and message boxes in its skin, in more than one language: the
// question box, a message box of the settings page, the update prompt and offer, the update
// download dialog, the bug report and the file cleaner's open-file dialog, each looked at by
// its pixels; and each button text of a skinned dialog fits the part of the button the skin
// leaves it.

#include "CAddExtention.h"
#include "CBugReportDialog.h"
#include "CReportInfoDetails.h"
#include "CWaitDialog.h"
#include "DialogViewScanDetails.h"
#include "CDownloadUpdate.h"
#include "CFileDialogLocalized.h"
#include "CMessageBox.h"
#include "CPromtUpdate.h"
#include "CVeldUpdateDlg.h"
#include "CWinApp.h"
#include "CXTPSkinManager.h"
#include "LoopbackHttpServer.h"
#include "Main_Window_Fixture.h"
#include "ModalWatch.h"
#include "Skin_Frame.h"
#include "TestMachineSettings.h"
#include "TestSkin.h"
#include "Test_Update_Rules.h"

#include <atomic>
#include <functional>
#include <memory>
#include <sstream>

namespace {
// The tests compare single pixels and pixel counts with these colours through Near, whose optional
// third argument widens the match where a control or the background needs it.
const COLORREF Background = RGB(0xF7, 0xF5, 0xF0);
const COLORREF Frame_Edge = RGB(28, 30, 36);
const COLORREF Default_Border = RGB(204, 128, 16);
const COLORREF Button_Border = RGB(160, 152, 138);
// the room a skinned push button's text has: the button less the skin's edge on each side
const int Button_Inset = 3;
// a check or radio box's text starts past the box and its gap
const int Box_Room = 13 + 4;
const COLORREF Edit_Border = RGB(0xB4, 0xAC, 0x9E);
const COLORREF Thumb = RGB(0xC9, 0xC0, 0xB0);
// the face of the skin's scroll arrow, as on a combo box's drop button
const COLORREF Arrow_Face = RGB(240, 236, 228);

using TestSkin::Near;
using TestSkin::Slate;
using TestSkin::Slate_Caption;

// Makes text fit for a failure message. Each wchar_t from 0x80 up becomes one question mark, so
// "Réseau" reads "R?seau". Different texts can come out alike, which is why the result is for
// messages and is not for comparing.
std::string Narrow(const std::wstring &text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

const wchar_t *Language_Name(int number)
{
    return number == AsLanguage_Manager::LANGUAGE_FRENCH ? L"French" : L"English";
}

// Adds the skin and a choice of language to the main window fixture, with checks the tests share.
// The skin manager is reached through a global accessor, so the skin a test loads has to be taken
// off again in TearDown.
class SkinnedDialogs : public Main_Window_Fixture {
protected:
    SkinnedDialogs() : Main_Window_Fixture(L"skinned-dialogs") {}
    // The base goes first because its window sets up a skin of its own, which the load here then
    // replaces. A failed load is fatal, and googletest then skips the test body, so no picture is
    // judged without the skin.
    void SetUp() override
    {
        Main_Window_Fixture::SetUp();
        // the fixture's window looked for the skin beside the test; the program's is here
        ASSERT_TRUE(XTPSkinManager()->LoadSkin(TestSkin::File().c_str()));
    }
    // Undoes SetUp in reverse: the skin comes off while the fixture's window still stands, then
    // the base takes its own things down.
    void TearDown() override
    {
        XTPSkinManager()->RemoveSkin();
        Main_Window_Fixture::TearDown();
    }
    // The language object changes before the message goes out, so whatever handles
    // WM_LANGUAGE_CHANGED already finds the new language. SendMessage returns after the handler
    // has run, and the pump deals with what that left in the queue.
    void Speak(int number)
    {
        language.Set_Language(number);
        dialog->SendMessage(WM_LANGUAGE_CHANGED, static_cast<WPARAM>(number));
        TestMessages::Pump();
    }
    // the left edge of a push button as the screen shows it
    void Expect_Button(const WindowPicture &screen, const RECT &place, COLORREF border, const std::string &what)
    {
        // One pixel at half height stands for the whole border, well away from the corners. The
        // rectangle counts from the picture's corner, not the screen's: for left 10, top 20 and
        // bottom 44 the pixel read is (10, 32).
        COLORREF pixel = screen.At(place.left, (place.top + place.bottom) / 2);
        EXPECT_TRUE(Near(pixel, border)) << what << ": " << std::hex << pixel;
    }
    void Expect_Caption(const ModalWatch &watch, const std::string &what)
    {
        // Caption and frame are read from the picture taken of the active window, the background
        // from the screen. The frame's pixel is in the leftmost column at half height, below the
        // caption.
        const WindowPicture &picture = *watch.active;
        EXPECT_TRUE(Slate_Caption(picture, watch.client.top)) << what << ": caption";
        EXPECT_TRUE(Near(picture.At(0, picture.Height() / 2), Frame_Edge)) << what << ": frame";
        EXPECT_TRUE(Near(watch.On_Screen(3, 3), Background, 2)) << what << ": background";
    }
    // every visible button text of the window within the room the skin leaves it
    void Expect_Button_Texts_Fit(HWND window, const std::string &what)
    {
        // GetWindow walks the direct children only, so a button inside a child page is not
        // measured unless that page is passed as the window.
        for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            // Both calls cut a long string to the buffer and end it with a zero. A class name cut
            // at 15 characters still cannot equal "Button", and a text beyond 255 characters is
            // measured as cut.
            wchar_t kind[16] = {}, text[256] = {};
            ::GetClassNameW(child, kind, ARRAYSIZE(kind));
            ::GetWindowTextW(child, text, ARRAYSIZE(text));
            const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
            // The button types are numbers in the low bits, not flags, so they are masked and
            // compared whole. BS_GROUPBOX is 7 and would also pass a bit test for types 1, 2 and
            // 4.
            const LONG_PTR type = style & BS_TYPEMASK;
            // Left out are buttons whose width says nothing here: an owner-drawn one paints its
            // own text, a group box has its title in its border, and a multi-line one may wrap.
            // Hidden and empty ones have nothing to show.
            if (::lstrcmpiW(kind, L"Button") || !::IsWindowVisible(child) || !text[0] || type == BS_OWNERDRAW ||
                type == BS_GROUPBOX || (style & BS_MULTILINE))
                continue;
            // A fresh DC holds the system font, which would give wrong widths, so the button's own
            // font is selected for the measuring. The old font goes back in before the DC is
            // released.
            HDC dc = ::GetDC(child);
            HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0)));
            // With DT_CALCRECT nothing is drawn and the rectangle grows to the text. As it starts
            // at 0, 0, its right and bottom are the width and height needed. An ampersand marking
            // a shortcut key is not counted, just as the button does not show it.
            RECT needed = {0, 0, 0, 0};
            ::DrawTextW(dc, text, -1, &needed, DT_SINGLELINE | DT_CALCRECT);
            ::SelectObject(dc, old);
            ::ReleaseDC(child, dc);
            RECT client;
            ::GetClientRect(child, &client);
            // BS_PUSHLIKE gives a check or radio box the look of a push button, without the little
            // box, so it gets the push button's room. At 75 pixels wide, a push button leaves 75 -
            // 2 * 3 = 69 for the text and a check box 75 - 17 = 58.
            const bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE);
            const int room = push ? client.right - 2 * Button_Inset : client.right - Box_Room;
            EXPECT_LE(needed.right, room) << what << ": \"" << Narrow(text) << "\" needs " << needed.right
                                          << " pixels, the skin leaves " << room;
            EXPECT_LE(needed.bottom, client.bottom) << what << ": \"" << Narrow(text) << "\"";
        }
    }
    // The picture goes beside the test program. The name update_prompt in French gives
    // skinned_update_prompt_French.png.
    std::wstring Picture_Path(const std::wstring &name, int number) const
    {
        return TestPaths::Executable_Folder() + L"\\skinned_" + name + L"_" + Language_Name(number) + L".png";
    }
};
}

// Each dialog the program opens over its window stands centred on that window, and whole on
// the screen when the window stands partly off it.
TEST_F(SkinnedDialogs, EveryDialogOpensCentredOnItsWindowAndStaysOnTheScreen)
{
    // A case holds a way to make its dialog rather than the dialog itself, because each one is
    // created and destroyed once for each position of the main window. The template number is kept
    // beside it for the modeless Create.
    struct Dialog_Case {
        const char *name;
        UINT template_id;
        std::function<std::unique_ptr<CDialog>()> make;
    };
    CWnd *main_window = dialog.get();
    const Dialog_Case cases[] = {
        {"scan details", IDD_SCAN_DETAILS,
         [&] { return std::make_unique<DialogViewScanDetails>(&language, engine.get(), main_window); }},
        {"update prompt", IDD_PROMPT_UPDATE, [&] { return std::make_unique<CPromtUpdate>(&language, main_window); }},
        {"update offer", IDD_DOWNLOAD_UPDATE, [&] { return std::make_unique<CDownloadUpdate>(&language, main_window); }},
        {"question box", IDD_MESSAGE_BOX,
         [&] { return std::make_unique<CMessageBox>(&language, L"", L"Close the program?", 1, main_window); }},
        {"bug report", IDD_BUG_REPORT,
         [&] { return std::make_unique<CBugReportDialog>(BUG_MODE_EXCEPTION, &language, main_window); }},
        {"bug report details", IDD_REPORT_INFO, [&] { return std::make_unique<CReportInfoDetails>(main_window); }},
        {"wait box", IDD_WAIT_BOX, [&] { return std::make_unique<CWaitDialog>(main_window); }},
        // the file cleaner asks for an extension without naming a parent
        {"add extension", IDD_ADD_EXTENSION, [&] { return std::make_unique<CAddExtention>(nullptr); }},
    };
    // a dialog made without a parent belongs to the program's main window
    std::unique_ptr<CWinApp> own_application;
    // Without an application object AfxGetApp gives null and the next lines would fail. The holder
    // sits at the level of the test so that the object lasts until m_pMainWnd has been put back at
    // the end.
    if (!AfxGetApp())
        own_application = std::make_unique<CWinApp>();
    CWnd *main_before = AfxGetApp()->m_pMainWnd;
    AfxGetApp()->m_pMainWnd = dialog.get();
    // The work area is the primary screen less the taskbar. Both the window's positions and the
    // expected edges come from it.
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    CRect home;
    dialog->GetWindowRect(&home);
    // in the screen's middle, then with its lower right third off the screen
    const POINT corners[] = {{(work.left + work.right - home.Width()) / 2, (work.top + work.bottom - home.Height()) / 2},
                             {work.right - home.Width() / 3, work.bottom - home.Height() / 3}};
    // With a work area of 1920 by 1040 and a window of 900 by 600, the corners are (510, 220) and
    // (1620, 840). At the second, 300 of the 900 columns and 200 of the 600 rows remain on the
    // screen.
    for (const POINT &corner : corners) {
        dialog->SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        TestMessages::Pump();
        CRect over;
        dialog->GetWindowRect(&over);
        // Taken from where the window really stands, not from which corner was asked for. In the
        // example its middle is then at x = 1620 + 450 = 2070, past the edge at 1920, so a dialog
        // centred there has to be pushed back until its right edge is at 1920.
        const bool overhangs = over.right > work.right;
        for (const Dialog_Case &one : cases) {
            // A new object for each round, freed at the end of the loop's body after its window
            // has been destroyed.
            std::unique_ptr<CDialog> box = one.make();
            // The add-extension dialog gets no parent here either, as in its constructor. That
            // leaves m_pMainWnd as its link to the window it must be centred on.
            ASSERT_TRUE(box->Create(one.template_id, one.template_id == IDD_ADD_EXTENSION ? nullptr : main_window))
                << one.name;
            box->ShowWindow(SW_SHOWNA);
            TestMessages::Pump();
            CRect place;
            box->GetWindowRect(&place);
            if (!overhangs) {
                // Two pixels are allowed, since halving odd widths and heights rounds the middles.
                EXPECT_NEAR(place.CenterPoint().x, over.CenterPoint().x, 2) << one.name;
                EXPECT_NEAR(place.CenterPoint().y, over.CenterPoint().y, 2) << one.name;
            } else {
                // as near the window's middle as the screen lets it
                EXPECT_EQ(place.right, work.right) << one.name << " stands whole on the screen, by the window";
                EXPECT_EQ(place.bottom, work.bottom) << one.name << " stands whole on the screen, by the window";
            }
            box->ShowWindow(SW_HIDE);
            box->DestroyWindow();
            TestMessages::Pump();
        }
    }
    // The window and the application's main window pointer go back to what they were, before the
    // fixture destroys the window the pointer now names.
    dialog->SetWindowPos(nullptr, home.left, home.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    AfxGetApp()->m_pMainWnd = main_before;
    TestMessages::Pump();
}

TEST_F(SkinnedDialogs, TheQuestionBoxShowsItsButtonsInTheSkin)
{
    // Both languages are shown because the button texts differ in length, and a text that fits in
    // one may be too wide in the other.
    for (int number : {AsLanguage_Manager::LANGUAGE_ENGLISH, AsLanguage_Manager::LANGUAGE_FRENCH}) {
        Speak(number);
        ModalWatch watch;
        // Called while the box is open, so its controls can still be measured. The control id it
        // returns is the answer that closes the box.
        watch.act = [this](HWND box) -> UINT {
            Expect_Button_Texts_Fit(box, "question box");
            return IDC_BOX_NO;
        };
        // No answer of the box is -1, so the check for 0 cannot pass on a box that never came
        // back.
        INT_PTR answer = -1;
        watch.Run([&] {
            CMessageBox question(&language, L"", L"Close the program?", 1, dialog.get());
            answer = question.DoModal();
        });
        // Fatal, because the checks below use the picture and control places kept by the watch,
        // which exist only if a box was seen. The box itself is gone by then.
        ASSERT_TRUE(watch.seen);
        EXPECT_EQ(answer, 0);
        watch.screen->Save(Picture_Path(L"question_box", number));
        RECT yes, no;
        ASSERT_TRUE(watch.Control(IDC_BOX_YES, &yes));
        ASSERT_TRUE(watch.Control(IDC_BOX_NO, &no));
        Expect_Button(*watch.screen, yes, Button_Border, "Yes");
        Expect_Button(*watch.screen, no, Button_Border, "No");
        // the box's own picture stays its own
        EXPECT_FALSE(Near(watch.On_Screen(100, 20), Background, 2));
    }
}

TEST_F(SkinnedDialogs, AMessageOfTheSettingsPageShowsInTheProgramsOwnBoxCentredOnTheWindow)
{
    // Stops the test before the pointer is used in the loop.
    ASSERT_TRUE(dialog->settings);
    for (int number : {AsLanguage_Manager::LANGUAGE_ENGLISH, AsLanguage_Manager::LANGUAGE_FRENCH}) {
        Speak(number);
        dialog->Show_Settings_Page();
        dialog->settings->Show_Ignore_List();
        TestMessages::Pump();
        ModalWatch watch;
        // Starts at the failing value: if the box never runs the check, the test does not pass by
        // default.
        bool no_shown = true;
        watch.act = [&](HWND box) -> UINT {
            Expect_Button_Texts_Fit(box, "settings message box");
            // Read while the box is open, since its handles are worthless once it has closed. A No
            // button that is hidden and one that is absent both count as not shown.
            no_shown = ::IsWindowVisible(::GetDlgItem(box, IDC_BOX_NO)) != FALSE;
            // The single OK button carries the Yes button's id, so this is what dismisses the
            // message.
            return IDC_BOX_YES;
        };
        // nothing ticked to remove: the page says so
        watch.Run([&] { dialog->settings->On_Remove(); });
        ASSERT_TRUE(watch.seen);
        watch.screen->Save(Picture_Path(L"settings_message", number));
        RECT ok;
        ASSERT_TRUE(watch.Control(IDC_BOX_YES, &ok)) << "the program's box, with its one button";
        EXPECT_FALSE(no_shown) << "a message has OK alone";
        Expect_Button(*watch.screen, ok, Button_Border, "OK");
        // the box stands in the middle of the window it belongs to
        RECT main;
        ::GetWindowRect(dialog->m_hWnd, &main);
        EXPECT_NEAR((watch.window.left + watch.window.right) / 2, (main.left + main.right) / 2, 2);
        EXPECT_NEAR((watch.window.top + watch.window.bottom) / 2, (main.top + main.bottom) / 2, 2);
    }
}

TEST_F(SkinnedDialogs, TheUpdatePromptAndOfferShowTheirButtonsInTheSkin)
{
    for (int number : {AsLanguage_Manager::LANGUAGE_ENGLISH, AsLanguage_Manager::LANGUAGE_FRENCH}) {
        Speak(number);
        CPromtUpdate prompt(&language, dialog.get());
        CDownloadUpdate offer(&language, dialog.get());
        const struct {
            CDialog *box;
            UINT id;
            const wchar_t *name;
        } boxes[] = {{&prompt, IDD_PROMPT_UPDATE, L"update_prompt"}, {&offer, IDD_DOWNLOAD_UPDATE, L"update_offer"}};
        for (const auto &shown : boxes) {
            // These two are created modeless, so the test keeps control, needs no ModalWatch and
            // can look at them directly once they have painted.
            ASSERT_TRUE(shown.box->Create(shown.id, dialog.get()));
            // Only a dialog that has the IMultilanguage interface is told the language; for
            // another the cast gives null and the step is passed over. It comes after Create, when
            // the controls exist.
            if (auto *multilanguage = dynamic_cast<IMultilanguage *>(shown.box))
                multilanguage->Set_Language(number);
            shown.box->ShowWindow(SW_SHOWNA);
            // Has the window paint at once if it needs to, before the pump and the picture.
            shown.box->UpdateWindow();
            TestMessages::Pump();
            HWND window = shown.box->m_hWnd;
            WindowPicture screen(window, false);
            screen.Save(Picture_Path(shown.name, number));
            // GetWindowRect answers in screen coordinates, while the picture starts at the
            // window's corner. With the window at (300, 200), a button at (420, 380) is found at
            // (120, 180) in the picture.
            RECT place, ok, cancel;
            ::GetWindowRect(window, &place);
            ::GetWindowRect(::GetDlgItem(window, IDOK), &ok);
            ::GetWindowRect(::GetDlgItem(window, IDCANCEL), &cancel);
            ::OffsetRect(&ok, -place.left, -place.top);
            ::OffsetRect(&cancel, -place.left, -place.top);
            const std::string what = Narrow(shown.name);
            // OK is the default button and wears the stronger border; Cancel has the ordinary one.
            Expect_Button(screen, ok, Default_Border, what + " OK");
            Expect_Button(screen, cancel, Button_Border, what + " Cancel");
            Expect_Button_Texts_Fit(window, what);
            shown.box->DestroyWindow();
            TestMessages::Pump();
        }
    }
}

// The folder pickers of the backup page and of the file cleaner's exclusions say above their
// tree what folder to choose, in the user's language.
TEST_F(SkinnedDialogs, TheFolderPickersSayWhatToChoose)
{
    // Each picker is opened by what a user would do: go to the page, then press its button. The
    // number is that of the instruction in the language's string table.
    const struct {
        const char *what;
        int text;
        std::function<void()> open;
    } pickers[] = {
        {"backup folder", 2010,
         [&] {
             dialog->Go_To_Page(1);
             dialog->backup_page.Show_Backup_View();
             TestMessages::Pump();
             // The message carries what a real click sends: the id, BN_CLICKED and the button's
             // handle. SendMessage does not return until the picker has closed, so this has to run
             // inside the watch.
             dialog->backup_page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BR_BROWSE, BN_CLICKED),
                                             reinterpret_cast<LPARAM>(::GetDlgItem(dialog->backup_page.m_hWnd, IDC_BR_BROWSE)));
         }},
        {"excluded folder", 2011,
         [&] {
             dialog->Go_To_Page(3);
             TestMessages::Pump();
             dialog->file_cleaner.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FC_ADD_FOLDER, BN_CLICKED),
                                              reinterpret_cast<LPARAM>(::GetDlgItem(dialog->file_cleaner.m_hWnd, IDC_FC_ADD_FOLDER)));
         }},
    };
    for (int number : {AsLanguage_Manager::LANGUAGE_ENGLISH, AsLanguage_Manager::LANGUAGE_GERMAN}) {
        Speak(number);
        for (const auto &picker : pickers) {
            ModalWatch watch;
            watch.act = [](HWND) -> UINT { return IDCANCEL; };
            watch.Run(picker.open);
            ASSERT_TRUE(watch.seen) << picker.what;
            // The instruction may be in any control of the picker, so all of them are searched.
            // The text must match in full, in the language set by Speak for this round.
            bool told = false;
            for (const auto &control : watch.controls)
                told = told || control.text == static_cast<const wchar_t *>(language.Get_String(picker.text));
            EXPECT_TRUE(told) << picker.what << " in language " << number << ": the instruction is not shown";
            watch.screen->Save(Picture_Path(std::wstring(L"folder_picker_") + (picker.text == 2010 ? L"backup" : L"cleaner"),
                                            number));
        }
    }
}

TEST_F(SkinnedDialogs, TheOpenFileDialogWearsTheSkin)
{
    for (int number : {AsLanguage_Manager::LANGUAGE_ENGLISH, AsLanguage_Manager::LANGUAGE_FRENCH}) {
        Speak(number);
        ModalWatch watch;
        watch.act = [this](HWND box) -> UINT {
            Expect_Button_Texts_Fit(box, "open-file dialog");
            return IDCANCEL;
        };
        INT_PTR answer = -1;
        watch.Run([&] {
            CFileDialogLocalized open(&language, true, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                                      L"All Files (*.*)|*.*||", dialog.get());
            answer = open.DoModal();
        });
        ASSERT_TRUE(watch.seen);
        EXPECT_EQ(answer, IDCANCEL);
        // The caption check below reads this same picture of the dialog while active, while the
        // button and combo box checks read the one taken from the screen.
        watch.active->Save(Picture_Path(L"open_file", number));
        Expect_Caption(watch, "open-file dialog");
        RECT open_button, cancel;
        ASSERT_TRUE(watch.Control(IDOK, &open_button));
        ASSERT_TRUE(watch.Control(IDCANCEL, &cancel));
        Expect_Button(*watch.screen, open_button, Default_Border, "Open");
        Expect_Button(*watch.screen, cancel, Button_Border, "Cancel");
        // the file type's combo box: the skin's border and drop button
        RECT types;
        ASSERT_TRUE(watch.Control(0x470, &types));
        EXPECT_TRUE(Near(watch.screen->At(types.left, (types.top + types.bottom) / 2), Edit_Border, 4))
            << std::hex << watch.screen->At(types.left, (types.top + types.bottom) / 2);
        // A strip over the drop button, 11 pixels wide and 3 in from the top, bottom and right
        // edges. On a combo box 24 pixels high that is 11 * 18 = 198 pixels, of which more than 20
        // must have the arrow's face; the glyph and edges may take the rest.
        RECT drop = {types.right - 14, types.top + 3, types.right - 3, types.bottom - 3};
        EXPECT_GT(watch.screen->Count(drop, Arrow_Face, 6), 20) << "drop button";
    }
}

namespace {
// the update dialog stays on "Connecting" while its server holds the answer back
std::atomic<bool> server_released{false};

// the pixels of a rectangle that differ between two pictures
int Differing(const WindowPicture &one, const WindowPicture &other, const RECT &area)
{
    // Counts pixels, not the size of the difference: one that is beyond the tolerance of 8 adds 1.
    // The area's right and bottom are not included, and it must lie within both pictures.
    int differing = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            differing += Near(one.At(x, y), other.At(x, y), 8) ? 0 : 1;
    return differing;
}
}

// The dialog is first shown without the skin to get a reference picture, then with it in each
// language, and the pictures are compared. The server holds its answer back so that each picture
// catches the same "Connecting" state.
TEST_F(SkinnedDialogs, TheUpdateDownloadDialogWearsTheSkinAndKeepsItsOwnPicture)
{
    LoopbackHttpServer server([](const LoopbackRequest &) {
        // Waits at most 200 * 25 ms = 5 seconds, so a test that fails early does not leave the
        // server waiting for good. Once released it answers 404 and nothing is downloaded.
        for (int i = 0; i < 200 && !server_released.load(); ++i)
            ::Sleep(25);
        LoopbackReply reply;
        reply.status = 404;
        return reply;
    });
    TestMachineSettings::Set(L"update_download_host", L"127.0.0.1");
    // Shows the dialog once and hands its results back through the references. A fatal check in
    // here leaves only the lambda, which is why the callers check the picture again before using
    // it.
    auto show = [&](bool skinned, int number, std::unique_ptr<WindowPicture> &picture, bool &attached,
                    RECT &cancel, RECT &status) {
        if (!skinned)
            XTPSkinManager()->RemoveSkin();
        Speak(number);
        // The previous showing left this true. Without the reset the server would answer at once
        // and the status could have moved on before it is read.
        server_released = false;
        ModalWatch watch;
        watch.act = [&](HWND box) -> UINT {
            // Asked while the dialog is open, as the handle is of no use afterwards.
            attached = Skin_Frame::Skin_Of(box) != nullptr;
            // its texts are fixed English texts: they fit in every language
            HWND status_label = ::GetDlgItem(box, IDC_UPDATE_STATUS);
            wchar_t text[256] = {};
            ::GetWindowTextW(status_label, text, ARRAYSIZE(text));
            EXPECT_STREQ(text, L"Connecting to the update server...");
            // Released only after the status has been read, and before the dialog is cancelled, so
            // that closing need not wait for the server's 5 seconds.
            server_released = true;
            return IDCANCEL;
        };
        watch.Run([&] {
            // This local hides the fixture's main window of the same name inside the lambda.
            CVeldUpdateDlg dialog(server.Url(L"/setup.exe").c_str(), data.c_str(), nullptr);
            dialog.Set_Rules(Test_Update_Rules::Rules());
            dialog.Set_Warning_Sink([](const std::wstring &, const std::wstring &) {});
            dialog.DoModal();
        });
        // Set again in case no dialog was seen and the release above never ran.
        server_released = true;
        ASSERT_TRUE(watch.seen);
        // Moves the picture out to the caller, so the watch has none afterwards; the places of the
        // controls can still be asked for.
        picture = std::move(watch.screen);
        ASSERT_TRUE(watch.Control(IDCANCEL, &cancel));
        ASSERT_TRUE(watch.Control(IDC_UPDATE_STATUS, &status));
        if (!skinned)
            ASSERT_TRUE(XTPSkinManager()->LoadSkin(TestSkin::File().c_str()));
    };
    std::unique_ptr<WindowPicture> plain;
    // Starts at true, and the skinned rounds start at false, so that in both cases a value never
    // filled in fails the check.
    bool plain_attached = true;
    RECT cancel = {}, status = {};
    // A single English picture serves as the reference for both languages, because the dialog's
    // texts do not change with the language.
    show(false, AsLanguage_Manager::LANGUAGE_ENGLISH, plain, plain_attached, cancel, status);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain_attached);
    for (int number : {AsLanguage_Manager::LANGUAGE_ENGLISH, AsLanguage_Manager::LANGUAGE_FRENCH}) {
        std::unique_ptr<WindowPicture> skinned;
        bool attached = false;
        show(true, number, skinned, attached, cancel, status);
        ASSERT_TRUE(skinned);
        skinned->Save(Picture_Path(L"update_dialog", number));
        EXPECT_TRUE(attached) << "the dialog is one of the skin's";
        // it draws its whole picture itself, its button and progress bar too: the skin changes
        // nothing of it, and its status reads as before
        ASSERT_EQ(skinned->Width(), plain->Width());
        // The sizes must agree before the comparison, which reads both pictures at the same
        // coordinates.
        ASSERT_EQ(skinned->Height(), plain->Height());
        const RECT all = {0, 0, skinned->Width(), skinned->Height()};
        // The whole picture may differ in fewer than one pixel in 200, such as 600 of a 400 by 300
        // dialog. The button and the status line get no such allowance.
        EXPECT_LT(Differing(*skinned, *plain, all), skinned->Width() * skinned->Height() / 200);
        EXPECT_EQ(Differing(*skinned, *plain, cancel), 0) << "the Cancel button's own picture";
        EXPECT_EQ(Differing(*skinned, *plain, status), 0) << "the status line";
        EXPECT_FALSE(Near(skinned->At(cancel.left + 4, (cancel.top + cancel.bottom) / 2), Button_Border));
    }
    TestMachineSettings::Remove(L"update_download_host");
}

TEST_F(SkinnedDialogs, TheBugReportShowsItsDescriptionsScrollBarInTheSkin)
{
    for (int number : {AsLanguage_Manager::LANGUAGE_ENGLISH, AsLanguage_Manager::LANGUAGE_FRENCH}) {
        Speak(number);
        CBugReportDialog report(BUG_MODE_EXCEPTION, &language, dialog.get());
        ASSERT_TRUE(report.Create(IDD_BUG_REPORT, dialog.get()));
        report.Set_Language(number);
        std::wstring lines;
        // Thirty lines, so that the description has more than it can show and its scroll bar has a
        // thumb to move. An edit control needs \r\n to break a line.
        for (int line = 0; line < 30; ++line)
            lines += L"What I did, step " + std::to_wstring(line) + L"\r\n";
        HWND description = ::GetDlgItem(report.m_hWnd, IDC_BUG_DESCRIPTION);
        ::SetWindowTextW(description, lines.c_str());
        report.ShowWindow(SW_SHOWNA);
        report.UpdateWindow();
        TestMessages::Pump();
        ::SendMessageW(description, WM_VSCROLL, SB_PAGEDOWN, 0);
        // The page down has moved the thumb away from the top, and the pump lets the bar repaint
        // before the picture is taken.
        TestMessages::Pump();
        WindowPicture screen(report.m_hWnd, false);
        screen.Save(Picture_Path(L"bug_report", number));
        SCROLLBARINFO info = {};
        // GetScrollBarInfo fails unless the size is filled in first.
        info.cbSize = sizeof(info);
        ASSERT_TRUE(::GetScrollBarInfo(description, OBJID_VSCROLL, &info));
        RECT window;
        ::GetWindowRect(report.m_hWnd, &window);
        // The bar's rectangle is in screen coordinates and is moved to the picture's. The thumb's
        // top and bottom count from the top of the bar, so they are added to it below.
        RECT bar = info.rcScrollBar;
        ::OffsetRect(&bar, -window.left, -window.top);
        // Drawn in from the thumb's edges to miss its border. With the bar's top at 100 and the
        // thumb from 40 to 70, rows 142 up to 168 are looked at. More than two rows' worth of
        // pixels must have the thumb's colour.
        RECT thumb = {bar.left + 3, bar.top + info.xyThumbTop + 2, bar.right - 3, bar.top + info.xyThumbBottom - 2};
        EXPECT_GT(screen.Count(thumb, Thumb, 6), (thumb.right - thumb.left) * 2) << "thumb";
        // The top arrow button, whose height is dxyLineButton, less one pixel all round. For a bar
        // and button of 17 pixels that is 15 * 15 = 225, and more than 75 must be the face; the
        // glyph and shading may fill the rest.
        RECT arrow = {bar.left + 1, bar.top + 1, bar.right - 1, bar.top + info.dxyLineButton - 1};
        EXPECT_GT(screen.Count(arrow, Arrow_Face, 6), (arrow.right - arrow.left) * (arrow.bottom - arrow.top) / 3)
            << "arrow " << std::hex << screen.At(arrow.left + 1, arrow.top + 1);
        Expect_Button_Texts_Fit(report.m_hWnd, "bug report");
        report.DestroyWindow();
        TestMessages::Pump();
    }
}
