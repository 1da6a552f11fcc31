// The application manager page hosted in a test window: the programs report with its
// detail rows and hidden updates, the leftovers flow after an uninstall (nothing removed
// that was not ticked), the add-on view's guard and its removal by record, and the
// startup view switching Run values and Startup-folder shortcuts off and on. Each view is
// saved as a picture.

#include <gtest/gtest.h>
#include <windows.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <shlobj.h>
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "AStartup_Folder_Items.h"
#include "AStartup_List.h"
#include "APlugin_List.h"
#include "CDialog_App_Manager.h"
#include "ControlHost.h"
#include "CXTPReportRecord.h"
#include "CXTPReportRecordItemCustomButton.h"
#include "CXTPReportRecordItemText.h"
#include "TestMessages.h"
#include "RegistryFixture.h"
#include "TestPaths.h"
#include "Uninstall_Fixture.h"
#include "resource.h"
#include "App_Manager_Texts.h"
#include "CMessageBox.h"
#include "ModalWatch.h"
#include <algorithm>

namespace {
// The tests plant their leftover keys below this one, and the leftovers search is pointed at it,
// so that what it finds in the registry is what the test put there. TearDown removes it.
const wchar_t FIXTURE_KEY[] = L"Software\\HkPageFixture";

// The page with its message boxes answered by the test.
class Test_Page : public CDialog_App_Manager {
public:
    using CDialog_App_Manager::CDialog_App_Manager;
    // The texts the page asked to show, in order; they are noted even when the real box shows too.
    std::vector<std::wstring> boxes;
    int answer = IDOK; // to every question

protected:
    // Notes the text, then answers at once, so no modal window holds the test up. A box with Yes
    // and No gets `answer`; MB_OK is 0 and lacks the MB_YESNO bits, so a plain box gets IDOK.
    int Show_Box(const std::wstring &text, UINT type) override
    {
        boxes.push_back(text);
        // the page's own box, as the user meets it
        if (real_boxes)
            return CDialog_App_Manager::Show_Box(text, type);
        return (type & MB_YESNO) ? answer : IDOK;
    }

public:
    // Set by a test that needs the box really drawn. The box is then modal, so something must
    // close it while the page waits, as ModalWatch does below.
    bool real_boxes = false;
};

// Waits for work that goes on while messages are handled: asks the condition, runs the queue dry,
// sleeps 10 ms and asks again. The condition comes before the clock, so one that holds already
// succeeds at once. False means that the time ran out.
bool Pump_Until(const std::function<bool()> &done, DWORD milliseconds = 60000)
{
    DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 0x20, which is 32 ms.
        if (GetTickCount() - start > milliseconds)
            return false;
        TestMessages::Pump();
        Sleep(10);
    }
    // One more round, so that messages posted along with the awaited change are handled before the
    // test looks.
    TestMessages::Pump();
    return true;
}

// Gives each test a new page, at first without an engine; a test that needs add-ons or startup
// entries plants them and then calls Open_With_Engine. The host window is only pointed to and not
// destroyed here. Rows and records are looked up by the text they show, since a new read can move
// or replace them.
class App_Manager_Page : public testing::Test {
protected:
    void SetUp() override
    {
        host = &ControlHost::Shared(800, 340, RGB(255, 255, 255));
        // The second argument is the engine. With null the page still opens, which is enough for
        // the programs, leftovers and tweaks tests.
        page = std::make_unique<Test_Page>(&language, nullptr, host);
        ASSERT_TRUE(page->Create(host));
        page->SetWindowPos(nullptr, 0, 0, 800, 340, SWP_NOZORDER | SWP_NOACTIVATE);
        page->ShowWindow(SW_SHOWNA);
    }
    // the page again, with an engine behind it
    void Open_With_Engine()
    {
        // The old page goes before the engine is replaced. The new page gets a bare pointer to the
        // engine, so the engine has to outlive it.
        page.reset();
        engine = std::make_unique<AsCore>(&language);
        page = std::make_unique<Test_Page>(&language, engine.get(), host);
        ASSERT_TRUE(page->Create(host));
        page->SetWindowPos(nullptr, 0, 0, 800, 340, SWP_NOZORDER | SWP_NOACTIVATE);
        page->ShowWindow(SW_SHOWNA);
    }
    // The first row whose first column is exactly this text, or -1. The number holds until the
    // list is read again, so tests ask anew after that.
    int Row_Named(const std::wstring &name)
    {
        CListCtrlStyled &list = page->Plugin_List();
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (std::wstring(list.GetItemText(i, 0).GetString()) == name)
                return i;
        return -1;
    }
    // The index of the picture beside the row. The tests expect 0 on a ticked row and 1 on an
    // unticked one.
    int Row_Image(int row)
    {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        page->Plugin_List().SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    }
    // The page goes before the engine it points to. Keys are removed here because a failed ASSERT
    // leaves the test body at once, past any cleanup at its end.
    void TearDown() override
    {
        page.reset();
        engine.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, FIXTURE_KEY);
        RegDeleteKeyW(HKEY_CURRENT_USER, FIXTURE_KEY);
        for (const std::wstring &key : planted_keys)
            RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, key);
    }
    // IsWindowVisible asks the parents too, so a control on a hidden page counts as not shown.
    bool Shown(int id) { return IsWindowVisible(GetDlgItem(page->m_hWnd, id)) != FALSE; }
    void Read_Programs()
    {
        // True forces a new read, and the updates check box showing is taken as the sign that the
        // list is filled. An ASSERT in a helper ends only the helper, so a test still has to check
        // the record it looks up next for null.
        page->Show_Loading(true);
        ASSERT_TRUE(Pump_Until([&] { return Shown(IDC_AM_SHOW_UPDATES); }));
    }
    // Item 1 of a record holds the program's name. Only top-level records are walked, as the
    // detail rows are their children; a record with another type of item there is passed over, and
    // nullptr says that no name fits.
    CXTPReportRecord *Record_Of(const std::wstring &name)
    {
        CXTPReportRecords *records = page->Report().GetRecords();
        for (int i = 0; i < records->GetCount(); ++i) {
            auto *text = dynamic_cast<CXTPReportRecordItemText *>(records->GetAt(i)->GetItem(1));
            if (text && std::wstring(text->GetValue().GetString()) == name)
                return records->GetAt(i);
        }
        return nullptr;
    }
    void Save(const wchar_t *name)
    {
        // Has the page and its controls draw at once, so the picture shows the state just set and
        // not an older one still waiting to be painted.
        page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        TestMessages::Pump();
        EXPECT_TRUE(ControlHost::Picture(page->m_hWnd).Save(name));
    }

    // Declared before the engine and the page: members are destroyed in reverse order, and both
    // were given its address.
    Test_Language language{AsLanguage_Manager::LANGUAGE_ENGLISH};
    ControlHost *host = nullptr;
    std::unique_ptr<AsCore> engine;
    std::unique_ptr<Test_Page> page;
    // keys of HKCU a test planted, gone after it whatever it found
    std::vector<std::wstring> planted_keys;
};
}

// Plants three programs: one with a publisher and a version, one with neither, and one the page
// takes for an update. The first gets a detail row, the second none, and the third a record that
// stays hidden until the check box asks for it.
TEST_F(App_Manager_Page, ProgramsShowWithDetailRowsAndUpdatesOnlyWhenAsked)
{
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_NOT_SHOWN);
    Uninstall_Fixture::Planted_Programs programs(HKEY_CURRENT_USER, 0);
    programs.Text(L"HkPageApp", L"DisplayName", L"HkPage App");
    programs.Text(L"HkPageApp", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    programs.Text(L"HkPageApp", L"Publisher", L"Hive Tests");
    programs.Text(L"HkPageApp", L"DisplayVersion", L"1.5");
    programs.Text(L"HkPageBare", L"DisplayName", L"HkPage Bare");
    programs.Text(L"HkPageBare", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    programs.Text(L"KBHkPage", L"DisplayName", L"HkPage update");
    programs.Text(L"KBHkPage", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    Read_Programs();
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_PROGRAMS);
    EXPECT_TRUE(Shown(IDC_AM_REPORT));
    EXPECT_FALSE(Shown(IDC_AM_LOADING));
    EXPECT_FALSE(Shown(IDC_AM_PLUGIN_LIST));
    EXPECT_EQ(std::wstring(page->GetDlgItemText(IDC_AM_TAB_UNINSTALL).GetString()),
              language.Get_String(IDC_AM_TAB_UNINSTALL));

    CXTPReportRecord *app = Record_Of(L"HkPage App");
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(app->GetChilds()->GetCount(), 1);
    auto *details = dynamic_cast<CXTPReportRecordItemText *>(app->GetChilds()->GetAt(0)->GetItem(1));
    ASSERT_NE(details, nullptr);
    // Publisher and version share one text with a line break between them, which is why the record
    // has one child and not two.
    EXPECT_EQ(std::wstring(details->GetValue().GetString()), L"Publisher: Hive Tests\nVersion: 1.5");
    // Item 2 is the "Uninstall" link. Its caption is string 178, and it also carries the program's
    // entry, which the uninstall handlers need.
    auto *link = dynamic_cast<CXTPReportRecordItemCustomButton *>(app->GetItem(2));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(std::wstring(link->GetCaption(nullptr).GetString()), language.Get_String(178));
    ASSERT_NE(Record_Of(L"HkPage Bare"), nullptr);
    EXPECT_EQ(Record_Of(L"HkPage Bare")->GetChilds()->GetCount(), 0);

    CXTPReportRecord *update = Record_Of(L"HkPage update");
    ASSERT_NE(update, nullptr);
    // The record is there though hidden. The same pointer is asked through both switches below, so
    // the check box must change what shows without building new records.
    EXPECT_FALSE(update->IsVisible());
    // CheckDlgButton changes the box but sends the page no click, so its handler is called by
    // hand.
    CheckDlgButton(page->m_hWnd, IDC_AM_SHOW_UPDATES, BST_CHECKED);
    page->On_Show_Updates();
    EXPECT_TRUE(update->IsVisible());
    CheckDlgButton(page->m_hWnd, IDC_AM_SHOW_UPDATES, BST_UNCHECKED);
    page->On_Show_Updates();
    EXPECT_FALSE(update->IsVisible());
    Save(L"app_manager_programs.png");

    // coming back without force keeps the list; a failed uninstall changes nothing
    page->Show_Plugins();
    page->Show_Loading(false);
    // The same pointer shows that the record was not built again; an equal name alone would not
    // tell.
    EXPECT_EQ(Record_Of(L"HkPage App"), app);
    // The handler takes the program's entry and the uninstaller's exit code. 1603, Windows
    // Installer's code for a failed installation, leaves the page in the programs view, while 0
    // leads on to the leftovers prompt.
    page->On_Uninstall_Done(reinterpret_cast<WPARAM>(link->Get_Target()), 1603);
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_PROGRAMS);
}

// A program's detail row is written in the language shown, and again in a new one.
TEST_F(App_Manager_Page, ProgramDetailsFollowTheLanguage)
{
    Uninstall_Fixture::Planted_Programs programs(HKEY_CURRENT_USER, 0);
    programs.Text(L"HkPageWorded", L"DisplayName", L"HkPage Worded");
    programs.Text(L"HkPageWorded", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    programs.Text(L"HkPageWorded", L"Publisher", L"Hive Tests");
    programs.Text(L"HkPageWorded", L"DisplayVersion", L"1.5");
    Read_Programs();
    struct Case {
        int language;
        const wchar_t *details;
    } cases[] = {
        {AsLanguage_Manager::LANGUAGE_FRENCH, L"\u00C9diteur : Hive Tests\nVersion : 1.5"},
        {AsLanguage_Manager::LANGUAGE_GERMAN, L"Herausgeber: Hive Tests\nVersion: 1.5"},
        {AsLanguage_Manager::LANGUAGE_ITALIAN, L"Editore: Hive Tests\nVersione: 1.5"},
        {AsLanguage_Manager::LANGUAGE_ENGLISH, L"Publisher: Hive Tests\nVersion: 1.5"},
    };
    // English stands last because the list was first read in it: this way each step is a real
    // change of language.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // the page reads the programs again in the new language
        language.Set_Language(c.language);
        ASSERT_TRUE(Pump_Until([&] { return Shown(IDC_AM_SHOW_UPDATES); }));
        // The record is looked up again in each round, since the new read may have replaced the
        // one from before.
        CXTPReportRecord *app = Record_Of(L"HkPage Worded");
        ASSERT_NE(app, nullptr);
        ASSERT_EQ(app->GetChilds()->GetCount(), 1);
        auto *details = dynamic_cast<CXTPReportRecordItemText *>(app->GetChilds()->GetAt(0)->GetItem(1));
        ASSERT_NE(details, nullptr);
        // Only the labels change with the language; the publisher and version come from the
        // registry as planted, as in "Herausgeber: Hive Tests".
        EXPECT_EQ(std::wstring(details->GetValue().GetString()), c.details);
    }
}

// A language chosen while another view of the page shows reaches the programs list too: back
// on it, as the main window shows it, its links and detail rows are in the new language.
TEST_F(App_Manager_Page, TheProgramsListTakesALanguageChosenInAnotherView)
{
    Uninstall_Fixture::Planted_Programs programs(HKEY_CURRENT_USER, 0);
    programs.Text(L"HkPageWorded", L"DisplayName", L"HkPage Worded");
    programs.Text(L"HkPageWorded", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    // No version is planted, so the detail row is the publisher's line alone, whose label differs
    // from the English one in both languages used below.
    programs.Text(L"HkPageWorded", L"Publisher", L"Hive Tests");
    Read_Programs();
    const struct {
        const char *view;
        std::function<void()> show;
    } views[] = {{"add-ons", [&] { page->Show_Plugins(); }}, {"startup", [&] { page->Show_Startup(); }}};
    int number = 0;
    for (const auto &view : views) {
        // Over both views the order is German, Italian, German, Italian, so each round sets a
        // language other than the one the list was last read in.
        for (int next : {AsLanguage_Manager::LANGUAGE_GERMAN, AsLanguage_Manager::LANGUAGE_ITALIAN}) {
            SCOPED_TRACE(std::string(view.view) + " to language " + std::to_string(next));
            view.show();
            language.Set_Language(next);
            number = next;
            // Not forced: the change of language alone has to make the page read the programs
            // again.
            page->Show_Loading(false);
            ASSERT_TRUE(Pump_Until([&] { return Shown(IDC_AM_SHOW_UPDATES); }));
            CXTPReportRecord *app = Record_Of(L"HkPage Worded");
            ASSERT_NE(app, nullptr);
            auto *link = dynamic_cast<CXTPReportRecordItemCustomButton *>(app->GetItem(2));
            ASSERT_NE(link, nullptr);
            // The expected caption is asked for by language number, so the check does not lean on
            // which language is current.
            EXPECT_EQ(std::wstring(link->GetCaption(nullptr).GetString()), language.Get_String(178, number));
            ASSERT_EQ(app->GetChilds()->GetCount(), 1);
            auto *details = dynamic_cast<CXTPReportRecordItemText *>(app->GetChilds()->GetAt(0)->GetItem(1));
            ASSERT_NE(details, nullptr);
            EXPECT_EQ(std::wstring(details->GetValue().GetString()).find(L"Publisher"), std::wstring::npos)
                << "the detail row is still in English";
        }
    }
    Save(L"app_manager_programs_after_language.png");
    // with no change in between the list stays as it was read
    CXTPReportRecord *kept = Record_Of(L"HkPage Worded");
    page->Show_Plugins();
    page->Show_Loading(false);
    EXPECT_EQ(Record_Of(L"HkPage Worded"), kept);
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
}

// Goes through the leftovers flow three times for one program: with one file ticked, with nothing
// ticked, and with the search cancelled. The later rounds work on what the earlier ones left, so
// their order matters to the counts.
TEST_F(App_Manager_Page, LeftoversStartUntickedAndOnlyTheTickedGo)
{
    std::wstring scratch = TestPaths::Make_Scratch_Folder(L"page");
    std::wstring folder = scratch + L"\\HkPageLeft";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\a.txt", "a"));
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\b.txt", "b"));
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(FIXTURE_KEY) + L"\\HkPageLeft").c_str(), 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    Uninstall_Fixture::Planted_Programs programs(HKEY_CURRENT_USER, 0);
    programs.Text(L"HkPageLeft", L"DisplayName", L"HkPage Left");
    programs.Text(L"HkPageLeft", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    // This value is the only thing that ties the scratch folder to the program, so its two files
    // can be found as leftovers.
    programs.Text(L"HkPageLeft", L"InstallLocation", folder);
    Read_Programs();
    CXTPReportRecord *record = Record_Of(L"HkPage Left");
    ASSERT_NE(record, nullptr);
    // On_Uninstall_Done wants this same entry pointer, which the link item holds.
    AUninstall_Entry *entry = dynamic_cast<CXTPReportRecordItemCustomButton *>(record->GetItem(2))->Get_Target();
    // Keeps the search to the test's key and away from the shortcut folders, so nothing of the
    // machine itself is listed and the row counts below can be exact.
    page->Get_Leftovers_Worker()->Set_Search_Setup([](ALeftovers_Search &search) {
        search.Set_Registry_Places({{HKEY_CURRENT_USER, FIXTURE_KEY}});
        search.Set_Shortcut_Folders({});
    });

    // the uninstaller's success brings the prompt
    page->On_Uninstall_Done(reinterpret_cast<WPARAM>(entry), 0);
    EXPECT_EQ(page->Get_Uninstalled(), entry);
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_LEFTOVERS_PROMPT);
    EXPECT_TRUE(Shown(IDC_AM_NEXT));
    EXPECT_TRUE(Shown(IDC_AM_WARNING));
    Save(L"app_manager_leftovers_prompt.png");

    // The search goes on after this call returns, so its result view has to be waited for with
    // messages running.
    page->On_Next();
    ASSERT_TRUE(Pump_Until([&] { return page->Get_View_Mode() == CDialog_App_Manager::VIEW_LEFTOVERS_FOUND; }));
    CListCtrl &list = page->Leftovers_List();
    ASSERT_EQ(list.GetItemCount(), 3); // the key and the two files
    int file_a = -1, key_row = -1;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        EXPECT_FALSE(list.GetCheck(i)) << i;
        std::wstring text = list.GetItemText(i, 0).GetString();
        if (text == folder + L"\\a.txt")
            file_a = i;
        // A key's row begins with the full name of its root, a file's row with its path.
        if (text.find(L"HKEY_CURRENT_USER\\") == 0)
            key_row = i;
    }
    EXPECT_EQ(key_row, 0); // keys come first
    ASSERT_NE(file_a, -1);
    EXPECT_TRUE(Shown(IDC_AM_REMOVE));
    // One file of the two is ticked. The other file in the same folder and the key show that
    // unticked rows stay.
    list.SetCheck(file_a, true);
    Save(L"app_manager_leftovers_found.png");

    page->On_Remove_Leftovers();
    ASSERT_TRUE(Pump_Until([&] { return page->Get_View_Mode() == CDialog_App_Manager::VIEW_UNINSTALLED; }));
    // Whatever was ticked could be deleted, so there is nothing to tell; a failed deletion brings
    // a box, as in the test with the held file.
    EXPECT_TRUE(page->boxes.empty());
    EXPECT_EQ(GetFileAttributesW((folder + L"\\a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW((folder + L"\\b.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(FIXTURE_KEY) + L"\\HkPageLeft").c_str(), 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(std::wstring(page->GetDlgItemText(IDC_AM_DONE_TEXT).GetString()), language.Get_String(179));
    EXPECT_TRUE(Shown(IDC_AM_DONE_TITLE));
    Save(L"app_manager_uninstalled.png");

    // nothing ticked: nothing goes, and the flow ends in the same view
    Read_Programs();
    record = Record_Of(L"HkPage Left");
    ASSERT_NE(record, nullptr);
    // The forced read may have made new entries, so the pointer from the first round is not used
    // again.
    entry = dynamic_cast<CXTPReportRecordItemCustomButton *>(record->GetItem(2))->Get_Target();
    page->On_Uninstall_Done(reinterpret_cast<WPARAM>(entry), 0);
    page->On_Next();
    ASSERT_TRUE(Pump_Until([&] { return page->Get_View_Mode() == CDialog_App_Manager::VIEW_LEFTOVERS_FOUND; }));
    // The key and b.txt; a.txt went in the first round.
    EXPECT_EQ(page->Leftovers_List().GetItemCount(), 2);
    page->On_Remove_Leftovers();
    ASSERT_TRUE(Pump_Until([&] { return page->Get_View_Mode() == CDialog_App_Manager::VIEW_UNINSTALLED; }));
    EXPECT_NE(GetFileAttributesW((folder + L"\\b.txt").c_str()), INVALID_FILE_ATTRIBUTES);

    // "Cancel" during the search goes back to a freshly read list
    Read_Programs();
    record = Record_Of(L"HkPage Left");
    ASSERT_NE(record, nullptr);
    entry = dynamic_cast<CXTPReportRecordItemCustomButton *>(record->GetItem(2))->Get_Target();
    page->On_Uninstall_Done(reinterpret_cast<WPARAM>(entry), 0);
    page->On_Next();
    // Called with no wait after On_Next, so the cancel meets a search whose result the page has
    // not shown yet.
    page->On_Cancel_Leftovers();
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_PROGRAMS);
    // The view changes back within the cancel itself, but the list fills later, so the check box
    // is waited for as in Read_Programs.
    ASSERT_TRUE(Pump_Until([&] { return Shown(IDC_AM_SHOW_UPDATES); }));
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_PROGRAMS);
    TestPaths::Remove_Tree(scratch);
}

// The search's bar moves with the keys it has walked: held halfway through a program's
// keys it stands past its start and short of its end, and it is full once the search ended.
TEST_F(App_Manager_Page, TheLeftoversBarMovesWithTheSearch)
{
    // Eight groups of eight keys make 64 keys below the groups. Walked in name order, g0 to g3
    // with their 32 keys lie before the held g4, and about as many come after it.
    const std::wstring wide = std::wstring(FIXTURE_KEY) + L"\\HkPageWide";
    for (int group = 0; group < 8; ++group)
        for (int key = 0; key < 8; ++key)
            ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER,
                                                  wide + L"\\g" + std::to_wstring(group) + L"\\k" +
                                                      std::to_wstring(key),
                                                  L"v", L"1"));
    Uninstall_Fixture::Planted_Programs programs(HKEY_CURRENT_USER, 0);
    programs.Text(L"HkPageWide", L"DisplayName", L"HkPage Wide");
    programs.Text(L"HkPageWide", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    Read_Programs();
    CXTPReportRecord *record = Record_Of(L"HkPage Wide");
    ASSERT_NE(record, nullptr);
    AUninstall_Entry *entry = dynamic_cast<CXTPReportRecordItemCustomButton *>(record->GetItem(2))->Get_Target();
    // the search waits at the middle group until the test has looked; never left waiting
    struct Hold {
        // Both events are manual-reset: once set they stay set, so a signal given before the other
        // side waits is not lost, and asking repeatedly does not use it up.
        HANDLE reached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ~Hold()
        {
            // An ASSERT that ends the test early comes through here too, so a search held at its
            // key is let go.
            SetEvent(release);
            CloseHandle(reached);
            CloseHandle(release);
        }
    } hold;
    const std::wstring held_at = wide + L"\\g4";
    page->Get_Leftovers_Worker()->Set_Search_Setup([&](ALeftovers_Search &search) {
        search.Set_Registry_Places({{HKEY_CURRENT_USER, FIXTURE_KEY}});
        search.Set_Shortcut_Folders({});
        // Lets other keys pass at once, comparing without regard to case as the registry does. At
        // the held key it tells the test and then waits. This has to happen off the test's thread,
        // which must go on handling messages meanwhile; the 60 seconds end the wait if no release
        // comes.
        search.Set_Key_Hook([&](const std::wstring &key_path) {
            if (lstrcmpiW(key_path.c_str(), held_at.c_str()) != 0)
                return;
            SetEvent(hold.reached);
            WaitForSingleObject(hold.release, 60000);
        });
    });
    page->On_Uninstall_Done(reinterpret_cast<WPARAM>(entry), 0);
    page->On_Next();
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_LEFTOVERS_SEARCH);
    // A wait of 0 ms only asks whether the event is set, so the loop goes on handling the page's
    // messages.
    ASSERT_TRUE(Pump_Until([&] { return WaitForSingleObject(hold.reached, 0) == WAIT_OBJECT_0; }))
        << "the search never reached the held key";
    // the search's own start is 10 %; what the worker tells while it waits comes within a pump
    EXPECT_TRUE(Pump_Until([&] { return page->Progress_Bar().GetPos() > 10; }, 5000))
        << "the bar stands at " << page->Progress_Bar().GetPos();
    // The search is still held here, so a full bar would claim an end that has not come.
    EXPECT_LT(page->Progress_Bar().GetPos(), 100);
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_LEFTOVERS_SEARCH);
    Save(L"app_manager_leftovers_search_held.png");
    // From here the search can run to its end, and only then may the bar read 100.
    SetEvent(hold.release);
    ASSERT_TRUE(Pump_Until([&] { return page->Get_View_Mode() == CDialog_App_Manager::VIEW_LEFTOVERS_FOUND; }));
    EXPECT_EQ(page->Progress_Bar().GetPos(), 100);
    EXPECT_GT(page->Leftovers_List().GetItemCount(), 0);
}

// The page has no engine here and the view opens all the same. With no row ticked, the removal
// must end in one message, string 173, and leave the view as it is.
TEST_F(App_Manager_Page, AddOnViewAsksForATickBeforeRemoving)
{
    page->Show_Plugins();
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_PLUGINS);
    EXPECT_TRUE(Shown(IDC_AM_PLUGIN_LIST));
    EXPECT_TRUE(Shown(IDC_AM_PLUGIN_UNINSTALL));
    EXPECT_FALSE(Shown(IDC_AM_REPORT));
    page->Remove_Ticked_Plugins();
    ASSERT_EQ(page->boxes.size(), 1u);
    EXPECT_EQ(page->boxes[0], language.Get_String(173));
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_PLUGINS);
    Save(L"app_manager_addons.png");
}

// The page's own box says, in the user's language, that the entries listed were not deleted,
// and why a key stayed whose subkey the user left unticked.
TEST_F(App_Manager_Page, WhatCouldNotBeDeletedIsListedThenTheProgramsAreReadAgain)
{
    std::wstring scratch = TestPaths::Make_Scratch_Folder(L"page_failed");
    std::wstring folder = scratch + L"\\HkPageStuck";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring stuck = folder + L"\\held.txt";
    ASSERT_TRUE(TestPaths::Write_File(stuck, "held"));
    // The key holds a subkey that will be left unticked, so the key cannot go although it is
    // ticked. That is one failure; the held file is the other.
    const std::wstring stuck_key = std::wstring(FIXTURE_KEY) + L"\\HkPageStuck";
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, stuck_key + L"\\Settings", L"kept", L"1"));
    Uninstall_Fixture::Planted_Programs programs(HKEY_CURRENT_USER, 0);
    programs.Text(L"HkPageStuck", L"DisplayName", L"HkPage Stuck");
    programs.Text(L"HkPageStuck", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    programs.Text(L"HkPageStuck", L"InstallLocation", folder);
    // The real box is needed because the test compares the message as the box has drawn it, line
    // breaks included.
    page->real_boxes = true;
    // nothing is deleted, so each language meets the same leftovers
    for (int number : {AsLanguage_Manager::LANGUAGE_GERMAN, AsLanguage_Manager::LANGUAGE_ENGLISH,
                       AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_ITALIAN}) {
        SCOPED_TRACE(number);
        language.Set_Language(number);
        Read_Programs();
        CXTPReportRecord *record = Record_Of(L"HkPage Stuck");
        ASSERT_NE(record, nullptr);
        page->Get_Leftovers_Worker()->Set_Search_Setup([](ALeftovers_Search &search) {
            search.Set_Registry_Places({{HKEY_CURRENT_USER, FIXTURE_KEY}});
            search.Set_Shortcut_Folders({});
        });
        page->On_Uninstall_Done(
            reinterpret_cast<WPARAM>(
                dynamic_cast<CXTPReportRecordItemCustomButton *>(record->GetItem(2))->Get_Target()),
            0);
        page->On_Next();
        ASSERT_TRUE(Pump_Until([&] { return page->Get_View_Mode() == CDialog_App_Manager::VIEW_LEFTOVERS_FOUND; }));
        // the key, its subkey and the file: all but the subkey ticked
        CListCtrl &list = page->Leftovers_List();
        // Gathers the rows for the failure message only, so cutting each wide character down to a
        // char does not touch the check itself.
        std::string found;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            const std::wstring text = list.GetItemText(i, 0).GetString();
            found += std::string(text.begin(), text.end()) + "; ";
        }
        ASSERT_EQ(list.GetItemCount(), 3) << found;
        std::wstring key_row;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            const std::wstring text = list.GetItemText(i, 0).GetString();
            // "\\Settings" is 9 characters long. The length is asked first, since size() - 9 would
            // wrap round for a shorter text and compare would throw.
            const bool subkey = text.size() > 9 && text.compare(text.size() - 9, 9, L"\\Settings") == 0;
            list.SetCheck(i, !subkey);
            if (!subkey && text.find(L"HKEY_CURRENT_USER\\") == 0)
                key_row = text;
        }
        ASSERT_FALSE(key_row.empty());
        // held open without delete sharing: its deletion fails
        HANDLE held = CreateFileW(stuck.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        // Emptied in each round, because the wait below takes a filled list as the sign that the
        // message was shown.
        page->boxes.clear();
        std::wstring drawn;
        ModalWatch watch;
        // Runs while the modal box is up: it reads the text and returns the button to press, so
        // that On_Remove_Leftovers can go on. A window that is not a CMessageBox leaves `drawn`
        // empty, and the comparison below then fails.
        watch.act = [&](HWND box) -> UINT {
            if (auto *shown = dynamic_cast<CMessageBox *>(CWnd::FromHandlePermanent(box)))
                drawn = shown->Drawn_Message().GetString();
            return IDC_BOX_YES;
        };
        // The pumping is done inside Run as well, because the box may come up only while messages
        // are handled, and the watch has to be there at that moment.
        watch.Run([&] {
            page->On_Remove_Leftovers();
            Pump_Until([&] {
                return !page->boxes.empty() && page->Get_View_Mode() == CDialog_App_Manager::VIEW_PROGRAMS;
            });
        });
        // Closed before the checks, since an ASSERT failing below would leave the file held open.
        CloseHandle(held);
        ASSERT_TRUE(watch.seen);
        EXPECT_TRUE(watch.active->Save(L"app_manager_not_deleted_" + std::to_wstring(number) + L".png"));
        // the lines as drawn: the box may break a long path after its "\\"
        auto joined = [](std::wstring text) {
            // Both sides of the comparison lose their breaks, so those within the language strings
            // drop out along with those the box put in.
            text.erase(std::remove(text.begin(), text.end(), L'\r'), text.end());
            text.erase(std::remove(text.begin(), text.end(), L'\n'), text.end());
            return text;
        };
        // The message is string 1853, the key's row, string 2170 and then the file. The subkey is
        // not listed as a row of its own, as nobody asked for it to go.
        EXPECT_EQ(joined(drawn), joined(std::wstring(language.Get_String(1853)) + key_row +
                                        language.Get_String(2170) + stuck))
            << drawn;
        EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_PROGRAMS);
        ASSERT_TRUE(Pump_Until([&] { return Shown(IDC_AM_SHOW_UPDATES); }));
        // Success was only reported to the page and no uninstaller ran, so the program's planted
        // record is still there for the new list.
        EXPECT_NE(Record_Of(L"HkPage Stuck"), nullptr);
    }
    TestPaths::Remove_Tree(scratch);
}

// A group's check box has the number of its caption's string, so 1113, 1117 and 1121 serve as both
// below. The steps build on each other: two groups are optimized, optimized again, then one is
// restored together with an unmarked one, and at last the other.
TEST_F(App_Manager_Page, TweakGroupsAreMarkedWhenAppliedAndAskBeforeRepeatingOrRestoring)
{
    std::wstring scratch = TestPaths::Make_Scratch_Folder(L"page_tweaks");
    // The tweaks keep their file in a new scratch folder, so no group starts out marked.
    page->Set_Tweaks(std::make_unique<SystemTweaks>(scratch + L"\\optimize.bin"));
    int restarts = 0;
    // Takes the place of the real restart and counts the calls; true tells the page that the
    // restart went well.
    page->Set_Restarter([&](UINT, DWORD) {
        ++restarts;
        return true;
    });
    page->Show_Tweaks();
    EXPECT_TRUE(Shown(1125));
    // 1127 is "Restore", which shows only while some group is marked.
    EXPECT_FALSE(Shown(1127));
    auto caption = [&](int id) { return std::wstring(page->GetDlgItemText(id).GetString()); };
    auto tick = [&](int id, bool on) { CheckDlgButton(page->m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); };
    // A marked box reads as its caption, then string 175 in brackets after a space; the checks
    // below build the expected text the same way.
    const std::wstring general = language.Get_String(1113), disk = language.Get_String(1121),
                       kernel = language.Get_String(1117), marked = L" (" + std::wstring(language.Get_String(175)) + L")";

    page->On_Optimize(); // nothing ticked
    ASSERT_EQ(page->boxes.size(), 1u);
    EXPECT_EQ(page->boxes[0], language.Get_String(160));

    // unmarked boxes: no question before, the restart question after (answered No)
    page->boxes.clear();
    page->answer = IDNO;
    tick(1113, true);
    tick(1121, true);
    page->On_Optimize();
    ASSERT_EQ(page->boxes.size(), 1u);
    EXPECT_EQ(page->boxes[0], language.Get_String(174));
    EXPECT_EQ(caption(1113), general + marked);
    EXPECT_EQ(caption(1121), disk + marked);
    EXPECT_EQ(caption(1117), kernel);
    EXPECT_TRUE(Shown(1127));
    // The question was answered No, so the restarter must not have been called.
    EXPECT_EQ(restarts, 0);
    Save(L"app_manager_tweaks.png");

    // both again: asked first, No leaves everything
    page->boxes.clear();
    // The two boxes are still ticked and now marked, so the page asks before repeating. With No it
    // stops there: the restart question does not follow, hence a single box.
    page->On_Optimize();
    ASSERT_EQ(page->boxes.size(), 1u);
    EXPECT_EQ(page->boxes[0], general + L", " + disk + language.Get_String(176));

    // restore one marked box with a never-optimized one: asked with " is "
    page->boxes.clear();
    page->answer = IDYES;
    tick(1121, false);
    tick(1117, true);
    // Ticked now are 1113, which is marked, and 1117, which is not. The question names only the
    // unmarked one, and Yes goes on to restore the marked one; 1121 is unticked and keeps its
    // mark.
    page->On_Restore();
    ASSERT_EQ(page->boxes.size(), 1u);
    EXPECT_EQ(page->boxes[0], kernel + L" is " + language.Get_String(177));
    EXPECT_EQ(caption(1113), general);
    EXPECT_EQ(caption(1121), disk + marked);
    EXPECT_TRUE(Shown(1127));

    // the last marked box restored: "Restore" goes
    page->boxes.clear();
    tick(1113, false);
    tick(1117, false);
    tick(1121, true);
    page->On_Restore();
    // The one ticked group is marked, so there is nothing to ask.
    EXPECT_TRUE(page->boxes.empty());
    EXPECT_EQ(caption(1121), disk);
    EXPECT_FALSE(Shown(1127));
    TestPaths::Remove_Tree(scratch);
}

namespace {
// The tweaks' keys below a test key, one of them with an access list that denies setting
// values, as Windows keeps for a key of the system's; the list it had is put back.
const wchar_t TWEAKS_BELOW[] = L"Software\\HivekeeperTest\\PageTweaks";

class App_Manager_Page_Refused : public App_Manager_Page {
protected:
    void TearDown() override
    {
        // The guard goes first, while the key whose access list it puts back still exists.
        unwritable.reset();
        App_Manager_Page::TearDown();
        RegDeleteTreeW(HKEY_CURRENT_USER, TWEAKS_BELOW);
        RegDeleteKeyW(HKEY_CURRENT_USER, TWEAKS_BELOW);
        // RegDeleteKeyW does not remove a key that has subkeys, so this shared parent stays when
        // another test's keys lie below it.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HivekeeperTest");
    }
    bool Deny_Set_Value()
    {
        // Only the WindowMetrics key is denied. It holds the value of group 1113, while the value
        // of group 1114 lies one key further up, so one group is refused and the other goes
        // through.
        unwritable = std::make_unique<RegistryFixture::Unwritable_Key>(HKEY_CURRENT_USER, metrics);
        // Tests assert this result: without the denial in force nothing would be refused, and the
        // checks after it would test nothing.
        return unwritable->Denied();
    }
    // the page with the tweaks below the test key, two of their values there to change
    void Open_Tweaks(const std::wstring &scratch)
    {
        // The values before the change. Optimizing turns MinAnimate from 1 to 0 and
        // WaitToKillAppTimeout from 20000 to 5000, and the tests read them back to tell a changed
        // group from a restored one.
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, metrics, L"MinAnimate", L"1"));
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, desktop, L"WaitToKillAppTimeout", L"20000"));
        page->Set_Tweaks(std::make_unique<SystemTweaks>(scratch + L"\\optimize.bin", [] { return 8ull << 30; },
                                                        TWEAKS_BELOW));
        page->Set_Restarter([](UINT, DWORD) { return true; });
        page->Show_Tweaks();
        CheckDlgButton(page->m_hWnd, 1113, BST_CHECKED);
        CheckDlgButton(page->m_hWnd, 1114, BST_CHECKED);
        // No is for the restart question that follows On_Optimize; a test that restores sets its
        // own answer afterwards.
        page->answer = IDNO;
    }
    std::wstring Caption(int id) { return std::wstring(page->GetDlgItemText(id).GetString()); }
    // Members are initialized in the order they are declared: metrics is built from desktop, so it
    // has to come after it. The captions use `language`, which the base class has made by then.
    const std::wstring desktop = std::wstring(TWEAKS_BELOW) + L"\\Control Panel\\Desktop";
    const std::wstring metrics = desktop + L"\\WindowMetrics";
    const std::wstring general = language.Get_String(1113), closing = language.Get_String(1114),
                       marked = L" (" + std::wstring(language.Get_String(175)) + L")";
    std::unique_ptr<RegistryFixture::Unwritable_Key> unwritable;
};
}

// A restore Windows refuses in part: the group whose value could not be put back stays
// marked, with "Restore" shown, and the user is told which; the group restored loses its mark.
TEST_F(App_Manager_Page_Refused, ATweakGroupWindowsWouldNotPutBackStaysMarkedAndIsTold)
{
    std::wstring scratch = TestPaths::Make_Scratch_Folder(L"page_tweaks_refused");
    Open_Tweaks(scratch);
    auto text_of = [](const std::wstring &path, const wchar_t *name) {
        std::wstring text;
        RegistryFixture::Read_Text(HKEY_CURRENT_USER, path, name, text);
        return text;
    };
    page->On_Optimize();
    ASSERT_EQ(Caption(1113), general + marked);
    ASSERT_EQ(Caption(1114), closing + marked);

    // Denied only after optimizing, so the changed value is in place and it is the restore that
    // gets refused.
    ASSERT_TRUE(Deny_Set_Value());
    page->boxes.clear();
    page->answer = IDYES;
    page->On_Restore();
    ASSERT_EQ(page->boxes.size(), 1u);
    EXPECT_EQ(page->boxes[0], App_Manager_Texts::Names_Text({general}, language.Get_String(2070)));
    EXPECT_NE(page->boxes[0].find(general), std::wstring::npos);
    EXPECT_EQ(Caption(1113), general + marked);
    EXPECT_EQ(Caption(1114), closing);
    EXPECT_TRUE(Shown(1127));
    // Still the optimized 0, while the other group's value is back at 20000: a refusal in one
    // group does not hold up the other.
    EXPECT_EQ(text_of(metrics, L"MinAnimate"), L"0");
    EXPECT_EQ(text_of(desktop, L"WaitToKillAppTimeout"), L"20000");

    // allowed again, the next restore brings it back and tells nothing
    unwritable->Give_Back();
    page->boxes.clear();
    // Group 1114 is restored and no longer marked. Left ticked, it would bring up the question
    // about a group that was not optimized, and the check for no boxes would fail.
    CheckDlgButton(page->m_hWnd, 1114, BST_UNCHECKED);
    page->On_Restore();
    EXPECT_TRUE(page->boxes.empty());
    EXPECT_EQ(Caption(1113), general);
    EXPECT_FALSE(Shown(1127));
    // The first value, 1, outlived the failed attempt, so a later restore can still bring it back.
    EXPECT_EQ(text_of(metrics, L"MinAnimate"), L"1");
    TestPaths::Remove_Tree(scratch);
}

// The optimized marks are the page's own: a language change draws them in the new language,
// and "Restore" then undoes the marked groups without calling them never optimized.
TEST_F(App_Manager_Page_Refused, TweakMarksOutliveALanguageChangeAndRestoreUndoesThem)
{
    std::wstring scratch = TestPaths::Make_Scratch_Folder(L"page_tweaks_language");
    Open_Tweaks(scratch);
    auto text_of = [](const std::wstring &path, const wchar_t *name) {
        std::wstring text;
        RegistryFixture::Read_Text(HKEY_CURRENT_USER, path, name, text);
        return text;
    };
    // The marked caption as it must read in the language given, whichever one is current.
    auto marked_in = [&](int id, int number) {
        return std::wstring(language.Get_String(id, number)) + L" (" + language.Get_String(175, number) + L")";
    };
    page->On_Optimize();
    ASSERT_EQ(text_of(metrics, L"MinAnimate"), L"0");
    // French comes first and last: the last round returns to a language used before, and leaves
    // the page in French for the steps that follow.
    for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                       AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH,
                       AsLanguage_Manager::LANGUAGE_FRENCH}) {
        SCOPED_TRACE(number);
        language.Set_Language(number);
        // Lets the page handle what the change of language has posted before the view is shown
        // again.
        TestMessages::Pump();
        page->Show_Tweaks();
        EXPECT_EQ(Caption(1113), marked_in(1113, number));
        EXPECT_EQ(Caption(1114), marked_in(1114, number));
        // This group was not optimized, so writing the captions anew must not give it a mark.
        EXPECT_EQ(Caption(1117), language.Get_String(1117, number));
        EXPECT_TRUE(Shown(1127));
        Save((L"app_manager_tweaks_" + std::to_wstring(number) + L".png").c_str());
    }

    // in French: the first group undone, asked nothing, the other one still marked
    page->boxes.clear();
    page->answer = IDYES;
    CheckDlgButton(page->m_hWnd, 1114, BST_UNCHECKED);
    page->On_Restore();
    // The part after << is evaluated only when the check fails, so boxes[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(page->boxes.empty()) << page->boxes[0];
    EXPECT_EQ(text_of(metrics, L"MinAnimate"), L"1");
    // Still the optimized value, since 1114 was unticked for this restore.
    EXPECT_EQ(text_of(desktop, L"WaitToKillAppTimeout"), L"5000");
    EXPECT_EQ(Caption(1113), language.Get_String(1113));
    EXPECT_EQ(Caption(1114), marked_in(1114, AsLanguage_Manager::LANGUAGE_FRENCH));
    EXPECT_TRUE(Shown(1127));

    // in Italian the last one: "Restore" goes
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ITALIAN);
    TestMessages::Pump();
    CheckDlgButton(page->m_hWnd, 1113, BST_UNCHECKED);
    CheckDlgButton(page->m_hWnd, 1114, BST_CHECKED);
    page->On_Restore();
    EXPECT_TRUE(page->boxes.empty()) << page->boxes[0];
    EXPECT_EQ(text_of(desktop, L"WaitToKillAppTimeout"), L"20000");
    EXPECT_EQ(Caption(1114), language.Get_String(1114));
    EXPECT_FALSE(Shown(1127));
    TestPaths::Remove_Tree(scratch);
}

// An optimization Windows refuses in part: both groups are marked, since what changed can be
// undone, and the user is told which group Windows would not change in full.
TEST_F(App_Manager_Page_Refused, ATweakGroupWindowsWouldNotChangeIsTold)
{
    std::wstring scratch = TestPaths::Make_Scratch_Folder(L"page_tweaks_not_applied");
    Open_Tweaks(scratch);
    // Denied before optimizing, the reverse of the restore test: here the change itself is
    // refused.
    ASSERT_TRUE(Deny_Set_Value());
    page->On_Optimize();
    // Two boxes, in this order: the group that was refused, then the restart question, which comes
    // in spite of the refusal.
    ASSERT_EQ(page->boxes.size(), 2u);
    EXPECT_EQ(page->boxes[0],
              App_Manager_Texts::Names_Text({general}, language.Get_String(2071)));
    EXPECT_EQ(page->boxes[1], language.Get_String(174));
    EXPECT_EQ(Caption(1113), general + marked);
    EXPECT_EQ(Caption(1114), closing + marked);
    EXPECT_TRUE(Shown(1127));
    TestPaths::Remove_Tree(scratch);
}

TEST_F(App_Manager_Page, TickedAddOnsAreRemovedByTheirRecordsAndTheListIsReadAgain)
{
    CoInitialize(nullptr);
    const std::wstring menu = APlugin_List::MENU_EXT_KEY;
    const std::wstring gone = menu + L"\\HkPage AddOn Gone", kept = menu + L"\\HkPage AddOn Kept";
    // The null name writes the key's default value. The row shows the key's own name, which
    // Row_Named looks for below.
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, gone, nullptr, L"res://hkpage.dll/1"));
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, kept, nullptr, L"res://hkpage.dll/2"));
    // The engine and page are opened after the keys are planted, so both entries are there for the
    // first read.
    Open_With_Engine();
    page->Show_Plugins();
    int row = Row_Named(L"HkPage AddOn Gone");
    ASSERT_GE(row, 0);
    ASSERT_GE(Row_Named(L"HkPage AddOn Kept"), 0);
    EXPECT_FALSE(page->Plugin_List().GetCheck(row));
    EXPECT_EQ(Row_Image(row), 1);
    // a click on the row ticks it; one below the last row changes nothing
    auto click = [&](POINT at) {
        // The messages are posted and not sent, so the button's release is already queued when the
        // list handles the press; a list view may wait for it in a loop of its own.
        HWND list = page->Plugin_List().m_hWnd;
        PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        TestMessages::Pump();
    };
    RECT cell{};
    // LVM_GETITEMRECT takes the part wanted in the left field on the way in, here the whole row,
    // and writes the rectangle over it.
    cell.left = LVIR_BOUNDS;
    page->Plugin_List().SendMessage(LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
    RECT client{};
    ::GetClientRect(page->Plugin_List().m_hWnd, &client);
    // A point 4 pixels above the list's lower edge, which lies below the last row as long as the
    // rows do not fill the list.
    click({client.right / 2, client.bottom - 4});
    EXPECT_FALSE(page->Plugin_List().GetCheck(row));
    click({(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    EXPECT_TRUE(page->Plugin_List().GetCheck(row));
    EXPECT_EQ(Row_Image(row), 0);
    Save(L"app_manager_addons_ticked.png");

    page->Remove_Ticked_Plugins();
    // The view changes within the call, while the removal itself ends later and is waited for
    // below.
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_PLUGIN_REMOVAL);
    EXPECT_TRUE(Shown(IDC_AM_PLUGIN_CANCEL));
    EXPECT_FALSE(Shown(IDC_AM_PLUGIN_UNINSTALL));
    // the removal ends in the add-on view, read afresh
    ASSERT_TRUE(Pump_Until([&] { return page->Get_View_Mode() == CDialog_App_Manager::VIEW_PLUGINS; }));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, gone));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, kept));
    EXPECT_LT(Row_Named(L"HkPage AddOn Gone"), 0);
    EXPECT_GE(Row_Named(L"HkPage AddOn Kept"), 0);
    EXPECT_TRUE(page->boxes.empty());
    // This key is still there only if the removal failed; the EXPECT checks above let the test
    // come this far even then.
    RegDeleteTreeW(HKEY_CURRENT_USER, gone.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, kept.c_str());
    CoUninitialize();
}

// Menu texts keep their access-key marks in the registry and lose them on the page: the
// rows ticked there remove exactly their own entries, and a list changed behind the page
// removes nothing and says so.
TEST_F(App_Manager_Page, TickedAddOnsWhoseNamesTheDrawingChangesAreRemovedExactly)
{
    CoInitialize(nullptr);
    const std::wstring menu = std::wstring(APlugin_List::MENU_EXT_KEY) + L"\\";
    struct Planted {
        std::wstring stored, shown;
        bool ticked;
    };
    // A single & marks the access key and is not shown, while && shows as one &: "HkPage &Mail &&
    // &News" becomes "HkPage Mail & News". The last entry shows that an & at the very end goes too
    // and that a tab stays. Ticked and unticked entries are mixed, so removing a wrong row would
    // show.
    const Planted planted[] = {{L"&HkPage Translate", L"HkPage Translate", true},
                               {L"HkPage && Co", L"HkPage & Co", true},
                               {L"HkPage Sidebar", L"HkPage Sidebar", false},
                               {L"HkPage &Mail && &News", L"HkPage Mail & News", true},
                               {L"HkPage Tab\tEnd&", L"HkPage Tab\tEnd", false}};
    for (const Planted &one : planted) {
        // Noted before the key is written, so TearDown deletes it even if the planting stops
        // half-way.
        planted_keys.push_back(menu + one.stored);
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, menu + one.stored, nullptr, L"res://hkpage.dll/1"));
    }
    Open_With_Engine();
    page->Show_Plugins();
    for (const Planted &one : planted) {
        const int row = Row_Named(one.shown);
        ASSERT_GE(row, 0) << std::string(one.shown.begin(), one.shown.end());
        if (one.ticked)
            page->Toggle_Plugin_Row(row);
    }
    Save(L"app_manager_addons_marked_names.png");
    page->Remove_Ticked_Plugins();
    ASSERT_TRUE(Pump_Until([&] { return page->Get_View_Mode() == CDialog_App_Manager::VIEW_PLUGINS; }));
    EXPECT_TRUE(page->boxes.empty()) << (page->boxes.empty() ? "" : std::string(page->boxes[0].begin(), page->boxes[0].end()));
    // An entry must be gone exactly when it was ticked, from the registry under its stored name
    // and from the page under its shown one.
    for (const Planted &one : planted) {
        EXPECT_EQ(!one.ticked, RegistryFixture::Key_Exists(HKEY_CURRENT_USER, menu + one.stored))
            << std::string(one.stored.begin(), one.stored.end());
        EXPECT_EQ(!one.ticked, Row_Named(one.shown) >= 0) << std::string(one.shown.begin(), one.shown.end());
    }

    // an entry gone behind the page: the ticked row no longer is what it was drawn from
    const int kept = Row_Named(L"HkPage Sidebar");
    ASSERT_GE(kept, 0);
    page->Toggle_Plugin_Row(kept);
    // Deleted in the registry alone: the page still shows both remaining planted rows, of which
    // only the ticked one has a key left.
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, menu + L"HkPage Tab\tEnd&");
    page->Remove_Ticked_Plugins();
    TestMessages::Pump();
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_PLUGINS);
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, menu + L"HkPage Sidebar"));
    ASSERT_EQ(page->boxes.size(), 1u);
    EXPECT_EQ(page->boxes[0], language.Get_String(2030));
    // The list was read again along with the message, so the row is back without its tick and the
    // user has to choose anew.
    EXPECT_FALSE(page->Plugin_List().GetCheck(Row_Named(L"HkPage Sidebar")));

    // an entry replaced behind the page by another, the count unchanged: only the record tells
    // the ticked row from what now stands at its place. A removal that started anyway ends in
    // the add-on view too, so the look below comes after it whatever it did.
    const int replaced = Row_Named(L"HkPage Sidebar");
    ASSERT_GE(replaced, 0);
    page->Toggle_Plugin_Row(replaced);
    page->boxes.clear();
    planted_keys.push_back(menu + L"HkPage Sidebar Other");
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, menu + L"HkPage Sidebar");
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, menu + L"HkPage Sidebar Other", nullptr,
                                          L"res://hkpage.dll/1"));
    page->Remove_Ticked_Plugins();
    ASSERT_TRUE(Pump_Until([&] { return page->Get_View_Mode() == CDialog_App_Manager::VIEW_PLUGINS; }));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, menu + L"HkPage Sidebar Other"));
    // The page shows what the registry holds now: the entry that came in is listed and the
    // replaced one is not.
    EXPECT_GE(Row_Named(L"HkPage Sidebar Other"), 0);
    EXPECT_LT(Row_Named(L"HkPage Sidebar"), 0);
    ASSERT_EQ(page->boxes.size(), 1u);
    EXPECT_EQ(page->boxes[0], language.Get_String(2030));
    CoUninitialize();
}

TEST_F(App_Manager_Page, StartupViewSwitchesRunValuesAndShortcutsOffAndOn)
{
    const std::wstring run = AStartup_List::RUN_KEY;
    // The quotes, the space and the switch must come back unchanged after the entry was off and on
    // again.
    const std::wstring name = L"HkPage Startup", command = L"\"C:\\hk page\\start.exe\" /quiet";
    // Where a value that is switched off gets described: a key named after the value, looked for
    // in HKEY_LOCAL_MACHINE below even though the value was the user's own.
    const std::wstring described = std::wstring(AStartup_List::STARTUP_REG_KEY) + L"\\" + name;
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, run, name.c_str(), command));
    wchar_t folder[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_STARTUP, nullptr, SHGFP_TYPE_CURRENT, folder)));
    // A new profile may not have the Startup folder yet; if it is there, this call changes
    // nothing.
    SHCreateDirectoryExW(nullptr, folder, nullptr);
    const std::wstring shortcut = std::wstring(folder) + L"\\HkPage Shortcut.lnk";
    // The file need not be a real link, as the row's second column shows the path of the file
    // itself and not a target.
    ASSERT_TRUE(TestPaths::Write_File(shortcut, "link"));
    std::wstring pss = AStartup_Folder_Items::Pss_Folder();
    // Kept so that the folder is removed at the end only if it was not there before the test.
    bool pss_existed = GetFileAttributesW(pss.c_str()) != INVALID_FILE_ATTRIBUTES;

    Open_With_Engine();
    page->Show_Startup();
    EXPECT_EQ(page->Get_View_Mode(), CDialog_App_Manager::VIEW_STARTUP);
    EXPECT_TRUE(Shown(IDC_AM_PLUGIN_LIST));
    EXPECT_TRUE(Shown(IDC_AM_STARTUP_CAPTION));
    EXPECT_FALSE(Shown(IDC_AM_PLUGIN_UNINSTALL));
    int row = Row_Named(name);
    int link = Row_Named(L"HkPage Shortcut");
    ASSERT_GE(row, 0);
    ASSERT_GE(link, 0);
    EXPECT_EQ(std::wstring(page->Plugin_List().GetItemText(row, 1).GetString()), command);
    EXPECT_EQ(std::wstring(page->Plugin_List().GetItemText(link, 1).GetString()), shortcut);
    EXPECT_TRUE(page->Plugin_List().GetCheck(row));
    EXPECT_EQ(Row_Image(row), 0);
    Save(L"app_manager_startup.png");

    // off: the value leaves its key and is described for the way back
    page->Toggle_Plugin_Row(row);
    page->Toggle_Plugin_Row(link);
    std::wstring text;
    EXPECT_FALSE(RegistryFixture::Read_Text(HKEY_CURRENT_USER, run, name.c_str(), text));
    // Together these tell how to write the value back: `hkey` and `key` say where, `item` gives
    // its name and `command` its text.
    const std::pair<const wchar_t *, std::wstring> description[] = {
        {L"command", command}, {L"hkey", L"HKCU"}, {L"inimapping", L"0"}, {L"item", name}, {L"key", run}};
    for (const auto &value : description) {
        EXPECT_TRUE(RegistryFixture::Read_Text(HKEY_LOCAL_MACHINE, described, value.first, text)) << value.first;
        EXPECT_EQ(text, value.second) << value.first;
    }
    EXPECT_EQ(GetFileAttributesW(shortcut.c_str()), INVALID_FILE_ATTRIBUTES);

    // read again, both are listed unticked; on again, both are back as they were
    page->Show_Startup();
    // The list was read again, so the two rows may stand elsewhere now.
    row = Row_Named(name);
    link = Row_Named(L"HkPage Shortcut");
    ASSERT_GE(row, 0);
    ASSERT_GE(link, 0);
    EXPECT_FALSE(page->Plugin_List().GetCheck(row));
    EXPECT_FALSE(page->Plugin_List().GetCheck(link));
    EXPECT_EQ(Row_Image(row), 1);
    page->Toggle_Plugin_Row(row);
    page->Toggle_Plugin_Row(link);
    ASSERT_TRUE(RegistryFixture::Read_Text(HKEY_CURRENT_USER, run, name.c_str(), text));
    EXPECT_EQ(text, command);
    // The description goes once the value is back, which leaves its place free for another value
    // of the same name.
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, described));
    EXPECT_NE(GetFileAttributesW(shortcut.c_str()), INVALID_FILE_ATTRIBUTES);
    page->Show_Startup();
    EXPECT_TRUE(page->Plugin_List().GetCheck(Row_Named(name)));

    // a second value of the same name, switched off while the first is, would take its
    // description: it stays on
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, run, name.c_str(), command));
    // The same name in the other root, with another command, so the checks can tell which of the
    // two was touched.
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_LOCAL_MACHINE, run, name.c_str(), L"C:\\hk\\other.exe"));
    page->Show_Startup();
    // Both rows show the same name. The conditional below picks the variable to assign: the first
    // match fills `first`, a later one `second`.
    int first = -1, second = -1;
    for (int i = 0; i < page->Plugin_List().GetItemCount(); ++i)
        if (std::wstring(page->Plugin_List().GetItemText(i, 0).GetString()) == name)
            (first < 0 ? first : second) = i;
    ASSERT_GE(second, 0);
    page->Toggle_Plugin_Row(first);
    page->Toggle_Plugin_Row(second);
    EXPECT_FALSE(page->Plugin_List().GetCheck(first));
    // The refused row keeps its tick, so the page does not show as off what still starts.
    EXPECT_TRUE(page->Plugin_List().GetCheck(second));
    ASSERT_TRUE(RegistryFixture::Read_Text(HKEY_LOCAL_MACHINE, run, name.c_str(), text));
    EXPECT_EQ(text, L"C:\\hk\\other.exe");
    page->Toggle_Plugin_Row(first);
    // The user's value comes back with its own command, so the second one did not write over its
    // description.
    ASSERT_TRUE(RegistryFixture::Read_Text(HKEY_CURRENT_USER, run, name.c_str(), text));
    EXPECT_EQ(text, command);

    HKEY key;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        if (RegOpenKeyExW(root, run.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, name.c_str());
            RegCloseKey(key);
        }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, described.c_str());
    DeleteFileW(shortcut.c_str());
    // RemoveDirectoryW fails on a folder that is not empty, so files of others in it would stay.
    if (!pss_existed)
        RemoveDirectoryW(pss.c_str());
}

// A click on a program's "Uninstall" link starts nothing in the report: the page is told and
// starts the program's uninstaller off its own thread, the main window taking no input until
// the run has ended.
TEST_F(App_Manager_Page, TheUninstallLinkAsksThePageWhichStartsTheUninstaller)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"page_uninstall_link");
    const std::wstring record = folder + L"\\record.txt", fake = folder + L"\\fake_uninstaller.exe";
    // the stand-in is built beside the uninstall tests
    ASSERT_TRUE(CopyFileW((std::filesystem::path(TestPaths::Executable_Folder()).parent_path() / L"uninstall" /
                           L"fake_uninstaller.exe")
                              .c_str(),
                          fake.c_str(), FALSE));
    Uninstall_Fixture::Planted_Programs programs(HKEY_CURRENT_USER, 0);
    programs.Text(L"HkPageLink", L"DisplayName", L"HkPage Link");
    // The command line names the record file, which the test reads at the end to count the runs.
    programs.Text(L"HkPageLink", L"UninstallString", fake + L" " + record + L" 0");
    Read_Programs();
    CXTPReportRecord *row = Record_Of(L"HkPage Link");
    ASSERT_NE(row, nullptr);
    auto *link = dynamic_cast<CXTPReportRecordItemCustomButton *>(row->GetItem(2));
    ASSERT_NE(link, nullptr);
    AUninstall_Entry *entry = link->Get_Target();
    // The click is handed straight to the link item, press and then release, with the report and
    // the item filled in as its handlers expect.
    XTP_REPORTRECORDITEM_CLICKARGS click;
    click.pControl = &page->Report();
    click.pItem = link;
    link->OnLButtonDown(&click);
    link->OnLButtonUp(&click);
    // No messages were run since the click, so a run under way at this point could only have been
    // started by the link.
    EXPECT_FALSE(entry->Is_Uninstall_Running()) << "the link started the run itself";
    ASSERT_TRUE(Pump_Until([&] { return entry->Is_Uninstall_Running() || entry->uninstalled; }));
    ASSERT_TRUE(Pump_Until([&] { return entry->uninstalled && !entry->Is_Uninstall_Running(); }));
    // The host stands in for the main window here and must take input again once the run is over.
    EXPECT_TRUE(::IsWindowEnabled(host->m_hWnd));
    // One line means one run: press and release together started the uninstaller just once.
    EXPECT_EQ(Uninstall_Fixture::Recorded_Lines(record).size(), 1u);
    TestPaths::Remove_Tree(folder);
}
