// The settings page hosted in a test window, on the real engine, registry and Task
// Scheduler of the sandbox: the stored options and what they post, autorun under RunOnce,
// the language, the ignore list's removal of marked rows, and the schedule views saved to
// and read back from the work item. Each view is saved as a picture.

#include <gtest/gtest.h>
#include <algorithm>
#include "Platform_Host.h"
#include "Registered_Task.h"
#include <windows.h>
#include <mstask.h>
#include <objbase.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "ADate_Time.h"
#include "AKey_Descr.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "CDialogSettings.h"
#include "ControlHost.h"
#include "ErrorBox.h"
#include "IgnoreList.h"
#include "Planted_Registry.h"
#include "ProgramIdentity.h"
#include "Settings_Store.h"
#include "Task_Item.h"
#include "CXTHyperLink.h"
#include "Refused_Shell_Token.h"
#include "TestMessages.h"
#include "resource.h"
#include "RegistryFixture.h"

namespace {
// SetUp gives both numbers to the host as watched, and Posted looks for them among the messages
// received.
const UINT LANGUAGE_CHANGED = 1535, CLOSE_MODE_CHANGED = 1537;
// The spellings have to be those the page writes, or the snapshot would protect other values than
// the ones the tests change.
const wchar_t *const KEPT_VALUES[] = {L"closeMode", L"minimzeMode", L"autorun", L"update_auto_check",
                                      L"update_promt_user", L"Language"};

// The product key's values the page writes, put back as they were.
class Kept_Values {
public:
    Kept_Values()
    {
        planted.Key(HKEY_CURRENT_USER, ProgramIdentity::Product_Key);
        for (const wchar_t *name : KEPT_VALUES) {
            Value value{name};
            DWORD size = sizeof(value.data);
            // Type and raw bytes are kept whatever the type is, so the value can go back
            // unchanged; existed remembers whether there was one at all.
            value.existed = RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, name, RRF_RT_ANY, &value.type,
                                         value.data, &size) == ERROR_SUCCESS;
            value.size = size;
            kept.push_back(value);
        }
    }
    ~Kept_Values()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            for (const Value &value : kept) {
                // A value that was absent before is deleted again, because a missing value is not
                // the same state as a stored 0.
                if (value.existed)
                    RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data, value.size);
                else
                    RegDeleteValueW(key, value.name.c_str());
            }
            RegCloseKey(key);
        }
        // Comes last, after the values are written back and the key handle is closed.
        planted.Remove_All();
    }

private:
    struct Value {
        std::wstring name;
        bool existed = false;
        DWORD type = 0, size = 0;
        BYTE data[512] = {};
    };
    std::vector<Value> kept;
    Planted_Registry planted;
};

// Returns false when the value is missing or is not a DWORD, so a value stored with the wrong type
// fails the test as well.
bool Read_Dword(const wchar_t *name, DWORD &value)
{
    DWORD size = sizeof(value);
    return RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, name, RRF_RT_REG_DWORD, nullptr, &value,
                        &size) == ERROR_SUCCESS;
}

// The page with its message boxes answered by the test.
class Test_Page : public CDialogSettings {
public:
    using CDialogSettings::CDialogSettings;
    // The texts in the order they were shown. Tests clear it before a step when they want to count
    // that step's boxes alone.
    std::vector<std::wstring> boxes;

protected:
    // Answers OK at once, so no modal box can hold up the test's thread.
    int Show_Box(const std::wstring &text, UINT) override
    {
        boxes.push_back(text);
        return IDOK;
    }
};

// Language and engine are made once for the whole suite, while each test gets its own page and
// registry snapshot. What a test changes in the engine, such as the schedule or the ignore list,
// would therefore reach the next test unless it is undone.
class Settings_Page : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The Task Scheduler is reached through COM, so COM must be ready before the engine is
        // made.
        CoInitialize(nullptr);
        // the prefix is the tests': a work item left by a run that stopped half-way goes
        // before the engine reads it
        Wait_For_Scheduler();
        Remove_Task_Item();
        language = new Test_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
        language->Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
        engine = new AsCore(language);
    }
    static void TearDownTestSuite()
    {
        // The reverse of the set-up order: the engine was given the language, so it goes first,
        // and COM is closed after both.
        delete engine;
        delete language;
        engine = nullptr;
        language = nullptr;
        CoUninitialize();
    }

    void SetUp() override
    {
        // Taken before the page exists, so a description written later carries this day or, after
        // midnight, the following one.
        first_day = Today();
        // The snapshot comes before the page is made, so nothing the page writes can get into it.
        kept = std::make_unique<Kept_Values>();
        host = &ControlHost::Shared(710, 345, RGB(255, 255, 255));
        host->watched = {LANGUAGE_CHANGED, CLOSE_MODE_CHANGED};
        Make_Page();
    }
    void TearDown() override
    {
        // The page goes first because its end joins the schedule worker; an apply still under way
        // could otherwise bring back the work item removed below.
        page.reset();
        Delete_Run_Once();
        // Runs only for tests that called Own_Schedule. Setting the type back matters as much as
        // removing the work item, because the next test uses the same engine.
        if (schedule_touched) {
            CScheduledTask &task = engine->Get_Scheduled_Task();
            task.type = SCHEDULE_NONE;
            task.ApplySchedule();
        }
        language->Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
        // Put back last, when there is no page left that could write these values again.
        kept.reset();
    }
    // Besides SetUp, a test calls this half-way to play the next start of the program with the
    // registry as it is then.
    void Make_Page()
    {
        // The old page must be gone before the new one is built; the assignment alone would
        // construct the new one first, with both on the same host and engine.
        page.reset();
        page = std::make_unique<Test_Page>(language, engine, host);
        // A failure here leaves only this helper, but when SetUp made the call, googletest also
        // skips the test body.
        ASSERT_TRUE(page->Create(host));
        page->SetWindowPos(nullptr, 0, 0, 710, 345, SWP_NOZORDER | SWP_NOACTIVATE);
        page->ShowWindow(SW_SHOWNA);
        TestMessages::Pump();
        // Drops what was received while the page was being made, so Posted answers for the test's
        // own steps.
        host->Forget();
    }
    // the schedule tests own the work item and need the Task Scheduler's service running
    testing::AssertionResult Own_Schedule()
    {
        // Set before the checks, so TearDown clears the schedule even when one of them refuses the
        // test.
        schedule_touched = true;
        if (!Scheduler_Runs())
            return testing::AssertionFailure() << "the Schedule service does not run";
        if (Read_Task_Item().exists)
            return testing::AssertionFailure() << "a work item of the program's name stays from before";
        return testing::AssertionSuccess();
    }
    // A missing key or value is no error here, since the entry being absent is all that is wanted.
    static void Delete_Run_Once()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Settings_Store::Run_Once_Key(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, Settings_Store::Autorun_Value());
            RegCloseKey(key);
        }
    }
    // IsWindowVisible also requires the parents to be visible, which is why Make_Page shows the
    // page.
    bool Shown(int id) { return IsWindowVisible(GetDlgItem(page->m_hWnd, id)) != FALSE; }
    std::wstring Item_Text(int id) { return page->GetDlgItemText(id).GetString(); }
    void Click(int id)
    {
        ::SendDlgItemMessageW(page->m_hWnd, id, BM_CLICK, 0, 0);
        TestMessages::Pump();
    }
    // Builds the WM_COMMAND that a control sends its parent, with the id in the low word and the
    // notification code in the high word.
    void Command(int id, int code)
    {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(page->m_hWnd, id)));
        TestMessages::Pump();
    }
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand. The
    // SCHEDULE_ constants serve as list positions here.
    void Choose_Type(int type)
    {
        ::SendDlgItemMessageW(page->m_hWnd, IDC_SET_SCHEDULE_TYPE, CB_SETCURSEL, type, 0);
        Command(IDC_SET_SCHEDULE_TYPE, CBN_SELCHANGE);
    }
    // Sets the control and then tells the page itself. The date is in January of the current year,
    // yet the descriptions checked afterwards start today, so the page takes only the hour and
    // minute from the start time picker.
    void Set_Picker(int id, int hour, int minute, int day = 1)
    {
        SYSTEMTIME time = {};
        GetLocalTime(&time);
        time.wHour = static_cast<WORD>(hour);
        time.wMinute = static_cast<WORD>(minute);
        time.wSecond = 0;
        time.wDay = static_cast<WORD>(day);
        // January has 31 days, so a day from 1 to 31 always forms a valid date.
        time.wMonth = 1;
        ::SendDlgItemMessageW(page->m_hWnd, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
        NMDATETIMECHANGE change = {};
        change.nmhdr.hwndFrom = GetDlgItem(page->m_hWnd, id);
        change.nmhdr.idFrom = static_cast<UINT_PTR>(id);
        change.nmhdr.code = DTN_DATETIMECHANGE;
        change.dwFlags = GDT_VALID;
        // The same time as in the control, so it makes no difference which of the two a handler
        // reads.
        change.st = time;
        page->SendMessage(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&change));
        TestMessages::Pump();
    }
    SYSTEMTIME Picker(int id)
    {
        SYSTEMTIME time = {};
        ::SendDlgItemMessageW(page->m_hWnd, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
        return time;
    }
    // True when one received message matches in all three parts, wherever it stands; further
    // messages are not ruled out.
    bool Posted(UINT message, WPARAM wparam, LPARAM lparam)
    {
        for (const HostMessage &one : host->received)
            if (one.message == message && one.wParam == wparam && one.lParam == lparam)
                return true;
        return false;
    }
    void Save(const wchar_t *name)
    {
        // Page and children are redrawn at once, so the picture shows the state just reached.
        page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        TestMessages::Pump();
        EXPECT_TRUE(ControlHost::Picture(page->m_hWnd).Save(name));
    }
    static std::wstring Today()
    {
        // Room enough for a date such as 12.14.2026, ten characters and the terminator.
        wchar_t date[16] = {};
        ADate_Time::Now().Date_To_Text(date, 16);
        return date;
    }
    // The page dates the description when it writes it: the day the test began or, when
    // the clock passed midnight since, the day after.
    void Expect_Description_Starting_Today(const std::wstring &start)
    {
        std::wstring text = Item_Text(IDC_SET_DESCRIPTION);
        // The narrowing to std::string serves only the failure message; the comparison uses the
        // wide text.
        EXPECT_TRUE(text == start + first_day || text == start + Today()) << std::string(text.begin(), text.end());
    }

    static AsLanguage_Manager *language;
    static AsCore *engine;
    std::unique_ptr<Kept_Values> kept;
    ControlHost *host = nullptr;
    std::unique_ptr<Test_Page> page;
    bool schedule_touched = false;
    std::wstring first_day;
};
AsLanguage_Manager *Settings_Page::language = nullptr;
AsCore *Settings_Page::engine = nullptr;
}

TEST_F(Settings_Page, OptionsAreStoredAndTheCloseModesPostedToTheMainDialog)
{
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_GENERAL);
    EXPECT_TRUE(Shown(IDC_SET_CLOSE_TRAY));
    EXPECT_FALSE(Shown(IDC_SET_PROMPT_UPDATE));
    EXPECT_FALSE(Shown(IDC_SET_IGNORED_LIST));
    EXPECT_EQ(Item_Text(IDC_SET_GENERAL_HEADING), language->Get_String(1374));
    // rfind from position 0 that returns 0 means the text starts with this prefix; the version
    // number after it is left open.
    EXPECT_EQ(Item_Text(IDC_SET_VERSION).rfind(std::wstring(language->Get_String(99)) + L" ", 0), 0u);
    // stored is both the registry value and the lParam of the message, 1 for the tray and 0 for
    // the other choice. which is the wParam, 0 for closing and 1 for minimizing.
    struct Choice_Case {
        int id;
        const wchar_t *value;
        DWORD stored;
        WPARAM which;
    } cases[] = {{IDC_SET_CLOSE_TRAY, L"closeMode", 1, 0},
                 {IDC_SET_CLOSE_EXIT, L"closeMode", 0, 0},
                 {IDC_SET_MINIMIZE_TRAY, L"minimzeMode", 1, 1},
                 {IDC_SET_MINIMIZE_TASKBAR, L"minimzeMode", 0, 1}};
    for (const Choice_Case &one : cases) {
        // Without this a message from an earlier case could satisfy Posted.
        host->Forget();
        Click(one.id);
        // Neither 0 nor 1, so an untouched variable cannot pass for a stored choice.
        DWORD value = 99;
        EXPECT_TRUE(Read_Dword(one.value, value)) << one.id;
        EXPECT_EQ(value, one.stored) << one.id;
        EXPECT_TRUE(Posted(CLOSE_MODE_CHANGED, one.which, one.stored)) << one.id;
    }
    Save(L"settings_general.png");

    // the text beside the update box toggles it as the box does
    bool checked = IsDlgButtonChecked(page->m_hWnd, IDC_SET_AUTO_UPDATE) == BST_CHECKED;
    // Two rounds cover ticking and unticking whatever the box starts as, and leave it as it was
    // found.
    for (int round = 0; round < 2; ++round) {
        Command(IDC_SET_AUTO_UPDATE_LABEL, STN_CLICKED);
        checked = !checked;
        EXPECT_EQ(IsDlgButtonChecked(page->m_hWnd, IDC_SET_AUTO_UPDATE) == BST_CHECKED, checked);
        DWORD value = 99;
        EXPECT_TRUE(Read_Dword(L"update_auto_check", value));
        EXPECT_EQ(value, checked ? 1u : 0u);
    }
    // a second showing of the general view changes nothing
    host->Forget();
    page->Show_General();
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_GENERAL);
}

// A choice the registry cannot store (the product key gone, and a setting never makes it)
// holds for the run, and the user is told it will be gone at the next start.
TEST_F(Settings_Page, AnOptionTheRegistryCannotStoreIsTold)
{
    // Saved first, because the next line deletes the whole key.
    RegistryFixture::Saved_Tree product(HKEY_CURRENT_USER, ProgramIdentity::Product_Key);
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, ProgramIdentity::Product_Key);
    const std::wstring told = std::wstring(language->Get_String(1972));
    for (int id : {IDC_SET_CLOSE_TRAY, IDC_SET_MINIMIZE_TRAY}) {
        page->boxes.clear();
        Click(id);
        // The whole list is compared, so a second box or another text for the same click fails
        // too.
        EXPECT_EQ(page->boxes, (std::vector<std::wstring>{told})) << id;
    }
}

TEST_F(Settings_Page, AutorunWritesTheQuotedProgramPathIntoRunOnceAtEveryStart)
{
    // The text is filled in even when the result is false; it is then empty if nothing could be
    // read.
    auto run_once = [](std::wstring &text) {
        wchar_t data[1024] = {};
        DWORD size = sizeof(data), type = 0;
        bool found = RegGetValueW(HKEY_CURRENT_USER, Settings_Store::Run_Once_Key(), Settings_Store::Autorun_Value(),
                                  RRF_RT_ANY, &type, data, &size) == ERROR_SUCCESS;
        text = data;
        return found && type == REG_SZ;
    };
    // The quotes keep a path with spaces together as one program name.
    std::wstring quoted = L"\"" + Settings_Store::Program_Path() + L"\"";
    std::wstring text;
    // The box shows whatever setting was stored, so it is brought to unticked first; that click
    // must also leave no entry behind.
    if (IsDlgButtonChecked(page->m_hWnd, IDC_SET_AUTORUN) == BST_CHECKED)
        Click(IDC_SET_AUTORUN);
    EXPECT_FALSE(run_once(text));
    Click(IDC_SET_AUTORUN);
    DWORD value = 0;
    EXPECT_TRUE(Read_Dword(L"autorun", value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(run_once(text));
    EXPECT_EQ(text, quoted);

    // a start renews an entry that went (Windows removes it once it ran) and ticks the box
    Delete_Run_Once();
    // The new page finds autorun stored as 1 and has to write the entry without a click.
    Make_Page();
    ASSERT_TRUE(run_once(text));
    EXPECT_EQ(text, quoted);
    EXPECT_EQ(IsDlgButtonChecked(page->m_hWnd, IDC_SET_AUTORUN), BST_CHECKED);

    // The label must switch autorun off just as the box does, clearing both the stored setting and
    // the entry.
    Command(IDC_SET_AUTORUN_LABEL, STN_CLICKED);
    EXPECT_TRUE(Read_Dword(L"autorun", value));
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(run_once(text));
}

TEST_F(Settings_Page, ChoosingALanguageAppliesItAndTellsTheMainDialog)
{
    std::vector<std::wstring> names;
    int count = static_cast<int>(::SendDlgItemMessageW(page->m_hWnd, IDC_SET_LANGUAGE, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t name[64] = {};
        ::SendDlgItemMessageW(page->m_hWnd, IDC_SET_LANGUAGE, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
        names.push_back(name);
    }
    // The list is in alphabetical order, so a position is not a language id: Deutsch stands at 0
    // but has id 3.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Deutsch", L"English", L"Fran\u00E7ais", L"Italiano"}));
    // Leaving the general view first makes the check of Get_View below meaningful: the language
    // change has to bring the page back to it.
    page->On_Tab_Schedule();
    ::SendDlgItemMessageW(page->m_hWnd, IDC_SET_LANGUAGE, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(L"Deutsch"));
    // CB_SELECTSTRING moves the selection without notifying the parent, so the change is announced
    // here.
    Command(IDC_SET_LANGUAGE, CBN_SELCHANGE);
    EXPECT_EQ(language->Get_Current_Language(), AsLanguage_Manager::LANGUAGE_GERMAN);
    // The wParam carries the language id, 3 for German, and not the position in the list.
    EXPECT_TRUE(Posted(LANGUAGE_CHANGED, 3, 0));
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_GENERAL);
    EXPECT_EQ(Item_Text(IDC_SET_GENERAL_HEADING), language->Get_String(1374, 3));
    EXPECT_EQ(Item_Text(IDC_SET_CLOSE_TRAY), language->Get_String(1278, 3));
    // The schedule type list must take the new texts too, although the page has returned to the
    // general view.
    wchar_t type[64] = {};
    ::SendDlgItemMessageW(page->m_hWnd, IDC_SET_SCHEDULE_TYPE, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(type));
    EXPECT_EQ(std::wstring(type), language->Get_String(185, 3));
    DWORD stored = 0;
    EXPECT_TRUE(Read_Dword(L"Language", stored));
    EXPECT_EQ(stored, 3u);
    Save(L"settings_general_german.png");
}

TEST_F(Settings_Page, MarkedRowsLeaveTheIgnoreListLastFirstAndNothingMarkedSaysSo)
{
    IgnoreList *list = engine->Get_Ignore_List();
    // entries left by a run that stopped half-way go first
    while (list->Count() > 0)
        engine->Remove_Ignored(list->Get_Records().items[0]);
    ASSERT_EQ(list->Count(), 0);
    std::wstring ignored_key = std::wstring(ProgramIdentity::Product_Key) + L"\\" + IgnoreList::List_Key_Name();
    // Asked before anything is planted, so the end of the test deletes the key only if it was not
    // there before.
    bool had_ignored_key = RegistryFixture::Key_Exists(HKEY_CURRENT_USER, ignored_key);
    // Owns the descriptors until the test ends, because Is_Ignored and Remove_Ignored are called
    // with them after the page has removed some rows.
    std::vector<std::unique_ptr<AKey_Descr>> planted;
    for (int i = 0; i < 5; ++i) {
        std::wstring path = L"Software\\HkSettingsTest\\Key" + std::to_wstring(i);
        std::wstring data = L"value " + std::to_wstring(i);
        planted.emplace_back(AKey_Descr::Create(5, HKEY_CURRENT_USER, AString(path.c_str()), L"Name",
                                                AString(data.c_str()), REG_SZ, 0));
        ASSERT_NE(planted.back(), nullptr);
        engine->Add_Ignored(planted.back().get());
    }
    page->On_Tab_Ignored();
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_IGNORED);
    EXPECT_TRUE(Shown(IDC_SET_IGNORED_LIST));
    EXPECT_TRUE(Shown(IDC_SET_REMOVE));
    EXPECT_FALSE(Shown(IDC_SET_CLOSE_TRAY));
    CListCtrlStyled &rows = page->Ignored_List();
    ASSERT_EQ(rows.GetItemCount(), 5);
    // The first column joins root and path, the second holds the data, and row 2 is the third
    // entry planted.
    EXPECT_EQ(std::wstring(rows.GetItemText(2, 0).GetString()), L"HKEY_CURRENT_USER\\Software\\HkSettingsTest\\Key2");
    EXPECT_EQ(std::wstring(rows.GetItemText(2, 1).GetString()), L"value 2");

    // With no row marked, the button only shows text 10 and the list keeps its five rows.
    Click(IDC_SET_REMOVE);
    ASSERT_EQ(page->boxes.size(), 1u);
    EXPECT_EQ(page->boxes[0], std::wstring(language->Get_String(10)));
    EXPECT_EQ(rows.GetItemCount(), 5);

    // Rows 0 and 2 end up marked, while row 4 is toggled twice and is unmarked again.
    page->Toggle_Row(0);
    page->Toggle_Row(2);
    page->Toggle_Row(4);
    page->Toggle_Row(4);
    EXPECT_TRUE(rows.GetCheck(0));
    EXPECT_FALSE(rows.GetCheck(4));
    Save(L"settings_ignored.png");
    // Rows must go from the last to the first. If row 0 went first, Key2 would move up to row 1
    // and removing row 2 would take Key3 instead.
    Click(IDC_SET_REMOVE);
    ASSERT_EQ(rows.GetItemCount(), 3);
    const wchar_t *left[] = {L"Key1", L"Key3", L"Key4"};
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(std::wstring(rows.GetItemText(i, 0).GetString()).find(left[i]), std::wstring::npos);
    // The engine's list must have shrunk as well, not just the rows on the page.
    EXPECT_EQ(list->Count(), 3);
    EXPECT_FALSE(engine->Is_Ignored(planted[0].get()));
    EXPECT_FALSE(engine->Is_Ignored(planted[2].get()));
    EXPECT_TRUE(engine->Is_Ignored(planted[1].get()));

    // the page shows the list afresh from the engine, in the engine's order
    page->Show_General();
    page->On_Tab_Ignored();
    ASSERT_EQ(rows.GetItemCount(), 3);
    // The list belongs to the shared engine, so the three entries left are taken out before the
    // next test.
    for (int i : {1, 3, 4})
        engine->Remove_Ignored(planted[i].get());
    EXPECT_EQ(list->Count(), 0);
    if (!had_ignored_key)
        RegDeleteKeyW(HKEY_CURRENT_USER, ignored_key.c_str());
}

TEST_F(Settings_Page, EachScheduleViewIsSavedToTheWorkItemAndReadBack)
{
    ASSERT_TRUE(Own_Schedule());
    CScheduledTask &task = engine->Get_Scheduled_Task();
    ASSERT_EQ(task.type, SCHEDULE_NONE);
    // The tab is clicked and then opened once more directly; the second opening must leave the
    // view as it is.
    Click(IDC_SET_TAB_SCHEDULE);
    page->On_Tab_Schedule();
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_SCHEDULE);
    EXPECT_TRUE(Shown(IDC_SET_SCHEDULE_TYPE));
    EXPECT_TRUE(Shown(IDC_SET_SCHEDULE_INTRO));
    EXPECT_FALSE(Shown(IDC_SET_START_TIME));
    EXPECT_FALSE(Shown(IDC_SET_CLOSE_TRAY));
    EXPECT_EQ(::SendDlgItemMessageW(page->m_hWnd, IDC_SET_SCHEDULE_TYPE, CB_GETCURSEL, 0, 0), 0);
    Save(L"settings_schedule_none.png");

    Choose_Type(SCHEDULE_DAILY);
    Set_Picker(IDC_SET_START_TIME, 7, 5);
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_DAILY);
    EXPECT_TRUE(Shown(IDC_SET_START_TIME));
    EXPECT_FALSE(Shown(IDC_SET_DAY_PICKER));
    EXPECT_FALSE(Shown(IDC_SET_MONDAY));
    // The task's record changes as soon as the picker does; the work item follows later from the
    // worker.
    EXPECT_EQ(ADate_Time(task.daily_settings.Date).Hour(), 7);
    EXPECT_EQ(ADate_Time(task.daily_settings.Date).Minute(), 5);
    Expect_Description_Starting_Today(L"At 07:05 every day, starting ");
    // The apply runs on the worker's thread, so the work item may be read only after this wait.
    ASSERT_TRUE(page->Wait_Schedule_Applied(30000));
    Task_Item item = Read_Task_Item();
    ASSERT_TRUE(item.exists);
    EXPECT_EQ(item.parameters, L"-scan");
    EXPECT_EQ(item.trigger.TriggerType, TASK_TIME_TRIGGER_DAILY);
    EXPECT_EQ(item.trigger.wStartHour, 7);
    EXPECT_EQ(item.trigger.wStartMinute, 5);
    Save(L"settings_schedule_daily.png");

    Choose_Type(SCHEDULE_WEEKLY);
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_WEEKLY);
    EXPECT_TRUE(Shown(IDC_SET_SUNDAY));
    Set_Picker(IDC_SET_START_TIME, 21, 40);
    // All seven days start ticked. Unticking these five leaves Monday and Wednesday, 0x01 + 0x04 =
    // 0x05.
    for (int id : {IDC_SET_TUESDAY, IDC_SET_THURSDAY, IDC_SET_FRIDAY, IDC_SET_SATURDAY, IDC_SET_SUNDAY})
        Click(id);
    EXPECT_EQ(task.weekly_settings.Days_Of_Week, 0x05u);
    Expect_Description_Starting_Today(L"At 21:40 every Mon, Wed of every week, starting ");
    ASSERT_TRUE(page->Wait_Schedule_Applied(30000));
    item = Read_Task_Item();
    EXPECT_EQ(item.trigger.TriggerType, TASK_TIME_TRIGGER_WEEKLY);
    // The Task Scheduler starts its week at bit 0 with Sunday, so Monday is 0x02 and Wednesday
    // 0x08, together 0x0A, where the page's own mask is 0x05.
    EXPECT_EQ(item.trigger.Type.Weekly.rgfDaysOfTheWeek, 0x0A);
    EXPECT_EQ(item.trigger.wStartHour, 21);
    Save(L"settings_schedule_weekly.png");

    // the monthly view shows the monthly record, which is the one applied
    task.monthly_settings.Date = ADate_Time::Today_At(12, 30, 0).Get_Value();
    // In the monthly record this is the day of the month. It is set behind the page's back, so the
    // picker can show 15 only by reading the record.
    task.monthly_settings.Every_Count = 15;
    Choose_Type(SCHEDULE_MONTHLY);
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_MONTHLY);
    EXPECT_TRUE(Shown(IDC_SET_DAY_PICKER));
    EXPECT_FALSE(Shown(IDC_SET_MONDAY));
    EXPECT_FALSE(Shown(IDC_SET_JANUARY));
    EXPECT_EQ(Picker(IDC_SET_START_TIME).wHour, 12);
    EXPECT_EQ(Picker(IDC_SET_DAY_PICKER).wDay, 15);
    EXPECT_EQ(Item_Text(IDC_SET_EVERY_LABEL), language->Get_String(192));
    Expect_Description_Starting_Today(L"At 12:30 on day 15 of every month, starting ");
    // The hour and minute repeat those of the record, so only the day changes, from 15 to 5.
    Set_Picker(IDC_SET_DAY_PICKER, 12, 30, 5);
    EXPECT_EQ(task.monthly_settings.Every_Count, 5u);
    ASSERT_TRUE(page->Wait_Schedule_Applied(30000));
    item = Read_Task_Item();
    EXPECT_EQ(item.trigger.TriggerType, TASK_TIME_TRIGGER_MONTHLYDATE);
    // Day 1 is bit 0 in this mask, so day 5 is bit 4, 0x10.
    EXPECT_EQ(item.trigger.Type.MonthlyDate.rgfDays, 1u << 4);
    EXPECT_EQ(item.trigger.wStartHour, 12);
    EXPECT_EQ(item.trigger.wStartMinute, 30);
    Save(L"settings_schedule_monthly.png");

    // what the work item became is what the next start reads back
    {
        // A new object fills itself from the work item, so it sees what was saved and not what the
        // engine holds in memory.
        CScheduledTask next;
        EXPECT_EQ(next.type, SCHEDULE_MONTHLY);
        EXPECT_EQ(next.monthly_settings.Every_Count, 5u);
        EXPECT_EQ(ADate_Time(next.monthly_settings.Date).Hour(), 12);
    }

    // back to weekly: its record is as the user left it
    Choose_Type(SCHEDULE_WEEKLY);
    // Daily, weekly and monthly each keep a record of their own, so the monthly choices have not
    // touched these days or the hour 21.
    EXPECT_EQ(IsDlgButtonChecked(page->m_hWnd, IDC_SET_WEDNESDAY), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page->m_hWnd, IDC_SET_TUESDAY), BST_UNCHECKED);
    EXPECT_EQ(Picker(IDC_SET_START_TIME).wHour, 21);

    Choose_Type(SCHEDULE_NONE);
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_SCHEDULE);
    EXPECT_FALSE(Shown(IDC_SET_START_TIME));
    // Choosing no schedule is applied by the worker as well, and that apply is what removes the
    // work item.
    ASSERT_TRUE(page->Wait_Schedule_Applied(30000));
    EXPECT_FALSE(Read_Task_Item().exists);
}

// A schedule saved without the highest run level will not run as administrator: the user
// is told so once, in the page's language, until a save gets the run level again.
TEST_F(Settings_Page, AScheduleWithoutTheHighestRunLevelIsToldOnce)
{
    ASSERT_TRUE(Own_Schedule());
    page->On_Tab_Schedule();
    Choose_Type(SCHEDULE_DAILY);
    ASSERT_TRUE(page->Wait_Schedule_Applied(30000));
    ASSERT_TRUE(Read_Task_Item().exists);
    // what the system answers to the raise the save asked for; Wine has no elevation to miss
    const bool raised =
        Platform_Host::Is_Wine() || SUCCEEDED(Registered_Task::Raise_To_Highest(CScheduledTask::Task_Name()));
    // Messages posted while the worker was applying are handled before the boxes are counted.
    TestMessages::Pump();
    const std::wstring told = std::wstring(language->Get_String(1889));
    // Only this text is counted, so other boxes do not disturb the result: none if the raise
    // succeeds, one if it is refused.
    EXPECT_EQ(raised ? 0 : 1, std::count(page->boxes.begin(), page->boxes.end(), told)) << raised;
    // Causes a second save. The count must stay at 0 or 1, so a repeated refusal is not told
    // again.
    Set_Picker(IDC_SET_START_TIME, 9, 15);
    ASSERT_TRUE(page->Wait_Schedule_Applied(30000));
    TestMessages::Pump();
    EXPECT_EQ(raised ? 0 : 1, std::count(page->boxes.begin(), page->boxes.end(), told)) << "told once";
}

TEST_F(Settings_Page, QuickChangesEndWithTheLastAndTheWorkerIsJoinedWithThePage)
{
    ASSERT_TRUE(Own_Schedule());
    page->On_Tab_Schedule();
    Choose_Type(SCHEDULE_DAILY);
    // The first apply is finished before the quick changes begin, so the work item already exists
    // and they have to update it.
    ASSERT_TRUE(page->Wait_Schedule_Applied(30000));
    unsigned before = page->Schedule_Applies();
    // Nothing waits between these three changes, so how many applies they cause is left open; only
    // the last time, 10:03, is certain to be saved.
    Set_Picker(IDC_SET_START_TIME, 8, 1);
    Set_Picker(IDC_SET_START_TIME, 9, 2);
    Set_Picker(IDC_SET_START_TIME, 10, 3);
    // the page goes at once: its worker still applies the last change before it ends
    page.reset();
    Task_Item item = Read_Task_Item();
    ASSERT_TRUE(item.exists);
    EXPECT_EQ(item.trigger.wStartHour, 10);
    EXPECT_EQ(item.trigger.wStartMinute, 3);
    (void)before;
}

TEST_F(Settings_Page, TheSettingsLinkOpensTheCurrentScheduleAndChangesNothing)
{
    ASSERT_TRUE(Own_Schedule());
    CScheduledTask &task = engine->Get_Scheduled_Task();
    // no schedule: the None view, and no work item made
    page->Show_Current_Schedule();
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_SCHEDULE);
    EXPECT_EQ(task.type, SCHEDULE_NONE);
    // Counts the requests, not the applies done, so even an apply that was asked for and had not
    // yet run would show.
    EXPECT_EQ(page->Schedule_Requests(), 0u);
    EXPECT_FALSE(Read_Task_Item().exists);

    page->On_Tab_Schedule();
    Choose_Type(SCHEDULE_WEEKLY);
    ASSERT_TRUE(page->Wait_Schedule_Applied(30000));
    // Going back to the general view first means that the link really has to switch the page.
    page->Show_General();
    // Taken after the weekly apply, so any rise could only come from showing the schedule.
    unsigned requests = page->Schedule_Requests();
    page->Show_Current_Schedule();
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_WEEKLY);
    EXPECT_EQ(task.type, SCHEDULE_WEEKLY);
    EXPECT_EQ(page->Schedule_Requests(), requests);
    EXPECT_TRUE(Shown(IDC_SET_MONDAY));
    EXPECT_FALSE(Shown(IDC_SET_CLOSE_TRAY));
    EXPECT_EQ(::SendDlgItemMessageW(page->m_hWnd, IDC_SET_SCHEDULE_TYPE, CB_GETCURSEL, 0, 0), SCHEDULE_WEEKLY);
    EXPECT_EQ(Read_Task_Item().trigger.TriggerType, TASK_TIME_TRIGGER_WEEKLY);
}

// The "Visit website" link that cannot open tells the user, with the address, in the
// user's language; the shell itself would show nothing.
TEST_F(Settings_Page, AWebsiteLinkThatCannotOpenSaysSoWithItsAddress)
{
    Refused_Shell_Token::Scope refused;
    CXTHyperLink *link = dynamic_cast<CXTHyperLink *>(page->GetDlgItem(IDC_SET_WEB_LINK));
    ASSERT_NE(nullptr, link);
    // Read from the link itself, so the test does not depend on a particular address.
    const std::wstring address = static_cast<const wchar_t *>(link->GetURL());
    ASSERT_FALSE(address.empty());
    // The language is changed without telling the page, so the message must look up its text when
    // the link is clicked.
    language->Set_Language(AsLanguage_Manager::LANGUAGE_ITALIAN);
    page->boxes.clear();
    ::SendMessageW(link->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageW(link->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    TestMessages::Pump();
    language->Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    ASSERT_EQ(1u, page->boxes.size());
    // Italian is named explicitly because the current language is English again by now.
    EXPECT_EQ(AsLanguage_Manager::Filled(language->Get_String(2020, AsLanguage_Manager::LANGUAGE_ITALIAN), {address}),
              page->boxes[0]);
    EXPECT_EQ(1, Refused_Shell_Token::Requests().load()) << "it was tried";
}

TEST_F(Settings_Page, AStoredScheduleThatFormsNoDateStopsItsViewBeforeAnyApply)
{
    ASSERT_TRUE(Own_Schedule());
    CScheduledTask &task = engine->Get_Scheduled_Task();
    std::vector<std::wstring> errors;
    // Collects the error texts in place of a box, which would wait for an answer.
    ErrorBox::Set_Display([&](HWND, const wchar_t *text) { errors.push_back(text); });
    task.type = SCHEDULE_MONTHLY;
    // A month has no day 0, so the record forms no date.
    task.monthly_settings.Every_Count = 0;
    Command(IDC_SET_TAB_SCHEDULE, BN_CLICKED);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], L"The stored schedule holds no valid date.");
    // The view stops before it asks for an apply, so a record without a date never reaches the
    // work item.
    EXPECT_EQ(page->Schedule_Requests(), 0u);
    // and in the user's language
    struct Case {
        int language;
        const wchar_t *text;
    } cases[] = {
        {AsLanguage_Manager::LANGUAGE_FRENCH, L"La planification enregistr\u00E9e ne contient aucune date valide."},
        {AsLanguage_Manager::LANGUAGE_GERMAN, L"Der gespeicherte Zeitplan enth\u00E4lt kein g\u00FCltiges Datum."},
        {AsLanguage_Manager::LANGUAGE_ITALIAN, L"La pianificazione salvata non contiene una data valida."},
    };
    for (const Case &c : cases) {
        language->Set_Language(c.language);
        errors.clear();
        // Leaves the schedule tab, so that the next click has to open it again and meet the bad
        // record anew.
        page->Show_General();
        Command(IDC_SET_TAB_SCHEDULE, BN_CLICKED);
        ASSERT_EQ(errors.size(), 1u) << c.language;
        EXPECT_EQ(errors[0], c.text) << c.language;
        EXPECT_EQ(page->Schedule_Requests(), 0u);
    }
    language->Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    // A valid day goes back into the record, which belongs to the engine that later tests share.
    task.monthly_settings.Every_Count = 1;

    // a type the program does not know is no schedule, and nothing is applied for it
    task.type = 7;
    page->Show_General();
    Command(IDC_SET_TAB_SCHEDULE, BN_CLICKED);
    // The task itself is set to no schedule, not merely the view.
    EXPECT_EQ(task.type, SCHEDULE_NONE);
    EXPECT_EQ(page->Get_View(), SETTINGS_VIEW_SCHEDULE);
    EXPECT_EQ(page->Schedule_Requests(), 0u);
    // The display refers to the local errors list, so it has to be taken off before that list
    // goes.
    ErrorBox::Set_Display(nullptr);
}
