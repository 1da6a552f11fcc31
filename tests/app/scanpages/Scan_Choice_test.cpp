// The scan choice page over the real engine: the mask of its boxes, the scan it starts and
// posts, nothing started when no box is ticked or the engine is busy, the description of
// the label under the mouse, and a picture of the page.

#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "CDialogScanStepSelectOptions.h"
#include "Page_Host.h"
#include "Scan_Categories.h"
#include "TestPaths.h"

namespace {
// Sends what a real button sends its parent on a click: the id and BN_CLICKED in wparam, the
// control's window in lparam. The call returns when the page has handled it.
void Press(CWnd &page, int id)
{
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
}

// The page under test with its message to the user recorded instead of shown, so a refusal can be
// checked and no box waits for an answer.
class Watched_Choice : public CDialogScanStepSelectOptions {
public:
    using CDialogScanStepSelectOptions::CDialogScanStepSelectOptions;
    std::vector<std::wstring> messages;

protected:
    void Show_Message(const wchar_t *text) override { messages.push_back(text); }
};

class Scan_Choice : public testing::Test {
protected:
    // The engine reports to the host's window, so the host must exist first; the page is then made
    // as a child of that same window.
    void SetUp() override
    {
        data = TestPaths::Make_Scratch_Folder(L"hk_scan_choice");
        engine.reset(new AsCore(&language));
        engine->Set_App_Data_Folder(data.c_str());
        engine->Set_Window(host.window);
        ASSERT_TRUE(page.Create(IDD_SCAN_OPTIONS_TEMPLATE, &host.host));
        page.MoveWindow(0, 0, 710, 345);
        page.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The page's window goes first, then the engine, and the data folder last, because the
        // engine was given that folder to work in.
        page.DestroyWindow();
        engine.reset();
        TestPaths::Remove_Tree(data);
    }
    // Clears the box of every choice before ticking the given ones, so the result does not depend
    // on what an earlier step left.
    void Tick_Only(const std::vector<int> &boxes)
    {
        for (const Scan_Categories::Choice &choice : Scan_Categories::Choices())
            page.CheckDlgButton(choice.check_box, BST_UNCHECKED);
        for (int box : boxes)
            page.CheckDlgButton(box, BST_CHECKED);
    }
    void Press_Scan() { page.SendMessage(WM_COMMAND, MAKEWPARAM(335, BN_CLICKED), 0); }

    static const UINT IDD_SCAN_OPTIONS_TEMPLATE = 114;
    // Declared before the engine and the page, which hold its address: members are destroyed in
    // reverse order, so the language outlives both.
    Test_Language language{AsLanguage_Manager::LANGUAGE_ENGLISH};
    std::wstring data;
    Page_Host host;
    std::unique_ptr<AsCore> engine;
    // This page has no engine. Tests that start a scan make a second page, named started, with the
    // fixture's engine.
    Watched_Choice page{&language, nullptr, nullptr};
};
}

TEST_F(Scan_Choice, EveryBoxIsTickedAtFirstAndTheTickedBoxesGiveTheMask)
{
    // 0xDFFF is the sixteen low bits without 0x2000, so with all boxes ticked bit 13 stays clear.
    EXPECT_EQ(0xDFFFu, page.Get_Mask());
    EXPECT_TRUE(Save_Png(page.m_hWnd, TestPaths::Executable_Folder() + L"\\scan_choice.png"));
    for (const Scan_Categories::Choice &choice : Scan_Categories::Choices()) {
        // One box at a time: the page's mask must equal that choice's own bits, which shows that
        // no box adds bits of another.
        Tick_Only({choice.check_box});
        EXPECT_EQ(choice.mask, page.Get_Mask()) << choice.check_box;
    }
    // These controls exist in the dialog, since GetDlgItem is used without a null check, but must
    // not show.
    for (int hidden : {868, 872, 874, 973, 979, 982, 382, 755, 510})
        EXPECT_FALSE(page.GetDlgItem(hidden)->IsWindowVisible()) << hidden;
}

TEST_F(Scan_Choice, NoBoxTickedTellsTheUserAndStartsNothing)
{
    Watched_Choice started(&language, engine.get(), nullptr);
    ASSERT_TRUE(started.Create(IDD_SCAN_OPTIONS_TEMPLATE, &host.host));
    for (const Scan_Categories::Choice &choice : Scan_Categories::Choices())
        started.CheckDlgButton(choice.check_box, BST_UNCHECKED);
    Press(started, 335);
    // Pumped before the count, so that a start message wrongly posted would be seen.
    TestMessages::Pump();
    ASSERT_EQ(1u, started.messages.size());
    EXPECT_EQ(std::wstring(language.Get_String(128)), started.messages[0]);
    EXPECT_EQ(0u, host.Count(1525));
    EXPECT_EQ(0, engine->job.load());
    started.DestroyWindow();
}

TEST_F(Scan_Choice, TheScanOfTheTickedCategoriesStartsAndIsPosted)
{
    Watched_Choice started(&language, engine.get(), nullptr);
    ASSERT_TRUE(started.Create(IDD_SCAN_OPTIONS_TEMPLATE, &host.host));
    for (const Scan_Categories::Choice &choice : Scan_Categories::Choices())
        started.CheckDlgButton(choice.check_box, BST_UNCHECKED);
    started.CheckDlgButton(320, BST_CHECKED);
    Press(started, 335);
    // Read right after the click: the scan is started within the button's handling, with the mask
    // of box 320 alone and the scan pages' common owner.
    EXPECT_EQ(static_cast<unsigned>(SCAN_FONTS), engine->scan_mask);
    EXPECT_EQ(CDialogScanStepSelectOptions::Job_Owner(), engine->Get_Job_Owner());
    ASSERT_TRUE(host.Wait_For_Job_End(120000));
    EXPECT_EQ(1u, host.Count(1525));
    EXPECT_TRUE(started.messages.empty());
    started.DestroyWindow();
}

TEST_F(Scan_Choice, AScanRefusedWhileAnotherJobRunsIsToldAndPostsNothing)
{
    Watched_Choice started(&language, engine.get(), nullptr);
    ASSERT_TRUE(started.Create(IDD_SCAN_OPTIONS_TEMPLATE, &host.host));
    // Only the address matters: it marks the job as belonging to some other page.
    static const char other_page = 0;
    // a scan of the file cleaner, paused before its first batch so that it is still running
    engine->Pause(true);
    ASSERT_TRUE(engine->Start_Scan(SCAN_IE_URL_HISTORY, &other_page));
    Press(started, 335);
    // A new page has its boxes ticked, so this message comes from the running job and not from an
    // empty choice.
    ASSERT_EQ(1u, started.messages.size());
    EXPECT_EQ(0u, host.Count(1525));
    EXPECT_EQ(&other_page, engine->Get_Job_Owner());
    // Released, stopped and waited for, so that no job is still running when TearDown destroys the
    // engine.
    engine->Pause(false);
    engine->Stop();
    host.Wait_For_Job_End(120000);
    started.DestroyWindow();
}

TEST_F(Scan_Choice, TheLabelUnderTheMouseIsDescribedAndLeavingItEmptiesTheArea)
{
    // Message 1524 carries the id of the label under the mouse: 321 shows string 113 and 1130
    // shows string 127, while id 0 means no label and empties the text.
    page.SendMessage(1524, 321, 0);
    EXPECT_EQ(std::wstring(language.Get_String(113)), page.GetDlgItemText(765).GetString());
    EXPECT_TRUE(Save_Png(page.m_hWnd, TestPaths::Executable_Folder() + L"\\scan_choice_hover.png"));
    page.SendMessage(1524, 0, 0);
    EXPECT_EQ(std::wstring(), page.GetDlgItemText(765).GetString());
    page.SendMessage(1524, 1130, 0);
    EXPECT_EQ(std::wstring(language.Get_String(127)), page.GetDlgItemText(765).GetString());
}

TEST_F(Scan_Choice, AClickOnACategoryLabelTogglesItsBoxAndTheMouseOverItDescribesIt)
{
    for (const Scan_Categories::Choice &choice : Scan_Categories::Choices()) {
        CWnd *label = page.GetDlgItem(choice.label);
        ASSERT_NE(nullptr, label) << choice.label;
        // A press and release inside the label make one click. The boxes start ticked, so the
        // first click clears the box and the second ticks it again.
        label->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        label->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        EXPECT_EQ(BST_UNCHECKED, page.IsDlgButtonChecked(choice.check_box)) << choice.label;
        label->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        label->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        EXPECT_EQ(BST_CHECKED, page.IsDlgButtonChecked(choice.check_box)) << choice.label;
    }
    // Here the label itself must notice the mouse and tell the page; string 114 belongs to label
    // 323.
    page.GetDlgItem(323)->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    TestMessages::Pump();
    EXPECT_EQ(std::wstring(language.Get_String(114)), page.GetDlgItemText(765).GetString());
    // the introduction is no hover label
    page.GetDlgItem(504)->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    TestMessages::Pump();
    // The text of label 323 is still there, so moving over control 504 neither described it nor
    // emptied the area.
    EXPECT_EQ(std::wstring(language.Get_String(114)), page.GetDlgItemText(765).GetString());
}

TEST_F(Scan_Choice, EnterAndEscapeNeverHideThePage)
{
    // Enter and Escape reach a dialog as IDOK and IDCANCEL. A handler that passed them to
    // EndDialog would hide the page.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    Press(page, 335);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    TestMessages::Pump();
    EXPECT_TRUE(page.IsWindowVisible());
}

namespace {
// the pixels of a control as it shows now
std::vector<COLORREF> Pixels_Of(CWnd &control)
{
    // The pixels are read from the window's own surface, so the control must be painted before the
    // reading starts.
    control.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    TestMessages::Pump();
    CRect client;
    control.GetClientRect(&client);
    HDC dc = ::GetDC(control.m_hWnd);
    std::vector<COLORREF> pixels;
    // Every second pixel in both directions, a quarter of the face, is enough to tell two captions
    // apart.
    for (int y = 0; y < client.Height(); y += 2)
        for (int x = 0; x < client.Width(); x += 2)
            pixels.push_back(::GetPixel(dc, x, y));
    ::ReleaseDC(control.m_hWnd, dc);
    return pixels;
}
}

TEST_F(Scan_Choice, TheScanButtonsFaceCarriesTheCaptionOfTheLanguage)
{
    PngButton &button = page.Scan_Button();
    const std::vector<COLORREF> english = Pixels_Of(button);
    // a face drawn from the pictures, a green button
    size_t green = 0;
    // Counts a pixel as green when its green part is more than 40 above both red and blue; each
    // true adds 1.
    for (COLORREF pixel : english)
        green += GetGValue(pixel) > GetRValue(pixel) + 40 && GetGValue(pixel) > GetBValue(pixel) + 40;
    EXPECT_GT(green, english.size() / 3);
    language.Set_Language(AsLanguage_Manager::LANGUAGE_GERMAN);
    const std::vector<COLORREF> german = Pixels_Of(button);
    EXPECT_NE(english, german);
    language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
    EXPECT_NE(german, Pixels_Of(button));
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    // Back in English the face must match the first one pixel for pixel, so nothing of the other
    // captions remains.
    EXPECT_EQ(english, Pixels_Of(button));
}
