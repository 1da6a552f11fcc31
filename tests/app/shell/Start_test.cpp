// The start-up's parts: the command-line table, the link checks, the page routing, each
// page reached through the real main window, the tray menus and the running copy's handle.

#include "CVELDRegistryCleanerApp.h"
#include "CVELDRegistryCleanerDlg.h"
#include "CProgramLog.h"
#include "File_Cleaner_Messages.h"
#include "Main_Window_Fixture.h"
#include "Main_Dialog_Messages.h"
#include "Page_Routing.h"
#include "ProcessImage.h"
#include "Running_Copy.h"
#include "Start_Command.h"
#include "TestPaths.h"
#include "Test_Language.h"
#include "Web_Link.h"
#include "Refused_Shell_Token.h"
#include "resource.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <typeinfo>

namespace {
// One command line and the kind it has to parse to. The first argument is the program's own name,
// so a switch stands at index 1 and its values follow it.
struct Command_Case {
    std::vector<std::wstring> args;
    Start_Kind kind;
};

// The count includes the program name: 2 for -detect, -scan and -scanwait, 3 for -export, 4 for
// -update. A wrong count or an inexact switch is not reported as an error but falls back to
// START_NORMAL, so {hk.exe, -export} without its file name is an ordinary start.
TEST(StartCommand, EachSwitchNeedsItsExactArgumentCount)
{
    const Command_Case cases[] = {
        {{L"hk.exe"}, START_NORMAL},
        {{L"hk.exe", L"Restart"}, START_NORMAL},
        {{L"hk.exe", L"-detect"}, START_DETECT},
        {{L"hk.exe", L"-scan"}, START_SCAN},
        {{L"hk.exe", L"-scanwait"}, START_SCAN_WAIT},
        {{L"hk.exe", L"-export", L"out.xls"}, START_EXPORT},
        {{L"hk.exe", L"-update", L"https://host/p.exe", L"C:\\Program"}, START_UPDATE},
        // other letter case, a trailing blank, a further argument, a missing one
        {{L"hk.exe", L"-SCAN"}, START_NORMAL},
        {{L"hk.exe", L"-scan "}, START_NORMAL},
        {{L"hk.exe", L"-scan", L"x"}, START_NORMAL},
        {{L"hk.exe", L"-scanwait", L"x"}, START_NORMAL},
        {{L"hk.exe", L"-detect", L"x"}, START_NORMAL},
        {{L"hk.exe", L"-export"}, START_NORMAL},
        {{L"hk.exe", L"-update", L"https://host/p.exe"}, START_NORMAL},
        {{L"hk.exe", L"-update", L"a", L"b", L"c"}, START_NORMAL},
        {{L"hk.exe", L"-export", L"a", L"b"}, START_NORMAL},
    };
    for (const Command_Case &test : cases) {
        Start_Command command = Start_Command::Parse(test.args);
        EXPECT_EQ(test.kind, command.kind) << test.args.size() << " arguments, first " << test.args.back().c_str();
    }
    // Besides the kind, the values must land in the right fields: for -update the third argument
    // becomes address and the fourth folder, for -export the third becomes file.
    Start_Command update = Start_Command::Parse({L"hk.exe", L"-update", L"https://host/p.exe", L"C:\\Program"});
    EXPECT_EQ(L"https://host/p.exe", update.address);
    EXPECT_EQ(L"C:\\Program", update.folder);
    EXPECT_EQ(L"out.xls", Start_Command::Parse({L"hk.exe", L"-export", L"out.xls"}).file);
}

TEST(WebLink, IsUrlFollowsTheStoredLinkRules)
{
    const std::pair<const wchar_t *, bool> cases[] = {
        {L"HTTP://example.org", true}, {L"http://", false},     {L"http://x", true},  {L"www.", true},
        {L"ftp:/host", false},         {L"ftp://h", true},      {L"https://", false}, {L"https://h", true},
        {L"", false},                  {L"C:\\Windows", false},
    };
    for (const auto &test : cases)
        EXPECT_EQ(test.second, Web_Link::Is_Url(test.first)) << test.first;
}

TEST(WebLink, OnlyParsedHttpAndHttpsAddressesAreOpened)
{
    const std::pair<const wchar_t *, bool> cases[] = {
        {L"https://support.example.org/help?x=1", true},
        {L"http://example.org", true},
        {L"www.example.org", false},
        {L"ftp://example.org/file", false},
        {L"file:///C:/Windows/system32/calc.exe", false},
        {L"C:\\Windows\\system32\\calc.exe", false},
        {L"https://", false},
        {L"https://host/a b", false},
        {L"https://host/\"x", false},
        {L"javascript:alert(1)", false},
    };
    for (const auto &test : cases)
        EXPECT_EQ(test.second, Web_Link::Is_Openable(test.first)) << test.first;
}

// The code is appended with "?" when the address has no query and with "&" when it has one. A lang
// already present wins, so "?lang=it" stays even for "en". A stored text that is not an http or
// https address, the empty one included, is replaced by the support centre page.
TEST(WebLink, SupportAddressGetsTheLanguageCodeOnce)
{
    // The expected fallback is built from the constant itself, so a new address needs no change
    // here as long as it carries no query of its own; with one, the "?" added below would no
    // longer fit.
    const std::wstring centre = Web_Link::Support_Centre_Page;
    const struct {
        const wchar_t *stored;
        const wchar_t *code;
        std::wstring expected;
    } cases[] = {
        {L"https://s.example.org/help", L"fr", L"https://s.example.org/help?lang=fr"},
        {L"https://s.example.org/help?a=1", L"de", L"https://s.example.org/help?a=1&lang=de"},
        {L"https://s.example.org/help?lang=it", L"en", L"https://s.example.org/help?lang=it"},
        {L"https://s.example.org/help?a=1&lang=it", L"en", L"https://s.example.org/help?a=1&lang=it"},
        {L"", L"en", centre + L"?lang=en"},
        {L"www.example.org", L"en", centre + L"?lang=en"},
        {L"C:\\evil.exe", L"fr", centre + L"?lang=fr"},
    };
    for (const auto &test : cases)
        EXPECT_EQ(test.expected, Web_Link::Support_Address(test.stored, test.code)) << test.stored;
}

// The menu's pages open only with the user's own shell token; without one nothing starts.
TEST(WebLink, APageOpensOnlyThroughTheUsersShell)
{
    // The scope stands before the first Open, so both calls below run under the refusal.
    Refused_Shell_Token::Scope refused;
    EXPECT_FALSE(Web_Link::Open(Web_Link::Help_Page));
    // One Open asks for the token exactly once.
    EXPECT_EQ(1, Refused_Shell_Token::Requests().load());
    // The address is judged before the token is asked for, which is why the counter must still
    // read 1 after this call.
    EXPECT_FALSE(Web_Link::Open(L"file:///C:/x.exe"));
    EXPECT_EQ(1, Refused_Shell_Token::Requests().load()) << "an address it refuses still asked";
}

// Progress and animation are routed separately and differ in one mode: the application manager
// receives progress but no animation. Modes without a page for either, and the bare number 5, must
// give ROUTE_NONE rather than some default page.
TEST(PageRouting, ProgressAndAnimationGoToThePageOfTheMode)
{
    const struct {
        int mode;
        Routing_Target progress;
        Routing_Target animation;
    } cases[] = {
        {MODE_SCAN, ROUTE_SCAN_PAGE, ROUTE_SCAN_PAGE},
        {MODE_BACKUP_RESTORE, ROUTE_BACKUP_PAGE, ROUTE_BACKUP_PAGE},
        {MODE_APP_MANAGER, ROUTE_APP_MANAGER_PAGE, ROUTE_NONE},
        {MODE_SETTINGS, ROUTE_NONE, ROUTE_NONE},
        {MODE_REPORT, ROUTE_NONE, ROUTE_NONE},
        {5, ROUTE_NONE, ROUTE_NONE},
        {MODE_SCHEDULED_SCAN, ROUTE_NONE, ROUTE_NONE},
        {MODE_FILE_SCANNER, ROUTE_NONE, ROUTE_NONE},
        {MODE_STARTING, ROUTE_NONE, ROUTE_NONE},
    };
    for (const auto &test : cases) {
        EXPECT_EQ(test.progress, Page_Routing::Progress_Target(test.mode)) << test.mode;
        EXPECT_EQ(test.animation, Page_Routing::Animation_Target(test.mode)) << test.mode;
    }
}

} // namespace

namespace {
// Adds to the main window fixture what a page switch is judged by: the log lines it wrote and the
// list of pages of which only one may be visible.
class Page_Switch : public Main_Window_Fixture {
protected:
    Page_Switch() : Main_Window_Fixture(L"page-switch") {}
    // the log's lines written since the count of lines given
    static std::vector<std::wstring> Lines_Since(size_t count)
    {
        std::vector<std::wstring> lines = GetProgramLog()->Read_Lines();
        // The count is capped at the present size, so a log that has become shorter gives an empty
        // list instead of an iterator past the end.
        return std::vector<std::wstring>(lines.begin() + std::min(count, lines.size()), lines.end());
    }
    // The two lines must be direct neighbours in this order; other lines may stand before or after
    // them.
    static bool Has_Pair(const std::vector<std::wstring> &lines, const std::wstring &first, const std::wstring &second)
    {
        // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an
        // empty list.
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == first && lines[i + 1] == second)
                return true;
        return false;
    }
    // The pointers lead into the open dialog and are valid only as long as it lives. The settings
    // page is held through a pointer and could be null, so a test has to check it before using
    // this list.
    std::vector<CWnd *> Pages()
    {
        return {&dialog->scan_options, &dialog->scan_progress, &dialog->results, &dialog->file_cleaner,
                &dialog->backup_page, &dialog->app_manager, dialog->settings.get()};
    }
};

// Each page, asked for by its tab as the user clicks it or by a page's own message, is the one
// shown, sets its mode and writes its line in the program log; an unknown page changes nothing.
TEST_F(Page_Switch, EachPageAskedForIsShownAloneWithItsModeAndLogLine)
{
    // Both are preconditions of the whole test: the checks below read the log, and the settings
    // page is dereferenced along with the others.
    ASSERT_TRUE(GetProgramLog()->Is_Enabled());
    ASSERT_TRUE(dialog->settings && dialog->settings->m_hWnd);
    // The order matters at one place: the scan page stands last, so the window is left in
    // MODE_SCAN, which the checks with unknown pages after the loop rely on.
    const struct {
        int page;
        int tab; // 0: the page has no tab
        CWnd *shown;
        int mode;
        // The two neighbouring log lines expected for the switch, in the order in which they are
        // written.
        std::wstring first, second;
    } cases[] = {
        {ID_PAGE_REPORT, IDC_TAB_REPORT, &dialog->results, MODE_REPORT, L"Go to state", L"Report"},
        {ID_PAGE_BACKUP_RESTORE, IDC_TAB_BACKUP, &dialog->backup_page, MODE_BACKUP_RESTORE, L"Go to state",
         L"BackUp Restore"},
        // this page's line has always named the page first
        {ID_PAGE_APP_MANAGER, IDC_TAB_APP_MANAGER, &dialog->app_manager, MODE_APP_MANAGER, L"App Mamager",
         L"Go to state"},
        {ID_PAGE_FILE_SCANNER, IDC_TAB_FILE_CLEANER, &dialog->file_cleaner, MODE_FILE_SCANNER, L"Go to state",
         L"File Scanner"},
        {ID_PAGE_SETTINGS, 0, dialog->settings.get(), MODE_SETTINGS, L"Go to state", L"Settings"},
        {ID_PAGE_SCAN, IDC_TAB_SCAN, &dialog->scan_options, MODE_SCAN, L"Go to state", L"Scan"},
    };
    // The first round clicks the tabs and skips the settings page, which has none; the second
    // sends the message for all six pages. That makes 5 + 6 = 11 switches.
    for (bool by_tab : {true, false}) {
        for (const auto &test : cases) {
            if (by_tab && !test.tab)
                continue;
            // from another page, so that every switch shows something new
            dialog->SendMessage(WM_GO_TO_PAGE, test.page == ID_PAGE_REPORT ? ID_PAGE_SCAN : ID_PAGE_REPORT);
            TestMessages::Pump();
            // Counted only after the detour to the other page is finished, so that the detour's
            // own lines cannot be taken for those of the switch under test.
            const size_t before = GetProgramLog()->Read_Lines().size();
            if (by_tab)
                Press(::GetDlgItem(dialog->m_hWnd, test.tab));
            else {
                dialog->SendMessage(WM_GO_TO_PAGE, test.page);
                TestMessages::Pump();
            }
            const std::string what = std::to_string(test.page) + (by_tab ? " by its tab" : " by its message");
            EXPECT_EQ(test.mode, dialog->Get_Mode()) << what;
            // Every page is compared, not just the expected one, so a page left visible behind the
            // new one fails as well. The typeid of the dereferenced pointer gives the page's real
            // class in the message, not CWnd.
            for (CWnd *page : Pages())
                EXPECT_EQ(page == test.shown, Page_Shown(*page)) << what << ", " << typeid(*page).name();
            EXPECT_TRUE(Has_Pair(Lines_Since(before), test.first, test.second)) << what;
            // Checked only in the tab round, where the page surely has a tab; the result of
            // Tab_Of_Page is dereferenced without a test for null.
            if (by_tab) {
                EXPECT_EQ(CTabButton::SELECTED, dialog->Tab_Of_Page(test.page)->Get_State()) << what;
            }
        }
    }
    // Cast to WPARAM, -1 becomes the largest unsigned value, so the two numbers try both a small
    // unknown page and an extreme one.
    for (int unknown : {6, -1}) {
        const size_t before = GetProgramLog()->Read_Lines().size();
        dialog->SendMessage(WM_GO_TO_PAGE, static_cast<WPARAM>(unknown));
        TestMessages::Pump();
        EXPECT_EQ(MODE_SCAN, dialog->Get_Mode()) << unknown;
        EXPECT_TRUE(Page_Shown(dialog->scan_options)) << unknown;
        // Only the line of a page switch is forbidden here; the log may grow by other lines in the
        // meantime.
        for (const std::wstring &line : Lines_Since(before))
            EXPECT_EQ(std::wstring::npos, line.find(L"Go to state")) << unknown;
    }
}
} // namespace

namespace {
// Three of the seven views answer true. The setup view itself answers false, as there is nothing
// to go back to from it.
TEST(PageRouting, TheFileCleanerGoesBackToItsSetupOnlyFromItsListsAndItsEnd)
{
    // its scan, the found files waiting for a clean and the clean itself are kept
    const struct {
        int view;
        bool back;
    } cases[] = {{VIEW_SCAN_SETUP, false}, {VIEW_FILES_TO_FIND, true}, {VIEW_EXCLUSIONS, true},
                 {VIEW_SCANNING, false},   {VIEW_RESULTS, false},      {VIEW_CLEANING, false},
                 {VIEW_CLEANED, true}};
    for (const auto &test : cases)
        EXPECT_EQ(test.back, Page_Routing::File_Cleaner_Back_To_Setup(test.view)) << test.view;
}

// Languages 1 to 4 have menus of their own; 0 and 5 are the numbers just outside that range and
// must fall back to English.
TEST(TrayMenu, EachLanguageHasItsMenuAndOthersGetEnglish)
{
    EXPECT_EQ(static_cast<UINT>(IDR_TRAY_MENU_ENGLISH), CVELDRegistryCleanerDlg::Tray_Menu_Of(1));
    EXPECT_EQ(static_cast<UINT>(IDR_TRAY_MENU_FRENCH), CVELDRegistryCleanerDlg::Tray_Menu_Of(2));
    EXPECT_EQ(static_cast<UINT>(IDR_TRAY_MENU_GERMAN), CVELDRegistryCleanerDlg::Tray_Menu_Of(3));
    EXPECT_EQ(static_cast<UINT>(IDR_TRAY_MENU_ITALIAN), CVELDRegistryCleanerDlg::Tray_Menu_Of(4));
    EXPECT_EQ(static_cast<UINT>(IDR_TRAY_MENU_ENGLISH), CVELDRegistryCleanerDlg::Tray_Menu_Of(5));
    EXPECT_EQ(static_cast<UINT>(IDR_TRAY_MENU_ENGLISH), CVELDRegistryCleanerDlg::Tray_Menu_Of(0));
    // every menu holds the three commands in one popup
    for (UINT id : {IDR_TRAY_MENU_ENGLISH, IDR_TRAY_MENU_FRENCH, IDR_TRAY_MENU_GERMAN, IDR_TRAY_MENU_ITALIAN}) {
        // The menu is loaded from the running test program, so the resources with these ids have
        // to be linked into it.
        HMENU menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
        ASSERT_NE(nullptr, menu) << id;
        // The popup belongs to the loaded menu and goes with it in DestroyMenu, so it is not
        // destroyed separately.
        HMENU popup = ::GetSubMenu(menu, 0);
        ASSERT_NE(nullptr, popup);
        EXPECT_EQ(3, ::GetMenuItemCount(popup));
        // The commands are read by position, so their order is fixed too: scan, settings, exit.
        EXPECT_EQ(static_cast<UINT>(ID_TRAY_SCAN), ::GetMenuItemID(popup, 0));
        EXPECT_EQ(static_cast<UINT>(ID_TRAY_SETTINGS), ::GetMenuItemID(popup, 1));
        EXPECT_EQ(static_cast<UINT>(ID_TRAY_EXIT), ::GetMenuItemID(popup, 2));
        ::DestroyMenu(menu);
    }
    HMENU german = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU_GERMAN));
    // Zero-filled, so that a failed read leaves an empty text and the comparison fails cleanly.
    wchar_t text[64] = {};
    ::GetMenuStringW(::GetSubMenu(german, 0), 2, text, 64, MF_BYPOSITION);
    // The sharp s shows whether the resource kept its characters beyond ASCII; the escape makes
    // the expected text independent of this source file's encoding.
    EXPECT_STREQ(L"Schlie\u00dfen", text);
    ::DestroyMenu(german);
}

// The order of steps carries the test: the first load must succeed while the current folder is
// still searched, and only then is the search restricted. If the restriction were already in force
// in this process, the first check would fail.
TEST(LibrarySearch, AfterTheStartNoLibraryComesFromTheCurrentFolder)
{
    std::wstring folder = TestPaths::Make_Scratch_Folder(L"library search");
    // The path is relative to the test program's folder, three levels up, and the library has to
    // exist there; otherwise the copying below ends the test.
    std::wstring library = TestPaths::Executable_Folder() + L"\\..\\..\\..\\setupmate\\dll\\Setupmate.dll";
    ASSERT_TRUE(::CopyFileW(library.c_str(), (folder + L"\\hk_found_before.dll").c_str(), FALSE));
    // The second load gets a file name of its own, since LoadLibrary returns a module already
    // loaded under the same name without searching for it.
    ASSERT_TRUE(::CopyFileW(library.c_str(), (folder + L"\\hk_found_after.dll").c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    // The current folder belongs to the whole process, so the previous one is saved above and set
    // again before the end.
    ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
    // the loader's own order takes the current folder
    HMODULE before = ::LoadLibraryW(L"hk_found_before.dll");
    EXPECT_NE(nullptr, before);
    // Released at once, because Windows does not delete the file of a library that is still
    // loaded.
    if (before)
        ::FreeLibrary(before);
    CVELDRegistryCleanerApp::Restrict_Library_Search();
    HMODULE after = ::LoadLibraryW(L"hk_found_after.dll");
    EXPECT_EQ(nullptr, after) << "a library of the current folder was loaded";
    if (after)
        ::FreeLibrary(after);
    // the system's libraries still load by name
    HMODULE rich_edit = ::LoadLibraryW(L"riched20.dll");
    EXPECT_NE(nullptr, rich_edit);
    ::SetCurrentDirectoryW(previous);
    // Possible only after the previous folder has been set again, as Windows does not remove a
    // process's current folder.
    TestPaths::Remove_Tree(folder);
}

// A window handle has 32 significant bits even in a 64-bit process, so a DWORD can hold it if it
// is widened with its sign on the way back.
TEST(RunningCopy, HandleSurvivesTheDwordOfTheRegistry)
{
    HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x1234567));
    EXPECT_EQ(window, Running_Copy::Dword_To_Handle(Running_Copy::Handle_To_Dword(window)));
    // This value tells the two ways of widening apart: -2 is stored as 0xFFFFFFFE and must return
    // as 0xFFFFFFFFFFFFFFFE in a 64-bit build; filled up with zeros it would be a different
    // handle.
    HWND negative = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2));
    EXPECT_EQ(negative, Running_Copy::Dword_To_Handle(Running_Copy::Handle_To_Dword(negative)));
}

// Each call breaks at least one condition, and a null handle or a number that belongs to no window
// must give false as well.
TEST(RunningCopy, OnlyAWindowOfOurClassInAnotherProcessOfOurImageCounts)
{
    EXPECT_FALSE(Running_Copy::Is_Our_Window(nullptr, ProcessImage::Own()));
    EXPECT_FALSE(Running_Copy::Is_Our_Window(Running_Copy::Dword_To_Handle(0x7FFFFFF0), ProcessImage::Own()));
    // a window of the desktop: another class, another image
    EXPECT_FALSE(Running_Copy::Is_Our_Window(::GetDesktopWindow(), ProcessImage::Own()));
    // our class, but in this (test) process
    CVELDRegistryCleanerDlg::Register_Window_Class();
    // The class has to be registered first, under exactly this name, or no window is created.
    HWND own = ::CreateWindowExW(0, L"QuillmarkHivekeeperMainWnd", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    // Without this check a failed creation would go unnoticed, since the null handle also gives
    // false below.
    ASSERT_NE(nullptr, own);
    // Class and image both fit here, so only the process can be the reason for the refusal.
    EXPECT_FALSE(Running_Copy::Is_Our_Window(own, ProcessImage::Own()));
    ::DestroyWindow(own);
}
}

TEST(StartErrors, EachIsToldInTheUserLanguage)
{
    Test_Language language(1);
    const int ids[] = {CVELDRegistryCleanerApp::Text_Running_Copy_Stays, CVELDRegistryCleanerApp::Text_Scan_Not_Started,
                       CVELDRegistryCleanerApp::Text_Export_Failed};
    // Relies on the language numbers being consecutive from English to Italian.
    for (int number = AsLanguage_Manager::LANGUAGE_ENGLISH; number <= AsLanguage_Manager::LANGUAGE_ITALIAN; ++number) {
        language.Set_Language(number);
        for (int id : ids) {
            SCOPED_TRACE(testing::Message() << "language " << number << ", text " << id);
            // The expected text is put together here from the raw string: "%s", where there is
            // one, gives way to the file name. A text without it must come back unchanged although
            // a name is passed.
            std::wstring expected = language.Get_String(id, number);
            const size_t at = expected.find(L"%s");
            if (at != std::wstring::npos)
                expected.replace(at, 2, L"C:\\x.xls");
            EXPECT_EQ(expected, CVELDRegistryCleanerApp::Start_Error_Text(language, id, L"C:\\x.xls"));
            // A text equal to the English one would mean that the entry was never translated.
            if (number != AsLanguage_Manager::LANGUAGE_ENGLISH)
                EXPECT_NE(std::wstring(language.Get_String(id, AsLanguage_Manager::LANGUAGE_ENGLISH)),
                          std::wstring(language.Get_String(id, number)));
        }
    }
    // Ties the id to its meaning: if the string table shifted, the comparisons above could still
    // agree with each other, but this wording would be gone.
    EXPECT_NE(std::wstring::npos, std::wstring(language.Get_String(CVELDRegistryCleanerApp::Text_Running_Copy_Stays,
                                                                   AsLanguage_Manager::LANGUAGE_ENGLISH))
                                      .find(L"did not close"));
}

// The name must be inserted as plain text. Read as a format, its %d and %n would call for
// arguments nobody passes, and a repeated replacement would also change the %s inside the name.
TEST(StartErrors, TheNameGoesInAsItIs)
{
    Test_Language language(1);
    language.Set_Language(AsLanguage_Manager::LANGUAGE_GERMAN);
    // a name that reads as a format of its own
    const std::wstring name = L"C:\\%s %d %n\\x.xls";
    const std::wstring text =
        CVELDRegistryCleanerApp::Start_Error_Text(language, CVELDRegistryCleanerApp::Text_Export_Failed, name);
    EXPECT_EQ(L"Die Texte der Oberfl\u00e4che konnten nicht in " + name + L" geschrieben werden", text);
}

// The program leaves the folder it was started in for the system folder, which nobody but the
// administrators writes; a relative export name keeps meaning the starter's folder.
TEST(StartFolder, TheProgramLeavesTheStartersFolder)
{
    wchar_t previous[MAX_PATH] = {}, system[MAX_PATH] = {}, now[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring starters = TestPaths::Make_Scratch_Folder(L"starters-folder");
    ASSERT_TRUE(SetCurrentDirectoryW(starters.c_str()));
    // The file is still relative at this point, just "out.xls".
    Start_Command command = Start_Command::Parse({L"hk.exe", L"-export", L"out.xls"});
    // Takes the command because it also rewrites its file. The name must be joined to the
    // starter's folder, since after the change of folder "out.xls" alone would mean a file in the
    // system folder.
    CVELDRegistryCleanerApp::Leave_Starters_Folder(command);
    GetCurrentDirectoryW(MAX_PATH, now);
    // Set back before the checks, so the other tests keep their folder and the scratch folder can
    // be removed.
    SetCurrentDirectoryW(previous);
    // Compared without regard to case, as the same Windows folder may be reported in different
    // letter case; -1 means that the texts end at their terminating zero.
    EXPECT_EQ(CSTR_EQUAL, CompareStringOrdinal(now, -1, system, -1, TRUE)) << std::wstring(now).size();
    EXPECT_EQ(starters + L"\\out.xls", command.file);
    TestPaths::Remove_Tree(starters);
}
