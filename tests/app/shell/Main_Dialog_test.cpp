// The main window's close paths, tray commands and language step, on a window made from
// its own template, with the exit question and the end of the dialog answered here.

#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "CVELDRegistryCleanerDlg.h"
#include "CMessageBox.h"
#include "ControlHost.h"
#include "WindowPicture.h"
#include "CPromtUpdate.h"
#include "FileCleanerLocations.h"
#include "filecleaner_ids.h"
#include "Main_Dialog_Messages.h"
#include "Refused_Shell_Token.h"
#include "Web_Link.h"
#include "ProgramIdentity.h"
#include "Registry_Link.h"
#include "Registry_Without_Links.h"
#include "Running_Copy.h"
#include "StartupFunctions.h"
#include "TestMachineSettings.h"
#include "TestMessages.h"
#include "TestPaths.h"
#include "resource.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <commdlg.h>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {
class Test_Main_Dialog : public CVELDRegistryCleanerDlg {
public:
    using CVELDRegistryCleanerDlg::CVELDRegistryCleanerDlg;
    int answer = IDNO;
    int questions = 0;
    bool last_standard = false;
    bool ended = false;
    // the question is put by the window itself and answered on screen
    bool real_question = false;
    using CVELDRegistryCleanerDlg::PreTranslateMessage;
    // the update service and its dialogs stood in for: -1 the button, 0 or 1 a check
    bool stand_in_update = true;
    bool accept_download = false;
    std::vector<int> update_calls;
    // what the window told the user in its box
    std::vector<std::wstring> told;

protected:
    void Tell(const std::wstring &text) override { told.push_back(text); }
    void Check_For_Update(bool automatic) override
    {
        if (!stand_in_update) {
            CVELDRegistryCleanerDlg::Check_For_Update(automatic);
            return;
        }
        update_calls.push_back(automatic ? 1 : 0);
        if (accept_download)
            End_For_Update();
    }
    void Run_Update_Button() override
    {
        if (!stand_in_update) {
            CVELDRegistryCleanerDlg::Run_Update_Button();
            return;
        }
        update_calls.push_back(-1);
    }
    int Ask_Exit(bool standard_box) override
    {
        ++questions;
        last_standard = standard_box;
        if (real_question)
            return CVELDRegistryCleanerDlg::Ask_Exit(standard_box);
        return answer;
    }
    void End_Main_Dialog() override { ended = true; }
};

void Set_Dword(const wchar_t *name, DWORD value)
{
    HKEY key = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr);
    ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    ::RegCloseKey(key);
}

void Set_Text(const wchar_t *name, const wchar_t *value)
{
    HKEY key = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr);
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value),
                     static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
}

// the results page's lit tab and the navigation row's: the view shown and the Report tab
void Expect_Report_Tabs(CVELDRegistryCleanerDlg &dialog, int lit)
{
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_EQ(tab == lit ? CTabButtonEx::SELECTED : CTabButtonEx::NORMAL, dialog.results.Tab(tab).Get_State())
            << "results tab " << tab;
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(page == ID_PAGE_REPORT ? CTabButton::SELECTED : CTabButton::NORMAL,
                  dialog.Tab_Of_Page(page)->Get_State())
            << "page " << page;
}

void Delete_Value(const wchar_t *name)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key, name);
        ::RegCloseKey(key);
    }
}

class MainDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const wchar_t *name :
             {L"closeMode", L"minimzeMode", L"Tray", L"hwnd", L"update_auto_check", L"update_service", L"Language"})
            Delete_Value(name);
        TestMachineSettings::Remove(L"update_service");
    }
    void TearDown() override
    {
        if (dialog && dialog->m_hWnd)
            dialog->DestroyWindow();
        dialog.reset();
        for (const wchar_t *name :
             {L"closeMode", L"minimzeMode", L"Tray", L"hwnd", L"update_auto_check", L"update_service", L"Language"})
            Delete_Value(name);
        TestMachineSettings::Remove(L"update_service");
    }
    void Open(bool stand_in_update = true, bool accept_download = false)
    {
        dialog = std::make_unique<Test_Main_Dialog>(&language, nullptr, nullptr);
        dialog->stand_in_update = stand_in_update;
        dialog->accept_download = accept_download;
        ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
        // the pages a visit would make, made at once for the tests of their behaviour
        dialog->Make_Every_Page();
        dialog->ShowWindow(SW_SHOW);
        TestMessages::Pump();
    }
    void Send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0)
    {
        ::SendMessageW(dialog->m_hWnd, message, wparam, lparam);
        TestMessages::Pump();
    }
    // a press and release on a control, as the mouse makes them
    void Click(HWND control)
    {
        ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        TestMessages::Pump();
    }

    Test_Language language{1};
    std::unique_ptr<Test_Main_Dialog> dialog;
};

TEST_F(MainDialog, WindowOfItsClassWritesItsHandleAndOnlyTheTabsOfBuiltPagesAreOn)
{
    Open();
    wchar_t class_name[64] = {};
    ::GetClassNameW(dialog->m_hWnd, class_name, 64);
    EXPECT_STREQ(ProgramIdentity::Main_Window_Class, class_name);
    DWORD stored = 0;
    DWORD size = sizeof(stored);
    ASSERT_EQ(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"hwnd",
                                            RRF_RT_REG_DWORD, nullptr, &stored, &size));
    EXPECT_EQ(dialog->m_hWnd, Running_Copy::Dword_To_Handle(stored));
    RECT window;
    ::GetWindowRect(dialog->m_hWnd, &window);
    EXPECT_EQ(800, window.right - window.left);
    EXPECT_EQ(600, window.bottom - window.top);
    for (int id : {IDC_TAB_SCAN, IDC_TAB_REPORT, IDC_TAB_FILE_CLEANER, IDC_TAB_APP_MANAGER, IDC_TAB_BACKUP})
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, id))) << id;
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_MAIN_SETTINGS)));
    // Enter and Escape never end it
    Send(WM_COMMAND, IDOK);
    Send(WM_COMMAND, IDCANCEL);
    EXPECT_FALSE(dialog->ended);
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
    // an unknown page changes nothing
    int mode = dialog->Get_Mode();
    Send(WM_GO_TO_PAGE, 6);
    EXPECT_EQ(mode, dialog->Get_Mode());
}

TEST_F(MainDialog, TheFirstViewsPagesAreMadeAtTheStartAndEveryOtherOneWhenFirstAskedFor)
{
    dialog = std::make_unique<Test_Main_Dialog>(&language, nullptr, nullptr);
    ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
    dialog->ShowWindow(SW_SHOW);
    TestMessages::Pump();
    EXPECT_NE(nullptr, dialog->scan_options.m_hWnd);
    EXPECT_NE(nullptr, dialog->scan_progress.m_hWnd);
    EXPECT_TRUE(dialog->scan_options.IsWindowVisible());
    for (CWnd *page : {static_cast<CWnd *>(&dialog->results), static_cast<CWnd *>(&dialog->file_cleaner),
                       static_cast<CWnd *>(&dialog->backup_page), static_cast<CWnd *>(&dialog->app_manager),
                       static_cast<CWnd *>(&dialog->history)})
        EXPECT_EQ(nullptr, page->m_hWnd) << typeid(*page).name();
    EXPECT_FALSE(dialog->settings && dialog->settings->m_hWnd);
    // their tabs are on all the same, and the first visit makes the one page asked for
    for (int id : {IDC_TAB_SCAN, IDC_TAB_REPORT, IDC_TAB_FILE_CLEANER, IDC_TAB_APP_MANAGER, IDC_TAB_BACKUP})
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, id))) << id;
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_MAIN_SETTINGS)));
    Send(WM_GO_TO_PAGE, ID_PAGE_REPORT);
    ASSERT_NE(nullptr, dialog->results.m_hWnd);
    EXPECT_TRUE(dialog->results.IsWindowVisible());
    EXPECT_FALSE(dialog->scan_options.IsWindowVisible());
    EXPECT_EQ(nullptr, dialog->file_cleaner.m_hWnd);
    EXPECT_EQ(nullptr, dialog->history.m_hWnd);
    Send(WM_GO_TO_PAGE, ID_PAGE_FILE_SCANNER);
    ASSERT_NE(nullptr, dialog->file_cleaner.m_hWnd);
    EXPECT_TRUE(dialog->file_cleaner.IsWindowVisible());
    EXPECT_FALSE(dialog->results.IsWindowVisible());
    Send(WM_TOGGLE_HISTORY, 2);
    ASSERT_NE(nullptr, dialog->history.m_hWnd);
    EXPECT_TRUE(dialog->history.IsWindowVisible());
    Send(WM_GO_TO_PAGE, ID_PAGE_SETTINGS);
    ASSERT_TRUE(dialog->settings && dialog->settings->m_hWnd);
    EXPECT_TRUE(dialog->settings->IsWindowVisible());
    EXPECT_EQ(nullptr, dialog->backup_page.m_hWnd);
    EXPECT_EQ(nullptr, dialog->app_manager.m_hWnd);
}

// The scan page a start does not show at once is made after the window: still there before
// the user's first click, and at once for whatever asks for it sooner.
TEST_F(MainDialog, TheScanPageMadeAfterTheWindowIsThereBeforeTheFirstClick)
{
    const int Progress_Bar = 364;
    dialog = std::make_unique<Test_Main_Dialog>(&language, nullptr, nullptr);
    ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
    ASSERT_NE(nullptr, dialog->scan_options.m_hWnd);
    EXPECT_EQ(nullptr, dialog->scan_progress.m_hWnd) << "the scan page was made before the window showed";
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_TAB_SCAN)));
    // the scan button's message, sent ahead of the queue
    ::SendMessageW(dialog->m_hWnd, WM_START_SCAN, 0, 0);
    ASSERT_NE(nullptr, dialog->scan_progress.m_hWnd);
    EXPECT_TRUE(dialog->scan_progress.IsWindowVisible());
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog->scan_progress.m_hWnd, Progress_Bar)));
    EXPECT_FALSE(dialog->scan_options.IsWindowVisible());
    dialog->DestroyWindow();

    // left alone, the window makes it before anything the user does reaches it
    dialog = std::make_unique<Test_Main_Dialog>(&language, nullptr, nullptr);
    ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
    dialog->ShowWindow(SW_SHOW);
    ::PostMessageW(dialog->m_hWnd, WM_START_SCAN, 0, 0);
    EXPECT_EQ(nullptr, dialog->scan_progress.m_hWnd);
    // everything queued before the click is handled, the click itself not yet
    MSG message;
    bool click_next = false;
    for (int i = 0; i < 1000 && !click_next && ::PeekMessageW(&message, dialog->m_hWnd, 0, 0, PM_NOREMOVE); ++i) {
        click_next = message.message == WM_START_SCAN;
        if (!click_next && ::PeekMessageW(&message, dialog->m_hWnd, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
    }
    ASSERT_TRUE(click_next);
    EXPECT_NE(nullptr, dialog->scan_progress.m_hWnd) << "the click came before the scan page";
    EXPECT_FALSE(dialog->scan_progress.IsWindowVisible());
    EXPECT_TRUE(dialog->scan_options.IsWindowVisible());
    TestMessages::Pump();
    EXPECT_TRUE(dialog->scan_progress.IsWindowVisible());
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog->scan_progress.m_hWnd, Progress_Bar)));
}

TEST_F(MainDialog, AScheduledStartScansAtOnceAndMakesTheScanChoiceWhenAskedFor)
{
    const int Progress_Bar = 364;
    Set_Dword(L"hwnd", 0);
    dialog = std::make_unique<Test_Main_Dialog>(&language, nullptr, nullptr);
    dialog->Set_Scheduled_Start(false);
    ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
    dialog->ShowWindow(SW_SHOW);
    TestMessages::Pump();
    ASSERT_NE(nullptr, dialog->scan_progress.m_hWnd);
    EXPECT_TRUE(dialog->scan_progress.IsWindowVisible());
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog->scan_progress.m_hWnd, Progress_Bar)));
    EXPECT_EQ(MODE_SCAN, dialog->Get_Mode());
    EXPECT_EQ(nullptr, dialog->scan_options.m_hWnd) << "the scan choice was made while the scan runs";
    // the Scan tab, and the scan page's own way back to the choice
    for (bool by_tab : {true, false}) {
        SCOPED_TRACE(by_tab ? "tab" : "page");
        if (by_tab) {
            Send(WM_GO_TO_PAGE, ID_PAGE_SCAN);
        } else {
            Send(WM_SHOW_SCAN_OPTIONS);
        }
        ASSERT_NE(nullptr, dialog->scan_options.m_hWnd);
        EXPECT_TRUE(dialog->scan_options.IsWindowVisible());
        EXPECT_FALSE(dialog->scan_progress.IsWindowVisible());
        dialog->DestroyWindow();
        Delete_Value(L"silent");
        dialog = std::make_unique<Test_Main_Dialog>(&language, nullptr, nullptr);
        dialog->Set_Scheduled_Start(false);
        ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
        dialog->ShowWindow(SW_SHOW);
        TestMessages::Pump();
        ASSERT_EQ(nullptr, dialog->scan_options.m_hWnd);
    }
    Delete_Value(L"silent");
}

TEST_F(MainDialog, TheHistoryToggleOpensThePaneBesideTheWindowAndClosesIt)
{
    Open();
    // away from the screen's corner, so that screen and client points differ
    ::SetWindowPos(dialog->m_hWnd, nullptr, 130, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    TestMessages::Pump();
    ASSERT_NE(nullptr, dialog->history.m_hWnd);
    ASSERT_FALSE(dialog->history.IsWindowVisible());
    RECT before = {};
    ::GetWindowRect(dialog->history.m_hWnd, &before);
    Send(WM_TOGGLE_HISTORY, 2);
    EXPECT_TRUE(dialog->history.IsWindowVisible());
    RECT window = {}, pane = {};
    ::GetWindowRect(dialog->m_hWnd, &window);
    ::GetWindowRect(dialog->history.m_hWnd, &pane);
    // its left edge at the window's right edge, its top at the window's top, its size kept
    EXPECT_EQ(window.right, pane.left);
    EXPECT_EQ(window.top, pane.top);
    EXPECT_EQ(before.right - before.left, pane.right - pane.left);
    EXPECT_EQ(before.bottom - before.top, pane.bottom - pane.top);
    Send(WM_TOGGLE_HISTORY, 2);
    EXPECT_FALSE(dialog->history.IsWindowVisible());
    // 1 shows it where it is, 0 hides it, other values do nothing
    Send(WM_TOGGLE_HISTORY, 1);
    EXPECT_TRUE(dialog->history.IsWindowVisible());
    Send(WM_TOGGLE_HISTORY, 7);
    EXPECT_TRUE(dialog->history.IsWindowVisible());
    Send(WM_TOGGLE_HISTORY, 0);
    EXPECT_FALSE(dialog->history.IsWindowVisible());
}

TEST_F(MainDialog, CloseToTrayHidesWithoutAQuestionButWmCloseStillAsks)
{
    Set_Dword(L"closeMode", 1);
    Open();
    ASSERT_TRUE(dialog->Is_Close_To_Tray());
    Send(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(0, dialog->questions);
    EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd));
    ASSERT_NE(nullptr, dialog->Get_Tray_Icon());
    EXPECT_FALSE(dialog->Get_Tray_Icon()->IsHidden());
    EXPECT_FALSE(dialog->ended);

    dialog->answer = IDNO;
    Send(WM_CLOSE);
    EXPECT_EQ(1, dialog->questions);
    EXPECT_TRUE(dialog->last_standard);
    EXPECT_FALSE(dialog->ended);
    dialog->answer = IDYES;
    Send(WM_CLOSE);
    EXPECT_TRUE(dialog->ended);
}

TEST_F(MainDialog, CloseAsksAndOnlyYesEnds)
{
    Open();
    dialog->answer = IDNO;
    Send(WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog->m_hWnd, IDC_MAIN_CLOSE)));
    EXPECT_EQ(1, dialog->questions);
    EXPECT_FALSE(dialog->last_standard);
    EXPECT_FALSE(dialog->ended);
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
    dialog->answer = IDYES;
    Send(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(dialog->ended);
}

TEST_F(MainDialog, MinimiseFollowsMinimzeModeAndItsChange)
{
    Open();
    HWND minimise = ::GetDlgItem(dialog->m_hWnd, IDC_MAIN_MINIMIZE);
    Send(WM_COMMAND, MAKEWPARAM(IDC_MAIN_MINIMIZE, BN_CLICKED), reinterpret_cast<LPARAM>(minimise));
    EXPECT_TRUE(::IsIconic(dialog->m_hWnd));
    dialog->ShowWindow(SW_RESTORE);
    Send(WM_CLOSE_MODE_CHANGED, 1, 1);
    EXPECT_TRUE(dialog->Is_Minimize_To_Tray());
    Send(WM_COMMAND, MAKEWPARAM(IDC_MAIN_MINIMIZE, BN_CLICKED), reinterpret_cast<LPARAM>(minimise));
    EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd));
    Send(WM_CLOSE_MODE_CHANGED, 0, 1);
    EXPECT_TRUE(dialog->Is_Close_To_Tray());
    Send(WM_CLOSE_MODE_CHANGED, 2, 0);
    EXPECT_TRUE(dialog->Is_Close_To_Tray());
    Send(WM_CLOSE_MODE_CHANGED, 0, 0);
    EXPECT_FALSE(dialog->Is_Close_To_Tray());
}

TEST_F(MainDialog, TrayCommandsRestoreAndExit)
{
    Open();
    Send(WM_COMMAND, ID_TRAY_RESTORE);
    EXPECT_TRUE(::IsIconic(dialog->m_hWnd));
    Send(WM_COMMAND, ID_TRAY_RESTORE);
    EXPECT_FALSE(::IsIconic(dialog->m_hWnd));
    // a double click on the icon of a hidden window brings it back
    dialog->ShowWindow(SW_HIDE);
    Send(WM_TRAY_NOTIFY, IDR_MAINFRAME, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
    Send(WM_COMMAND, ID_TRAY_EXIT);
    EXPECT_EQ(0, dialog->questions);
    EXPECT_TRUE(dialog->ended);
}

TEST_F(MainDialog, TrayZeroHidesTheIconOnceTheWindowIsBackFromTheTray)
{
    Set_Dword(L"Tray", 0);
    Set_Dword(L"closeMode", 1);
    Open();
    // shown from the start, as with any other value
    ASSERT_NE(nullptr, dialog->Get_Tray_Icon());
    EXPECT_FALSE(dialog->Get_Tray_Icon()->IsHidden());
    Send(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(dialog->Get_Tray_Icon()->IsHidden());
    Send(WM_TRAY_NOTIFY, IDR_MAINFRAME, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
    EXPECT_TRUE(dialog->Get_Tray_Icon()->IsHidden());
    // moving the window keeps the icon as it is
    CXTTrayIcon *icon = dialog->Get_Tray_Icon();
    dialog->SetWindowPos(nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    TestMessages::Pump();
    EXPECT_EQ(icon, dialog->Get_Tray_Icon());
    EXPECT_TRUE(dialog->Get_Tray_Icon()->IsHidden());
    // a language change rebuilds it hidden, until the window goes to the tray again
    language.Set_Language(2);
    Send(WM_LANGUAGE_CHANGED, 2);
    language.Set_Language(1);
    ASSERT_NE(nullptr, dialog->Get_Tray_Icon());
    EXPECT_EQ(2, dialog->Get_Tray_Language());
    EXPECT_TRUE(dialog->Get_Tray_Icon()->IsHidden());
    Send(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(dialog->Get_Tray_Icon()->IsHidden());
    // the tray's commands bring it back the same way
    Send(WM_COMMAND, ID_TRAY_SETTINGS);
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
    EXPECT_TRUE(dialog->Get_Tray_Icon()->IsHidden());
}

TEST_F(MainDialog, TrayOneKeepsTheIconWhenTheWindowIsBack)
{
    Set_Dword(L"Tray", 1);
    Set_Dword(L"closeMode", 1);
    Open();
    ASSERT_NE(nullptr, dialog->Get_Tray_Icon());
    EXPECT_FALSE(dialog->Get_Tray_Icon()->IsHidden());
    Send(WM_SYSCOMMAND, SC_CLOSE);
    Send(WM_TRAY_NOTIFY, IDR_MAINFRAME, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
    EXPECT_FALSE(dialog->Get_Tray_Icon()->IsHidden());
}

TEST_F(MainDialog, LanguageChangeRebuildsTheTrayOnceAndRetextsTheButtons)
{
    Open();
    CXTTrayIcon *english = dialog->Get_Tray_Icon();
    ASSERT_NE(nullptr, english);
    EXPECT_EQ(1, dialog->Get_Tray_Language());
    Send(WM_LANGUAGE_CHANGED, 1);
    EXPECT_EQ(english, dialog->Get_Tray_Icon());
    language.Set_Language(3);
    Send(WM_LANGUAGE_CHANGED, 3);
    EXPECT_EQ(3, dialog->Get_Tray_Language());
    wchar_t text[64] = {};
    ::GetDlgItemTextW(dialog->m_hWnd, IDC_MAIN_MENU, text, 64);
    EXPECT_EQ(std::wstring(language.Get_String(226, 3)), text);
    ::GetDlgItemTextW(dialog->m_hWnd, IDC_MAIN_SETTINGS, text, 64);
    EXPECT_EQ(std::wstring(language.Get_String(103, 3)), text);
    language.Set_Language(1);
}

// A page of the menu of links that cannot be opened is told, with its address, in the
// user's language; the shell itself would show nothing
TEST_F(MainDialog, ALinkThatCannotOpenSaysSoWithItsAddress)
{
    Open();
    Refused_Shell_Token::Scope refused;
    const struct {
        int command;
        std::wstring address;
    } cases[] = {
        {226, Web_Link::Help_Page},
        {227, Web_Link::Support_Address(L"", L"de")},
        {3, Web_Link::Contact_Page},
    };
    language.Set_Language(3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        dialog->told.clear();
        Send(WM_COMMAND, static_cast<WPARAM>(c.command));
        ASSERT_EQ(1u, dialog->told.size());
        EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(2020, 3), {c.address}), dialog->told[0]);
    }
    language.Set_Language(1);
    EXPECT_EQ(3, Refused_Shell_Token::Requests().load()) << "each was tried";
}

// The shell takes the address and ends well even when the launcher it hands it to finds no
// browser: Help and Support then say so, in the user's language, as soon as the launcher
// has given up. Here the prefix's launcher has no browser of the host to start.
TEST_F(MainDialog, HelpAndSupportSaySoWhenNoBrowserCouldBeStarted)
{
    Open();
    const struct {
        int command;
        std::wstring address;
    } cases[] = {
        {226, Web_Link::Help_Page},
        {227, Web_Link::Support_Address(L"", L"it")},
    };
    language.Set_Language(4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        dialog->told.clear();
        Send(WM_COMMAND, static_cast<WPARAM>(c.command));
        for (const DWORD start = ::GetTickCount(); dialog->told.empty() && ::GetTickCount() - start < 20000;) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            TestMessages::Pump();
        }
        ASSERT_EQ(1u, dialog->told.size());
        EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(2020, 4), {c.address}), dialog->told[0]);
    }
    language.Set_Language(1);
}

TEST_F(MainDialog, HiddenStartNeverShowsNorMakesATrayIcon)
{
    dialog = std::make_unique<Test_Main_Dialog>(&language, nullptr, nullptr);
    dialog->Set_Scheduled_Start(true);
    ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
    // the pages a visit would make, made at once for the tests of their behaviour
    dialog->Make_Every_Page();
    dialog->ShowWindow(SW_SHOW);
    TestMessages::Pump();
    EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(nullptr, dialog->Get_Tray_Icon());
    EXPECT_EQ(MODE_SCAN, dialog->Get_Mode());
    Delete_Value(L"silent");
}

TEST_F(MainDialog, UpdateButtonIsOnAndRunsTheButtonPath)
{
    Open();
    HWND button = ::GetDlgItem(dialog->m_hWnd, IDC_MAIN_UPDATE);
    ASSERT_NE(nullptr, button);
    EXPECT_TRUE(::IsWindowEnabled(button));
    // no automatic check without "update_auto_check"
    EXPECT_TRUE(dialog->update_calls.empty());
    Send(WM_COMMAND, MAKEWPARAM(IDC_MAIN_UPDATE, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(std::vector<int>{-1}, dialog->update_calls);
    EXPECT_FALSE(dialog->ended);
    // the flag's change has no page to go to yet, and is answered
    EXPECT_EQ(0, ::SendMessageW(dialog->m_hWnd, WM_AUTO_UPDATE_CHANGED, 1, 0));
}

TEST_F(MainDialog, AcceptedDownloadAtStartEndsBeforeTheWindowIsShown)
{
    Set_Dword(L"update_auto_check", 1);
    dialog = std::make_unique<Test_Main_Dialog>(&language, nullptr, nullptr);
    dialog->accept_download = true;
    ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
    // the pages a visit would make, made at once for the tests of their behaviour
    dialog->Make_Every_Page();
    EXPECT_EQ(std::vector<int>{1}, dialog->update_calls);
    EXPECT_TRUE(dialog->ended);
    // the start stopped there: no page chosen: no handle for a later copy to find
    DWORD size = 0;
    EXPECT_NE(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"hwnd",
                                            RRF_RT_REG_DWORD, nullptr, nullptr, &size));
}

TEST_F(MainDialog, DeclinedOrUnreachableCheckAtStartLetsTheWindowOpen)
{
    Set_Dword(L"update_auto_check", 1);
    Open();
    EXPECT_EQ(std::vector<int>{1}, dialog->update_calls);
    EXPECT_FALSE(dialog->ended);
    dialog->DestroyWindow();

    // the real check, with a service that refuses the connection: an automatic check shows
    // nothing and the start goes on
    TestMachineSettings::Set(L"update_service", L"http://127.0.0.1:9/updateservice.asmx");
    Open(false);
    EXPECT_FALSE(dialog->ended);
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
}

// which of the pages is in view: 0 scan choice, 1 scan progress, 2 results, -1 none or more
int Page_In_View(CVELDRegistryCleanerDlg &dialog)
{
    CWnd *pages[] = {&dialog.scan_options, &dialog.scan_progress, &dialog.results};
    int shown = -1;
    for (int i = 0; i < 3; ++i)
        if (pages[i]->IsWindowVisible()) {
            if (shown >= 0)
                return -1;
            shown = i;
        }
    return shown;
}

TEST_F(MainDialog, PagesSitInThePageAreaAndTheTabsAndPageMessagesSwitchThem)
{
    Open();
    ASSERT_NE(nullptr, dialog->scan_options.m_hWnd);
    for (CWnd *page : {static_cast<CWnd *>(&dialog->scan_options), static_cast<CWnd *>(&dialog->scan_progress),
                       static_cast<CWnd *>(&dialog->results)}) {
        RECT place;
        ::GetWindowRect(page->m_hWnd, &place);
        ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT *>(&place), 2);
        EXPECT_EQ(45, place.left);
        EXPECT_EQ(206, place.top);
        EXPECT_EQ(710, place.right - place.left);
        EXPECT_EQ(345, place.bottom - place.top);
    }
    EXPECT_EQ(0, Page_In_View(*dialog));
    EXPECT_EQ(MODE_SCAN, dialog->Get_Mode());
    EXPECT_FALSE(dialog->history.IsWindowVisible());

    HWND report_tab = ::GetDlgItem(dialog->m_hWnd, IDC_TAB_REPORT);
    Click(report_tab);
    EXPECT_EQ(2, Page_In_View(*dialog));
    EXPECT_EQ(MODE_REPORT, dialog->Get_Mode());
    EXPECT_EQ(1, dialog->results.Get_View());
    Send(WM_GO_TO_PAGE, ID_PAGE_SCAN);
    EXPECT_EQ(0, Page_In_View(*dialog));
    EXPECT_EQ(MODE_SCAN, dialog->Get_Mode());

    // the messages that switch inside the scan pages, none of which changes the mode
    struct Step {
        UINT message;
        int page;
    };
    const Step steps[] = {{WM_SHOW_RESULTS, 2}, {WM_SHOW_SCAN_OPTIONS, 0}, {WM_RESET_SCAN_PAGE, 1},
                          {WM_SHOW_SCAN_OPTIONS, 0}, {WM_SHOW_CANCEL_CLEAN, 1}};
    for (const Step &step : steps) {
        Send(step.message);
        EXPECT_EQ(step.page, Page_In_View(*dialog)) << step.message;
        EXPECT_EQ(MODE_SCAN, dialog->Get_Mode()) << step.message;
    }
    EXPECT_EQ(std::wstring(language.Get_String(106)), dialog->scan_progress.GetDlgItemText(379).GetString());

    // the history pane: shown beside the window by a toggle, hidden by the next
    Send(WM_TOGGLE_HISTORY, 2);
    EXPECT_TRUE(dialog->history.IsWindowVisible());
    RECT main_window, pane;
    ::GetWindowRect(dialog->m_hWnd, &main_window);
    ::GetWindowRect(dialog->history.m_hWnd, &pane);
    EXPECT_EQ(main_window.right, pane.left);
    EXPECT_EQ(main_window.top, pane.top);
    Send(WM_TOGGLE_HISTORY, 2);
    EXPECT_FALSE(dialog->history.IsWindowVisible());
    Send(WM_TOGGLE_HISTORY, 1);
    EXPECT_TRUE(dialog->history.IsWindowVisible());
    // the scan tab hides it again
    Send(WM_GO_TO_PAGE, ID_PAGE_SCAN);
    EXPECT_FALSE(dialog->history.IsWindowVisible());

    // a page that starts a job locks the tabs; the end of the job unlocks them
    Send(WM_DISABLE_NAVIGATION);
    EXPECT_FALSE(::IsWindowEnabled(report_tab));
    Send(WM_ENABLE_NAVIGATION);
    EXPECT_TRUE(::IsWindowEnabled(report_tab));
}

// ---- the window's own controls ----

using Picture = ControlHost::Picture;

// whether two colours are within a distance per channel
bool Close_To(COLORREF a, COLORREF b, int distance)
{
    return abs(GetRValue(a) - GetRValue(b)) <= distance && abs(GetGValue(a) - GetGValue(b)) <= distance &&
           abs(GetBValue(a) - GetBValue(b)) <= distance;
}

// how many pixels of the area differ between two pictures
int Differences(const Picture &one, const Picture &other, const RECT &area)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            count += one.At(x, y) != other.At(x, y) ? 1 : 0;
    return count;
}

Picture Take_Window(CVELDRegistryCleanerDlg &dialog)
{
    dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    TestMessages::Pump();
    return Picture(dialog.m_hWnd);
}

const RECT Tab_Rects[] = {{25, 130, 175, 190}, {475, 130, 625, 190}, {325, 130, 475, 190}, {175, 130, 325, 190},
                          {625, 130, 775, 190}};

TEST_F(MainDialog, TheWindowShowsItsBackgroundTabsButtonsAndTitle)
{
    Open();
    // the controls sit where the window's layout puts them
    struct Place {
        int id;
        RECT rect;
    };
    const Place places[] = {{IDC_TAB_SCAN, Tab_Rects[0]},          {IDC_TAB_BACKUP, Tab_Rects[1]},
                            {IDC_TAB_APP_MANAGER, Tab_Rects[2]},   {IDC_TAB_FILE_CLEANER, Tab_Rects[3]},
                            {IDC_TAB_REPORT, Tab_Rects[4]},        {IDC_MAIN_CLOSE, {747, 1, 791, 19}},
                            {IDC_MAIN_MINIMIZE, {720, 1, 747, 19}}, {IDC_MAIN_MENU, {673, 45, 721, 94}},
                            {IDC_MAIN_UPDATE, {618, 45, 674, 94}},  {IDC_MAIN_SETTINGS, {718, 45, 780, 94}},
                            {IDC_MAIN_TITLE, {30, 8, 480, 24}}};
    for (const Place &place : places) {
        RECT rect;
        HWND control = ::GetDlgItem(dialog->m_hWnd, place.id);
        ASSERT_NE(nullptr, control) << place.id;
        ::GetWindowRect(control, &rect);
        ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT *>(&rect), 2);
        EXPECT_TRUE(::EqualRect(&rect, &place.rect)) << place.id << " at " << rect.left << "," << rect.top;
    }
    // the buttons are the program's owner-drawn ones
    for (int id : {IDC_MAIN_CLOSE, IDC_MAIN_MINIMIZE, IDC_MAIN_MENU, IDC_MAIN_UPDATE, IDC_MAIN_SETTINGS})
        EXPECT_EQ(static_cast<LONG>(BS_OWNERDRAW),
                  ::GetWindowLongW(::GetDlgItem(dialog->m_hWnd, id), GWL_STYLE) & BS_TYPEMASK)
            << id;

    Picture window = Take_Window(*dialog);
    EXPECT_TRUE(window.Save(L"main_window.png"));
    // the dark strip at the top, the page area's white
    EXPECT_TRUE(Close_To(window.At(600, 20), RGB(44, 48, 56), 4));
    EXPECT_TRUE(Close_To(window.At(42, 300), RGB(255, 255, 255), 4));
    // the start shows the scan page with its tab selected (honey), the others in slate
    COLORREF selected = window.At(30, 160);
    EXPECT_GT(GetRValue(selected), 200) << std::hex << selected;
    EXPECT_GT(GetRValue(selected), GetBValue(selected) + 80) << std::hex << selected;
    for (int page = 1; page < 5; ++page) {
        COLORREF normal = window.At(Tab_Rects[page].left + 6, 160);
        EXPECT_LT(GetRValue(normal), 120) << page;
        EXPECT_GT(GetBValue(normal), GetRValue(normal)) << page;
    }
    // the caption is drawn light on the strip, with the strip showing round its letters
    const RECT title = {30, 8, 480, 24};
    int light = 0, strip = 0;
    for (int y = title.top; y < title.bottom; ++y)
        for (int x = title.left; x < title.right; ++x) {
            COLORREF pixel = window.At(x, y);
            light += GetGValue(pixel) > 150 ? 1 : 0;
            strip += Close_To(pixel, RGB(44, 48, 56), 6) ? 1 : 0;
        }
    EXPECT_GT(light, 40);
    EXPECT_GT(strip, (title.right - title.left) * (title.bottom - title.top) * 3 / 4);
    // every button shows its picture: none is left the background's plain gradient
    for (const Place &place : places) {
        if (place.id == IDC_MAIN_TITLE)
            continue;
        int x = place.rect.left, y = place.rect.top;
        int cx = place.rect.right - x, cy = place.rect.bottom - y;
        std::map<COLORREF, int> colours;
        for (int row = 0; row < cy; ++row)
            ++colours[window.At(x + cx / 2, y + row)];
        EXPECT_GT(colours.size(), 3u) << place.id;
    }
}

TEST_F(MainDialog, ARepaintOfPartsOfTheWindowShowsTheBackgroundInPlace)
{
    Open();
    Picture whole = Take_Window(*dialog);
    // places without controls: in the strip, beside the page area, in the tabs' band
    const RECT parts[] = {{490, 2, 600, 28}, {5, 200, 40, 260}, {10, 100, 600, 128}};
    HDC window_dc = ::GetDC(dialog->m_hWnd);
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    for (const RECT &part : parts)
        ::FillRect(window_dc, &part, magenta);
    ::DeleteObject(magenta);
    ::ReleaseDC(dialog->m_hWnd, window_dc);
    for (const RECT &part : parts)
        dialog->RedrawWindow(&part, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    TestMessages::Pump();
    Picture repainted(dialog->m_hWnd);
    for (const RECT &part : parts)
        EXPECT_EQ(0, Differences(whole, repainted, part)) << part.left << "," << part.top;
}

TEST_F(MainDialog, TabsFollowThePageAndTheLanguage)
{
    Open();
    EXPECT_EQ(CTabButton::SELECTED, dialog->Tab_Of_Page(ID_PAGE_SCAN)->Get_State());
    Click(::GetDlgItem(dialog->m_hWnd, IDC_TAB_REPORT));
    EXPECT_EQ(MODE_REPORT, dialog->Get_Mode());
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(page == ID_PAGE_REPORT ? CTabButton::SELECTED : CTabButton::NORMAL,
                  dialog->Tab_Of_Page(page)->Get_State())
            << page;
    // the page message alone selects the scan tab too
    Send(WM_GO_TO_PAGE, ID_PAGE_SCAN);
    EXPECT_EQ(CTabButton::SELECTED, dialog->Tab_Of_Page(ID_PAGE_SCAN)->Get_State());
    // a tab without a page of this build asks for nothing
    Send(WM_GO_TO_PAGE, ID_PAGE_REPORT);
    EXPECT_EQ(MODE_REPORT, dialog->Get_Mode());

    // every language has its own pictures; 5 keeps the shown ones but renews the texts
    Picture english = Take_Window(*dialog);
    language.Set_Language(3);
    Send(WM_LANGUAGE_CHANGED, 3);
    Picture german = Take_Window(*dialog);
    EXPECT_GT(Differences(english, german, Tab_Rects[ID_PAGE_FILE_SCANNER]), 50);
    EXPECT_GT(Differences(english, german, Tab_Rects[ID_PAGE_REPORT]), 50);
    EXPECT_TRUE(german.Save(L"main_window_german.png"));
    ::SetDlgItemTextW(dialog->m_hWnd, IDC_MAIN_UPDATE, L"x");
    dialog->Set_Language(5);
    TestMessages::Pump();
    Picture kept = Take_Window(*dialog);
    for (const RECT &tab : Tab_Rects)
        EXPECT_EQ(0, Differences(german, kept, tab));
    wchar_t text[64] = {};
    ::GetDlgItemTextW(dialog->m_hWnd, IDC_MAIN_UPDATE, text, 64);
    EXPECT_EQ(std::wstring(language.Get_String(225, 3)), text);
    language.Set_Language(1);
    Send(WM_LANGUAGE_CHANGED, 1);
    Picture back = Take_Window(*dialog);
    EXPECT_EQ(0, Differences(english, back, Tab_Rects[ID_PAGE_FILE_SCANNER]));
}

TEST_F(MainDialog, EveryLanguagesButtonCaptionsStayWithinTheirButtons)
{
    Open();
    // update, help and settings overlap by a few pixels: a cut caption shows at the edges that
    // no neighbour covers, the update button's left and the settings button's right
    const struct {
        RECT button;
        int edge;
    } buttons[] = {{{618, 45, 674, 94}, 618}, {{673, 45, 721, 94}, -1}, {{718, 45, 780, 94}, 779}};
    for (int number = AsLanguage_Manager::LANGUAGE_ENGLISH; number <= AsLanguage_Manager::LANGUAGE_ITALIAN; ++number) {
        language.Set_Language(number);
        Send(WM_LANGUAGE_CHANGED, static_cast<WPARAM>(number));
        Picture window = Take_Window(*dialog);
        window.Save((L"main_window_captions_" + std::to_wstring(number) + L".png").c_str());
        for (const auto &one : buttons) {
            // the light caption under the picture; the strip round it is dark
            auto light = [&](int x0, int x1) {
                int count = 0;
                for (int y = one.button.top + 28; y < one.button.bottom; ++y)
                    for (int x = x0; x < x1; ++x)
                        count += GetGValue(window.At(x, y)) > 150 ? 1 : 0;
                return count;
            };
            EXPECT_GT(light(one.button.left, one.button.right), 15) << number << " at " << one.button.left;
            if (one.edge >= 0)
                EXPECT_EQ(0, light(one.edge, one.edge + 1))
                    << number << " at " << one.button.left << ": a caption cut at the button's edge";
        }
    }
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    Send(WM_LANGUAGE_CHANGED, AsLanguage_Manager::LANGUAGE_ENGLISH);
}

// the texts of a window and all that it holds, in window order
std::vector<std::wstring> Texts_Of(HWND window)
{
    std::vector<std::wstring> texts;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM into) -> BOOL {
            wchar_t text[512] = {};
            ::GetWindowTextW(child, text, 512);
            reinterpret_cast<std::vector<std::wstring> *>(into)->push_back(text);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// every page the window holds that follows the language, whichever pages this build has
std::vector<CWnd *> Language_Pages(CVELDRegistryCleanerDlg &dialog)
{
    std::vector<CWnd *> pages;
    for (HWND child = ::GetWindow(dialog.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CWnd *page = CWnd::FromHandlePermanent(child);
        if (dynamic_cast<CDialog *>(page) && dynamic_cast<IMultilanguage *>(page))
            pages.push_back(page);
    }
    return pages;
}

TEST_F(MainDialog, ALanguageChangeReachesEveryPage)
{
    Open();
    std::vector<CWnd *> pages = Language_Pages(*dialog);
    // the enumeration finds the pages it must
    std::vector<CWnd *> expected = {&dialog->scan_options, &dialog->scan_progress, &dialog->results,
                                    &dialog->file_cleaner, &dialog->app_manager};
    if (dialog->settings)
        expected.push_back(dialog->settings.get());
    for (CWnd *page : expected)
        EXPECT_NE(pages.end(), std::find(pages.begin(), pages.end(), page)) << typeid(*page).name();
    std::map<CWnd *, std::vector<std::wstring>> english;
    for (CWnd *page : pages)
        english[page] = Texts_Of(page->m_hWnd);

    // the settings page's way: the manager tells its listeners, then the window is told
    language.Set_Language(3);
    Send(WM_LANGUAGE_CHANGED, 3);
    for (CWnd *page : pages) {
        std::vector<std::wstring> german = Texts_Of(page->m_hWnd);
        EXPECT_NE(english[page], german) << typeid(*page).name() << " kept its texts";
    }
    language.Set_Language(1);
    Send(WM_LANGUAGE_CHANGED, 1);
    // digits left out: the report page's date holds the current minute, which may move on meanwhile
    auto without_digits = [](std::vector<std::wstring> texts) {
        for (std::wstring &text : texts)
            text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }),
                       text.end());
        return texts;
    };
    for (CWnd *page : pages)
        EXPECT_EQ(without_digits(english[page]), without_digits(Texts_Of(page->m_hWnd))) << typeid(*page).name();
}

TEST_F(MainDialog, TrayCommandsWaitForTheRunningJob)
{
    std::wstring data = TestPaths::Make_Scratch_Folder(L"hk_main_tray");
    {
        AsCore engine(&language);
        engine.Set_App_Data_Folder(data.c_str());
        dialog = std::make_unique<Test_Main_Dialog>(&language, &engine, nullptr);
        ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
        // the pages a visit would make, made at once for the tests of their behaviour
        dialog->Make_Every_Page();
        dialog->ShowWindow(SW_SHOW);
        TestMessages::Pump();
        Click(::GetDlgItem(dialog->m_hWnd, IDC_TAB_REPORT));
        ASSERT_EQ(MODE_REPORT, dialog->Get_Mode());
        dialog->ShowWindow(SW_HIDE);

        // a repair runs: "Scan && Repair", "Settings" and "About" change nothing
        engine.job = ENGINE_OP_CLEAN;
        for (int command : {ID_TRAY_SCAN, ID_TRAY_SETTINGS, 228}) {
            Send(WM_COMMAND, command);
            EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd)) << command;
            EXPECT_EQ(MODE_REPORT, dialog->Get_Mode()) << command;
            EXPECT_EQ(CTabButton::SELECTED, dialog->Tab_Of_Page(ID_PAGE_REPORT)->Get_State()) << command;
        }
        engine.job = 0;

        // once it has ended, the scan command brings the window back on the scan page, as if
        // its tab were clicked
        Send(WM_COMMAND, ID_TRAY_SCAN);
        EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
        EXPECT_EQ(MODE_SCAN, dialog->Get_Mode());
        EXPECT_EQ(0, Page_In_View(*dialog));
        for (int page = 0; page < 5; ++page)
            EXPECT_EQ(page == ID_PAGE_SCAN ? CTabButton::SELECTED : CTabButton::NORMAL,
                      dialog->Tab_Of_Page(page)->Get_State())
                << page;
        dialog->DestroyWindow();
        dialog.reset();
    }
    TestPaths::Remove_Tree(data);
}

// The program's own question box of this thread, once it is up; the timer answers it.
UINT Box_Answer = IDC_BOX_NO;
// where the next box answered is saved as a picture (empty: nowhere)
std::wstring Box_Picture;
HWND Box_Owner = nullptr;
int Boxes_Answered = 0;

void CALLBACK Answer_Box(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            if (::IsWindowVisible(window) && ::GetDlgItem(window, IDC_BOX_YES) && ::GetDlgItem(window, IDC_BOX_NO)) {
                *reinterpret_cast<HWND *>(found) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    ::KillTimer(nullptr, timer);
    Box_Owner = ::GetWindow(box, GW_OWNER);
    ++Boxes_Answered;
    if (!Box_Picture.empty()) {
        WindowPicture(box, true).Save(Box_Picture);
        Box_Picture.clear();
    }
    HWND button = ::GetDlgItem(box, static_cast<int>(Box_Answer));
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(Box_Answer, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

TEST_F(MainDialog, TheCloseButtonAsksWithTheProgramsOwnBox)
{
    Open();
    dialog->real_question = true;
    struct Case {
        UINT answer;
        bool ends;
    };
    for (const Case &one : {Case{IDC_BOX_NO, false}, Case{IDC_BOX_YES, true}}) {
        Box_Answer = one.answer;
        Box_Owner = nullptr;
        Boxes_Answered = 0;
        ::SetTimer(nullptr, 0, 100, Answer_Box);
        Send(WM_SYSCOMMAND, SC_CLOSE);
        EXPECT_EQ(1, Boxes_Answered) << one.answer;
        EXPECT_EQ(dialog->m_hWnd, Box_Owner) << one.answer;
        EXPECT_FALSE(dialog->last_standard);
        EXPECT_EQ(one.ends, dialog->ended) << one.answer;
    }
}

namespace {
bool Pump_Until(const std::function<bool()> &done, DWORD bound_ms = 10000)
{
    const DWORD start = ::GetTickCount();
    while (!done() && ::GetTickCount() - start < bound_ms) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        TestMessages::Pump();
    }
    return done();
}
}

// A restore, backup or repair under way: closing the window says so and what stopping it
// leaves; Yes waits for the job's end, and only then does the window end; No leaves both.
// During a restore the tray's Exit and another copy's exit request ask the same (the sender
// is not held by the question), and the end of the session is refused, with its reason,
// until it has ended; a repair is still stopped at a whole record by them.
TEST_F(MainDialog, ClosingDuringARestoreBackupOrRepairSaysWhatStoppingLeavesAndWaitsForItsEnd)
{
    std::wstring data = TestPaths::Make_Scratch_Folder(L"hk_main_unfinished");
    {
        AsCore engine(&language);
        engine.Set_App_Data_Folder(data.c_str());
        auto open = [&] {
            if (dialog && dialog->m_hWnd)
                dialog->DestroyWindow();
            dialog = std::make_unique<Test_Main_Dialog>(&language, &engine, nullptr);
            ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
            dialog->Make_Every_Page();
            dialog->ShowWindow(SW_SHOW);
            TestMessages::Pump();
            dialog->real_question = true;
        };
        auto answer_next = [&](UINT answer) {
            Box_Answer = answer;
            Boxes_Answered = 0;
            ::SetTimer(nullptr, 0, 100, Answer_Box);
        };
        // waits while the job runs, and ends the window once it has ended
        auto expect_exit_after_the_job = [&](const std::string &what) {
            EXPECT_TRUE(dialog->Is_Exit_Waiting()) << what;
            Pump_Until([] { return false; }, 700);
            EXPECT_FALSE(dialog->ended) << what << ": it closed during the job";
            const int job = engine.job;
            engine.job = 0;
            EXPECT_TRUE(Pump_Until([&] { return dialog->ended; })) << what;
            engine.job = job;
        };

        open();
        EXPECT_EQ(std::wstring(language.Get_String(104)), dialog->Exit_Question());
        struct Job {
            int job, question;
            const wchar_t *picture;
        };
        for (const Job &one : {Job{ENGINE_OP_RESTORE, 2031, L"main_exit_during_restore.png"},
                               Job{ENGINE_OP_BACKUP, 2032, L"main_exit_during_backup.png"},
                               Job{ENGINE_OP_CLEAN, 2033, L"main_exit_during_repair.png"}}) {
            const std::string what = "job " + std::to_string(one.job);
            open();
            engine.job = one.job;
            EXPECT_EQ(std::wstring(language.Get_String(one.question)), dialog->Exit_Question()) << what;
            // No: the job and the window go on
            answer_next(IDC_BOX_NO);
            Box_Picture = one.picture;
            Send(WM_SYSCOMMAND, SC_CLOSE);
            EXPECT_EQ(1, Boxes_Answered) << what;
            EXPECT_FALSE(dialog->ended) << what;
            EXPECT_FALSE(dialog->Is_Exit_Waiting()) << what;
            EXPECT_NE(0, engine.job.load()) << what;
            answer_next(IDC_BOX_YES);
            Send(WM_SYSCOMMAND, SC_CLOSE);
            EXPECT_EQ(1, Boxes_Answered) << what;
            if (one.job == ENGINE_OP_RESTORE) {
                // asked again while it waits, No takes the exit back, Yes asks for it anew
                answer_next(IDC_BOX_NO);
                Send(WM_SYSCOMMAND, SC_CLOSE);
                EXPECT_EQ(1, Boxes_Answered);
                EXPECT_FALSE(dialog->Is_Exit_Waiting());
                answer_next(IDC_BOX_YES);
                Send(WM_SYSCOMMAND, SC_CLOSE);
            }
            expect_exit_after_the_job(what);
        }

        // the other ways of closing during a restore
        engine.job = ENGINE_OP_RESTORE;
        struct Road {
            const char *name;
            std::function<void()> close;
        };
        const Road roads[] = {
            {"WM_CLOSE", [&] { Send(WM_CLOSE); }},
            {"tray exit", [&] { Send(WM_COMMAND, ID_TRAY_EXIT); }},
            {"another copy's start",
             [&] {
                 // the sender gets its answer before the question is up
                 const int before = dialog->questions;
                 ::SendMessageW(dialog->m_hWnd, WM_EXTERNAL_EXIT, 0, 0);
                 EXPECT_EQ(before, dialog->questions);
                 EXPECT_FALSE(dialog->ended);
                 // a second request while it waits asks nothing more
                 ::PostMessageW(dialog->m_hWnd, WM_EXTERNAL_EXIT, 0, 0);
                 Pump_Until([&] { return Boxes_Answered > 0; });
             }}};
        for (const Road &road : roads) {
            open();
            answer_next(IDC_BOX_YES);
            road.close();
            TestMessages::Pump();
            EXPECT_EQ(1, Boxes_Answered) << road.name;
            EXPECT_EQ(1, dialog->questions) << road.name;
            EXPECT_FALSE(dialog->ended) << road.name;
            expect_exit_after_the_job(road.name);
        }

        // the session's end is refused while the restore runs, and allowed once it has ended
        open();
        EXPECT_EQ(0, ::SendMessageW(dialog->m_hWnd, WM_QUERYENDSESSION, 0, 0));
        EXPECT_TRUE(dialog->Is_Session_Held());
        EXPECT_FALSE(dialog->ended);
        EXPECT_EQ(0, dialog->questions);
        engine.job = 0;
        EXPECT_TRUE(Pump_Until([&] { return !dialog->Is_Session_Held(); }));
        EXPECT_NE(0, ::SendMessageW(dialog->m_hWnd, WM_QUERYENDSESSION, 0, 0));
        EXPECT_FALSE(dialog->ended);

        // a repair or a backup: the session may end, and another copy's start ends the window
        for (int job : {ENGINE_OP_CLEAN, ENGINE_OP_BACKUP}) {
            open();
            engine.job = job;
            EXPECT_NE(0, ::SendMessageW(dialog->m_hWnd, WM_QUERYENDSESSION, 0, 0)) << job;
            EXPECT_FALSE(dialog->Is_Session_Held()) << job;
            ::SendMessageW(dialog->m_hWnd, WM_EXTERNAL_EXIT, 0, 0);
            TestMessages::Pump();
            EXPECT_TRUE(dialog->ended) << job;
            EXPECT_EQ(0, dialog->questions) << job;
            engine.job = 0;
        }
        dialog->DestroyWindow();
        dialog.reset();
    }
    TestPaths::Remove_Tree(data);
}

TEST_F(MainDialog, DraggingStartsOnlyInTheTopStripAndKeysNeverEndTheWindow)
{
    Open();
    struct Case {
        POINT client;
        bool drags;
    };
    const Case cases[] = {{{712, 30}, true}, {{713, 30}, false}, {{712, 31}, false}, {{5, 2}, true}};
    for (const Case &one : cases) {
        POINT screen = one.client;
        ::ClientToScreen(dialog->m_hWnd, &screen);
        ::SetCursorPos(screen.x, screen.y);
        MSG down = {dialog->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(one.client.x, one.client.y)};
        dialog->PreTranslateMessage(&down);
        EXPECT_EQ(one.drags, ::GetCapture() == dialog->m_hWnd) << one.client.x << "," << one.client.y;
        if (one.drags) {
            // the point that was pressed stays under the cursor
            RECT before;
            ::GetWindowRect(dialog->m_hWnd, &before);
            ::SetCursorPos(screen.x + 20, screen.y + 10);
            MSG move = {dialog->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, 0};
            dialog->PreTranslateMessage(&move);
            RECT after;
            ::GetWindowRect(dialog->m_hWnd, &after);
            EXPECT_EQ(before.left + 20, after.left);
            EXPECT_EQ(before.top + 10, after.top);
            EXPECT_EQ(before.right - before.left, after.right - after.left);
            dialog->SetWindowPos(nullptr, before.left, before.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        MSG up = {dialog->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(one.client.x, one.client.y)};
        dialog->PreTranslateMessage(&up);
        EXPECT_NE(dialog->m_hWnd, ::GetCapture());
    }
    // Enter and Escape are swallowed; Alt+F4 goes on to the system menu, other Alt keys not
    HWND tab = ::GetDlgItem(dialog->m_hWnd, IDC_TAB_SCAN);
    MSG keys[] = {{tab, WM_KEYDOWN, VK_RETURN, 0}, {tab, WM_KEYDOWN, VK_ESCAPE, 0}, {tab, WM_SYSKEYDOWN, 'X', 0}};
    for (MSG &key : keys)
        EXPECT_TRUE(dialog->PreTranslateMessage(&key)) << key.wParam;
    EXPECT_EQ(0, dialog->questions);
    // the Alt key is down: bit 29
    MSG alt_f4 = {dialog->m_hWnd, WM_SYSKEYDOWN, VK_F4, 1 << 29};
    if (!dialog->PreTranslateMessage(&alt_f4)) {
        ::TranslateMessage(&alt_f4);
        ::DispatchMessageW(&alt_f4);
    }
    TestMessages::Pump();
    EXPECT_EQ(1, dialog->questions);
    EXPECT_FALSE(dialog->ended);
}

TEST_F(MainDialog, AScheduledStartMarksSilentAndOnlyAHiddenOneClearsItAfterTheScan)
{
    for (bool hidden : {true, false}) {
        Set_Dword(L"hwnd", 0);
        dialog = std::make_unique<Test_Main_Dialog>(&language, nullptr, nullptr);
        dialog->Set_Scheduled_Start(hidden);
        ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
        // the pages a visit would make, made at once for the tests of their behaviour
        dialog->Make_Every_Page();
        TestMessages::Pump();
        DWORD silent = 1, size = sizeof(silent);
        ASSERT_EQ(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"silent",
                                                RRF_RT_REG_DWORD, nullptr, &silent, &size))
            << hidden;
        EXPECT_EQ(0u, silent);
        EXPECT_EQ(MODE_SCAN, dialog->Get_Mode());
        Send(WM_ENGINE_JOB_DONE, ENGINE_OP_SCAN);
        size = sizeof(silent);
        EXPECT_EQ(hidden ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS,
                  ::RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"silent", RRF_RT_REG_DWORD,
                                 nullptr, &silent, &size))
            << hidden;
        EXPECT_FALSE(dialog->Is_Hidden_Start());
        dialog->DestroyWindow();
        dialog.reset();
        Delete_Value(L"silent");
    }
}

// The product key, or the maker's key on the way to it, replaced by a link into another key:
// the handle and the hidden start's mark are neither written there nor deleted from there.
TEST_F(MainDialog, ALinkInTheProductKeysPlaceOrOnTheWayIsNeverWrittenThrough)
{
    const std::wstring product = ProgramIdentity::Product_Key;
    const std::wstring victim = L"Software\\HivekeeperTest\\ProductVictim";
    for (const Registry_Link::Link_Case &c : Registry_Link::Key_And_Parent(product, victim)) {
        SCOPED_TRACE(std::string(c.link.begin(), c.link.end()));
        Set_Dword(L"hwnd", 0);
        Registry_Link::Key_Aside aside(c.link);
        ASSERT_TRUE(aside.Moved());
        const DWORD kept = 5;
        ASSERT_TRUE(Registry_Link::Plant_Dword(c.target_key, L"silent", kept));
        ASSERT_TRUE(Registry_Link::Plant(c.link, victim));
        auto victim_value = [&](const wchar_t *name, DWORD &value) {
            DWORD size = sizeof(value);
            return ::RegGetValueW(HKEY_CURRENT_USER, c.target_key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value,
                                  &size);
        };
        DWORD value = 0, size = sizeof(value);
        ASSERT_EQ(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"silent",
                                                RRF_RT_REG_DWORD, nullptr, &value, &size))
            << "the link does not lead";

        dialog = std::make_unique<Test_Main_Dialog>(&language, nullptr, nullptr);
        dialog->Set_Scheduled_Start(true);
        ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
        dialog->Make_Every_Page();
        TestMessages::Pump();
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, victim_value(L"hwnd", value)) << "the handle was written through the link";
        ASSERT_EQ(ERROR_SUCCESS, victim_value(L"silent", value));
        EXPECT_EQ(kept, value) << "the mark was written through the link";
        Send(WM_ENGINE_JOB_DONE, ENGINE_OP_SCAN);
        EXPECT_EQ(ERROR_SUCCESS, victim_value(L"silent", value)) << "the mark was deleted through the link";
        EXPECT_FALSE(dialog->Is_Hidden_Start());
        dialog->DestroyWindow();
        dialog.reset();
        Registry_Link::Remove(c.link);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, victim.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, victim.c_str());
    }
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HivekeeperTest");
    // the product key back as it was
    DWORD handle = 1, size = sizeof(handle);
    EXPECT_EQ(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"hwnd",
                                            RRF_RT_REG_DWORD, nullptr, &handle, &size));
    EXPECT_EQ(0u, handle);
}

// The product key, or the maker's key on the way to it, replaced by a link into another key:
// the choice is not written there, and the write says it failed.
TEST_F(MainDialog, TheUpdateChoiceIsNeverWrittenThroughALinkInTheProductKeysPlaceOrOnTheWay)
{
    const std::wstring product = ProgramIdentity::Product_Key;
    const std::wstring victim = L"Software\\HivekeeperTest\\AutoCheckVictim";
    for (const Registry_Link::Link_Case &c : Registry_Link::Key_And_Parent(product, victim)) {
        SCOPED_TRACE(std::string(c.link.begin(), c.link.end()));
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                   nullptr, &key, nullptr));
        ::RegCloseKey(key);
        Registry_Link::Key_Aside aside(c.link);
        ASSERT_TRUE(aside.Moved());
        const DWORD kept = 7;
        ASSERT_TRUE(Registry_Link::Plant_Dword(c.target_key, L"update_auto_check", kept));
        ASSERT_TRUE(Registry_Link::Plant(c.link, victim));
        auto victim_value = [&] {
            DWORD value = 0, size = sizeof(value);
            ::RegGetValueW(HKEY_CURRENT_USER, c.target_key.c_str(), L"update_auto_check", RRF_RT_REG_DWORD, nullptr,
                           &value, &size);
            return value;
        };
        DWORD seen = 0, size = sizeof(seen);
        ASSERT_EQ(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, product.c_str(), L"update_auto_check",
                                                RRF_RT_REG_DWORD, nullptr, &seen, &size))
            << "the link does not lead";

        EXPECT_EQ(Registry_Without_Links::LINK_MET, WriteUpdateAutoCheck(1));
        EXPECT_EQ(kept, victim_value()) << "written through the link";
        CPromtUpdate prompt(&language);
        EXPECT_FALSE(prompt.SaveAutoCheck(true));
        EXPECT_EQ(kept, victim_value()) << "written through the link";
        Registry_Link::Remove(c.link);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, victim.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, victim.c_str());
    }
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HivekeeperTest");
}

TEST_F(MainDialog, TheSessionEndsOnlyAtItsRealEnd)
{
    Open();
    ASSERT_NE(nullptr, dialog->Get_Tray_Icon());
    // the query lets Windows go on and stops nothing yet; a cancelled end changes nothing
    EXPECT_NE(0, ::SendMessageW(dialog->m_hWnd, WM_QUERYENDSESSION, 0, 0));
    Send(WM_ENDSESSION, FALSE);
    EXPECT_FALSE(dialog->ended);
    EXPECT_NE(nullptr, dialog->Get_Tray_Icon());
    Send(WM_ENDSESSION, TRUE);
    EXPECT_TRUE(dialog->ended);
    EXPECT_EQ(nullptr, dialog->Get_Tray_Icon());
    EXPECT_EQ(0, dialog->questions);
}

TEST_F(MainDialog, TheEndOfAJobUnlocksTheTabs)
{
    Open();
    HWND report_tab = ::GetDlgItem(dialog->m_hWnd, IDC_TAB_REPORT);
    struct Case {
        UINT message;
        int job;
        bool unlocks;
    };
    const Case cases[] = {{WM_ENGINE_JOB_DONE, ENGINE_OP_CLEAN, true},     {WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP, true},
                          {WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE, true},   {WM_ENGINE_JOB_ABORTED, ENGINE_OP_SCAN, true},
                          {WM_ENGINE_JOB_ABORTED, ENGINE_OP_CLEAN, true},  {WM_ENGINE_JOB_ABORTED, ENGINE_OP_BACKUP, false},
                          {WM_ENGINE_JOB_ABORTED, ENGINE_OP_RESTORE, false}, {WM_ENGINE_JOB_DONE, 9, false}};
    // locked, the tabs and the settings button look switched off; unlocked, as before
    Picture before = Take_Window(*dialog);
    Send(WM_DISABLE_NAVIGATION);
    Picture locked = Take_Window(*dialog);
    EXPECT_TRUE(locked.Save(L"main_window_locked.png"));
    for (int page = 0; page < 5; ++page) {
        COLORREF pixel = locked.At(Tab_Rects[page].left + 6, 160);
        EXPECT_LE(std::abs(GetRValue(pixel) - GetBValue(pixel)), 3) << page << ": " << std::hex << pixel;
        EXPECT_GT(Differences(before, locked, Tab_Rects[page]), 50) << page;
    }
    Send(WM_ENABLE_NAVIGATION);
    Picture unlocked = Take_Window(*dialog);
    for (const RECT &tab : Tab_Rects)
        EXPECT_EQ(0, Differences(before, unlocked, tab));
    for (const Case &one : cases) {
        Send(WM_DISABLE_NAVIGATION);
        ASSERT_FALSE(::IsWindowEnabled(report_tab));
        Send(one.message, static_cast<WPARAM>(one.job));
        EXPECT_EQ(one.unlocks, ::IsWindowEnabled(report_tab) != FALSE) << one.message << " " << one.job;
    }
    Send(WM_ENABLE_NAVIGATION);
}

TEST_F(MainDialog, AnExternalExitDuringAScanStopsItWithoutAQuestion)
{
    std::wstring data = TestPaths::Make_Scratch_Folder(L"hk_main_exit");
    {
        AsCore engine(&language);
        engine.Set_App_Data_Folder(data.c_str());
        dialog = std::make_unique<Test_Main_Dialog>(&language, &engine, nullptr);
        ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
        // the pages a visit would make, made at once for the tests of their behaviour
        dialog->Make_Every_Page();
        TestMessages::Pump();
        ASSERT_TRUE(engine.Start_Scan(SCAN_QUICK_MASK, CDialogScanStepSelectOptions::Job_Owner()));
        // another copy's start, by the handle it found in "hwnd"
        ::SendMessageW(dialog->m_hWnd, WM_EXTERNAL_EXIT, 0, 0);
        EXPECT_EQ(0, engine.job.load());
        EXPECT_TRUE(dialog->ended);
        EXPECT_EQ(0, dialog->questions);
        TestMessages::Pump();
        dialog->DestroyWindow();
        dialog.reset();
    }
    TestPaths::Remove_Tree(data);
}
// a close request queued right behind another copy's exit request, as both arrive when the
// copy is closed from outside
TEST_F(MainDialog, ACloseRequestBehindAnExternalExitAsksNothing)
{
    struct Case {
        UINT message;
        WPARAM wparam;
    };
    const Case cases[] = {{WM_CLOSE, 0}, {WM_SYSCOMMAND, SC_CLOSE}, {WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED)}};
    for (const Case &one : cases) {
        Open();
        dialog->answer = IDYES;
        ::PostMessageW(dialog->m_hWnd, WM_EXTERNAL_EXIT, 0, 0);
        // the close button's click names the button, as a real one does
        const LPARAM control = one.message == WM_COMMAND
                                   ? reinterpret_cast<LPARAM>(::GetDlgItem(dialog->m_hWnd, IDC_MAIN_CLOSE))
                                   : 0;
        ::PostMessageW(dialog->m_hWnd, one.message, one.wparam, control);
        TestMessages::Pump();
        EXPECT_TRUE(dialog->ended) << one.message;
        EXPECT_EQ(0, dialog->questions) << one.message;
    }
}

namespace {
HWND Exit_Target = nullptr;
int Watchdog_Answers = 0;

// a visible box, dialog or menu of this process, of any thread, other than the main window:
// the exit question, or whatever else waits for the user
HWND Open_Question()
{
    struct Search {
        HWND main;
        HWND found;
    } search = {Exit_Target, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *search = reinterpret_cast<Search *>(data);
            DWORD process_id = 0;
            ::GetWindowThreadProcessId(window, &process_id);
            wchar_t class_name[16] = {};
            ::GetClassNameW(window, class_name, 16);
            const std::wstring kind = class_name;
            if (window == search->main || process_id != ::GetCurrentProcessId() || !::IsWindowVisible(window) ||
                (kind != L"#32770" && kind != L"#32768"))
                return TRUE;
            search->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// another copy's start, while the question is open
void CALLBACK Exit_While_Asked(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (!Open_Question())
        return;
    ::KillTimer(nullptr, timer);
    ::SendMessageW(Exit_Target, WM_EXTERNAL_EXIT, 0, 0);
}

// a question still open long after the exit request is answered No (or Cancel, OK) here,
// and counted
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = Open_Question();
    if (!box)
        return;
    ++Watchdog_Answers;
    ::EndMenu();
    for (int no : {IDC_BOX_NO, IDNO, IDCANCEL, IDOK})
        if (HWND button = ::GetDlgItem(box, no)) {
            ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(no, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return;
        }
}
}

TEST_F(MainDialog, AnExternalExitEndsAnOpenExitQuestion)
{
    // WM_CLOSE asks with the system's box, the close command with the program's own
    struct Case {
        UINT message;
        WPARAM wparam;
    };
    const Case cases[] = {{WM_CLOSE, 0}, {WM_SYSCOMMAND, SC_CLOSE}};
    for (const Case &one : cases) {
        Open();
        dialog->real_question = true;
        Exit_Target = dialog->m_hWnd;
        Watchdog_Answers = 0;
        const UINT_PTR exit_timer = ::SetTimer(nullptr, 0, 100, Exit_While_Asked);
        const UINT_PTR watchdog = ::SetTimer(nullptr, 0, 5000, Watchdog);
        Send(one.message, one.wparam);
        ::KillTimer(nullptr, exit_timer);
        ::KillTimer(nullptr, watchdog);
        EXPECT_EQ(1, dialog->questions) << one.message;
        EXPECT_EQ(0, Watchdog_Answers) << one.message << ": the question stayed open after the exit request";
        EXPECT_TRUE(dialog->ended) << one.message;
        EXPECT_EQ(nullptr, Open_Question()) << one.message;
        // a further close request asks nothing
        Send(WM_CLOSE);
        EXPECT_EQ(1, dialog->questions) << one.message;
    }
    Exit_Target = nullptr;
}

// Every kind of loop that waits for the user: another copy's start (or the installer's
// close) ends it as its Cancel would, and the window ends without an answer.
TEST_F(MainDialog, AnExternalExitEndsEveryBoxDialogAndMenuThatWaitsForTheUser)
{
    struct Case {
        const char *name;
        // opens the loop and gives what it returned
        std::function<INT_PTR(CVELDRegistryCleanerDlg &)> run;
        INT_PTR expected;
    };
    const Case cases[] = {
        // a damaged list told, say
        {"a system box of the window, OK alone",
         [](CVELDRegistryCleanerDlg &main) { return ::MessageBoxW(main.m_hWnd, L"told", L"box", MB_OK | MB_ICONWARNING); },
         IDOK},
        {"a system question of no owner",
         [](CVELDRegistryCleanerDlg &) { return ::MessageBoxW(nullptr, L"restore?", L"box", MB_YESNO); }, IDNO},
        {"a question with Cancel",
         [](CVELDRegistryCleanerDlg &main) { return ::MessageBoxW(main.m_hWnd, L"go on?", L"box", MB_YESNOCANCEL); },
         IDCANCEL},
        {"the program's own box",
         [this](CVELDRegistryCleanerDlg &main) {
             CMessageBox box(&language, L"", L"sure?", 1, &main);
             return box.DoModal();
         },
         IDCANCEL},
        {"a dialog whose only button goes on",
         [this](CVELDRegistryCleanerDlg &main) {
             CPromtUpdate prompt(&language, &main);
             return prompt.DoModal();
         },
         IDCANCEL},
        // the second of two messages opens after the exit request was handled
        {"box after box",
         [](CVELDRegistryCleanerDlg &main) {
             const int first = ::MessageBoxW(main.m_hWnd, L"first", L"box", MB_OK);
             const int second = ::MessageBoxW(main.m_hWnd, L"second", L"box", MB_OK);
             return first == IDOK && second == IDOK ? IDOK : 0;
         },
         IDOK},
        {"a file dialog",
         [](CVELDRegistryCleanerDlg &main) {
             wchar_t file[MAX_PATH] = {};
             OPENFILENAMEW choice = {};
             choice.lStructSize = sizeof(choice);
             choice.hwndOwner = main.m_hWnd;
             choice.lpstrFile = file;
             choice.nMaxFile = MAX_PATH;
             choice.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
             return static_cast<INT_PTR>(::GetOpenFileNameW(&choice) ? 1 : 0);
         },
         0},
        {"a menu",
         [](CVELDRegistryCleanerDlg &main) {
             HMENU menu = ::CreatePopupMenu();
             ::AppendMenuW(menu, MF_STRING, 4711, L"Exit");
             const BOOL chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, main.m_hWnd, nullptr);
             ::DestroyMenu(menu);
             return static_cast<INT_PTR>(chosen);
         },
         0},
        // the engine's worker shows its failure report with no owner
        {"a box of another thread",
         [](CVELDRegistryCleanerDlg &) {
             std::atomic<int> answer{0};
             std::thread worker([&answer] { answer = ::MessageBoxW(nullptr, L"failed", L"box", MB_OK); });
             // waited for with this thread's messages handled, as the engine's stop is
             for (int i = 0; i < 300 && answer == 0; ++i) {
                 ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
                 TestMessages::Pump();
             }
             worker.join();
             return static_cast<INT_PTR>(answer.load());
         },
         IDOK},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.name);
        Open();
        Exit_Target = dialog->m_hWnd;
        Watchdog_Answers = 0;
        const UINT_PTR exit_timer = ::SetTimer(nullptr, 0, 100, Exit_While_Asked);
        const UINT_PTR watchdog = ::SetTimer(nullptr, 0, 5000, Watchdog);
        const INT_PTR result = one.run(*dialog);
        ::KillTimer(nullptr, exit_timer);
        ::KillTimer(nullptr, watchdog);
        EXPECT_EQ(0, Watchdog_Answers) << "it stayed open after the exit request";
        EXPECT_EQ(one.expected, result);
        EXPECT_TRUE(dialog->ended);
        EXPECT_EQ(nullptr, Open_Question());
    }
    Exit_Target = nullptr;
}

// The cleaner scan's end in a window as a start makes it: its report is kept for the report
// page, which is made only when it is first shown, not at the scan's end, when making it
// would hold the window still.
TEST_F(MainDialog, TheCleanerScansReportWaitsForTheReportPageToBeShown)
{
    dialog = std::make_unique<Test_Main_Dialog>(&language, nullptr, nullptr);
    ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
    dialog->ShowWindow(SW_SHOW);
    TestMessages::Pump();
    Send(WM_GO_TO_PAGE, ID_PAGE_FILE_SCANNER);
    ASSERT_NE(nullptr, dialog->file_cleaner.m_hWnd);
    ASSERT_EQ(nullptr, dialog->results.m_hWnd) << "the report page was made before it was asked for";
    Send(WM_FILE_SCAN_REPORT, 1);
    EXPECT_EQ(nullptr, dialog->results.m_hWnd) << "the scan's end made the report page";
    EXPECT_TRUE(dialog->file_cleaner.IsWindowVisible());
    // "Show Report" makes it, with the drives report the scan left
    Send(WM_FILE_SCAN_REPORT, 0);
    ASSERT_NE(nullptr, dialog->results.m_hWnd);
    EXPECT_TRUE(dialog->results.IsWindowVisible());
    EXPECT_EQ(3, dialog->results.Get_View());
    wchar_t total[16] = {};
    ::GetDlgItemTextW(dialog->results.m_hWnd, 655, total, 16);
    EXPECT_EQ(std::to_wstring(dialog->file_cleaner.Get_Report().Get_Item_Count()), total);
}

TEST_F(MainDialog, TheFileCleanerTabShowsItsPageAtItsSetupAndItsReportGoesToTheReportPage)
{
    Open();
    ASSERT_NE(nullptr, dialog->file_cleaner.m_hWnd);
    RECT place;
    ::GetWindowRect(dialog->file_cleaner.m_hWnd, &place);
    ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT *>(&place), 2);
    EXPECT_EQ(45, place.left);
    EXPECT_EQ(206, place.top);
    EXPECT_FALSE(dialog->file_cleaner.IsWindowVisible());

    HWND tab = ::GetDlgItem(dialog->m_hWnd, IDC_TAB_FILE_CLEANER);
    Click(tab);
    EXPECT_TRUE(dialog->file_cleaner.IsWindowVisible());
    EXPECT_EQ(MODE_FILE_SCANNER, dialog->Get_Mode());
    EXPECT_EQ(1, dialog->file_cleaner.Get_View());
    for (CWnd *other : {static_cast<CWnd *>(&dialog->scan_options), static_cast<CWnd *>(&dialog->scan_progress),
                        static_cast<CWnd *>(&dialog->results)})
        EXPECT_FALSE(other->IsWindowVisible());

    // a copy only leaves the page in view; "Show Report" shows the drives report
    Send(WM_FILE_SCAN_REPORT, 1);
    EXPECT_TRUE(dialog->file_cleaner.IsWindowVisible());
    Send(WM_FILE_SCAN_REPORT, 0);
    EXPECT_FALSE(dialog->file_cleaner.IsWindowVisible());
    EXPECT_TRUE(dialog->results.IsWindowVisible());
    EXPECT_EQ(MODE_REPORT, dialog->Get_Mode());
    EXPECT_EQ(3, dialog->results.Get_View());
    Expect_Report_Tabs(*dialog, 2);
    // left in its history view, the page comes back through its tab on the registry report
    Click(::GetDlgItem(dialog->results.m_hWnd, 1330));
    EXPECT_EQ(2, dialog->results.Get_View());
    Click(::GetDlgItem(dialog->m_hWnd, IDC_TAB_SCAN));
    Click(::GetDlgItem(dialog->m_hWnd, IDC_TAB_REPORT));
    EXPECT_EQ(1, dialog->results.Get_View());
    Expect_Report_Tabs(*dialog, 0);
    Send(WM_FILE_SCAN_REPORT, 0);
    Expect_Report_Tabs(*dialog, 2);
    Send(WM_GO_TO_PAGE, ID_PAGE_FILE_SCANNER);
    EXPECT_TRUE(dialog->file_cleaner.IsWindowVisible());
    EXPECT_FALSE(dialog->results.IsWindowVisible());

    // left in its mask view and shown again: its setup view with the setup's tab chosen
    Click(::GetDlgItem(dialog->file_cleaner.m_hWnd, IDC_FC_TAB_MASKS));
    EXPECT_EQ(2, dialog->file_cleaner.Get_View());
    Click(::GetDlgItem(dialog->m_hWnd, IDC_TAB_SCAN));
    Click(tab);
    EXPECT_EQ(1, dialog->file_cleaner.Get_View());
    for (int id : {IDC_FC_TAB_DRIVES, IDC_FC_TAB_MASKS, IDC_FC_TAB_EXCLUSIONS}) {
        auto *page_tab = dynamic_cast<CTabButtonEx *>(dialog->file_cleaner.GetDlgItem(id));
        ASSERT_NE(nullptr, page_tab) << id;
        EXPECT_EQ(id == IDC_FC_TAB_DRIVES ? CTabButtonEx::SELECTED : CTabButtonEx::NORMAL, page_tab->Get_State()) << id;
    }
}
// >>> settings page
TEST_F(MainDialog, TheSettingsButtonShowsTheSettingsPageAndTheLinkItsScheduleView)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, nullptr, 0,
                                               KEY_SET_VALUE, nullptr, &key, nullptr));
    DWORD one = 1;
    ::RegSetValueExW(key, L"closeMode", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), sizeof(one));
    ::RegCloseKey(key);
    Open();
    ASSERT_NE(nullptr, dialog->settings);
    CDialogSettings &page = *dialog->settings;
    ASSERT_NE(nullptr, page.m_hWnd);
    EXPECT_FALSE(page.IsWindowVisible());
    // the page's mode buttons show what the dialog read at its start
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(page.m_hWnd, IDC_SET_CLOSE_TRAY));
    EXPECT_EQ(BST_UNCHECKED, ::IsDlgButtonChecked(page.m_hWnd, IDC_SET_CLOSE_EXIT));
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(page.m_hWnd, IDC_SET_MINIMIZE_TASKBAR));

    HWND button = ::GetDlgItem(dialog->m_hWnd, IDC_MAIN_SETTINGS);
    Send(WM_COMMAND, MAKEWPARAM(IDC_MAIN_SETTINGS, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    EXPECT_TRUE(page.IsWindowVisible());
    EXPECT_EQ(-1, Page_In_View(*dialog));
    EXPECT_EQ(MODE_SETTINGS, dialog->Get_Mode());
    EXPECT_EQ(SETTINGS_VIEW_GENERAL, page.Get_View());
    RECT place;
    ::GetWindowRect(page.m_hWnd, &place);
    ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT *>(&place), 2);
    EXPECT_EQ(45, place.left);
    EXPECT_EQ(206, place.top);
    EXPECT_EQ(710, place.right - place.left);

    // a mode chosen on the page is the dialog's at once
    ::SendDlgItemMessageW(page.m_hWnd, IDC_SET_CLOSE_EXIT, BM_CLICK, 0, 0);
    TestMessages::Pump();
    EXPECT_FALSE(dialog->Is_Close_To_Tray());

    // the "settings." links: the schedule's view, the page still in view
    Send(WM_GO_TO_PAGE, ID_PAGE_SETTINGS);
    EXPECT_TRUE(page.IsWindowVisible());
    EXPECT_EQ(SETTINGS_VIEW_SCHEDULE, page.Get_View());
    EXPECT_EQ(0u, page.Schedule_Requests());
    Send(WM_COMMAND, MAKEWPARAM(IDC_MAIN_SETTINGS, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(SETTINGS_VIEW_GENERAL, page.Get_View());

    Send(WM_GO_TO_PAGE, ID_PAGE_SCAN);
    EXPECT_FALSE(page.IsWindowVisible());
    EXPECT_EQ(0, Page_In_View(*dialog));
}
// <<< settings page
}

// The application manager's tab: the page in the page area in its programs view, the
// engine's progress reaching it only while it is the page of the job, a failed uninstall
// changing nothing, and the close question waiting for its reader first.
TEST_F(MainDialog, AppManagerTabShowsThePageAndItsMessagesReachIt)
{
    Open();
    CDialog_App_Manager &page = dialog->app_manager;
    ASSERT_NE(nullptr, page.m_hWnd);
    EXPECT_FALSE(page.IsWindowVisible());
    HWND tab = ::GetDlgItem(dialog->m_hWnd, IDC_TAB_APP_MANAGER);
    ASSERT_TRUE(::IsWindowEnabled(tab));
    Click(tab);
    EXPECT_TRUE(page.IsWindowVisible());
    EXPECT_EQ(-1, Page_In_View(*dialog)); // no scan page beside it
    EXPECT_EQ(MODE_APP_MANAGER, dialog->Get_Mode());
    EXPECT_EQ(CDialog_App_Manager::VIEW_PROGRAMS, page.Get_View_Mode());
    RECT place;
    ::GetWindowRect(page.m_hWnd, &place);
    ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT *>(&place), 2);
    EXPECT_EQ(45, place.left);
    EXPECT_EQ(206, place.top);
    EXPECT_EQ(710, place.right - place.left);
    // the reader's rows arrive; the close question waits for it first
    for (int i = 0; i < 600 && !::IsWindowVisible(::GetDlgItem(page.m_hWnd, IDC_AM_SHOW_UPDATES)); ++i) {
        TestMessages::Pump();
        ::Sleep(20);
    }
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, IDC_AM_SHOW_UPDATES)));
    dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    TestMessages::Pump();
    EXPECT_TRUE(ControlHost::Picture(dialog->m_hWnd).Save(L"main_dialog_app_manager.png"));

    // the engine's progress in job mode 2 goes to the page
    Send(WM_ENGINE_PROGRESS, 42);
    EXPECT_EQ(42, ::SendDlgItemMessageW(page.m_hWnd, IDC_AM_PROGRESS, PBM_GETPOS, 0, 0));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, IDC_AM_PLUGIN_CANCEL)));
    // a failed uninstall, or an entry no row holds, changes nothing
    Send(WM_UNINSTALL_DONE, 0, 0);
    Send(WM_UNINSTALL_DONE, reinterpret_cast<WPARAM>(&page), 1603);
    Send(WM_UNINSTALL_DONE, reinterpret_cast<WPARAM>(&page), 0);
    EXPECT_EQ(CDialog_App_Manager::VIEW_PROGRAMS, page.Get_View_Mode());

    // another page hides it, and its progress stays where it was
    Send(WM_GO_TO_PAGE, ID_PAGE_SCAN);
    EXPECT_FALSE(page.IsWindowVisible());
    Send(WM_ENGINE_PROGRESS, 7);
    EXPECT_EQ(42, ::SendDlgItemMessageW(page.m_hWnd, IDC_AM_PROGRESS, PBM_GETPOS, 0, 0));

    Send(WM_GO_TO_PAGE, ID_PAGE_APP_MANAGER);
    EXPECT_TRUE(page.IsWindowVisible());
    dialog->answer = IDNO;
    Send(WM_CLOSE);
    EXPECT_EQ(1, dialog->questions);
    EXPECT_FALSE(dialog->ended);
}

// The file cleaner's typed addresses as a user cleans them: scanned and cleaned by the
// engine as the page's own jobs, whose ends the window hands to the page; the final view
// waits for the registry clean, and what it removed counts as removed.
TEST_F(MainDialog, TheFileCleanersRegistryCleanEndsOnItsPageBeforeItsFinalView)
{
    const wchar_t typed_key[] = L"Software\\Microsoft\\Internet Explorer\\TypedUrls";
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, typed_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring address = L"http://road.example.test/";
    ::RegSetValueExW(key, L"url7", 0, REG_SZ, reinterpret_cast<const BYTE *>(address.c_str()),
                     static_cast<DWORD>((address.size() + 1) * sizeof(wchar_t)));
    std::wstring data = TestPaths::Make_Scratch_Folder(L"hk_main_typed");
    {
        AsCore engine(&language);
        engine.Set_App_Data_Folder(data.c_str());
        dialog = std::make_unique<Test_Main_Dialog>(&language, &engine, nullptr);
        ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
        dialog->Make_Every_Page();
        dialog->ShowWindow(SW_SHOW);
        TestMessages::Pump();
        Click(::GetDlgItem(dialog->m_hWnd, IDC_TAB_FILE_CLEANER));
        CFileScannerDialog &page = dialog->file_cleaner;
        CListCtrlStyled &points = page.Points_List();
        for (int row = 0; row < points.GetItemCount(); ++row)
            points.SetTicked(row, points.GetItemData(row) == LOCATION_URL_HISTORY);
        auto press = [&](int id) {
            page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
            TestMessages::Pump();
        };
        auto wait = [&](const std::function<bool()> &ready) {
            const DWORD start = ::GetTickCount();
            while (!ready() && ::GetTickCount() - start < 120000) {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
                TestMessages::Pump();
            }
            return ready();
        };
        press(IDC_FC_SCAN_NOW);
        ASSERT_TRUE(wait([&] { return page.Get_View() == VIEW_RESULTS && engine.job.load() == 0; }));
        CListCtrlStyled &results = page.Results_List();
        int ours = -1;
        for (int row = 0; row < results.GetItemCount(); ++row) {
            const bool mine = std::wstring(results.GetItemText(row, 0).GetString()) == address;
            results.SetTicked(row, mine);
            if (mine)
                ours = row;
        }
        ASSERT_GE(ours, 0);
        press(IDC_FC_CLEAN);
        ASSERT_TRUE(wait([&] { return page.Get_View() == VIEW_CLEANED; }));
        EXPECT_EQ(0, engine.job.load()) << "the final view came before the registry clean's end";
        EXPECT_NE(::RegQueryValueExW(key, L"url7", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(0u, page.Registry_Not_Removed());
        dialog->DestroyWindow();
        dialog.reset();
    }
    ::RegDeleteValueW(key, L"url7");
    ::RegCloseKey(key);
    TestPaths::Remove_Tree(data);
}
