// The backup and restore page over the real engine and registry of the sandbox: a backup
// of two hives into a dated folder, its row, its restore, Cancel during a backup, the
// checks that stop a job before it starts, the end of a failed job; and the System Restore
// view through a stand-in restore service and through the real WMI one.

#include <gtest/gtest.h>
#include "CLabelEx.h"
#include <windows.h>
#include <shlobj.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <boost/date_time/posix_time/posix_time.hpp>
#include "ABackup_Digests.h"
#include "AException.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "Backup_Page_Rules.h"
#include "CDialogBackUpRestore.h"
#include "Error_Text.h"
#include "File_Digest.h"
#include "Page_Host.h"
#include "Planted_Backup.h"
#include "Planted_Registry.h"
#include "Progress_Hold.h"
#include "ProgramIdentity.h"
#include "RegistryFixture.h"
#include "TestMessages.h"
#include "Protected_Folder.h"
#include "Stand_In_Protected_Folder.h"
#include "TestPaths.h"
#include "resource.h"

using namespace Backup_Page_Rules;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

// ---- the rules, apart from any window ----

TEST(Backup_Page_Rules, ScopeIsFullOnlyForEveryHive)
{
    const struct {
        int mask, scope;
    } rows[] = {{31, 1}, {1, 2}, {2 | 16, 2}, {30, 2}, {0, 0}};
    for (const auto &row : rows)
        EXPECT_EQ(row.scope, Scope_Of(row.mask)) << row.mask;
}

TEST(Backup_Page_Rules, SpaceMustHoldTheTextExportAndBeKnown)
{
    const struct {
        Figure free_bytes, registry;
        Space_Verdict verdict;
    } rows[] = {
        {{true, 4000}, {true, 1000}, SPACE_ENOUGH},
        {{true, 3999}, {true, 1000}, SPACE_SHORT},
        {{true, 4001}, {true, 1000}, SPACE_ENOUGH},
        // twice the hive's bytes cannot hold its text
        {{true, 2000}, {true, 1000}, SPACE_SHORT},
        {{true, ~0ULL}, {true, ~0ULL / 4 + 1}, SPACE_SHORT},
        {{false, 0}, {true, 1000}, SPACE_UNKNOWN},
        {{true, 5000}, {false, 0}, SPACE_UNKNOWN},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.verdict, Check_Space(row.free_bytes, row.registry)) << row.free_bytes.value;
}

TEST(Backup_Page_Rules, ABackupPathGetsOneBackslash)
{
    EXPECT_EQ(L"C:\\01.02.2030,10-11-12", Join_Backup_Path(L"C:\\", L"01.02.2030,10-11-12"));
    EXPECT_EQ(L"D:\\Saved\\n", Join_Backup_Path(L"D:\\Saved", L"n"));
    EXPECT_EQ(L"D:\\Saved\\n", Join_Backup_Path(L"D:\\Saved\\", L"n"));
}

TEST(Backup_Page_Rules, EngineStatesMapToImageStates)
{
    const int expected[] = {2, 1, 3, 4, 2, 4, -1, -1};
    for (int state = 0; state < 8; ++state)
        EXPECT_EQ(expected[state], Image_State_Of(state)) << state;
    EXPECT_EQ(-1, Image_State_Of(-1));
    EXPECT_EQ(4, Hive_Index_Of(16));
    EXPECT_EQ(-1, Hive_Index_Of(32));
}

TEST(Backup_Page_Rules, PointTimesAreMadeFromTheirFields)
{
    const struct {
        ptime time;
        const wchar_t *list, *created;
    } rows[] = {
        {time_from_string("2010-05-12 13:45:30.250000"), L"05.12.2010 13:45:30", L"2010-May-12 13:45:30"},
        {time_from_string("2031-12-01 00:00:00"), L"12.01.2031 00:00:00", L"2031-Dec-01 00:00:00"},
        {ptime(boost::posix_time::not_a_date_time), L"", L""},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.list, Point_List_Time(row.time));
        EXPECT_EQ(row.created, Point_Created_Time(row.time));
    }
}

// ---- the page ----

// The restore service as a Windows would answer, with the failures it can give.
class Fake_Provider : public Common::Win::RestoreProvider {
public:
    void Connect() override {}
    HRESULT List(std::vector<Common::Win::RestorePointRow> &out) override
    {
        if (SUCCEEDED(list_result))
            out = rows;
        return list_result;
    }
    Call_Result Create(const std::wstring &description, int, int) override
    {
        if (create_result.executed && SUCCEEDED(create_result.result) && create_result.return_value == 0)
            rows.push_back(Row(description, 40, L"20240101101010.000000+000"));
        return create_result;
    }
    HRESULT Start_Restore(int sequence, Restore_Done done) override
    {
        restored = sequence;
        if (SUCCEEDED(start_result))
            pending = done;
        return start_result;
    }
    static Common::Win::RestorePointRow Row(const std::wstring &text, int sequence, const std::wstring &time)
    {
        Common::Win::RestorePointRow row;
        row.description = text;
        row.restore_point_type = 10;
        row.event_type = 100;
        row.sequence_number = sequence;
        row.creation_time = time;
        return row;
    }

    std::vector<Common::Win::RestorePointRow> rows;
    HRESULT list_result = S_OK;
    Call_Result create_result{true, S_OK, 0};
    HRESULT start_result = S_OK;
    int restored = -1;
    Restore_Done pending;
};

// The page with its boxes answered by the test.
class Test_Page : public CDialogBackUpRestore {
public:
    using CDialogBackUpRestore::CDialogBackUpRestore;

    std::vector<std::wstring> boxes;
    std::vector<UINT> box_types;
    std::vector<std::wstring> questions;
    bool answer = false;
    std::wstring folder_choice;
    bool force_figures = false;
    // the moment the view was shown stays the backup's, so that a folder a test prepares is
    // the one the backup meets; the test of the dating itself lets the start take its own
    bool keep_moment = true;
    Figure free_figure{true, 0}, registry_figure{true, 0};

    std::wstring Last_Box() const { return boxes.empty() ? std::wstring() : boxes.back(); }
    void Real_Figures(const std::wstring &path, Figure &free_bytes, Figure &registry_bytes)
    {
        CDialogBackUpRestore::Read_Disk_Figures(path, free_bytes, registry_bytes);
    }

protected:
    int Show_Box(const std::wstring &text, UINT type) override
    {
        boxes.push_back(text);
        box_types.push_back(type);
        return IDOK;
    }
    bool Ask_Question(const std::wstring &text) override
    {
        questions.push_back(text);
        return answer;
    }
    bool Choose_Folder(std::wstring &folder) override
    {
        folder = folder_choice;
        return !folder.empty();
    }
    void Date_Backup_Now() override
    {
        if (!keep_moment)
            CDialogBackUpRestore::Date_Backup_Now();
    }
    void Read_Disk_Figures(const std::wstring &path, Figure &free_bytes, Figure &registry_bytes) override
    {
        if (force_figures) {
            free_bytes = free_figure;
            registry_bytes = registry_figure;
            return;
        }
        CDialogBackUpRestore::Read_Disk_Figures(path, free_bytes, registry_bytes);
    }
};

// Whether text, wrapped in the control's width and font, stays within its height.
bool Fits(CWnd &control, const std::wstring &text)
{
    RECT place;
    control.GetClientRect(&place);
    RECT needed = {0, 0, place.right, 0};
    HDC dc = ::GetDC(control.m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(control.SendMessage(WM_GETFONT, 0, 0)));
    ::DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::ReleaseDC(control.m_hWnd, dc);
    return needed.bottom <= place.bottom;
}

std::string Utf16(const std::wstring &text)
{
    std::string bytes("\xFF\xFE", 2);
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

const std::wstring Scratch_Key = L"Software\\HkBackupPageTest";

class Backup_Page : public testing::Test {
protected:
    void SetUp() override
    {
        data = TestPaths::Make_Scratch_Folder(L"hk_backup_page");
        engine.reset(new AsCore(&language));
        engine->Set_App_Data_Folder(data.c_str());
        engine->Set_Window(host.window);
        host.route = [this](UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result) {
            result = 0;
            switch (message) {
            case WM_ENGINE_PROGRESS:
                page->Set_Progress(static_cast<int>(wparam));
                hold.Progress(static_cast<int>(wparam));
                return true;
            case WM_ENGINE_ANIMATION_STATE: page->Set_Animation_State(static_cast<int>(wparam), static_cast<int>(lparam)); return true;
            case WM_ENGINE_JOB_DONE:
                if (wparam == ENGINE_OP_BACKUP || wparam == ENGINE_OP_RESTORE)
                    page->Show_Job_Result(wparam == ENGINE_OP_BACKUP, lparam);
                return true;
            case WM_ENGINE_JOB_ABORTED: page->On_Job_Aborted(static_cast<int>(wparam), lparam); return true;
            default: return false;
            }
        };
    }
    void Make_Page(std::unique_ptr<Fake_Provider> fake_provider = nullptr)
    {
        page.reset(new Test_Page(&language, engine.get()));
        if (fake_provider) {
            fake = fake_provider.get();
            auto wrapper = std::make_unique<Common::Win::SystemRestore>(std::move(fake_provider), [](DWORD) {});
            restore = wrapper.get();
            page->Set_System_Restore(std::move(wrapper));
        }
        ASSERT_TRUE(page->Create(IDD_BACKUP_RESTORE, &host.host));
        page->MoveWindow(0, 0, 710, 345);
        page->ShowWindow(SW_SHOW);
        page->Show_Backup_View();
        TestMessages::Pump();
    }
    void TearDown() override
    {
        if (engine) {
            engine->Stop();
            engine->Wait_Idle(60000);
        }
        TestMessages::Pump();
        if (page && page->m_hWnd)
            page->DestroyWindow();
        page.reset();
        engine.reset();
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch_Key);
        for (const auto &key : planted_keys)
            RegistryFixture::Delete_Tree(key.first, key.second);
        TestPaths::Remove_Tree(data);
        if (listed_earlier)
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, ABackup_Digests::Earlier_Key_Path().c_str(), KEY_WOW64_64KEY, 0);
    }
    // the backups planted so far, as if there when this version first started
    void List_As_Earlier()
    {
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, ABackup_Digests::Earlier_Key_Path().c_str(), KEY_WOW64_64KEY, 0);
        engine->Note_Earlier_Backups();
        listed_earlier = true;
    }
    bool listed_earlier = false;
    void Click(int id)
    {
        CWnd *control = page->GetDlgItem(id);
        ASSERT_NE(nullptr, control);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control->m_hWnd));
        TestMessages::Pump();
    }
    void Tick_Only(std::initializer_list<int> boxes)
    {
        for (int id = 395; id <= 399; ++id)
            page->CheckDlgButton(id, BST_UNCHECKED);
        for (int id : boxes)
            page->CheckDlgButton(id, BST_CHECKED);
    }
    // Start clicked for a restore: the running view, looked at while the worker waits in its
    // first message (with what else the test looks at then)
    void Start_Restore_Seen_Running(std::function<void()> also = {})
    {
        hold.held = false;
        hold.look = [this, also] {
            TestMessages::Pump();
            EXPECT_EQ(CDialogBackUpRestore::VIEW_RESTORE_RUNNING, page->Get_View()) << page->Last_Box();
            if (also)
                also();
        };
        Click(IDC_BR_START);
        EXPECT_TRUE(hold.held) << "the restore sent no progress: " << page->Last_Box();
        hold.look = nullptr;
    }
    bool Shown(int id) const { return ::IsWindowVisible(::GetDlgItem(page->m_hWnd, id)) != FALSE; }
    bool Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, id)) != FALSE; }
    bool Checked(int id) const { return page->IsDlgButtonChecked(id) == BST_CHECKED; }
    std::wstring Path_Shown() { return std::wstring(page->GetDlgItemText(IDC_BR_PATH).GetString()); }
    void Shot(const wchar_t *name)
    {
        EXPECT_TRUE(Save_Png(page->m_hWnd, TestPaths::Executable_Folder() + L"\\backup_page_" + name + L".png"));
    }
    int Row_Of_Path(const std::wstring &folder)
    {
        for (int row = 0; row < page->Backup_List().GetItemCount(); ++row) {
            const ABackup_Descr *record = page->Backup_Of_Row(row);
            if (record && _wcsicmp(record->Get_Path().c_str(), folder.c_str()) == 0)
                return row;
        }
        return -1;
    }
    void Select_Row(CListCtrlStyled &list, int row)
    {
        list.SetItemState(-1, 0, LVIS_SELECTED);
        list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The page stops the engine from a thread of its own: from a held worker's message, the
    // stop is there before the worker goes on (true), or the bound passed.
    bool Wait_For_Stop()
    {
        DWORD start = ::GetTickCount();
        while (engine->Is_Running() && ::GetTickCount() - start < 60000)
            ::SwitchToThread();
        return !engine->Is_Running();
    }
    bool Pump_Until(const std::function<bool()> &done, DWORD bound_ms = 180000)
    {
        DWORD start = ::GetTickCount();
        while (!done() && ::GetTickCount() - start < bound_ms) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            TestMessages::Pump();
        }
        return done();
    }
    // A backup of HKEY_CURRENT_CONFIG through the page as made on first use; its folder.
    std::wstring Back_Up_Config()
    {
        Make_Page();
        std::wstring folder = page->Get_Path().c_str();
        Tick_Only({399});
        Click(IDC_BR_START);
        EXPECT_TRUE(host.Wait_For_Job_End());
        EXPECT_EQ(language.Get_String(168), page->Get_Result_Text());
        EXPECT_TRUE(engine->Wait_Idle(60000));
        return folder;
    }
    // The listed backup of the folder chosen, its hives' boxes ticked, and "Restore" clicked.
    void Choose_And_Restore(const std::wstring &folder, std::initializer_list<int> boxes)
    {
        Click(IDC_BR_TAB_RESTORE);
        int row = Row_Of_Path(folder);
        ASSERT_GE(row, 0);
        Select_Row(page->Backup_List(), row);
        Click(IDC_BR_START);
        ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_HIVES, page->Get_View()) << page->Last_Box();
        Tick_Only(boxes);
        page->questions.clear();
        Click(IDC_BR_START);
    }
    // a backup folder holding the files, and its Backups entry
    std::wstring Plant_Backup(const std::wstring &entry, const std::wstring &folder_name, DWORD params,
                              std::initializer_list<std::pair<const wchar_t *, std::string>> files)
    {
        std::wstring folder = data + L"\\" + folder_name;
        ::CreateDirectoryW(folder.c_str(), nullptr);
        for (const auto &file : files)
            EXPECT_TRUE(TestPaths::Write_File(folder + L"\\" + file.first, file.second));
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        const DWORD date = ADate_Time(now).Get_Value();
        EXPECT_TRUE(Planted_Backup::Entry(planted, Planted_Backup::Entry_Key(entry), date, params, folder));
        return folder;
    }

    RegistryFixture::Saved_Tree product{HKEY_CURRENT_USER, ProgramIdentity::Product_Key};
    // the backups' entries, gone before the product key is given back
    Planted_Registry planted;
    Test_Language language{AsLanguage_Manager::LANGUAGE_ENGLISH};
    Page_Host host;
    std::wstring data;
    // declared before the engine, which uses it until it is gone
    Stand_In_Protected_Folder folders;
    std::unique_ptr<AsCore> engine;
    std::unique_ptr<Test_Page> page;
    Fake_Provider *fake = nullptr;
    Common::Win::SystemRestore *restore = nullptr;
    // where a test looks at the job while it runs
    Progress_Hold hold;
    // keys outside the scratch key a test may have written, gone after it
    std::vector<std::pair<HKEY, std::wstring>> planted_keys;
};

TEST_F(Backup_Page, ABackupOfTwoHivesIsListedAndRestored)
{
    Make_Page();
    ASSERT_EQ(CDialogBackUpRestore::VIEW_BACKUP, page->Get_View());
    // a dated folder below the Backups folder, shown, and made only by the backup
    std::wstring folder = page->Get_Path().c_str();
    std::wstring name = page->Get_Name().c_str();
    std::wstring backups_folder = engine->Get_Backups_Folder().c_str();
    EXPECT_EQ(0, _wcsnicmp(folder.c_str(), backups_folder.c_str(), backups_folder.size()));
    EXPECT_EQ(19u, name.size());
    EXPECT_EQ(L',', name[10]);
    EXPECT_FALSE(TestPaths::Exists(folder));
    EXPECT_EQ(folder.substr(0, folder.size() - name.size()), Path_Shown());
    for (int id = 395; id <= 399; ++id)
        EXPECT_TRUE(Checked(id) && Shown(id)) << id;
    Shot(L"backup");

    Tick_Only({396, 399});
    // the running view, looked at while the worker waits in its first message
    hold.look = [&] {
        // what the page posted as it started
        TestMessages::Pump();
        ASSERT_EQ(CDialogBackUpRestore::VIEW_BACKUP_RUNNING, page->Get_View()) << page->Last_Box();
        EXPECT_TRUE(Shown(IDC_BR_CANCEL));
        EXPECT_FALSE(Shown(IDC_BR_START));
        EXPECT_FALSE(Enabled(IDC_BR_TAB_BACKUP));
        EXPECT_EQ(1u, host.Count(1275)) << "navigation is off while the job runs";
        Shot(L"backup_running");
    };
    Click(IDC_BR_START);
    ASSERT_TRUE(host.Wait_For_Job_End());
    ASSERT_TRUE(hold.held) << page->Last_Box();
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESULT, page->Get_View());
    EXPECT_EQ(language.Get_String(168), page->Get_Result_Text());
    EXPECT_TRUE(TestPaths::Exists(folder + L"\\HKEY_CURRENT_USER.reg"));
    EXPECT_TRUE(TestPaths::Exists(folder + L"\\HKEY_CURRENT_CONFIG.reg"));
    EXPECT_FALSE(TestPaths::Exists(folder + L"\\HKEY_USERS.reg"));
    EXPECT_EQ(3, page->Hive_Image(1).Get_Current_State_Id()) << "a hive done";
    EXPECT_EQ(2, page->Hive_Image(0).Get_Current_State_Id()) << "a hive left out";
    Shot(L"result");
    // an engine state the page does not know
    try {
        page->Set_Animation_State(2, 6);
        ADD_FAILURE() << "no exception";
    } catch (const AException &failure) {
        EXPECT_EQ(31, failure.code);
    }

    // restore, step 1: the new backup is a row of its own
    Click(IDC_BR_TAB_RESTORE);
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_LIST, page->Get_View());
    int row = Row_Of_Path(folder);
    ASSERT_GE(row, 0);
    EXPECT_EQ(L"Manual", std::wstring(page->Backup_List().GetItemText(row, 0).GetString()));
    EXPECT_EQ(L"Custom", std::wstring(page->Backup_List().GetItemText(row, 3).GetString()));
    EXPECT_EQ(name.substr(0, 10), std::wstring(page->Backup_List().GetItemText(row, 1).GetString()));
    Shot(L"restore_list");
    // step 2 offers only the hives the folder holds
    Select_Row(page->Backup_List(), row);
    Click(IDC_BR_START);
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_HIVES, page->Get_View()) << page->Last_Box();
    EXPECT_TRUE(Checked(396) && Enabled(396));
    EXPECT_TRUE(Checked(399) && Enabled(399));
    for (int id : {395, 397, 398}) {
        EXPECT_FALSE(Checked(id)) << id;
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_FALSE(Enabled(id + 5)) << "its name is greyed";
    }
    Shot(L"restore_hives");
    // no box: nothing starts
    Tick_Only({});
    Click(IDC_BR_START);
    EXPECT_EQ(language.Get_String(160), page->Last_Box());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESTORE_HIVES, page->Get_View());

    Tick_Only({399});
    Start_Restore_Seen_Running();
    ASSERT_TRUE(host.Wait_For_Job_End());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESULT, page->Get_View());
    EXPECT_EQ(language.Get_String(169), page->Get_Result_Text());

    // French: day first in the list, the new column widths, the restore points' "Name"
    language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
    page->Show_Restore_View();
    row = Row_Of_Path(folder);
    ASSERT_GE(row, 0);
    std::wstring french_date = page->Backup_List().GetItemText(row, 1).GetString();
    EXPECT_EQ(name.substr(3, 3) + name.substr(0, 3) + name.substr(6, 4), french_date);
    // the columns fitted to their French texts fill the list without a sideways scroll
    {
        CRect client;
        page->Backup_List().GetClientRect(&client);
        int total = 0;
        for (int column = 0; column < 4; ++column)
            total += ListView_GetColumnWidth(page->Backup_List().m_hWnd, column);
        EXPECT_EQ(client.Width(), total);
    }
    wchar_t header[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = header;
    column.cchTextMax = 64;
    ListView_GetColumn(page->Point_List().m_hWnd, 0, &column);
    EXPECT_STREQ(language.Get_String(170, AsLanguage_Manager::LANGUAGE_FRENCH), header);
    // the entry looked up is still month first
    Select_Row(page->Backup_List(), row);
    Click(IDC_BR_START);
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESTORE_HIVES, page->Get_View()) << page->Last_Box();
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
}

// A backup is listed, and its folder named, at the moment it starts, not at the moment its
// view was shown: in the Backups folder and in a browsed one, whose folder named for the
// earlier moment gives way to the new one.
TEST_F(Backup_Page, ABackupIsListedAndNamedAtTheMomentItRan)
{
    Make_Page();
    page->keep_moment = false;
    for (bool browsed : {false, true}) {
        SCOPED_TRACE(browsed ? "browsed" : "in the Backups folder");
        Click(IDC_BR_TAB_BACKUP);
        if (browsed) {
            page->folder_choice = data + L"\\browsed";
            ::CreateDirectoryW(page->folder_choice.c_str(), nullptr);
            Click(IDC_BR_BROWSE);
        }
        const std::wstring shown_name = page->Get_Name().c_str(), shown_path = page->Get_Path().c_str();
        if (browsed) {
            ASSERT_TRUE(TestPaths::Exists(shown_path)) << "the browsed folder is made at once";
        }
        // before Start, the folder the backup goes into, named by no moment
        const std::wstring folder = browsed ? page->folder_choice + L"\\"
                                            : std::wstring(engine->Get_Backups_Folder().c_str()) + L"\\";
        EXPECT_EQ(folder, Path_Shown());
        Shot(browsed ? L"path_browsed" : L"path");
        for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                           AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH}) {
            language.Set_Language(number);
            TestMessages::Pump();
            EXPECT_EQ(folder, Path_Shown()) << number;
            if (!browsed)
                Shot((L"path_" + std::to_wstring(number)).c_str());
        }
        // the view stays open a while before the user starts
        ::Sleep(2100);
        SYSTEMTIME clicked;
        ::GetLocalTime(&clicked);
        const ADate_Time started(clicked);
        Tick_Only({399});
        Click(IDC_BR_START);
        ASSERT_TRUE(host.Wait_For_Job_End());
        ASSERT_EQ(CDialogBackUpRestore::VIEW_RESULT, page->Get_View()) << page->Last_Box();
        const std::wstring path = page->Get_Path().c_str(), name = page->Get_Name().c_str();
        EXPECT_NE(name, shown_name);
        // once Start named it, the folder the backup was written to
        EXPECT_EQ(folder + name, path);
        EXPECT_EQ(path, Path_Shown());
        EXPECT_TRUE(TestPaths::Exists(path + L"\\HKEY_CURRENT_CONFIG.reg"));
        EXPECT_FALSE(TestPaths::Exists(shown_path)) << "a folder of the earlier moment stayed";
        Click(IDC_BR_TAB_RESTORE);
        const int row = Row_Of_Path(path);
        ASSERT_GE(row, 0);
        const ABackup_Descr *record = page->Backup_Of_Row(row);
        ASSERT_NE(record, nullptr);
        EXPECT_GE(record->Get_Date().Get_Value(), started.Get_Value()) << "listed before it ran";
        EXPECT_EQ(std::wstring(record->Get_Date().To_Text(L'.', L',', L'-').c_str()), name);
        EXPECT_EQ(std::wstring(page->Backup_List().GetItemText(row, 2).GetString()),
                  std::wstring(record->Get_Time_Text().c_str()));
    }
}

TEST_F(Backup_Page, CancelDuringABackupRemovesItAndBringsANewFolder)
{
    Make_Page();
    std::wstring folder = page->Get_Path().c_str();
    // every hive: the click on Cancel comes while the worker waits in its first message,
    // so the stop lands before the first hive is exported
    bool stop_reached = false;
    hold.look = [&] {
        ASSERT_EQ(CDialogBackUpRestore::VIEW_BACKUP_RUNNING, page->Get_View()) << page->Last_Box();
        Click(IDC_BR_CANCEL);
        EXPECT_TRUE(page->Wait_Box().IsWindowVisible());
        stop_reached = Wait_For_Stop();
    };
    Click(IDC_BR_START);
    ASSERT_TRUE(Pump_Until([this] { return hold.held; })) << page->Last_Box();
    ASSERT_TRUE(stop_reached);
    ASSERT_TRUE(Pump_Until([this] { return page->Is_Cancel_Done(); }));
    TestMessages::Pump();
    EXPECT_FALSE(page->Wait_Box().IsWindowVisible());
    ASSERT_EQ(CDialogBackUpRestore::VIEW_BACKUP, page->Get_View()) << page->Last_Box();
    EXPECT_TRUE(page->boxes.empty()) << page->Last_Box();
    EXPECT_FALSE(TestPaths::Exists(folder + L"\\HKEY_CLASSES_ROOT.reg"));
    EXPECT_FALSE(TestPaths::Exists(page->Get_Path().c_str())) << "a new dated folder, named, not made";
    page->Show_Restore_View();
    EXPECT_LT(Row_Of_Path(folder), 0) << "the cancelled backup is not listed";
}

TEST_F(Backup_Page, ChecksBeforeABackupStartNothing)
{
    Make_Page();
    std::wstring folder = page->Get_Path().c_str();
    Tick_Only({});
    Click(IDC_BR_START);
    EXPECT_EQ(language.Get_String(160), page->Last_Box());

    Tick_Only({399});
    page->force_figures = true;
    const struct {
        Figure free_bytes, registry;
        bool starts;
        const wchar_t *text;
    } rows[] = {
        {{true, 1999}, {true, 1000}, false, language.Get_String(8)},
        {{false, 0}, {true, 1000}, false, nullptr},
        {{true, 1u << 30}, {false, 0}, false, nullptr},
    };
    for (const auto &row : rows) {
        page->boxes.clear();
        page->free_figure = row.free_bytes;
        page->registry_figure = row.registry;
        Click(IDC_BR_START);
        EXPECT_EQ(CDialogBackUpRestore::VIEW_BACKUP, page->Get_View());
        ASSERT_EQ(1u, page->boxes.size());
        if (row.text)
            EXPECT_EQ(row.text, page->boxes[0]);
        EXPECT_EQ(0, engine->job.load());
    }
    // what this machine says can be read: the check passes on real figures
    page->force_figures = false;
    Figure free_bytes{false, 0}, registry{false, 0};
    page->Real_Figures(folder, free_bytes, registry);
    EXPECT_TRUE(free_bytes.known);
    EXPECT_TRUE(registry.known);

    // a folder that cannot be made keeps the old path
    page->boxes.clear();
    page->folder_choice = data + L"\\missing\\deeper";
    Click(IDC_BR_BROWSE);
    EXPECT_EQ(language.Get_String(9), page->Last_Box());
    EXPECT_EQ(folder, std::wstring(page->Get_Path().c_str()));
    // one that can: the backup goes there
    page->boxes.clear();
    engine->Set_Protected_Folder(&folders);
    page->folder_choice = data;
    Click(IDC_BR_BROWSE);
    EXPECT_TRUE(page->boxes.empty());
    std::wstring chosen = data + L"\\" + page->Get_Name().c_str();
    EXPECT_EQ(chosen, std::wstring(page->Get_Path().c_str()));
    EXPECT_EQ(data + L"\\", std::wstring(page->GetDlgItemText(IDC_BR_PATH).GetString()));
    EXPECT_TRUE(TestPaths::Exists(chosen));
    // made as only administrators can write it, like the folders below the Backups folder
    ASSERT_EQ(1u, folders.asked.size());
    EXPECT_EQ(std::wstring(Protected_Folder::Admin_Only_Sddl), folders.asked.back());
}

TEST_F(Backup_Page, AFailedBackupLeavesTheRunningViewWithAMessage)
{
    Make_Page();
    page->folder_choice = data;
    Click(IDC_BR_BROWSE);
    std::wstring chosen = page->Get_Path().c_str();
    // a file where the folder should be: the engine cannot make it
    ASSERT_TRUE(::RemoveDirectoryW(chosen.c_str()));
    ASSERT_TRUE(TestPaths::Write_File(chosen, "in the way"));
    Tick_Only({399});
    size_t enables = host.Count(1276);
    Click(IDC_BR_START);
    EXPECT_TRUE(page->boxes.empty()) << page->Last_Box();
    // the job fails at once: its end may have come with the click's messages already
    ASSERT_TRUE(host.Wait_For_Job_End());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESULT, page->Get_View());
    EXPECT_NE(std::wstring(language.Get_String(168)), page->Get_Result_Text());
    EXPECT_FALSE(page->Get_Result_Text().empty());
    EXPECT_GT(host.Count(1276), enables) << "navigation comes back";
    EXPECT_TRUE(Enabled(IDC_BR_TAB_BACKUP));
    EXPECT_FALSE(Shown(IDC_BR_CANCEL));
}

// A backup that holds keys the program may not read (by their names alone) is done, and
// says how many beside its done message, each key once (the user's key is met again below
// HKEY_USERS), whole within its place and in the label's own font in every language.
TEST_F(Backup_Page, ABackupTellsHowManyKeysTheSystemKeptFromIt)
{
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Scratch_Key + L"\\Closed", L"secret", L"never read"));
    RegistryFixture::Locked_Key locked(HKEY_CURRENT_USER, Scratch_Key + L"\\Closed", L"D:P(D;;KA;;;WD)");
    ASSERT_TRUE(locked.locked);
    Make_Page();
    Tick_Only({396, 398});
    Click(IDC_BR_START);
    ASSERT_TRUE(host.Wait_For_Job_End());
    TestMessages::Pump();
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESULT, page->Get_View());
    EXPECT_EQ(1, engine->Get_Backup_Closed_Keys()) << "one key, met in two files";
    EXPECT_TRUE(Shown(IDC_BR_RESULT_PICTURE)) << "a backup done";
    EXPECT_EQ(3, page->Hive_Image(1).Get_Current_State_Id()) << "its hive done";
    Shot(L"closed_keys");
    CWnd *result = page->GetDlgItem(IDC_BR_RESULT);
    for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                       AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH}) {
        language.Set_Language(number);
        TestMessages::Pump();
        page->Show_Job_Result(true, Job_End_Param(JOB_OUTCOME_DONE, JOB_STEP_NONE));
        const std::wstring shown = page->Get_Result_Text();
        std::wstring count = language.Get_String(1952, number);
        count.replace(count.find(L"%s"), 2, L"1");
        EXPECT_EQ(std::wstring(language.Get_String(168, number)) + L"\n" + count, shown) << number;
        EXPECT_TRUE(Fits(*result, shown)) << number << ": the count is cut";
        LOGFONTW drawn = {};
        ::GetObjectW(reinterpret_cast<HGDIOBJ>(result->SendMessage(WM_GETFONT, 0, 0)), sizeof drawn, &drawn);
        auto *own = dynamic_cast<CLabelEx *>(result);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->Get_Log_Font().lfHeight, drawn.lfHeight) << number << ": drawn in a shrunk font";
        Shot((L"closed_keys_" + std::to_wstring(number)).c_str());
        CRect picture, label;
        page->GetDlgItem(IDC_BR_RESULT_PICTURE)->GetWindowRect(&picture);
        result->GetWindowRect(&label);
        EXPECT_LE(picture.right, label.left) << number << ": the text runs over its picture";
    }
}

// A restore of the user's and the users' hives whose user key refuses the write tells that
// key once: both files hold it, the second below HKEY_USERS\<SID>.
TEST_F(Backup_Page, ARestoreTellsAKeyItCouldNotWriteOnceWhateverFileHeldIt)
{
    const std::wstring refused = Scratch_Key + L"\\Refused";
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, refused, L"value", L"as backed up"));
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Scratch_Key + L"\\Written", L"value", L"as backed up"));
    Make_Page();
    const std::wstring folder = page->Get_Path().c_str();
    Tick_Only({396, 398});
    Click(IDC_BR_START);
    ASSERT_TRUE(host.Wait_For_Job_End());
    TestMessages::Pump();
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESULT, page->Get_View()) << page->Last_Box();
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, refused, L"value", L"changed since"));
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Scratch_Key + L"\\Written", L"value", L"changed since"));
    RegistryFixture::Unwritable_Key denied(HKEY_CURRENT_USER, refused);
    ASSERT_TRUE(denied.Denied());

    Click(IDC_BR_TAB_RESTORE);
    const int row = Row_Of_Path(folder);
    ASSERT_GE(row, 0);
    Select_Row(page->Backup_List(), row);
    Click(IDC_BR_START);
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_HIVES, page->Get_View()) << page->Last_Box();
    Tick_Only({396, 398});
    Start_Restore_Seen_Running();
    ASSERT_TRUE(host.Wait_For_Job_End());
    TestMessages::Pump();
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESULT, page->Get_View()) << page->Last_Box();
    EXPECT_EQ(1, engine->Get_Restore_Left_Out());
    EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(1960), {L"1"}), page->Get_Result_Text());
    std::wstring text;
    EXPECT_TRUE(RegistryFixture::Read_Text(HKEY_CURRENT_USER, refused, L"value", text));
    EXPECT_EQ(L"changed since", text);
    EXPECT_TRUE(RegistryFixture::Read_Text(HKEY_CURRENT_USER, Scratch_Key + L"\\Written", L"value", text));
    EXPECT_EQ(L"as backed up", text);
    Shot(L"restore_refused_key_once");
}

// The list of backups needs no sideways scroll in any language: each column holds its
// heading and every text under it whole.
TEST_F(Backup_Page, TheRestoreListShowsEveryColumnWholeInEveryLanguage)
{
    Plant_Backup(L"01.02.2031,03:04", L"automatic", 0x00030001, {{L"Automatic.reg", "x"}});
    Plant_Backup(L"01.02.2031,03:05", L"custom", 0x00020002, {{L"HKEY_USERS.reg", "x"}});
    Make_Page();
    auto width_of = [](HWND window, const std::wstring &text) {
        HDC dc = ::GetDC(window);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0)));
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(window, dc);
        return static_cast<int>(size.cx);
    };
    for (int number = AsLanguage_Manager::LANGUAGE_ENGLISH; number <= AsLanguage_Manager::LANGUAGE_ITALIAN; ++number) {
        SCOPED_TRACE(number);
        language.Set_Language(number);
        Click(IDC_BR_TAB_RESTORE);
        ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_LIST, page->Get_View());
        CListCtrlStyled &list = page->Backup_List();
        ASSERT_GE(list.GetItemCount(), 2);
        HWND header = ListView_GetHeader(list.m_hWnd);
        ASSERT_EQ(Header_GetItemCount(header), 4);
        EXPECT_FALSE(::GetWindowLongPtrW(list.m_hWnd, GWL_STYLE) & WS_HSCROLL) << "the list scrolls sideways";
        CRect client;
        list.GetClientRect(&client);
        int total = 0;
        for (int column = 0; column < 4; ++column) {
            const int width = list.GetColumnWidth(column);
            total += width;
            wchar_t heading[128] = {};
            LVCOLUMNW item{};
            item.mask = LVCF_TEXT;
            item.pszText = heading;
            item.cchTextMax = 128;
            list.GetColumn(column, &item);
            // the header and the cells leave a few pixels each side of a text
            EXPECT_LE(width_of(header, heading) + 12, width) << "the heading of column " << column << " is cut";
            for (int row = 0; row < list.GetItemCount(); ++row) {
                const std::wstring text = list.GetItemText(row, column).GetString();
                EXPECT_LE(width_of(list.m_hWnd, text) + 12, width)
                    << "row " << row << " of column " << column << " is cut";
            }
        }
        EXPECT_LE(total, client.Width()) << "the columns reach past the list";
        Shot((L"restore_list_" + std::to_wstring(number)).c_str());
    }
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
}

TEST_F(Backup_Page, TheAutomaticBackupAsksFirstAndAGoneEntryIsSaid)
{
    std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" + Scratch_Key +
                        L"]\r\n\"Restored\"=\"yes\"\r\n\r\n";
    Plant_Backup(L"01.02.2031,03:04", L"automatic", 0x00030001, {{L"Automatic.reg", Utf16(text)}});
    std::wstring gone = Plant_Backup(L"01.02.2031,03:05", L"gone", 0x00020002, {{L"HKEY_USERS.reg", "x"}});
    List_As_Earlier();
    Make_Page();
    Click(IDC_BR_TAB_RESTORE);
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_LIST, page->Get_View());

    // "Next" without a row
    page->Backup_List().SetItemState(-1, 0, LVIS_SELECTED);
    Click(IDC_BR_START);
    EXPECT_EQ(language.Get_String(10), page->Last_Box());
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONINFORMATION), page->box_types.back());

    // an entry that went after the list was filled: said, and the list is read again
    int row = Row_Of_Path(gone);
    ASSERT_GE(row, 0);
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Planted_Backup::Entry_Key(L"01.02.2031,03:05"));
    Select_Row(page->Backup_List(), row);
    page->boxes.clear();
    Click(IDC_BR_START);
    EXPECT_EQ(1u, page->boxes.size());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESTORE_LIST, page->Get_View());
    EXPECT_LT(Row_Of_Path(gone), 0);

    // the automatic backup: a No starts nothing, a Yes restores its single file
    row = Row_Of_Path(data + L"\\automatic");
    ASSERT_GE(row, 0);
    EXPECT_EQ(L"Automatic", std::wstring(page->Backup_List().GetItemText(row, 0).GetString()));
    Select_Row(page->Backup_List(), row);
    page->answer = false;
    Click(IDC_BR_START);
    EXPECT_EQ(1u, page->questions.size());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESTORE_LIST, page->Get_View());
    EXPECT_EQ(0, engine->job.load());
    page->answer = true;
    Start_Restore_Seen_Running([this] { EXPECT_FALSE(Shown(401)) << "no hive names for the single file"; });
    ASSERT_TRUE(host.Wait_For_Job_End());
    EXPECT_EQ(language.Get_String(169), page->Get_Result_Text());
    wchar_t value[8] = {};
    DWORD size = sizeof value;
    EXPECT_EQ(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, Scratch_Key.c_str(), L"Restored", RRF_RT_REG_SZ,
                                            nullptr, value, &size));
    EXPECT_STREQ(L"yes", value);
}

TEST_F(Backup_Page, CancelDuringARestoreBringsBackStepOne)
{
    // five small hive files, each a key of the test's own
    std::initializer_list<std::pair<const wchar_t *, std::string>> files = {
        {L"HKEY_CLASSES_ROOT.reg", ""}, {L"HKEY_CURRENT_USER.reg", ""}, {L"HKEY_LOCAL_MACHINE.reg", ""},
        {L"HKEY_USERS.reg", ""}, {L"HKEY_CURRENT_CONFIG.reg", ""}};
    std::wstring folder = Plant_Backup(L"02.03.2031,04:05", L"five", 0x00020001, files);
    for (int i = 0; i < 5; ++i) {
        std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" + Scratch_Key +
                            L"\\Hive" + std::to_wstring(i) + L"]\r\n\"Restored\"=\"yes\"\r\n\r\n";
        ASSERT_TRUE(TestPaths::Write_File(folder + L"\\" + Hive_Table::Name(Hive_Table::Hives()[i]) + L".reg", Utf16(text)));
    }
    List_As_Earlier();
    Make_Page();
    Click(IDC_BR_TAB_RESTORE);
    int row = Row_Of_Path(folder);
    ASSERT_GE(row, 0);
    EXPECT_EQ(L"Full", std::wstring(page->Backup_List().GetItemText(row, 3).GetString()));
    Select_Row(page->Backup_List(), row);
    Click(IDC_BR_START);
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_HIVES, page->Get_View()) << page->Last_Box();
    for (int id = 395; id <= 399; ++id)
        EXPECT_TRUE(Checked(id) && Enabled(id)) << id;

    // the click on Cancel comes while the worker waits in its first message, before any hive
    bool held = false, stop_reached = false;
    hold.look = [&] {
        held = true;
        ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_RUNNING, page->Get_View()) << page->Last_Box();
        EXPECT_FALSE(Enabled(IDC_BR_TAB_POINTS)) << "every tab is off while a restore runs";
        Click(IDC_BR_CANCEL);
        EXPECT_TRUE(page->Wait_Box().IsWindowVisible());
        stop_reached = Wait_For_Stop();
    };
    // planted here, so the page asks whether to restore a backup it cannot check
    page->answer = true;
    Click(IDC_BR_START);
    EXPECT_EQ(1u, page->questions.size());
    ASSERT_TRUE(Pump_Until([&] { return held; })) << page->Last_Box();
    ASSERT_TRUE(stop_reached);
    ASSERT_TRUE(Pump_Until([this] { return page->Is_Cancel_Done(); }));
    TestMessages::Pump();
    EXPECT_FALSE(page->Wait_Box().IsWindowVisible());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESTORE_LIST, page->Get_View()) << page->Last_Box();
    // said at once: nothing was written, so nothing is offered again
    ASSERT_EQ(1u, page->boxes.size());
    EXPECT_EQ(language.Get_String(2041), page->boxes[0]);
    EXPECT_EQ(1u, page->questions.size());
    AString entry;
    int mask = 0;
    EXPECT_FALSE(engine->Read_Interrupted_Restore(entry, mask));
    EXPECT_TRUE(Shown(IDC_BR_BACKUP_LIST));
    EXPECT_TRUE(Enabled(IDC_BR_TAB_BACKUP));
    // nothing of the backup was written back
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch_Key + L"\\Hive" + std::to_wstring(i))) << i;
}

// Cancel after the first hive: the page says at once which hives went back and which not,
// and that the restore is offered at the next start; No keeps it for then, Yes runs it again
// whole.
TEST_F(Backup_Page, ARestoreCancelledPartWaySaysHowFarItCameAndOffersItAgain)
{
    const std::wstring machine = L"SOFTWARE\\HkBackupPageCancelled";
    planted_keys = {{HKEY_LOCAL_MACHINE, machine}};
    std::wstring folder = Plant_Backup(L"02.04.2031,04:05", L"two", 0x00020002, {});
    const std::wstring texts[] = {
        L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" + Scratch_Key + L"\\User]\r\n\"Restored\"=\"yes\"\r\n\r\n",
        L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\" + machine + L"]\r\n\"Restored\"=\"yes\"\r\n\r\n"};
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\HKEY_CURRENT_USER.reg", Utf16(texts[0])));
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\HKEY_LOCAL_MACHINE.reg", Utf16(texts[1])));
    List_As_Earlier();
    Make_Page();
    for (bool again : {false, true}) {
        SCOPED_TRACE(again ? "run again" : "kept for the next start");
        for (const auto &key : planted_keys)
            RegistryFixture::Delete_Tree(key.first, key.second);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Scratch_Key);
        page->boxes.clear();
        page->questions.clear();
        Click(IDC_BR_TAB_RESTORE);
        const int row = Row_Of_Path(folder);
        ASSERT_GE(row, 0);
        Select_Row(page->Backup_List(), row);
        Click(IDC_BR_START);
        ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_HIVES, page->Get_View()) << page->Last_Box();
        // Cancel while the worker waits in the progress after the first hive
        bool held = false;
        hold.percent = 20;
        hold.look = [&] {
            held = true;
            page->answer = again;
            Click(IDC_BR_CANCEL);
            Wait_For_Stop();
        };
        // a backup the page cannot check is restored once the user agrees
        page->answer = true;
        Click(IDC_BR_START);
        ASSERT_TRUE(Pump_Until([&] { return held; })) << page->Last_Box();
        ASSERT_TRUE(Pump_Until([this] { return page->Is_Cancel_Done(); }));
        TestMessages::Pump();
        // run again, the backup it cannot check is asked about once more
        ASSERT_EQ(again ? 3u : 2u, page->questions.size()) << page->Last_Box();
        EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(2037), {L"HKEY_CURRENT_USER", L"HKEY_LOCAL_MACHINE"}),
                  page->questions[1]);
        EXPECT_TRUE(page->boxes.empty()) << page->Last_Box();
        if (!again) {
            Shot(L"restore_cancelled");
            EXPECT_EQ(CDialogBackUpRestore::VIEW_RESTORE_LIST, page->Get_View());
            EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch_Key + L"\\User"));
            EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, machine));
            // kept for the next start, and not asked again by this one
            AString entry;
            int mask = 0;
            EXPECT_TRUE(engine->Read_Interrupted_Restore(entry, mask));
            EXPECT_EQ(HIVE_BIT_CURRENT_USER | HIVE_BIT_LOCAL_MACHINE, mask);
            EXPECT_FALSE(page->Offer_Interrupted_Restore());
            continue;
        }
        // run again at once, whole
        ASSERT_TRUE(Pump_Until([this] { return page->Get_View() == CDialogBackUpRestore::VIEW_RESULT; }))
            << page->Last_Box();
        EXPECT_EQ(std::wstring(language.Get_String(169)), page->Get_Result_Text());
        EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch_Key + L"\\User"));
        EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, machine));
        AString entry;
        int mask = 0;
        EXPECT_FALSE(engine->Read_Interrupted_Restore(entry, mask));
    }
}

// A restore that leaves out classes an earlier version saved through the combined view and
// other lines too tells both, with the count of the others.
TEST_F(Backup_Page, ARestoreThatLeftOutClassesAndOtherLinesTellsBoth)
{
    const std::wstring machine = L"SOFTWARE\\Classes\\HkBackupPageLegacy";
    planted_keys = {{HKEY_LOCAL_MACHINE, machine}, {HKEY_CURRENT_USER, L"Software\\Classes\\HkBackupPageLegacy"}};
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_LOCAL_MACHINE, machine, L"Kept", L"the machine's"));
    std::wstring folder = Plant_Backup(L"02.05.2031,04:05", L"automatic", 0x00030002, {});
    const std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n"
                              L"[HKEY_CLASSES_ROOT\\HkBackupPageLegacy\\shell]\r\n@=\"from the file\"\r\n\r\n"
                              L"[HKEY_CURRENT_USER\\" + Scratch_Key + L"\\Legacy]\r\n\"Kept\"=\"yes\"\r\n"
                              L"this line is no value\r\nnor is this one\r\n\r\n";
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\Automatic.reg", Utf16(text)));
    List_As_Earlier();
    Make_Page();
    Click(IDC_BR_TAB_RESTORE);
    const int row = Row_Of_Path(folder);
    ASSERT_GE(row, 0);
    Select_Row(page->Backup_List(), row);
    page->answer = true;
    Click(IDC_BR_START);
    ASSERT_TRUE(Pump_Until([this] { return page->Get_View() == CDialogBackUpRestore::VIEW_RESULT; }))
        << page->Last_Box();
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch_Key + L"\\Legacy"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, machine + L"\\shell"));
    EXPECT_EQ(2, engine->Get_Restore_Left_Out());
    EXPECT_EQ(std::wstring(language.Get_String(1868)) + L" " +
                  AsLanguage_Manager::Filled(language.Get_String(2040), {L"2"}),
              page->Get_Result_Text());
    EXPECT_TRUE(Fits(*page->GetDlgItem(IDC_BR_RESULT), page->Get_Result_Text()));
    Shot(L"restore_classes_and_lines_left_out");
    // whole in every language
    for (int number = AsLanguage_Manager::LANGUAGE_FRENCH; number <= AsLanguage_Manager::LANGUAGE_ITALIAN; ++number) {
        language.Set_Language(number);
        page->Show_Job_Result(false, Job_End_Param(JOB_OUTCOME_WARNINGS, JOB_STEP_RESTORE_CLASSES));
        TestMessages::Pump();
        EXPECT_EQ(std::wstring(language.Get_String(1868)) + L" " +
                      AsLanguage_Manager::Filled(language.Get_String(2040), {L"2"}),
                  page->Get_Result_Text()) << number;
        EXPECT_TRUE(Fits(*page->GetDlgItem(IDC_BR_RESULT), page->Get_Result_Text())) << number;
        Shot((L"restore_classes_and_lines_left_out_" + std::to_wstring(number)).c_str());
    }
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
}

// ---- the System Restore view ----

TEST_F(Backup_Page, RestorePointsThroughAStandInService)
{
    auto provider = std::make_unique<Fake_Provider>();
    provider->rows = {Fake_Provider::Row(L"A", 1, L"20100512134530.250000+000"),
                      Fake_Provider::Row(L"B", 2, L"20110101000000.000000+000"),
                      Fake_Provider::Row(L"C", 3, L"20120606060606.000000+000")};
    Make_Page(std::move(provider));
    std::vector<Common::Win::RestorePointRecord> points = restore->ListPoints();
    ASSERT_EQ(3u, points.size());

    // the tip shows only in this view, and only over "Create Restore Point"
    CWnd *create = page->GetDlgItem(IDC_BR_CREATE_POINT);
    page->Show_Create_Point_Tip(CPoint(5, 5), create);
    EXPECT_FALSE(page->Tip().IsWindowVisible());

    Click(IDC_BR_TAB_POINTS);
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_POINTS, page->Get_View());
    CListCtrlStyled &list = page->Point_List();
    ASSERT_EQ(3, list.GetItemCount());
    const wchar_t *newest_first[] = {L"C", L"B", L"A"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(newest_first[row], std::wstring(list.GetItemText(row, 0).GetString()));
        EXPECT_EQ(static_cast<DWORD_PTR>(3 - row), list.GetItemData(row));
        EXPECT_EQ(Point_List_Time(points[2 - row].creation_time), std::wstring(list.GetItemText(row, 1).GetString()));
    }
    EXPECT_EQ(19u, std::wstring(list.GetItemText(2, 1).GetString()).size());
    EXPECT_TRUE(Shown(IDC_BR_CREATE_POINT));
    EXPECT_FALSE(Shown(IDC_BR_START));
    Shot(L"restore_points");
    page->Show_Create_Point_Tip(CPoint(5, 5), page->GetDlgItem(IDC_BR_RESTORE_POINT));
    EXPECT_FALSE(page->Tip().IsWindowVisible());
    page->Show_Create_Point_Tip(CPoint(5, 5), create);
    EXPECT_EQ(std::wstring(language.Get_String(42)), std::wstring(page->Tip().GetText().GetString()));
    page->Tip().HideTipWindow();

    // no row: nothing restores
    list.SetItemState(-1, 0, LVIS_SELECTED);
    Click(IDC_BR_RESTORE_POINT);
    EXPECT_EQ(language.Get_String(10), page->Last_Box());
    EXPECT_EQ(-1, fake->restored);

    // a new point: the list in the service's order, the new one last, then the success
    page->boxes.clear();
    Click(IDC_BR_CREATE_POINT);
    ASSERT_EQ(4, list.GetItemCount());
    EXPECT_EQ(L"A", std::wstring(list.GetItemText(0, 0).GetString()));
    EXPECT_EQ(L"Quillmark Hivekeeper", std::wstring(list.GetItemText(3, 0).GetString()));
    EXPECT_EQ(Point_Created_Time(points[0].creation_time), std::wstring(list.GetItemText(0, 1).GetString()));
    ASSERT_EQ(1u, page->boxes.size());
    EXPECT_EQ(language.Get_String(39), page->boxes[0]);
    EXPECT_FALSE(page->Wait_Box().IsWindowVisible());
    // a creation that fails says so and never claims success
    page->boxes.clear();
    fake->create_result = {true, S_OK, ERROR_ACCESS_DENIED};
    Click(IDC_BR_CREATE_POINT);
    ASSERT_EQ(1u, page->boxes.size());
    EXPECT_NE(std::wstring(language.Get_String(39)), page->boxes[0]);
    EXPECT_FALSE(page->Wait_Box().IsWindowVisible());

    // a restore: the wait box until the service has done, then the restart note
    page->boxes.clear();
    Select_Row(list, 1);
    Click(IDC_BR_RESTORE_POINT);
    EXPECT_EQ(2, fake->restored);
    EXPECT_TRUE(page->Wait_Box().IsWindowVisible());
    ASSERT_TRUE(static_cast<bool>(fake->pending));
    std::thread([done = fake->pending] { done(S_OK, 0); }).join();
    ASSERT_TRUE(Pump_Until([this] { return !page->boxes.empty(); }, 10000));
    EXPECT_EQ(language.Get_String(41), page->boxes[0]);
    EXPECT_FALSE(page->Wait_Box().IsWindowVisible());
    // one that cannot start hides the box and says so
    page->boxes.clear();
    fake->start_result = E_FAIL;
    Click(IDC_BR_RESTORE_POINT);
    TestMessages::Pump();
    ASSERT_EQ(1u, page->boxes.size());
    EXPECT_NE(std::wstring(language.Get_String(41)), page->boxes[0]);
    EXPECT_FALSE(page->Wait_Box().IsWindowVisible());

    // a list that cannot be read: an empty list and a message
    page->boxes.clear();
    fake->list_result = E_FAIL;
    Click(IDC_BR_TAB_POINTS);
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_EQ(1u, page->boxes.size());
}

// With no point a restore can start from, the view says so in place of its explanation, in
// the user's language; a point without its number (Wine's one point) is no such point.
TEST_F(Backup_Page, NoRestorePointIsSaidInWords)
{
    auto provider = std::make_unique<Fake_Provider>();
    provider->rows = {Common::Win::RestorePointRow()};
    Make_Page(std::move(provider));
    const auto explanation = [this] { return std::wstring(page->GetDlgItemText(IDC_BR_TEXT_POINTS).GetString()); };
    Click(IDC_BR_TAB_POINTS);
    EXPECT_EQ(0, page->Point_List().GetItemCount());
    EXPECT_EQ(std::wstring(language.Get_String(1940)), explanation());
    language.Set_Language(AsLanguage_Manager::LANGUAGE_GERMAN);
    TestMessages::Pump();
    EXPECT_EQ(std::wstring(language.Get_String(1940)), explanation());
    EXPECT_NE(std::wstring(language.Get_String(1940, AsLanguage_Manager::LANGUAGE_ENGLISH)), explanation());
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    TestMessages::Pump();
    // a point made: listed, and the explanation is back
    Click(IDC_BR_CREATE_POINT);
    EXPECT_EQ(1, page->Point_List().GetItemCount());
    EXPECT_EQ(std::wstring(language.Get_String(1400)), explanation());
    Click(IDC_BR_TAB_POINTS);
    EXPECT_EQ(std::wstring(language.Get_String(1400)), explanation());
}

TEST_F(Backup_Page, TheSystemsRestoreServiceFailsCleanly)
{
    // the real service: under Wine a stub whose methods cannot be called
    Make_Page();
    Click(IDC_BR_TAB_POINTS);
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_POINTS, page->Get_View());
    size_t listed_boxes = page->boxes.size();
    Click(IDC_BR_CREATE_POINT);
    ASSERT_GT(page->boxes.size(), listed_boxes);
    EXPECT_EQ(L"The restore point could not be created.", page->boxes[listed_boxes].substr(0, 39));
    EXPECT_FALSE(page->Wait_Box().IsWindowVisible());
    if (page->Point_List().GetItemCount() > 0) {
        page->boxes.clear();
        Select_Row(page->Point_List(), 0);
        Click(IDC_BR_RESTORE_POINT);
        ASSERT_TRUE(Pump_Until([this] { return !page->boxes.empty(); }, 20000));
        EXPECT_NE(std::wstring(language.Get_String(41)), page->boxes[0]);
        EXPECT_FALSE(page->Wait_Box().IsWindowVisible());
    }
}
}

TEST_F(Backup_Page, AChangedBackupRestoresNothingAndAnUncheckableOneOnlyWhenConfirmed)
{
    // a backup of the page, whose file is changed afterwards
    std::wstring folder = Back_Up_Config();
    std::wstring text = L"\r\n[HKEY_CURRENT_USER\\" + Scratch_Key + L"]\r\n\"Planted\"=\"yes\"\r\n";
    std::string bytes = TestPaths::Read_File(folder + L"\\HKEY_CURRENT_CONFIG.reg") + Utf16(text).substr(2);
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\HKEY_CURRENT_CONFIG.reg", bytes));
    // and one of an earlier version, with no record of its files
    std::wstring earlier_text = L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" + Scratch_Key +
                                L"]\r\n\"Earlier\"=\"yes\"\r\n\r\n";
    // (the user's hive's file: a hive's file restores into its own hive alone)
    std::wstring earlier = Plant_Backup(L"03.04.2031,05:06", L"earlier", 0x00020002,
                                        {{L"HKEY_CURRENT_USER.reg", Utf16(earlier_text)}});
    // listed at the first start of this version; one planted afterwards never is
    List_As_Earlier();
    std::wstring unknown = Plant_Backup(L"04.05.2031,06:07", L"unknown", 0x00020002,
                                        {{L"HKEY_CURRENT_USER.reg", Utf16(earlier_text)}});

    auto restore = [&](const std::wstring &which, int box) { Choose_And_Restore(which, {box}); };
    // the changed one: no question, and the result says why nothing was restored, in the
    // user's language
    const std::wstring refusal = L"The backup's files are not the ones it wrote, so nothing was restored.";
    EXPECT_EQ(refusal, language.Get_String(1770));
    language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
    restore(folder, 399);
    EXPECT_TRUE(page->questions.empty());
    ASSERT_TRUE(host.Wait_For_Job_End());
    EXPECT_NE(refusal, language.Get_String(1770)) << "not translated";
    EXPECT_EQ(language.Get_String(1770), page->Get_Result_Text());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch_Key));
    ASSERT_TRUE(engine->Wait_Idle(60000));

    // one without a record that was not there before: refused without a question, saying why
    page->boxes.clear();
    restore(unknown, 396);
    EXPECT_TRUE(page->questions.empty());
    EXPECT_EQ(0u, page->Last_Box().find(language.Get_String(1867))) << "not the French refusal";
    EXPECT_EQ(0, engine->job.load());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch_Key));

    // the earlier one: asked, naming its folder; a No starts nothing, a Yes restores it
    page->answer = false;
    restore(earlier, 396);
    ASSERT_EQ(1u, page->questions.size());
    EXPECT_NE(std::wstring::npos, page->questions[0].find(earlier));
    EXPECT_EQ(0u, page->questions[0].find(language.Get_String(1772))) << "not the French question";
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    EXPECT_EQ(0, engine->job.load());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESTORE_HIVES, page->Get_View());
    page->answer = true;
    page->questions.clear();
    Click(IDC_BR_START);
    EXPECT_EQ(1u, page->questions.size());
    ASSERT_TRUE(host.Wait_For_Job_End());
    EXPECT_EQ(language.Get_String(169), page->Get_Result_Text());
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch_Key));
}

// A listed backup whose folder went meanwhile is said to be gone, and one whose entry names
// its folder in the device form is said to be refused: neither as a backup nobody knows the
// making of, which is what its missing record alone would say.
TEST_F(Backup_Page, ABackupWhoseFolderIsGoneOrRefusedIsToldSo)
{
    const std::string hive = "Windows Registry Editor Version 5.00\r\n";
    std::wstring gone = Plant_Backup(L"06.07.2031,08:09", L"gone-later", 0x00020002, {{L"HKEY_CURRENT_CONFIG.reg", hive}});
    std::wstring named = Plant_Backup(L"06.07.2031,08:10", L"device-named", 0x00020002,
                                      {{L"HKEY_CURRENT_CONFIG.reg", hive}});
    const std::wstring device_form = L"\\\\?\\" + named;
    RegistryFixture::Set(HKEY_CURRENT_USER, Planted_Backup::Entry_Key(L"06.07.2031,08:10"), L"Path", REG_SZ,
                         device_form.c_str(), static_cast<DWORD>((device_form.size() + 1) * sizeof(wchar_t)));
    Make_Page();
    struct Case {
        std::wstring listed;
        int text;
    } cases[] = {{gone, 1778}, {device_form, 1882}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.listed.begin(), c.listed.end()));
        Click(IDC_BR_TAB_RESTORE);
        int row = Row_Of_Path(c.listed);
        ASSERT_GE(row, 0);
        Select_Row(page->Backup_List(), row);
        Click(IDC_BR_START);
        ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_HIVES, page->Get_View()) << page->Last_Box();
        if (c.listed == gone)
            TestPaths::Remove_Tree(gone);
        Tick_Only({399});
        page->boxes.clear();
        page->questions.clear();
        Click(IDC_BR_START);
        EXPECT_TRUE(page->questions.empty());
        EXPECT_EQ(language.Get_String(c.text), page->Last_Box());
        EXPECT_EQ(0, engine->job.load());
    }
}

// A backup whose folder is there but not protected names that reason and what to do, in
// every language, within the result frame; no hive keeps the mark of a backup done, not
// even the ones a backup before it did.
TEST_F(Backup_Page, ARefusedBackupFolderIsNamedAndNoHiveKeepsAGreenMark)
{
    Make_Page();
    Tick_Only({396, 399});
    Click(IDC_BR_START);
    ASSERT_TRUE(host.Wait_For_Job_End());
    ASSERT_EQ(language.Get_String(168), page->Get_Result_Text());
    ASSERT_EQ(3, page->Hive_Image(1).Get_Current_State_Id()) << "done";

    // the next backup's folder reads back as one users may write
    Click(IDC_BR_TAB_BACKUP);
    page->folder_choice = data;
    Click(IDC_BR_BROWSE);
    std::wstring folder = page->Get_Path().c_str();
    ASSERT_EQ(0, _wcsnicmp(folder.c_str(), data.c_str(), data.size())) << folder;
    // as Windows would keep its access list
    engine->Set_Protected_Folder(&folders);
    folders.Set_Descriptor(folder, L"O:BUD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;BU)");
    Tick_Only({396, 399});
    Click(IDC_BR_START);
    ASSERT_TRUE(host.Wait_For_Job_End());
    TestMessages::Pump();
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESULT, page->Get_View());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(2, page->Hive_Image(i).Get_Current_State_Id()) << "hive " << i;
    Shot(L"folder_refused");
    CWnd *result = page->GetDlgItem(IDC_BR_RESULT);
    for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                       AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH}) {
        language.Set_Language(number);
        TestMessages::Pump();
        page->On_Job_Aborted(ENGINE_OP_BACKUP, Job_End_Param(JOB_OUTCOME_FAILED, JOB_STEP_FOLDER_REFUSED));
        const std::wstring shown = page->Get_Result_Text();
        EXPECT_EQ(std::wstring(language.Get_String(1880, number)), shown) << number;
        if (number != AsLanguage_Manager::LANGUAGE_ENGLISH)
            EXPECT_NE(std::wstring(language.Get_String(1880, AsLanguage_Manager::LANGUAGE_ENGLISH)), shown);
        EXPECT_TRUE(Fits(*result, shown)) << number << ": the refusal is cut";
    }
    // a restore from a folder that is no longer protected says that
    page->On_Job_Aborted(ENGINE_OP_RESTORE, Job_End_Param(JOB_OUTCOME_FAILED, JOB_STEP_FOLDER_REFUSED));
    EXPECT_EQ(std::wstring(language.Get_String(1882)), page->Get_Result_Text());
}

// A visit of the backup view makes no folder; a backup whose folder cannot be made (a file
// where the Backups folder belongs) says where it was to be and that "Browse ..." helps, in
// every language and within the result's place; nothing is listed.
TEST_F(Backup_Page, ABackupFolderThatCannotBeMadeIsNamedWithTheWayOut)
{
    const std::wstring data_folder = engine->Get_Data_Folder().c_str();
    ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, data_folder.c_str(), nullptr));
    ASSERT_TRUE(TestPaths::Write_File(data_folder + L"\\Backups", "in the way"));
    Make_Page();
    const std::wstring folder = page->Get_Path().c_str();
    EXPECT_FALSE(TestPaths::Exists(folder)) << "made by a visit";
    Tick_Only({399});
    Click(IDC_BR_START);
    ASSERT_TRUE(host.Wait_For_Job_End());
    TestMessages::Pump();
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESULT, page->Get_View());
    EXPECT_FALSE(TestPaths::Exists(folder));
    CWnd *result = page->GetDlgItem(IDC_BR_RESULT);
    for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                       AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH}) {
        language.Set_Language(number);
        TestMessages::Pump();
        page->On_Job_Aborted(ENGINE_OP_BACKUP, Job_End_Param(JOB_OUTCOME_FAILED, JOB_STEP_BACKUP_FOLDER));
        const std::wstring shown = page->Get_Result_Text();
        const std::wstring expected =
            std::wstring(language.Get_String(1774, number)) + L" " +
            AsLanguage_Manager::Filled(language.Get_String(2022, number), {folder, language.Get_String(IDC_BR_BROWSE, number)});
        EXPECT_EQ(expected, shown) << number;
        EXPECT_TRUE(Fits(*result, shown)) << number << ": the refusal is cut";
    }
    Shot(L"folder_cannot_be_made");
    page->Show_Restore_View();
    EXPECT_LT(Row_Of_Path(folder), 0) << "nothing listed";
}

// A restore point on a computer without System Restore says so, not by a code.
TEST_F(Backup_Page, AMissingSystemRestoreIsSaidInWords)
{
    auto provider = std::make_unique<Fake_Provider>();
    provider->create_result = {true, static_cast<HRESULT>(0x8004100CL), 0};
    Make_Page(std::move(provider));
    Click(IDC_BR_TAB_POINTS);
    page->boxes.clear();
    Click(IDC_BR_CREATE_POINT);
    ASSERT_EQ(1u, page->boxes.size());
    EXPECT_EQ(std::wstring(language.Get_String(1788)) + L"\n" + language.Get_String(1884), page->boxes[0]);
    // turned off: the service's own answer
    page->boxes.clear();
    fake->create_result = {true, S_OK, ERROR_SERVICE_DISABLED};
    Click(IDC_BR_CREATE_POINT);
    ASSERT_EQ(1u, page->boxes.size());
    EXPECT_EQ(std::wstring(language.Get_String(1788)) + L"\n" + language.Get_String(1884), page->boxes[0]);
    // another failure keeps the system's words and code
    page->boxes.clear();
    fake->create_result = {true, E_ACCESSDENIED, 0};
    Click(IDC_BR_CREATE_POINT);
    ASSERT_EQ(1u, page->boxes.size());
    EXPECT_NE(std::wstring::npos, page->boxes[0].find(L"0x80070005"));
}

// A restore that cannot record that it is under way (the machine's product key's access list
// refuses the write) starts nothing and says why in the user's words; a file another program holds is
// named with the system's words, not taken for changed; both within the result's place in
// every language.
TEST_F(Backup_Page, ARestoreThatCannotBeRecordedOrWhoseFileIsHeldSaysWhy)
{
    const std::wstring folder = Back_Up_Config();
    auto restore = [&]() {
        Choose_And_Restore(folder, {399});
        EXPECT_TRUE(page->questions.empty());
        ASSERT_TRUE(host.Wait_For_Job_End());
        ASSERT_TRUE(engine->Wait_Idle(60000));
    };
    CWnd *result = page->GetDlgItem(IDC_BR_RESULT);
    auto every_language = [&](LPARAM end, const std::function<std::wstring()> &expected) {
        for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                           AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH}) {
            language.Set_Language(number);
            TestMessages::Pump();
            page->On_Job_Aborted(ENGINE_OP_RESTORE, end);
            EXPECT_EQ(expected(), page->Get_Result_Text()) << number;
            EXPECT_TRUE(Fits(*result, page->Get_Result_Text())) << number << ": cut";
        }
    };
    {
        // the record is kept where only administrators write
        RegistryFixture::Unwritable_Key denied(HKEY_LOCAL_MACHINE, ProgramIdentity::Product_Key);
        ASSERT_TRUE(denied.Denied());
        restore();
    }
    const std::wstring words = Error_Text::Of(ERROR_ACCESS_DENIED);
    ASSERT_NE(L"", words);
    EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(1976), {words}), page->Get_Result_Text());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESULT, page->Get_View());
    Shot(L"restore_unrecorded");
    every_language(Job_End_Param(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNRECORDED),
                   [&]() { return AsLanguage_Manager::Filled(language.Get_String(1976), {words}); });

    const std::wstring file = folder + L"\\HKEY_CURRENT_CONFIG.reg";
    HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    restore();
    ::CloseHandle(held);
    const std::wstring in_use = Error_Text::Of(ERROR_SHARING_VIOLATION);
    ASSERT_NE(L"", in_use);
    const std::wstring told = page->Get_Result_Text();
    EXPECT_NE(std::wstring::npos, told.find(L"HKEY_CURRENT_CONFIG.reg")) << told;
    EXPECT_NE(std::wstring::npos, told.find(in_use)) << told;
    EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(1978), {L"HKEY_CURRENT_CONFIG.reg", in_use}), told);
    Shot(L"restore_file_in_use");
    every_language(Job_End_Param(JOB_OUTCOME_FAILED, JOB_STEP_FILE_IN_USE), [&]() {
        return AsLanguage_Manager::Filled(language.Get_String(1978), {L"HKEY_CURRENT_CONFIG.reg", in_use});
    });
    // the backup's own words fit too
    for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                       AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH}) {
        language.Set_Language(number);
        TestMessages::Pump();
        page->On_Job_Aborted(ENGINE_OP_BACKUP, Job_End_Param(JOB_OUTCOME_FAILED, JOB_STEP_FILE_IN_USE));
        EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(1979), {L"HKEY_CURRENT_CONFIG.reg", in_use}),
                  page->Get_Result_Text());
        EXPECT_TRUE(Fits(*result, page->Get_Result_Text())) << number << ": cut";
    }
}

// A backup whose record of its files an earlier version was ended while writing, as the
// start lists it again: the hives the record holds restore unasked; the others only after a
// question that names them, a No starting nothing.
TEST_F(Backup_Page, ABackupWhoseRecordWasCutAsksBeforeTheHivesItDoesNotHold)
{
    const std::string config = "REGEDIT4\r\n\r\n[HKEY_CURRENT_CONFIG\\" + std::string(Scratch_Key.begin(), Scratch_Key.end()) +
                               "]\r\n\"Config\"=\"back\"\r\n\r\n";
    const std::string user = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + std::string(Scratch_Key.begin(), Scratch_Key.end()) +
                             "]\r\n\"User\"=\"back\"\r\n\r\n";
    const std::wstring folder = Plant_Backup(L"07.07.2031,07:07", L"cut-record", 0x00020002,
                                             {{L"HKEY_CURRENT_CONFIG.reg", config}, {L"HKEY_CURRENT_USER.reg", user}});
    // the record holds the first file only, without the mark this version ends a record with
    struct Record_Key {
        std::wstring path;
        ~Record_Key() { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_64KEY, 0); }
    } record{ABackup_Digests::Key_Path() + L"\\" + ABackup_Digests::Name_Of(folder)};
    HANDLE file = Protected_Folder::Open_Held_File(folder + L"\\HKEY_CURRENT_CONFIG.reg");
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    File_Digest::Digest digest{};
    ASSERT_TRUE(File_Digest::Sha256(file, digest));
    ::CloseHandle(file);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, record.path.c_str(), 0, nullptr, 0,
                                             KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr));
    RegSetValueExW(key, L"HKEY_CURRENT_CONFIG.reg", 0, REG_BINARY, digest.data(), static_cast<DWORD>(digest.size()));
    RegCloseKey(key);
    Make_Page();

    auto choose = [&](std::initializer_list<int> boxes) { Choose_And_Restore(folder, boxes); };
    // both: asked, naming the hive the record never came to and the folder; No starts nothing
    page->answer = false;
    choose({396, 399});
    ASSERT_EQ(1u, page->questions.size());
    EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(1980), {L"HKEY_CURRENT_USER"}) + L"\n\n" + folder,
              page->questions[0]);
    EXPECT_EQ(0, engine->job.load());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESTORE_HIVES, page->Get_View());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Scratch_Key));
    // the hive the record holds: unasked, restored
    choose({399});
    EXPECT_TRUE(page->questions.empty());
    ASSERT_TRUE(host.Wait_For_Job_End());
    EXPECT_EQ(language.Get_String(169), page->Get_Result_Text());
    ASSERT_TRUE(engine->Wait_Idle(60000));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_CONFIG, Scratch_Key, L"Config"));
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch_Key, L"User"));
    // both, with a Yes: restored
    page->answer = true;
    choose({396, 399});
    EXPECT_EQ(1u, page->questions.size());
    ASSERT_TRUE(host.Wait_For_Job_End());
    EXPECT_EQ(language.Get_String(169), page->Get_Result_Text());
    ASSERT_TRUE(engine->Wait_Idle(60000));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Scratch_Key, L"User"));
    RegistryFixture::Delete_Tree(HKEY_CURRENT_CONFIG, Scratch_Key);
}

// Two backups of the page, and the user's entry of the first rewritten to lead to the
// second's folder, or given the second's moment: its Next refuses at once, before any hive is
// chosen or question asked, in the user's language, and nothing is imported; the start's offer
// of a restore broken off through that entry says the same instead of asking. Each backup
// restores as itself once its entry is its own again, and the offer then names the moment its
// record was sealed for.
TEST_F(Backup_Page, AnEntryLedToAnotherBackupsFolderIsRefusedAndEachBackupRestoresAsItself)
{
    planted_keys = {{HKEY_CURRENT_CONFIG, Scratch_Key}};
    Make_Page();
    struct Made {
        std::wstring value, folder, entry;
        DWORD date;
    };
    std::vector<Made> made;
    for (const wchar_t *value : {L"first", L"second"}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_CONFIG, Scratch_Key, L"Kept", value));
        if (!made.empty()) {
            // the next backup's folder and entry of another second
            ::Sleep(1100);
            Click(IDC_BR_TAB_BACKUP);
        }
        const std::wstring folder = page->Get_Path().c_str();
        Tick_Only({399});
        Click(IDC_BR_START);
        ASSERT_TRUE(host.Wait_For_Job_End());
        ASSERT_EQ(language.Get_String(168), page->Get_Result_Text());
        ASSERT_TRUE(engine->Wait_Idle(60000));
        page->Show_Restore_View();
        const int row = Row_Of_Path(folder);
        ASSERT_GE(row, 0);
        const ABackup_Descr *record = page->Backup_Of_Row(row);
        made.push_back({value, folder, record->entry_name.c_str(), record->Get_Date().Get_Value()});
    }
    const std::wstring entry_key = Planted_Backup::Entry_Key(made[0].entry);
    auto config_value = [] {
        std::wstring text;
        return RegistryFixture::Read_Text(HKEY_CURRENT_CONFIG, Scratch_Key, L"Kept", text) ? text : L"<none>";
    };
    auto row_of_entry = [&](const std::wstring &entry) {
        for (int row = 0; row < page->Backup_List().GetItemCount(); ++row) {
            const ABackup_Descr *record = page->Backup_Of_Row(row);
            if (record && std::wstring(record->entry_name.c_str()) == entry)
                return row;
        }
        return -1;
    };
    auto set_date = [&](DWORD date) {
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, entry_key.c_str(), L"Date", REG_DWORD, &date,
                                                   sizeof(date)));
    };
    auto refused_at_next = [&](const char *what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_CONFIG, Scratch_Key, L"Kept", L"changed"));
        language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
        Click(IDC_BR_TAB_RESTORE);
        const int row = row_of_entry(made[0].entry);
        ASSERT_GE(row, 0);
        Select_Row(page->Backup_List(), row);
        page->boxes.clear();
        page->questions.clear();
        Click(IDC_BR_START);
        EXPECT_EQ(CDialogBackUpRestore::VIEW_RESTORE_LIST, page->Get_View());
        EXPECT_TRUE(page->questions.empty());
        EXPECT_NE(std::wstring(language.Get_String(1981, AsLanguage_Manager::LANGUAGE_ENGLISH)),
                  language.Get_String(1981))
            << "not translated";
        EXPECT_EQ(language.Get_String(1981), page->Last_Box());
        language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
        TestMessages::Pump();
        EXPECT_EQ(0, engine->job.load());
        EXPECT_EQ(L"changed", config_value()) << "the other backup was imported";
    };

    // the first's entry led to the second's folder, then its own again with the second's moment
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, entry_key, L"Path", made[1].folder));
    refused_at_next("the entry's folder rewritten");
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, entry_key, L"Path", made[0].folder));
    set_date(made[1].date);
    refused_at_next("the entry's moment rewritten");

    // a restore broken off through that entry, as a kill leaves its record in the machine's
    // product key: told, never asked, nothing imported, and kept for an entry put right
    struct Under_Way {
        ~Under_Way() { ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, ProgramIdentity::Product_Key, L"Restore Under Way"); }
    } under_way;
    auto leave_under_way = [&] {
        const std::wstring record =
            L"restore of " + made[0].entry + L", hives 16, record " + ABackup_Digests::Name_Of(made[0].folder);
        HKEY product = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, ProgramIdentity::Product_Key, 0, nullptr, 0,
                                                   KEY_SET_VALUE, nullptr, &product, nullptr));
        ::RegSetValueExW(product, L"Restore Under Way", 0, REG_SZ, reinterpret_cast<const BYTE *>(record.c_str()),
                         static_cast<DWORD>(record.size() * sizeof(wchar_t)));
        ::RegCloseKey(product);
    };
    leave_under_way();
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_CONFIG, Scratch_Key, L"Kept", L"changed"));
    AString entry;
    int mask = 0;
    ASSERT_TRUE(engine->Read_Interrupted_Restore(entry, mask));
    page->boxes.clear();
    page->questions.clear();
    EXPECT_TRUE(page->Offer_Interrupted_Restore());
    EXPECT_TRUE(page->questions.empty());
    EXPECT_EQ(language.Get_String(1981), page->Last_Box());
    EXPECT_EQ(0, engine->job.load());
    EXPECT_EQ(L"changed", config_value());
    EXPECT_TRUE(engine->Read_Interrupted_Restore(entry, mask)) << "the record went";

    // each restores as itself through its own entry
    set_date(made[0].date);
    for (const Made &backup : made) {
        SCOPED_TRACE(backup.value);
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_CONFIG, Scratch_Key, L"Kept", L"changed"));
        Choose_And_Restore(backup.folder, {399});
        EXPECT_TRUE(page->questions.empty());
        ASSERT_TRUE(host.Wait_For_Job_End());
        EXPECT_EQ(language.Get_String(169), page->Get_Result_Text());
        ASSERT_TRUE(engine->Wait_Idle(60000));
        EXPECT_EQ(backup.value, config_value());
    }

    // the refusal the job itself ends with, should the entry change after the page's check:
    // told in the result frame of the restore, whole, in every language
    CWnd *result = page->GetDlgItem(IDC_BR_RESULT);
    for (int number : {AsLanguage_Manager::LANGUAGE_FRENCH, AsLanguage_Manager::LANGUAGE_GERMAN,
                       AsLanguage_Manager::LANGUAGE_ITALIAN, AsLanguage_Manager::LANGUAGE_ENGLISH}) {
        language.Set_Language(number);
        TestMessages::Pump();
        page->On_Job_Aborted(ENGINE_OP_RESTORE, Job_End_Param(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_OTHER_ENTRY));
        TestMessages::Pump();
        EXPECT_EQ(language.Get_String(1981, number), page->Get_Result_Text()) << number;
        EXPECT_TRUE(Fits(*result, page->Get_Result_Text())) << number << ": the refusal is cut";
        LOGFONTW drawn = {};
        ::GetObjectW(reinterpret_cast<HGDIOBJ>(result->SendMessage(WM_GETFONT, 0, 0)), sizeof drawn, &drawn);
        auto *own = dynamic_cast<CLabelEx *>(result);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->Get_Log_Font().lfHeight, drawn.lfHeight) << number << ": drawn in a shrunk font";
        Shot((L"other_entry_" + std::to_wstring(number)).c_str());
    }
    language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);

    // and the offer, its entry its own again, names the moment the record was sealed for
    leave_under_way();
    ASSERT_TRUE(engine->Read_Interrupted_Restore(entry, mask));
    ABackup_Digests::Files files;
    ABackup_Digests::Sealed_For sealed_for;
    ASSERT_EQ(ABackup_Digests::Found::Recorded,
              ABackup_Digests::Read(made[0].folder, files, nullptr, &sealed_for));
    ASSERT_TRUE(sealed_for.known);
    EXPECT_EQ(made[0].entry, sealed_for.entry);
    EXPECT_EQ(made[0].date, sealed_for.date);
    const ABackup_Descr sealed(AString(made[0].folder.c_str()), sealed_for.date, 0x00020002, &language);
    page->boxes.clear();
    page->questions.clear();
    page->answer = false;
    EXPECT_TRUE(page->Offer_Interrupted_Restore());
    ASSERT_EQ(1u, page->questions.size()) << page->Last_Box();
    EXPECT_EQ(AsLanguage_Manager::Filled(language.Get_String(1909),
                                         {std::wstring(sealed.Get_Date_Text().c_str()) + L" " +
                                          sealed.Get_Time_Text().c_str()}),
              page->questions[0]);
    EXPECT_FALSE(engine->Read_Interrupted_Restore(entry, mask)) << "a No kept the record";
}
