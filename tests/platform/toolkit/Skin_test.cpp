// The skin file's checks, and the skin on the dialogs and message boxes the process opens:
// caption, frame, background and standard controls, with owner-drawn controls, the client
// size and the keyboard left as they were.
#include <gtest/gtest.h>

#include "CXTPSkinManager.h"
#include "ModalWatch.h"
#include "Skin_File.h"
#include "TestMessages.h"
#include "TestPaths.h"
#include "TestSkin.h"

#include <string>
#include <thread>

namespace {
const COLORREF Background = RGB(0xF7, 0xF5, 0xF0);
const COLORREF Frame_Edge = RGB(28, 30, 36);
const COLORREF Honey = RGB(236, 178, 52);
const COLORREF Default_Border = RGB(204, 128, 16);
const COLORREF Button_Border = RGB(160, 152, 138);
const COLORREF Disabled_Border = RGB(204, 200, 194);
const COLORREF Pressed_Border = RGB(196, 140, 30);
const COLORREF Group_Line = RGB(0xD6, 0xCC, 0xBB);
const COLORREF Group_Text = RGB(0xB8, 0x50, 0x00);
const COLORREF Edit_Border = RGB(0xB4, 0xAC, 0x9E);
const COLORREF Box_Border = RGB(140, 132, 118);

std::string Narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

bool Near(COLORREF a, COLORREF b, int tolerance = 12)
{
    return a != CLR_INVALID && std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// the caption bar's slate, active (darker) or inactive (greyer)
bool Slate(COLORREF colour)
{
    return colour != CLR_INVALID && GetRValue(colour) < 150 && GetGValue(colour) < 150 && GetBValue(colour) < 160 &&
           GetBValue(colour) >= GetRValue(colour) + 6;
}

// the caption bar is slate where neither its text nor its buttons stand: most of a line across it
bool Slate_Caption(const WindowPicture &picture, int caption_height)
{
    int slate = 0;
    for (int x = 0; x < picture.Width(); ++x)
        slate += Slate(picture.At(x, caption_height / 2)) ? 1 : 0;
    return slate * 2 >= picture.Width();
}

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
        const WindowPicture &picture = *watch.active;
        const int middle = picture.Width() / 2, caption_middle = watch.client.top / 2;
        EXPECT_TRUE(Slate_Caption(picture, watch.client.top)) << what << ": caption " << std::hex
                                                               << picture.At(middle, caption_middle);
        EXPECT_TRUE(Slate_Caption(*watch.printed, watch.client.top)) << what << ": inactive caption";
        // the honey line under the caption bar
        RECT under = {middle - 20, watch.client.top - 3, middle + 20, watch.client.top};
        EXPECT_GT(picture.Count(under, Honey, 30), 20) << what << ": the line under the caption";
        EXPECT_TRUE(Near(picture.At(0, picture.Height() / 2), Frame_Edge)) << what << ": frame";
        // caption text in white on the bar
        RECT text = {watch.client.left, 2, middle, watch.client.top - 2};
        EXPECT_GT(picture.Count(text, RGB(255, 255, 255), 20), 8) << what << ": caption text";
        EXPECT_TRUE(Near(watch.On_Screen(2, 2), Background, 2)) << what << ": background";
    }

    CXTPSkinManager *manager = nullptr;
};

// the owner-drawn button of the test dialog, drawn by the dialog in red
int owner_draws = 0;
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
    };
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
    std::thread([&watch] {
        watch.Run([] { ::MessageBoxW(nullptr, L"From a worker", L"Skin check", MB_OK | MB_ICONWARNING); });
    }).join();
    ASSERT_TRUE(watch.seen);
    Expect_Skinned_Frame(watch, "a worker's message box");
}

TEST_F(Skin, KeysWorkInASkinnedBoxAsBefore)
{
    ModalWatch watch;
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
    manager->SetApplyOptions(manager->GetApplyOptions() | xtpSkinApplyFrame);
    ASSERT_TRUE(watch.seen);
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
        EXPECT_FALSE(manager->Current());
        ModalWatch watch;
        watch.Run([] { ::MessageBoxW(nullptr, L"Plain", L"Skin check", MB_OK); });
        ASSERT_TRUE(watch.seen) << Narrow(path);
        EXPECT_FALSE(Near(watch.On_Screen(2, 2), Background, 2)) << Narrow(path);
        EXPECT_FALSE(Slate_Caption(*watch.active, watch.client.top)) << Narrow(path);
    }
}
