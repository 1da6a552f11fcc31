// The main window with the backup and restore page over the real engine: the backup tab
// shows the page in its backup view, a backup started there ends in the page's result
// through the window's routing, and a backup of another owner never does.

#include "Main_Dialog_Messages.h"
#include "Main_Window_Fixture.h"
#include "CProgramLog.h"
#include "ModalWatch.h"
#include "Running_Copy.h"
#include "WindowPicture.h"

namespace {
// Holds every restore at its first read of a backup file until released, so that a test
// looks at the restore while it runs, however fast it would be.
class Held_Restore {
public:
    Held_Restore()
    {
        Event() = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        AsCore::Set_Backup_File_Reader(&Read);
    }
    ~Held_Restore()
    {
        Release();
        AsCore::Set_Backup_File_Reader(nullptr);
        ::CloseHandle(Event());
        Event() = nullptr;
    }
    void Release() { ::SetEvent(Event()); }

private:
    static HANDLE &Event()
    {
        static HANDLE event = nullptr;
        return event;
    }
    static BOOL WINAPI Read(HANDLE file, LPVOID bytes, DWORD size, LPDWORD read, LPOVERLAPPED overlapped)
    {
        ::WaitForSingleObject(Event(), 120000);
        return ::ReadFile(file, bytes, size, read, overlapped);
    }
};

class Main_Backup : public Main_Window_Fixture {
protected:
    Main_Backup() : Main_Window_Fixture(L"hk_main_backup") {}
    void TearDown() override
    {
        Main_Window_Fixture::TearDown();
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Bulk_Key);
    }
    const std::wstring Bulk_Key = L"Software\\HkMainBackupBulk";
    static const int Bulk_Count = 6000;
    void Plant_Bulk(const wchar_t *value)
    {
        for (int i = 0; i < Bulk_Count; ++i)
            ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Bulk_Key + L"\\" + std::to_wstring(i), L"v", value));
    }
    std::wstring Bulk_Value(int i)
    {
        std::wstring text;
        RegistryFixture::Read_Text(HKEY_CURRENT_USER, Bulk_Key + L"\\" + std::to_wstring(i), L"v", text);
        return text;
    }
    // a backup of the user's hive through the page; its folder
    std::wstring Back_Up_User_Hive()
    {
        Press(::GetDlgItem(dialog->m_hWnd, IDC_TAB_BACKUP));
        CDialogBackUpRestore &page = dialog->backup_page;
        for (int id = 395; id <= 399; ++id)
            page.CheckDlgButton(id, id == 396 ? BST_CHECKED : BST_UNCHECKED);
        Click(page, IDC_BR_START);
        // named for the start's own moment
        const std::wstring folder = page.Get_Path().c_str();
        EXPECT_TRUE(Wait_Idle());
        EXPECT_EQ(language.Get_String(168), page.Get_Result_Text());
        return folder;
    }
    // the restore of the backup in folder, chosen through the page up to its hives' view
    void Choose_Restore_Of(const std::wstring &folder)
    {
        CDialogBackUpRestore &page = dialog->backup_page;
        Press(::GetDlgItem(dialog->m_hWnd, IDC_TAB_BACKUP));
        Click(page, IDC_BR_TAB_RESTORE);
        int row = -1;
        for (int i = 0; i < page.Backup_List().GetItemCount(); ++i)
            if (page.Backup_Of_Row(i) && _wcsicmp(page.Backup_Of_Row(i)->Get_Path().c_str(), folder.c_str()) == 0)
                row = i;
        ASSERT_GE(row, 0);
        page.Backup_List().SetItemState(-1, 0, LVIS_SELECTED);
        page.Backup_List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Click(page, IDC_BR_START);
        ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_HIVES, page.Get_View());
    }
    // ... and started, for a test whose restore is held at its first file
    void Start_Restore_Of(const std::wstring &folder)
    {
        Choose_Restore_Of(folder);
        // a backup not listed would start nothing but a box that waits for its OK
        if (testing::Test::HasFatalFailure())
            return;
        CDialogBackUpRestore &page = dialog->backup_page;
        Click(page, IDC_BR_START);
        ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_RUNNING, page.Get_View());
        ASSERT_EQ(ENGINE_OP_RESTORE, engine->job.load());
    }
    DWORD Product_Dword(const wchar_t *name)
    {
        DWORD value = 0;
        DWORD size = sizeof(value);
        ::RegGetValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
        return value;
    }
    void Set_Product_Dword(const wchar_t *name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_SET_VALUE, &key));
        ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
        ::RegCloseKey(key);
    }
    bool Wait_Ended(DWORD bound_ms = 120000)
    {
        const DWORD start = ::GetTickCount();
        while (!dialog->ended && ::GetTickCount() - start < bound_ms) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            TestMessages::Pump();
        }
        return dialog->ended;
    }
};

TEST_F(Main_Backup, TheBackupTabShowsThePageAndItsBackupEndsInItsResult)
{
    HWND tab = ::GetDlgItem(dialog->m_hWnd, IDC_TAB_BACKUP);
    ASSERT_TRUE(::IsWindowEnabled(tab)) << "the page is part of this build";
    Press(tab);
    CDialogBackUpRestore &page = dialog->backup_page;
    ASSERT_TRUE(page.IsWindowVisible());
    EXPECT_FALSE(dialog->scan_options.IsWindowVisible());
    EXPECT_EQ(MODE_BACKUP_RESTORE, dialog->Get_Mode());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_BACKUP, page.Get_View());
    // named for the backup, and made only when one starts
    std::wstring folder = page.Get_Path().c_str();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(folder.c_str()));

    // a backup of another owner: its end is not the page's
    ADate_Time date;
    AString other_folder, other_name;
    engine->Create_Backup_Folder(date, other_folder, other_name);
    ASSERT_TRUE(engine->Start_Backup(other_folder, date, 2, 2, 16, nullptr));
    ASSERT_TRUE(Wait_Idle());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_BACKUP, page.Get_View());

    for (int id = 395; id <= 398; ++id)
        page.CheckDlgButton(id, BST_UNCHECKED);
    // every tab, of the window and of the page, is off meanwhile, and drawn so
    std::vector<HWND> tabs = Main_Tabs();
    for (int id : {IDC_BR_TAB_BACKUP, IDC_BR_TAB_RESTORE, IDC_BR_TAB_POINTS})
        tabs.push_back(::GetDlgItem(page.m_hWnd, id));
    const std::vector<std::unique_ptr<WindowPicture>> tabs_on = Pictures_Of(tabs);
    // looked at while the worker waits in its first message
    dialog->hold.look = [&] {
        // what the page posted as it started
        TestMessages::Pump();
        ASSERT_EQ(CDialogBackUpRestore::VIEW_BACKUP_RUNNING, page.Get_View());
        Expect_Switched_Off_And_Drawn_So(tabs, tabs_on);
        WindowPicture(dialog->m_hWnd, false).Save(L"main_backup_tabs_off.png");
    };
    Click(page, IDC_BR_START);
    // the start names the folder for its own moment
    folder = page.Get_Path().c_str();
    ASSERT_TRUE(Wait_Idle());
    EXPECT_TRUE(dialog->hold.held);
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESULT, page.Get_View());
    EXPECT_EQ(language.Get_String(168), page.Get_Result_Text());
    EXPECT_TRUE(::GetFileAttributesW((folder + L"\\HKEY_CURRENT_CONFIG.reg").c_str()) != INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_TAB_SCAN))) << "and on again";
}

// Closing while the page's backup runs: Yes waits for the backup's end, which goes on to its
// result and its file; only then does the window end.
TEST_F(Main_Backup, AnExitChosenDuringABackupWaitsForItsEnd)
{
    Press(::GetDlgItem(dialog->m_hWnd, IDC_TAB_BACKUP));
    CDialogBackUpRestore &page = dialog->backup_page;
    ASSERT_TRUE(page.IsWindowVisible());
    for (int id = 395; id <= 399; ++id)
        page.CheckDlgButton(id, id == 396 ? BST_CHECKED : BST_UNCHECKED);
    // the close comes while the worker waits in its first message
    dialog->hold.look = [&] {
        ASSERT_EQ(CDialogBackUpRestore::VIEW_BACKUP_RUNNING, page.Get_View()) << page.Get_Result_Text().size();
        ASSERT_EQ(ENGINE_OP_BACKUP, engine->job.load());
        dialog->exit_answer = IDYES;
        dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        TestMessages::Pump();
        EXPECT_TRUE(dialog->Is_Exit_Waiting());
        EXPECT_FALSE(dialog->ended) << "the window ended during the backup";
    };
    Click(page, IDC_BR_START);
    // named for the start's own moment
    const std::wstring folder = page.Get_Path().c_str();
    ASSERT_TRUE(Wait_Ended());
    EXPECT_TRUE(dialog->hold.held);
    EXPECT_EQ(0, engine->job.load());
    // the backup went to its end
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESULT, page.Get_View());
    EXPECT_EQ(language.Get_String(168), page.Get_Result_Text());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((folder + L"\\HKEY_CURRENT_USER.reg").c_str()));
}

// Another copy's start during a restore: its request is answered at once, the question comes
// after it, and Yes lets the restore end whole before the window goes; the restore is then
// not offered again.
TEST_F(Main_Backup, AnotherCopysStartDuringARestoreLetsItEndWhole)
{
    Plant_Bulk(L"as backed up");
    const std::wstring folder = Back_Up_User_Hive();
    CDialogBackUpRestore &page = dialog->backup_page;
    Plant_Bulk(L"changed since");
    ASSERT_NO_FATAL_FAILURE(Choose_Restore_Of(folder));
    // the other copy's request comes while the worker waits in its first message
    dialog->hold.look = [&] {
        ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_RUNNING, page.Get_View());
        ASSERT_EQ(ENGINE_OP_RESTORE, engine->job.load());

        dialog->exit_answer = IDYES;
        ::SendMessageW(dialog->m_hWnd, WM_EXTERNAL_EXIT, 0, 0);
        EXPECT_EQ(0, dialog->exit_questions) << "the sender was held by the question";
        EXPECT_FALSE(dialog->ended);
        TestMessages::Pump();
        EXPECT_EQ(1, dialog->exit_questions);
        EXPECT_FALSE(dialog->ended) << "the window ended during the restore";
    };
    Click(page, IDC_BR_START);
    ASSERT_TRUE(Wait_Ended());
    EXPECT_TRUE(dialog->hold.held);
    EXPECT_EQ(0, engine->job.load());
    EXPECT_EQ(language.Get_String(169), page.Get_Result_Text());
    for (int i : {0, Bulk_Count / 2, Bulk_Count - 1})
        EXPECT_EQ(L"as backed up", Bulk_Value(i)) << i;
    AString entry;
    int mask = 0;
    EXPECT_FALSE(engine->Read_Interrupted_Restore(entry, mask));
}

// An exit asked from outside during a restore (another copy's start, Setupmate) is never
// answered as done: the answer says that the program stays, and a later query says whether
// the user chose to exit after the restore or to stay. Yes is said on the page. The restore
// puts the product key back as the backup had it, but the window's handle and the language
// written afterwards are the running copy's own again.
TEST_F(Main_Backup, AnExitAskedDuringARestoreIsAnsweredAsStayingAndTheCopysOwnStateIsKept)
{
    // what a backup made in an earlier run holds: its window and the language of then
    const DWORD Earlier_Window = 0x10060, Earlier_Language = AsLanguage_Manager::LANGUAGE_GERMAN;
    const DWORD own_window = Running_Copy::Handle_To_Dword(dialog->m_hWnd);
    CDialogBackUpRestore &page = dialog->backup_page;

    struct Row {
        int answer;
        unsigned told_after;
    };
    for (const Row row : {Row{IDNO, EXIT_ANSWER_STAYS}, Row{IDYES, EXIT_ANSWER_AFTER_RESTORE}}) {
        SCOPED_TRACE(row.answer == IDYES ? "yes" : "no");
        // a backup of its own for each row: the row before restored the user's hive, its list of
        // backups with it
        Set_Product_Dword(L"hwnd", Earlier_Window);
        Set_Product_Dword(L"Language", Earlier_Language);
        const std::wstring folder = Back_Up_User_Hive();
        Set_Product_Dword(L"hwnd", own_window);
        Set_Product_Dword(L"Language", AsLanguage_Manager::LANGUAGE_ENGLISH);
        Held_Restore held;
        ASSERT_NO_FATAL_FAILURE(Start_Restore_Of(folder));
        dialog->exit_answer = row.answer;
        const int questions = dialog->exit_questions;
        EXPECT_EQ(EXIT_ANSWER_ASKED, ::SendMessageW(dialog->m_hWnd, WM_EXTERNAL_EXIT, 0, 0));
        EXPECT_EQ(EXIT_ANSWER_ASKED, ::SendMessageW(dialog->m_hWnd, WM_EXTERNAL_EXIT, EXTERNAL_EXIT_QUERY, 0));
        TestMessages::Pump();
        EXPECT_EQ(questions + 1, dialog->exit_questions);
        EXPECT_EQ(row.told_after, ::SendMessageW(dialog->m_hWnd, WM_EXTERNAL_EXIT, EXTERNAL_EXIT_QUERY, 0));
        EXPECT_FALSE(dialog->ended);
        ASSERT_EQ(ENGINE_OP_RESTORE, engine->job.load());
        if (row.answer == IDYES) {
            EXPECT_EQ(language.Get_String(2152), page.Get_Result_Text());
            EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, IDC_BR_RESULT)));
            TestMessages::Pump();
            WindowPicture(dialog->m_hWnd, false).Save(L"exit_after_restore_en.png");
        }
        held.Release();
        if (row.answer == IDYES) {
            ASSERT_TRUE(Wait_Ended());
        } else {
            ASSERT_TRUE(Wait_Idle());
            EXPECT_FALSE(dialog->ended) << "No ended the window";
        }
        EXPECT_EQ(language.Get_String(169), page.Get_Result_Text());
        EXPECT_TRUE(dialog->told.empty()) << "a whole restore told more than its result";
        EXPECT_EQ(own_window, Product_Dword(L"hwnd"));
        EXPECT_EQ(static_cast<DWORD>(AsLanguage_Manager::LANGUAGE_ENGLISH), Product_Dword(L"Language"));
    }
}

// Yes to the exit question during a restore, then Cancel: the page asks whether to run the
// stopped restore again, and the window waits for that answer; Yes runs it, and the window
// goes only once it has ended whole.
TEST_F(Main_Backup, AnExitChosenBeforeACancelWaitsForTheQuestionAndTheRestoreRunAgain)
{
    Plant_Bulk(L"as backed up");
    const std::wstring folder = Back_Up_User_Hive();
    CDialogBackUpRestore &page = dialog->backup_page;
    Plant_Bulk(L"changed since");
    Held_Restore held;
    ASSERT_NO_FATAL_FAILURE(Start_Restore_Of(folder));
    dialog->exit_answer = IDYES;
    dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    TestMessages::Pump();
    ASSERT_TRUE(dialog->Is_Exit_Waiting());
    Click(page, IDC_BR_CANCEL);
    // the stop is there before the held worker goes on
    const DWORD stopping = ::GetTickCount();
    while (engine->Is_Running() && ::GetTickCount() - stopping < 60000)
        ::SwitchToThread();
    ASSERT_FALSE(engine->Is_Running());
    held.Release();
    bool asked = false, ended_while_asked = true, ended_during_rerun = true;
    ModalWatch question;
    question.act = [&](HWND) -> UINT {
        asked = true;
        ended_while_asked = dialog->ended;
        // the restore run again, looked at as it begins
        dialog->hold.look = [&] {
            ended_during_rerun = dialog->ended;
            EXPECT_EQ(ENGINE_OP_RESTORE, engine->job.load());
        };
        return IDC_BOX_YES;
    };
    question.Run([&] {
        const DWORD start = ::GetTickCount();
        while (!asked && !dialog->ended && ::GetTickCount() - start < 120000) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            TestMessages::Pump();
        }
    });
    ASSERT_TRUE(asked) << "no question whether to run the stopped restore again";
    EXPECT_FALSE(ended_while_asked) << "the window ended while the page asked";
    ASSERT_TRUE(Wait_Ended());
    EXPECT_TRUE(dialog->hold.held) << "the restore was not run again";
    EXPECT_FALSE(ended_during_rerun) << "the window ended as the restore ran again";
    EXPECT_EQ(0, engine->job.load());
    EXPECT_EQ(language.Get_String(169), page.Get_Result_Text());
    for (int i : {0, Bulk_Count / 2, Bulk_Count - 1})
        EXPECT_EQ(L"as backed up", Bulk_Value(i)) << i;
}

// Yes to the exit question during a restore that then leaves keys out: the user sees what
// was left out, and where the log is, before the window goes.
TEST_F(Main_Backup, AnExitAfterARestoreThatLeftKeysOutShowsItsResultFirst)
{
    const std::wstring closed = Bulk_Key + L"\\Refused";
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, closed, L"v", L"as backed up"));
    const std::wstring folder = Back_Up_User_Hive();
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, closed, L"v", L"changed since"));
    // readable, but its value may not be written back
    RegistryFixture::Locked_Key locked(HKEY_CURRENT_USER, closed, L"D:P(A;;KR;;;WD)");
    ASSERT_TRUE(locked.locked);
    // in the user's language, here French
    language.Set_Language(AsLanguage_Manager::LANGUAGE_FRENCH);
    Held_Restore held;
    ASSERT_NO_FATAL_FAILURE(Start_Restore_Of(folder));
    dialog->exit_answer = IDYES;
    dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    TestMessages::Pump();
    ASSERT_TRUE(dialog->Is_Exit_Waiting());
    EXPECT_EQ(language.Get_String(2152), dialog->backup_page.Get_Result_Text());
    WindowPicture(dialog->m_hWnd, false).Save(L"exit_after_restore_fr.png");
    held.Release();
    ASSERT_TRUE(Wait_Ended());
    ASSERT_EQ(1u, dialog->told.size()) << "the window went without its result";
    EXPECT_FALSE(dialog->told_after_end);
    const std::wstring result = dialog->backup_page.Get_Result_Text();
    const std::wstring left_out = language.Get_String(1960);
    EXPECT_EQ(left_out.substr(0, left_out.find(L"%s")), result.substr(0, left_out.find(L"%s")));
    EXPECT_EQ(0u, dialog->told[0].find(result));
    const std::wstring log = GetProgramLog()->Get_Path().c_str();
    EXPECT_NE(std::wstring::npos, dialog->told[0].find(log));
}
}
