// The skin file's checks, and the skin on the dialogs and message boxes the process opens:
// caption, frame, background and standard controls, with owner-drawn controls, the client
// size and the keyboard left as they were.
#include <gtest/gtest.h>

#include "CComboBox.h"
#include "CProgressCtrl.h"
#include "CXTPSkinManager.h"
#include "ModalWatch.h"
#include "Skin_File.h"
#include "TestMessages.h"
#include "TestPaths.h"
#include "TestSkin.h"

#include <commctrl.h>

#include <algorithm>

#include <set>
#include <string>
#include <thread>

namespace {
// Loads the built skin, opens real message boxes and dialogs, takes pictures of them and checks
// pixels at known places against the colours below. The Skin fixture loads the skin before each
// test and removes it after. Message boxes go through ModalWatch, dialogs through Open_Test_Dialog
// and Open_Controls_Dialog, while Place_Of and Vertical_Bar turn a control's place into the
// coordinates the pictures use. Input reaches the windows as messages, and the states it leaves
// are read from printed or screen pictures. The SkinFile tests need no window: they load skin
// files directly and check what is accepted or refused.
const COLORREF Background = RGB(0xF7, 0xF5, 0xF0);
const COLORREF Frame_Edge = RGB(28, 30, 36);
// Edit_Border_Focus, Thumb_Hover and Bar below hold this same value, 236, 178, 52 written in hex,
// so the checks tell those parts apart by where they look and not by colour.
const COLORREF Honey = RGB(236, 178, 52);
const COLORREF Default_Border = RGB(204, 128, 16);
const COLORREF Button_Border = RGB(160, 152, 138);
const COLORREF Disabled_Border = RGB(204, 200, 194);
const COLORREF Pressed_Border = RGB(196, 140, 30);
const COLORREF Group_Line = RGB(0xD6, 0xCC, 0xBB);
const COLORREF Group_Text = RGB(0xB8, 0x50, 0x00);
const COLORREF Edit_Border = RGB(0xB4, 0xAC, 0x9E);
const COLORREF Box_Border = RGB(140, 132, 118);
const COLORREF Edit_Border_Focus = RGB(0xEC, 0xB2, 0x34);
const COLORREF Tab_Background = RGB(0xE6, 0xE1, 0xD8);
const COLORREF Tab_Hover = RGB(0xFA, 0xE4, 0xB0);
// Each channel lies 7 below the normal arrow face (233, 229, 221 against 240, 236, 228). Counts of
// that face use tolerances of 6 or less, so that track is not taken for arrow.
const COLORREF Track = RGB(0xE9, 0xE5, 0xDD);
const COLORREF Thumb = RGB(0xC9, 0xC0, 0xB0);
const COLORREF Thumb_Hover = RGB(0xEC, 0xB2, 0x34);
const COLORREF Bar = RGB(0xEC, 0xB2, 0x34);
// the faces of the skin's arrow cells: normal, hover, pressed, disabled
const COLORREF Arrow_Face[] = {RGB(240, 236, 228), RGB(250, 228, 176), RGB(196, 140, 30), RGB(240, 238, 234)};
// the side of a scroll arrow's cell (the skin's metric.arrow.size)
const int Arrow_Cell = 16;

// Cuts each wide character down to one char, which keeps plain ASCII intact and nothing else:
// enough for test messages, not for paths to be opened.
std::string Narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

using TestSkin::Near;
using TestSkin::Slate;
using TestSkin::Slate_Caption;

// Gives each test the manager with the frame option on and the built skin loaded; if loading
// fails, the test body does not run. TearDown removes the skin even where a test has already
// removed it or failed to load another.
class Skin : public testing::Test {
protected:
    void SetUp() override
    {
        manager = XTPSkinManager();
        manager->SetApplyOptions(manager->GetApplyOptions() | xtpSkinApplyFrame);
        ASSERT_TRUE(manager->LoadSkin(TestSkin::File().c_str())) << Narrow(manager->GetLoadError());
    }
    void TearDown() override { manager->RemoveSkin(); }

    // the caption, frame and background of a box seen by watch
    void Expect_Skinned_Frame(const ModalWatch &watch, const std::string &what)
    {
        // Places here are in window coordinates, where client.top is the height of the caption
        // with the frame above it; half of that is a row through the middle of the bar.
        const WindowPicture &picture = *watch.active;
        const int middle = picture.Width() / 2, caption_middle = watch.client.top / 2;
        EXPECT_TRUE(Slate_Caption(picture, watch.client.top)) << what << ": caption " << std::hex
                                                               << picture.At(middle, caption_middle);
        EXPECT_TRUE(Slate_Caption(*watch.printed, watch.client.top)) << what << ": inactive caption";
        // the honey line under the caption bar
        RECT under = {middle - 20, watch.client.top - 3, middle + 20, watch.client.top};
        // The strip is 40 pixels wide and 3 high. A line one row thick gives about 40 matches, so
        // asking for more than 20 lets it sit on any of the three rows.
        EXPECT_GT(picture.Count(under, Honey, 30), 20) << what << ": the line under the caption";
        EXPECT_TRUE(Near(picture.At(0, picture.Height() / 2), Frame_Edge)) << what << ": frame";
        // caption text in white on the bar
        RECT text = {watch.client.left, 2, middle, watch.client.top - 2};
        // Only the left half of the caption is searched, which keeps anything white at its right
        // end from counting as text.
        EXPECT_GT(picture.Count(text, RGB(255, 255, 255), 20), 8) << what << ": caption text";
        EXPECT_TRUE(Near(watch.On_Screen(2, 2), Background, 2)) << what << ": background";
    }

    CXTPSkinManager *manager = nullptr;
};

// the owner-drawn button of the test dialog, drawn by the dialog in red
int owner_draws = 0;
// Sets the check, mixed and radio states and one list line, and fills the item red in answer to
// WM_DRAWITEM. Red in the picture therefore shows that the button was still handed to its owner to
// draw. TRUE tells the dialog manager that the message was dealt with.
INT_PTR CALLBACK Test_Dialog_Proc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        ::CheckDlgButton(dialog, IDC_SKIN_CHECK, BST_CHECKED);
        ::CheckDlgButton(dialog, IDC_SKIN_MIXED, BST_INDETERMINATE);
        ::CheckDlgButton(dialog, IDC_SKIN_RADIO_ONE, BST_CHECKED);
        ::SendDlgItemMessageW(dialog, IDC_SKIN_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
        return TRUE;
    }
    if (message == WM_DRAWITEM) {
        const DRAWITEMSTRUCT *draw = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
        HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
        ::FillRect(draw->hDC, &draw->rcItem, red);
        ::DeleteObject(red);
        ++owner_draws;
        return TRUE;
    }
    return FALSE;
}

// The dialog is modeless, so the test goes on while it is open and has to destroy it. It is shown
// without being activated, painted at once and its queued messages are run, so that a picture
// taken on return shows it painted. Null comes back when it cannot be created.
HWND Open_Test_Dialog()
{
    HWND dialog = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SKIN_TEST), nullptr,
                                       Test_Dialog_Proc, 0);
    if (dialog) {
        ::ShowWindow(dialog, SW_SHOWNA);
        ::UpdateWindow(dialog);
        TestMessages::Pump();
    }
    return dialog;
}

// a control's place in its dialog's window coordinates
RECT Place_Of(HWND dialog, int id)
{
    // Both rectangles come in screen coordinates; taking off the dialog window's corner gives
    // places counted from its outer edge, caption included. A dialog at (100, 50) with a button at
    // (130, 120) gives (30, 70).
    RECT window, control;
    ::GetWindowRect(dialog, &window);
    ::GetWindowRect(::GetDlgItem(dialog, id), &control);
    ::OffsetRect(&control, -window.left, -window.top);
    return control;
}
}

TEST(SkinFile, TheBuiltSkinIsSound)
{
    std::wstring error;
    auto skin = Skin_File::Load(TestSkin::File(), error);
    ASSERT_TRUE(skin) << Narrow(error);
    EXPECT_EQ(skin->Colour_Of(Skin_File::BACKGROUND), Background);
    // The dialog test below relies on the same 13 for the width of the check box it searches.
    EXPECT_EQ(skin->Metric_Of(Skin_File::CHECK_SIZE), 13);
    EXPECT_EQ(skin->Cell_Size(Skin_File::CAPTION_BUTTONS).cx, 26);
    EXPECT_EQ(skin->Cell_Size(Skin_File::PUSH_BUTTON).cy, 22);
}

TEST(SkinFile, AFileLackingAPartOrWithOneOfTheWrongSizeIsRefusedWithItsReason)
{
    const std::wstring skins = TestPaths::Executable_Folder() + L"\\skins\\";
    std::wstring folder = TestPaths::Make_Scratch_Folder(L"skin-files");
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\empty.cjstyles", ""));
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\text.cjstyles", "format = 1\r\ncolour.background = #FFFFFF\r\n"));
    // The two letters a Windows module starts with and 510 bytes of filler, 512 in all: the first
    // bytes pass for a module and nothing valid follows them.
    std::string module_start = "MZ";
    module_start.append(510, '\x7f');
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\cut.cjstyles", module_start));
    const struct {
        std::wstring path;
        const wchar_t *reason;
    } cases[] = {
        {folder + L"\\none.cjstyles", L"no skin file"},
        {folder, L"no skin file"},
        {folder + L"\\empty.cjstyles", L"cannot be read"},
        {folder + L"\\text.cjstyles", L"cannot be read"},
        {folder + L"\\cut.cjstyles", L"cannot be read"},
        {skins + L"no_scheme.cjstyles", L"no scheme"},
        {skins + L"no_radio.cjstyles", L"RADIOBUTTONS is missing"},
        {skins + L"no_colour.cjstyles", L"colour.edit.border"},
        {skins + L"bad_colour.cjstyles", L"colour.text"},
        {skins + L"bad_metric.cjstyles", L"metric.frame.edge"},
        {skins + L"new_format.cjstyles", L"format"},
        {skins + L"wide_edge.cjstyles", L"frame's edges"},
        {skins + L"wrong_check.cjstyles", L"check and radio boxes"},
        {skins + L"undivided.cjstyles", L"CHECKBOXES does not divide"},
        {skins + L"no_arrows.cjstyles", L"SCROLLARROWS is missing"},
        {skins + L"wrong_arrows.cjstyles", L"scroll arrows are not of their stated size"},
        {skins + L"no_bar_colour.cjstyles", L"colour.progress.bar"},
        {skins + L"small_arrow.cjstyles", L"metric.arrow.size"},
    };
    // Being refused is not enough: the error has to contain the text beside the path, so a file
    // turned away for some other reason still fails the test.
    for (const auto &damaged : cases) {
        std::wstring error;
        EXPECT_FALSE(Skin_File::Load(damaged.path, error)) << Narrow(damaged.path);
        EXPECT_NE(error.find(damaged.reason), std::wstring::npos) << Narrow(damaged.path) << ": " << Narrow(error);
    }
    TestPaths::Remove_Tree(folder);
}

TEST_F(Skin, AMessageBoxOfTheSystemWearsTheSkin)
{
    ModalWatch watch;
    watch.Run([] { ::MessageBoxW(nullptr, L"Is the question drawn in the skin?", L"Skin check", MB_OK); });
    ASSERT_TRUE(watch.seen);
    watch.active->Save(TestPaths::Executable_Folder() + L"\\skinned_message_box.png");
    Expect_Skinned_Frame(watch, "message box");
    RECT ok;
    ASSERT_TRUE(watch.Button(L"OK", &ok));
    // the default button's orange border, on screen as in print
    EXPECT_TRUE(Near(watch.screen->At(ok.left, (ok.top + ok.bottom) / 2), Default_Border))
        << std::hex << watch.screen->At(ok.left, (ok.top + ok.bottom) / 2);
    EXPECT_TRUE(Near(watch.active->At(ok.left, (ok.top + ok.bottom) / 2), Default_Border));
}

TEST_F(Skin, AMessageBoxOfAnotherThreadWearsTheSkinToo)
{
    ModalWatch watch;
    // Run is called on the worker itself, so the box opens on that thread; join comes before the
    // pictures are read, so the worker is no longer writing to watch.
    std::thread([&watch] {
        watch.Run([] { ::MessageBoxW(nullptr, L"From a worker", L"Skin check", MB_OK | MB_ICONWARNING); });
    }).join();
    ASSERT_TRUE(watch.seen);
    Expect_Skinned_Frame(watch, "a worker's message box");
}

TEST_F(Skin, KeysWorkInASkinnedBoxAsBefore)
{
    ModalWatch watch;
    // The keys are posted and not sent, so they pass through the message box's own loop, which is
    // where Tab and Enter are turned into dialog navigation.
    watch.act = [](HWND) -> UINT {
        HWND focus = ::GetFocus();
        ::PostMessageW(focus, WM_KEYDOWN, VK_TAB, 0);
        ::PostMessageW(focus, WM_KEYUP, VK_TAB, 0);
        ::PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
        ::PostMessageW(focus, WM_KEYUP, VK_RETURN, 0);
        return 0;
    };
    int answer = 0;
    watch.Run([&answer] { answer = ::MessageBoxW(nullptr, L"Tab, then Enter", L"Skin check", MB_YESNO); });
    ASSERT_TRUE(watch.seen);
    // Yes has the focus first in an MB_YESNO box; Tab moves it to No and Enter presses it. Had Tab
    // been lost, Enter would have answered IDYES.
    EXPECT_EQ(answer, IDNO);
}

TEST_F(Skin, TheControlsOfADialogWearTheSkinAndOwnerDrawnOnesDrawThemselves)
{
    owner_draws = 0;
    HWND dialog = Open_Test_Dialog();
    ASSERT_TRUE(dialog);
    WindowPicture picture(dialog, true);
    picture.Save(TestPaths::Executable_Folder() + L"\\skinned_dialog.png");
    WindowPicture screen(dialog, false);
    const RECT ok = Place_Of(dialog, IDOK), cancel = Place_Of(dialog, IDCANCEL),
               disabled = Place_Of(dialog, IDC_SKIN_DISABLED), owner = Place_Of(dialog, IDC_SKIN_OWNERDRAW),
               group = Place_Of(dialog, IDC_SKIN_GROUP), edit = Place_Of(dialog, IDC_SKIN_EDIT),
               check = Place_Of(dialog, IDC_SKIN_CHECK);
    const int middle = (ok.top + ok.bottom) / 2;
    EXPECT_TRUE(Near(picture.At(ok.left, middle), Default_Border));
    EXPECT_TRUE(Near(picture.At(cancel.left, middle), Button_Border));
    EXPECT_TRUE(Near(picture.At(disabled.left, (disabled.top + disabled.bottom) / 2), Disabled_Border));
    // the owner's red, not the skin
    EXPECT_GT(owner_draws, 0);
    EXPECT_TRUE(Near(picture.At((owner.left + owner.right) / 2, (owner.top + owner.bottom) / 2), RGB(255, 0, 0)));
    EXPECT_TRUE(Near(picture.At(group.left, (group.top + group.bottom) / 2), Group_Line, 4));
    RECT label = {group.left, group.top, group.left + 60, group.top + 12};
    EXPECT_GT(picture.Count(label, Group_Text, 30), 4);
    // the edit's border as the screen shows it
    EXPECT_TRUE(Near(screen.At(edit.left, (edit.top + edit.bottom) / 2), Edit_Border, 4));
    // the ticked box: its border and ink inside it
    RECT box = {check.left, check.top, check.left + 13, check.bottom};
    EXPECT_GT(picture.Count(box, Box_Border, 6), 10);
    EXPECT_GT(picture.Count(box, RGB(44, 48, 56), 30), 3);
    RECT client;
    ::GetClientRect(dialog, &client);
    // The client area's corners go to screen coordinates and then lose the window's corner, which
    // gives them in the picture's terms. The pixel read lies 3 in from the client's top right
    // corner.
    RECT window_rect, client_rect = client;
    ::GetWindowRect(dialog, &window_rect);
    ::MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT *>(&client_rect), 2);
    EXPECT_TRUE(Near(screen.At(client_rect.right - window_rect.left - 3, client_rect.top - window_rect.top + 3),
                     Background, 2));
    ::DestroyWindow(dialog);
}

TEST_F(Skin, ButtonsShowHoverPressedAndFocusedStates)
{
    HWND dialog = Open_Test_Dialog();
    ASSERT_TRUE(dialog);
    // Hover and pressed come from messages sent to the button, without moving the real mouse.
    // Pressed is looked at with no leave message in between, and both states are taken back before
    // the button is disabled, so that the last picture shows the disabled look alone.
    HWND cancel = ::GetDlgItem(dialog, IDCANCEL);
    const RECT place = Place_Of(dialog, IDCANCEL);
    const int middle = (place.top + place.bottom) / 2;
    ::SendMessageW(cancel, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    {
        WindowPicture hover(dialog, true);
        EXPECT_TRUE(Near(hover.At(place.left, middle), Honey)) << std::hex << hover.At(place.left, middle);
    }
    ::SendMessageW(cancel, BM_SETSTATE, TRUE, 0);
    {
        WindowPicture pressed(dialog, true);
        EXPECT_TRUE(Near(pressed.At(place.left, middle), Pressed_Border));
        pressed.Save(TestPaths::Executable_Folder() + L"\\skinned_pressed.png");
    }
    ::SendMessageW(cancel, BM_SETSTATE, FALSE, 0);
    ::SendMessageW(cancel, WM_MOUSELEAVE, 0, 0);
    ::EnableWindow(cancel, FALSE);
    {
        WindowPicture off(dialog, true);
        EXPECT_TRUE(Near(off.At(place.left, middle), Disabled_Border));
    }
    ::DestroyWindow(dialog);
}

TEST_F(Skin, TheClientAreaKeepsTheSizeTheDialogWasLaidOutFor)
{
    HWND skinned = Open_Test_Dialog();
    ASSERT_TRUE(skinned);
    RECT skinned_client, skinned_window;
    ::GetClientRect(skinned, &skinned_client);
    ::GetWindowRect(skinned, &skinned_window);
    ::DestroyWindow(skinned);
    // The same dialog is opened again without the skin to have sizes to compare with; TearDown
    // will then call RemoveSkin once more.
    manager->RemoveSkin();
    HWND plain = Open_Test_Dialog();
    ASSERT_TRUE(plain);
    RECT plain_client, plain_window;
    ::GetClientRect(plain, &plain_client);
    ::GetWindowRect(plain, &plain_window);
    ::DestroyWindow(plain);
    EXPECT_EQ(skinned_client.right, plain_client.right);
    EXPECT_EQ(skinned_client.bottom, plain_client.bottom);
    EXPECT_EQ(skinned_window.right - skinned_window.left, plain_window.right - plain_window.left);
}

TEST_F(Skin, WithoutTheFrameOptionTheCaptionStaysTheSystems)
{
    manager->SetApplyOptions(manager->GetApplyOptions() & ~static_cast<DWORD>(xtpSkinApplyFrame));
    ModalWatch watch;
    watch.Run([] { ::MessageBoxW(nullptr, L"Frame left alone", L"Skin check", MB_OK); });
    // Put back before the assertions, since a failed ASSERT_TRUE leaves the test at once.
    manager->SetApplyOptions(manager->GetApplyOptions() | xtpSkinApplyFrame);
    ASSERT_TRUE(watch.seen);
    // The edge must not have the skin's colour while the background still does: the option takes
    // away the frame and leaves the rest of the skin.
    EXPECT_FALSE(Near(watch.active->At(0, watch.active->Height() / 2), Frame_Edge, 4));
    EXPECT_TRUE(Near(watch.On_Screen(2, 2), Background, 2));
}

TEST_F(Skin, AMissingOrDamagedSkinLeavesTheSystemsLook)
{
    for (const std::wstring &path :
         {TestPaths::Executable_Folder() + L"\\skins\\none.cjstyles",
          TestPaths::Executable_Folder() + L"\\skins\\no_radio.cjstyles"}) {
        EXPECT_FALSE(manager->LoadSkin(path.c_str()));
        EXPECT_FALSE(manager->GetLoadError().empty());
        // SetUp had loaded a sound skin, so null on the first turn shows that a failed load also
        // drops the skin in use and does not go on with it.
        EXPECT_FALSE(manager->Current());
        ModalWatch watch;
        watch.Run([] { ::MessageBoxW(nullptr, L"Plain", L"Skin check", MB_OK); });
        ASSERT_TRUE(watch.seen) << Narrow(path);
        EXPECT_FALSE(Near(watch.On_Screen(2, 2), Background, 2)) << Narrow(path);
        EXPECT_FALSE(Slate_Caption(*watch.active, watch.client.top)) << Narrow(path);
    }
}

namespace {
// Fills the controls with what the tests count on: the second of three tabs chosen, the first item
// in both combo boxes, 40 lines in the long list, 20 in the memo and the progress bar at 50 of
// 100.
INT_PTR CALLBACK Controls_Dialog_Proc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        HWND tabs = ::GetDlgItem(dialog, IDC_SKIN_TABS);
        const wchar_t *names[] = {L"General", L"Lists", L"Schedule"};
        for (int index = 0; index < 3; ++index) {
            TCITEMW item = {};
            item.mask = TCIF_TEXT;
            // The field is not const because the same structure also serves to read text back;
            // inserting an item only reads it.
            item.pszText = const_cast<wchar_t *>(names[index]);
            ::SendMessageW(tabs, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
        }
        ::SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
        for (int id : {IDC_SKIN_COMBO, IDC_SKIN_COMBO_OFF}) {
            for (const wchar_t *text : {L"Daily", L"Weekly", L"Monthly"})
                ::SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            ::SendDlgItemMessageW(dialog, id, CB_SETCURSEL, 0, 0);
        }
        for (int line = 0; line < 40; ++line) {
            const std::wstring text = L"Line " + std::to_wstring(line);
            ::SendDlgItemMessageW(dialog, IDC_SKIN_LONG_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        std::wstring memo;
        for (int line = 0; line < 20; ++line)
            memo += L"Memo line " + std::to_wstring(line) + L"\r\n";
        ::SetDlgItemTextW(dialog, IDC_SKIN_MEMO, memo.c_str());
        ::SendDlgItemMessageW(dialog, IDC_SKIN_PROGRESS, PBM_SETRANGE32, 0, 100);
        ::SendDlgItemMessageW(dialog, IDC_SKIN_PROGRESS, PBM_SETPOS, 50, 0);
        return TRUE;
    }
    return FALSE;
}

HWND Open_Controls_Dialog()
{
    // The tab and progress classes have to be registered before the dialog is created, or
    // CreateDialogParamW fails on a control whose class is unknown.
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&classes);
    HWND dialog = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SKIN_CONTROLS), nullptr,
                                       Controls_Dialog_Proc, 0);
    if (dialog) {
        ::ShowWindow(dialog, SW_SHOWNA);
        ::UpdateWindow(dialog);
        TestMessages::Pump();
    }
    return dialog;
}

// a control's own vertical scroll bar, in its dialog's window coordinates, and its thumb
struct Bar_Place {
    RECT bar = {};
    // The thumb's two figures count from the bar's top, not the window's, and arrow is the height
    // of one arrow. With system arrows of 17, a bar 20 high gets min(17, 20 / 2) = 10. All stay
    // zero when there is no bar.
    int arrow = 0, thumb_top = 0, thumb_bottom = 0;
};
// Measures the bar as it stands now, so it has to be asked again after scrolling, resizing or
// adding lines. When the system gives no information the empty place goes back, and
// Expect_Skinned_Bar fails on its first check, as right is then not greater than left.
Bar_Place Vertical_Bar(HWND dialog, int id)
{
    Bar_Place place;
    SCROLLBARINFO info = {};
    info.cbSize = sizeof(info);
    if (!::GetScrollBarInfo(::GetDlgItem(dialog, id), OBJID_VSCROLL, &info))
        return place;
    RECT window;
    ::GetWindowRect(dialog, &window);
    place.bar = info.rcScrollBar;
    ::OffsetRect(&place.bar, -window.left, -window.top);
    // the arrows are square, and share out a bar too short for two; the bar's own figure is
    // not to be trusted (Wine gives the thumb's length there)
    place.arrow = std::min<int>(::GetSystemMetrics(SM_CYVSCROLL), (place.bar.bottom - place.bar.top) / 2);
    place.thumb_top = info.xyThumbTop;
    place.thumb_bottom = info.xyThumbBottom;
    return place;
}

// the middle row of the thumb and of the track well below it
void Expect_Skinned_Bar(const WindowPicture &picture, const Bar_Place &place, COLORREF thumb, COLORREF face,
                        const std::string &what)
{
    ASSERT_GT(place.bar.right, place.bar.left) << what;
    const int middle = (place.bar.left + place.bar.right) / 2;
    // Inset by 3 at the sides and 2 above and below, to stay clear of the thumb's edges. More than
    // two rows' worth of the colour must be there: in a bar 17 wide the rectangle is 11 wide, so
    // more than 22 pixels.
    RECT thumb_rows = {place.bar.left + 3, place.bar.top + place.thumb_top + 2, place.bar.right - 3,
                       place.bar.top + place.thumb_bottom - 2};
    EXPECT_GT(picture.Count(thumb_rows, thumb, 6), (thumb_rows.right - thumb_rows.left) * 2)
        << what << ": thumb " << std::hex << picture.At(middle, (thumb_rows.top + thumb_rows.bottom) / 2);
    const int after = place.bar.top + place.thumb_bottom + 2, arrow_top = place.bar.bottom - place.arrow;
    // With the thumb at or near the end there is too little track below it to judge, so that check
    // is left out.
    if (arrow_top - after > 2) {
        RECT track = {place.bar.left, after, place.bar.right, arrow_top - 1};
        EXPECT_GT(picture.Count(track, Track, 4), (track.right - track.left) * (track.bottom - track.top) / 2)
            << what << ": track " << std::hex << picture.At(middle, after + 1);
    }
    // The face has to fill over a third of the arrow's inside, as the glyph takes its share: a box
    // of 17 by 17 leaves 15 by 15 = 225 pixels, so more than 75.
    RECT arrow = {place.bar.left + 1, arrow_top + 1, place.bar.right - 1, place.bar.bottom - 1};
    EXPECT_GT(picture.Count(arrow, face, 6), (arrow.right - arrow.left) * (arrow.bottom - arrow.top) / 3)
        << what << ": arrow " << std::hex << picture.At(middle, arrow_top + 2);
}

// a control the program draws with a class of its own: solid red
template <class Wrapper>
class Own_Drawing : public Wrapper {
protected:
    // Fills the whole client area without calling the wrapper's OnPaint. BeginPaint also validates
    // the area; without it WM_PAINT would keep coming. The base is a template parameter, so m_hWnd
    // has to be reached through this.
    void OnPaint() override
    {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(this->m_hWnd, &paint);
        RECT client;
        ::GetClientRect(this->m_hWnd, &client);
        HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
        ::FillRect(dc, &client, red);
        ::DeleteObject(red);
        ::EndPaint(this->m_hWnd, &paint);
    }
};
using Own_Progress = Own_Drawing<CProgressCtrl>;

// bound to the framework's plain wrapper, the control still wears the skin (border at its
// left edge); bound to a class of the program's own, that class's drawing shows
template <class Wrapper>
void Expect_Left_To_Its_Class(HWND dialog, int id, const std::string &what)
{
    HWND control = ::GetDlgItem(dialog, id);
    const RECT place = Place_Of(dialog, id);
    const int middle = (place.top + place.bottom) / 2;
    {
        Wrapper plain;
        // The redraw after each binding makes the control paint through the class just attached
        // before the picture is taken. The plain wrapper is taken off again before the second
        // class goes on.
        ASSERT_TRUE(plain.SubclassWindow(control)) << what;
        ::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        WindowPicture screen(dialog, false);
        EXPECT_TRUE(Near(screen.At(place.left, middle), Edit_Border, 4))
            << what << " (plain) " << std::hex << screen.At(place.left, middle);
        plain.UnsubclassWindow();
    }
    Own_Drawing<Wrapper> own;
    ASSERT_TRUE(own.SubclassWindow(control)) << what;
    ::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    TestMessages::Pump();
    WindowPicture screen(dialog, false);
    // Read one pixel in from the left edge, since OnPaint fills the client area only and the
    // outermost column may lie outside it.
    EXPECT_TRUE(Near(screen.At(place.left + 1, middle), RGB(255, 0, 0), 4))
        << what << " (own) " << std::hex << screen.At(place.left + 1, middle);
    // printed, nothing of the skin's is put in the class's place
    WindowPicture printed(dialog, true);
    EXPECT_FALSE(Near(printed.At(place.left, middle), Edit_Border, 4))
        << what << " (own, printed) " << std::hex << printed.At(place.left, middle);
    own.UnsubclassWindow();
}
}

TEST_F(Skin, AComboBoxOrProgressBarTheProgramDrawsWithAClassOfItsOwnStaysItsOwn)
{
    HWND dialog = Open_Controls_Dialog();
    ASSERT_TRUE(dialog);
    Expect_Left_To_Its_Class<CComboBox>(dialog, IDC_SKIN_COMBO, "combo box");
    Expect_Left_To_Its_Class<CProgressCtrl>(dialog, IDC_SKIN_PROGRESS, "progress bar");
    ::DestroyWindow(dialog);
}

TEST_F(Skin, TabsComboBoxesScrollBarsAndProgressBarsWearTheSkin)
{
    HWND dialog = Open_Controls_Dialog();
    ASSERT_TRUE(dialog);
    WindowPicture printed(dialog, true);
    printed.Save(TestPaths::Executable_Folder() + L"\\skinned_controls.png");
    WindowPicture screen(dialog, false);
    screen.Save(TestPaths::Executable_Folder() + L"\\skinned_controls_screen.png");
    HWND tabs = ::GetDlgItem(dialog, IDC_SKIN_TABS);
    RECT window;
    ::GetWindowRect(dialog, &window);
    const RECT tab_control = Place_Of(dialog, IDC_SKIN_TABS);
    // TCM_GETITEMRECT answers in the tab control's client coordinates, so both rectangles are
    // shifted by the control's place in the window before a picture is read with them.
    RECT first = {}, chosen = {};
    ::SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    ::SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&chosen));
    ::OffsetRect(&first, tab_control.left, tab_control.top);
    ::OffsetRect(&chosen, tab_control.left, tab_control.top);
    const RECT combo = Place_Of(dialog, IDC_SKIN_COMBO), combo_off = Place_Of(dialog, IDC_SKIN_COMBO_OFF),
               progress = Place_Of(dialog, IDC_SKIN_PROGRESS);
    for (const WindowPicture *picture : {&printed, &screen}) {
        const std::string what = picture == &printed ? "printed" : "on screen";
        // an unchosen tab in the tab colour, the chosen one marked honey along its top, the
        // body's border below
        RECT inside_first = {first.left + 3, first.top + 3, first.left + 8, first.bottom - 3};
        EXPECT_GT(picture->Count(inside_first, Tab_Background, 4), 10) << what << ": tab " << std::hex
                                                                       << picture->At(first.left + 4, first.top + 4);
        // The mark is looked for in the two rows above the rectangle the control reports, as a
        // chosen tab stands a little higher than the others. More than one full row's width of it
        // must be honey.
        RECT chosen_top = {chosen.left + 4, chosen.top - 2, chosen.right - 4, chosen.top};
        EXPECT_GT(picture->Count(chosen_top, Bar, 8), (chosen_top.right - chosen_top.left)) << what << ": chosen tab";
        EXPECT_TRUE(Near(picture->At(tab_control.left, tab_control.bottom - 4), Edit_Border, 4))
            << what << ": tab body " << std::hex << picture->At(tab_control.left, tab_control.bottom - 4);
        // the combo box's border and its drop button's face
        EXPECT_TRUE(Near(picture->At(combo.left, (combo.top + combo.bottom) / 2), Edit_Border, 4))
            << what << ": combo border " << std::hex << picture->At(combo.left, (combo.top + combo.bottom) / 2);
        RECT button = {combo.right - 14, combo.top + 3, combo.right - 3, combo.bottom - 3};
        EXPECT_GT(picture->Count(button, Arrow_Face[0], 6), 20) << what << ": drop button";
        RECT button_off = {combo_off.right - 14, combo_off.top + 3, combo_off.right - 3, combo_off.bottom - 3};
        // The disabled and normal faces differ by 0, 2 and 6 in red, green and blue. Tolerances of
        // 3 and 2 keep them apart by the blue, so the first count finds the disabled look and the
        // second rules out the normal one.
        EXPECT_GT(picture->Count(button_off, Arrow_Face[3], 3), 20) << what << ": disabled drop button";
        EXPECT_EQ(picture->Count(button_off, Arrow_Face[0], 2), 0) << what << ": disabled drop button";
        // the long list's and the memo's scroll bars
        Expect_Skinned_Bar(*picture, Vertical_Bar(dialog, IDC_SKIN_LONG_LIST), Thumb, Arrow_Face[0], what + " list");
        // (an edit prints no frame of its own under Wine: its bar is looked at on the screen)
        if (picture == &screen)
            Expect_Skinned_Bar(*picture, Vertical_Bar(dialog, IDC_SKIN_MEMO), Thumb, Arrow_Face[0], what + " memo");
        // half the bar filled in honey, the rest the track
        const int middle = (progress.top + progress.bottom) / 2, width = progress.right - progress.left;
        // The position is 50 of 100, so a quarter along lies in the filled half and three quarters
        // along in the empty one.
        EXPECT_TRUE(Near(picture->At(progress.left + width / 4, middle), Bar, 4))
            << what << ": progress " << std::hex << picture->At(progress.left + width / 4, middle);
        EXPECT_TRUE(Near(picture->At(progress.left + width * 3 / 4, middle), Track, 4))
            << what << ": progress track " << std::hex << picture->At(progress.left + width * 3 / 4, middle);
        EXPECT_TRUE(Near(picture->At(progress.left, middle), Edit_Border, 4)) << what << ": progress border";
    }
    ::DestroyWindow(dialog);
}

TEST_F(Skin, TheNewControlsShowHoverPressedFocusedAndDisabledStates)
{
    HWND dialog = Open_Controls_Dialog();
    ASSERT_TRUE(dialog);
    HWND tabs = ::GetDlgItem(dialog, IDC_SKIN_TABS), combo = ::GetDlgItem(dialog, IDC_SKIN_COMBO),
         list = ::GetDlgItem(dialog, IDC_SKIN_LONG_LIST);
    const RECT tab_control = Place_Of(dialog, IDC_SKIN_TABS), combo_place = Place_Of(dialog, IDC_SKIN_COMBO);
    // Here first stays in the tab control's own coordinates, because the mouse message below needs
    // them, and the control's place is added only when the picture is read; chosen is shifted at
    // once.
    RECT first = {}, chosen = {};
    ::SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    ::SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&chosen));
    ::OffsetRect(&chosen, tab_control.left, tab_control.top);
    // focused, the chosen tab shows the focus rectangle's dark dots round its text
    ::SetFocus(combo);
    ::SendMessageW(tabs, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // The tab's text is dark as well, so dark pixels are counted without the focus first, and the
    // focused count must beat that by more than 20. The message above clears the hidden-focus
    // state, under which the dots would not be drawn.
    int ink_unfocused = 0;
    {
        WindowPicture screen(dialog, false);
        ink_unfocused = screen.Count(chosen, RGB(32, 32, 32), 32);
    }
    ::SetFocus(tabs);
    {
        WindowPicture screen(dialog, false);
        EXPECT_GT(screen.Count(chosen, RGB(32, 32, 32), 32), ink_unfocused + 20) << "focused tab";
    }
    ::SetFocus(combo);
    // the mouse over the first tab lights it
    ::SendMessageW(tabs, WM_MOUSEMOVE, 0, MAKELPARAM(first.left + 5, first.top + 5));
    {
        WindowPicture screen(dialog, false);
        RECT inside = {tab_control.left + first.left + 3, tab_control.top + first.top + 3,
                       tab_control.left + first.left + 8, tab_control.top + first.bottom - 3};
        EXPECT_GT(screen.Count(inside, Tab_Hover, 4), 10) << "hover tab";
    }
    ::SendMessageW(tabs, WM_MOUSELEAVE, 0, 0);
    // over the combo box, its button lights; dropped, it shows pressed; focused, its border
    RECT button = {combo_place.right - 14, combo_place.top + 3, combo_place.right - 3, combo_place.bottom - 3};
    ::SendMessageW(combo, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    {
        WindowPicture screen(dialog, false);
        // The message put the mouse at (5, 5), at the other end of the box from the button, which
        // lights all the same: hover belongs to the whole box.
        EXPECT_GT(screen.Count(button, Arrow_Face[1], 6), 20) << "hover drop button";
    }
    ::SendMessageW(combo, WM_MOUSELEAVE, 0, 0);
    ::SetFocus(combo);
    ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    TestMessages::Pump();
    {
        WindowPicture screen(dialog, false);
        EXPECT_GT(screen.Count(button, Arrow_Face[2], 6), 20) << "pressed drop button";
        EXPECT_TRUE(Near(screen.At(combo_place.left, (combo_place.top + combo_place.bottom) / 2), Edit_Border_Focus, 4));
        // the drop list: the skin's border round it, its own scroll bar in the skin
        COMBOBOXINFO info = {};
        // GetComboBoxInfo refuses a structure whose size is not set. The drop list is a window of
        // its own outside the dialog, so it gets its own picture, with places counted from its own
        // corner.
        info.cbSize = sizeof(info);
        ASSERT_TRUE(::GetComboBoxInfo(combo, &info));
        WindowPicture drop(info.hwndList, true);
        EXPECT_TRUE(Near(drop.At(0, drop.Height() / 2), Edit_Border, 4)) << std::hex << drop.At(0, drop.Height() / 2);
    }
    ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    TestMessages::Pump();
    {
        // focused and closed: the chosen item marked in the skin's selection colour
        WindowPicture screen(dialog, false);
        RECT item = {combo_place.left + 4, combo_place.top + 4, combo_place.left + 30, combo_place.bottom - 4};
        EXPECT_GT(screen.Count(item, Bar, 8), 40) << "focused combo box";
    }
    // the mouse over the list's thumb lights it
    const Bar_Place bar = Vertical_Bar(dialog, IDC_SKIN_LONG_LIST);
    RECT window;
    ::GetWindowRect(dialog, &window);
    // WM_NCMOUSEMOVE carries screen coordinates, so the dialog's corner is added back to the
    // thumb's place. HTVSCROLL beside it says that the mouse is on the vertical bar.
    POINT on_thumb = {window.left + (bar.bar.left + bar.bar.right) / 2,
                      window.top + bar.bar.top + (bar.thumb_top + bar.thumb_bottom) / 2};
    ::SendMessageW(list, WM_NCMOUSEMOVE, HTVSCROLL, MAKELPARAM(on_thumb.x, on_thumb.y));
    {
        WindowPicture screen(dialog, false);
        Expect_Skinned_Bar(screen, bar, Thumb_Hover, Arrow_Face[0], "hover thumb");
    }
    ::SendMessageW(list, WM_NCMOUSELEAVE, 0, 0);
    // disabled: the arrows in their disabled look, no thumb
    ::EnableWindow(list, FALSE);
    TestMessages::Pump();
    {
        WindowPicture screen(dialog, false);
        RECT arrow = {bar.bar.left + 1, bar.bar.bottom - bar.arrow + 1, bar.bar.right - 1, bar.bar.bottom - 1};
        EXPECT_GT(screen.Count(arrow, Arrow_Face[3], 3), (arrow.right - arrow.left) * (arrow.bottom - arrow.top) / 3)
            << "disabled arrow " << std::hex << screen.At(arrow.left + 1, arrow.top + 1);
    }
    ::DestroyWindow(dialog);
}

// Beside a long thumb (a list a little longer than its window, as the folder picker's tree
// often is) the arrows keep the size of their cells at the bar's two ends: the thumb and the
// track show right after them, never a glyph drawn out over half the bar.
TEST_F(Skin, AScrollBarsArrowsKeepTheirSizeBesideALongThumb)
{
    HWND dialog = Open_Controls_Dialog();
    ASSERT_TRUE(dialog);
    HWND list = ::GetDlgItem(dialog, IDC_SKIN_LONG_LIST);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // as tall as a folder picker's tree
    RECT place;
    ::GetWindowRect(list, &place);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&place), 2);
    ::MoveWindow(list, place.left, 4, place.right - place.left, 180, TRUE);
    RECT client;
    ::GetClientRect(list, &client);
    // At least 1, because this divides the client height below and a failed LB_GETITEMHEIGHT
    // answers -1.
    const int line = std::max(1, static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
    // Just more lines than fit: with a client area 176 high and lines of 13, 176 / 13 + 1 = 14
    // lines, one over the 13 that fit whole. The thumb then takes up nearly all of the track.
    for (int i = 0; i < client.bottom / line + 1; ++i)
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"A line"));
    TestMessages::Pump();
    for (bool scrolled : {false, true}) {
        SCOPED_TRACE(scrolled ? "scrolled to the end" : "at the top");
        if (scrolled) {
            ::SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
            TestMessages::Pump();
        }
        const Bar_Place bar = Vertical_Bar(dialog, IDC_SKIN_LONG_LIST);
        const int length = bar.bar.bottom - bar.bar.top, cell = Arrow_Cell;
        // Checks the test's own setup: unless the thumb is longer than both arrows together, the
        // case this test is about has not come up.
        ASSERT_GT(bar.thumb_bottom - bar.thumb_top, 2 * bar.arrow) << "the thumb is not long: nothing to see";
        WindowPicture screen(dialog, false);
        screen.Save(TestPaths::Executable_Folder() + (scrolled ? L"\\skinned_long_thumb_end.png"
                                                               : L"\\skinned_long_thumb.png"));
        const int middle = (bar.bar.left + bar.bar.right) / 2;
        // the first few rows past each arrow: the thumb or the track, not an arrow's face
        for (const int from : {bar.bar.top + bar.arrow + 1, bar.bar.bottom - bar.arrow - 7}) {
            // The first strip begins one row past the top arrow. The second starts 7 rows above
            // the bottom arrow and is 6 high, so it ends one row short of it.
            const RECT after = {bar.bar.left + 3, from, bar.bar.right - 3, from + 6};
            EXPECT_EQ(screen.Count(after, Arrow_Face[0], 3), 0)
                << "an arrow drawn past its size at " << from - bar.bar.top << " of " << length << ": " << std::hex
                << screen.At(middle, from + 2);
        }
        // the first arrow's glyph pixel for pixel as its cell holds it: drawn at its size
        {
            std::wstring error;
            auto skin = Skin_File::Load(TestSkin::File(), error);
            ASSERT_TRUE(skin) << Narrow(error);
            HDC screen_dc = ::GetDC(nullptr);
            HDC cell_dc = ::CreateCompatibleDC(screen_dc);
            // Made from the screen's DC: a fresh memory DC holds a one-bit bitmap, and a bitmap
            // compatible with that would have no colours.
            HBITMAP bitmap = ::CreateCompatibleBitmap(screen_dc, Arrow_Cell, Arrow_Cell);
            HGDIOBJ old = ::SelectObject(cell_dc, bitmap);
            const RECT all = {0, 0, Arrow_Cell, Arrow_Cell};
            ::FillRect(cell_dc, &all, skin->Brush_Of(Skin_File::SCROLLBAR));
            // Drawn over the scroll bar's brush, so a pixel the cell leaves unpainted is compared
            // as bar background and not as whatever a new bitmap holds.
            skin->Draw_Cell(cell_dc, Skin_File::SCROLL_ARROWS, Skin_File::STATE_NORMAL, Skin_File::ARROW_UP, all);
            // Expects the cell centred in the arrow's box: a bar 20 wide gives (20 - 16) / 2 = 2,
            // and one 17 wide gives 0 by whole-number division. If the bar's drawing places the
            // cell otherwise, this sum has to change with it.
            const int left = bar.bar.left + (bar.bar.right - bar.bar.left - Arrow_Cell) / 2,
                      top = bar.bar.top + (bar.arrow - Arrow_Cell) / 2;
            // Counts the pixels that are off by more than the tolerance of 8. Up to 16 of the 256
            // may be; more than that means the glyph was not drawn at this size and place.
            int different = 0;
            for (int y = 0; y < Arrow_Cell; ++y)
                for (int x = 0; x < Arrow_Cell; ++x)
                    different += !Near(screen.At(left + x, top + y), ::GetPixel(cell_dc, x, y), 8);
            ::SelectObject(cell_dc, old);
            ::DeleteObject(bitmap);
            ::DeleteDC(cell_dc);
            ::ReleaseDC(nullptr, screen_dc);
            EXPECT_LE(different, Arrow_Cell) << "the arrow's glyph is drawn out of its size";
        }
        // each arrow's face at its end, as large as its cell (or the box the system gives)
        for (const int top : {bar.bar.top, bar.bar.bottom - bar.arrow}) {
            // Counts the rows of the arrow's box that hold any of the face colour. A cell of 16 in
            // a box of 17 must give 14 to 16: two rows may lack it, and a seventeenth would mean
            // that the cell was stretched.
            int rows = 0;
            for (int y = top; y < top + bar.arrow; ++y) {
                const RECT row = {bar.bar.left, y, bar.bar.right, y + 1};
                rows += screen.Count(row, Arrow_Face[0], 3) > 0;
            }
            EXPECT_GE(rows, std::min(cell, bar.arrow) - 2) << "the arrow at " << top - bar.bar.top;
            EXPECT_LE(rows, std::min(cell, bar.arrow)) << "the arrow at " << top - bar.bar.top;
        }
    }
    ::DestroyWindow(dialog);
}

TEST_F(Skin, KeysWheelAndScrollingWorkOnTheSkinnedControlsAndTheBarsFollow)
{
    HWND dialog = Open_Controls_Dialog();
    ASSERT_TRUE(dialog);
    HWND tabs = ::GetDlgItem(dialog, IDC_SKIN_TABS), combo = ::GetDlgItem(dialog, IDC_SKIN_COMBO),
         list = ::GetDlgItem(dialog, IDC_SKIN_LONG_LIST);
    ::SetFocus(combo);
    ::SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
    // Item 0 was chosen when the dialog was filled, so one Down gives 1; the tabs below start at
    // 1, and Right gives 2.
    EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    ::SetFocus(tabs);
    ::SendMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
    // each way of scrolling moves the list, and the screen shows the skin's thumb where it now is
    const struct {
        // The moves run in this order on one list, each starting where the one before left it.
        // LB_ADDSTRING only marks the special case in the loop, and its wParam is not used.
        const char *what;
        UINT message;
        WPARAM wParam;
    } moves[] = {
        {"page down", WM_VSCROLL, SB_PAGEDOWN},
        {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA))},
        {"thumb dragged", WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 20)},
        {"key", WM_KEYDOWN, VK_END},
        {"items added", LB_ADDSTRING, 0},
    };
    ::SetFocus(list);
    for (const auto &move : moves) {
        const LRESULT top = ::SendMessageW(list, LB_GETTOPINDEX, 0, 0);
        const Bar_Place before = Vertical_Bar(dialog, IDC_SKIN_LONG_LIST);
        // WM_MOUSEWHEEL carries the pointer in screen coordinates, which GetWindowRect gives
        // directly; the other scrolling messages are sent with 0 there.
        RECT window;
        ::GetWindowRect(list, &window);
        if (move.message == LB_ADDSTRING) {
            // many more lines: the thumb shrinks and the list stays where it was
            for (int line = 0; line < 60; ++line)
                ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Added line"));
            TestMessages::Pump();
            EXPECT_EQ(::SendMessageW(list, LB_GETTOPINDEX, 0, 0), top);
        } else {
            ::SendMessageW(list, move.message, move.wParam,
                           move.message == WM_MOUSEWHEEL ? MAKELPARAM(window.left + 5, window.top + 5) : 0);
            EXPECT_NE(::SendMessageW(list, LB_GETTOPINDEX, 0, 0), top) << move.what;
        }
        // Measured after the move, so the picture is compared with where the system now has the
        // thumb, and a bar left painted in its old state can show up.
        const Bar_Place after = Vertical_Bar(dialog, IDC_SKIN_LONG_LIST);
        // the system sets and draws the bar again for new lines, though its thumb may stay
        if (move.message != LB_ADDSTRING) {
            EXPECT_TRUE(after.thumb_top != before.thumb_top || after.thumb_bottom != before.thumb_bottom)
                << move.what << ": the thumb stays at " << after.thumb_top << ".." << after.thumb_bottom;
        }
        WindowPicture screen(dialog, false);
        Expect_Skinned_Bar(screen, after, Thumb, Arrow_Face[0], move.what);
    }
    ::DestroyWindow(dialog);
}

TEST_F(Skin, AProgressBarTheProgramDrawsStaysItsOwnAndAMarqueeRuns)
{
    HWND dialog = Open_Controls_Dialog();
    ASSERT_TRUE(dialog);
    const RECT progress = Place_Of(dialog, IDC_SKIN_PROGRESS), marquee = Place_Of(dialog, IDC_SKIN_MARQUEE);
    const int middle = (progress.top + progress.bottom) / 2, width = progress.right - progress.left;
    HWND bar = ::GetDlgItem(dialog, IDC_SKIN_PROGRESS);
    {
        // the framework's plain wrapper changes nothing
        CProgressCtrl plain;
        ASSERT_TRUE(plain.SubclassWindow(bar));
        ::RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        WindowPicture screen(dialog, false);
        EXPECT_TRUE(Near(screen.At(progress.left + width / 4, middle), Bar, 4));
        plain.UnsubclassWindow();
    }
    {
        Own_Progress own;
        ASSERT_TRUE(own.SubclassWindow(bar));
        ::RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ::SendMessageW(bar, PBM_SETPOS, 60, 0);
        // Lets a paint asked for by the new position run, so the class is seen to keep its drawing
        // beyond the forced redraw. Three quarters along lies past 60 as well as past 50, so the
        // skin would show its track there and not red.
        TestMessages::Pump();
        WindowPicture screen(dialog, false);
        EXPECT_TRUE(Near(screen.At(progress.left + width * 3 / 4, middle), RGB(255, 0, 0), 4))
            << std::hex << screen.At(progress.left + width * 3 / 4, middle);
        // it prints as it printed before the skin: nothing of the skin's is put over it
        WindowPicture printed(dialog, true);
        EXPECT_FALSE(Near(printed.At(progress.left + width / 4, middle), Bar, 4));
        EXPECT_FALSE(Near(printed.At(progress.left + width * 3 / 4, middle), Track, 4));
        EXPECT_FALSE(Near(printed.At(progress.left, middle), Edit_Border, 4));
        own.UnsubclassWindow();
    }
    HWND running = ::GetDlgItem(dialog, IDC_SKIN_MARQUEE);
    ::SendMessageW(running, PBM_SETMARQUEE, TRUE, 10);
    const RECT inside = {marquee.left + 2, marquee.top + 2, marquee.right - 2, marquee.bottom - 2};
    int moving = 0;
    std::set<int> places;
    std::string seen;
    // Three looks, each after 150 ms in which messages are pumped, so that timer and paint
    // messages can reach the marquee before its picture is taken.
    for (int look = 0; look < 3; ++look) {
        const DWORD until = ::GetTickCount() + 150;
        while (::GetTickCount() < until) {
            TestMessages::Pump();
            ::Sleep(5);
        }
        WindowPicture screen(dialog, false);
        const int lit = screen.Count(inside, Bar, 4);
        // the block is there, and not where it was
        int left = -1;
        for (int x = inside.left; x < inside.right && left < 0; ++x)
            if (Near(screen.At(x, (inside.top + inside.bottom) / 2), Bar, 4))
                left = x;
        seen += std::to_string(lit) + "@" + std::to_string(left) + " ";
        moving += lit > 0 ? 1 : 0;
        places.insert(left);
    }
    EXPECT_EQ(moving, 3) << seen;
    // Two different places out of three are enough, as the block may come round to one it has been
    // at: 12, 57, 12 counts as 2. The check above asks in addition that honey was seen at each
    // look.
    EXPECT_GE(places.size(), 2u) << seen;
    ::SendMessageW(running, PBM_SETMARQUEE, FALSE, 0);
    ::DestroyWindow(dialog);
}
