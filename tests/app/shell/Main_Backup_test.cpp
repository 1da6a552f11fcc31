// The main window with the backup and restore page over the real engine: the backup tab
// shows the page in its backup view, a backup started there ends in the page's result
// through the window's routing, and a backup of another owner never does.

#include "Main_Dialog_Messages.h"
#include "Main_Window_Fixture.h"

namespace {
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
    // looked at while the worker waits in its first message
    dialog->hold.look = [&] {
        // what the page posted as it started
        TestMessages::Pump();
        ASSERT_EQ(CDialogBackUpRestore::VIEW_BACKUP_RUNNING, page.Get_View());
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_TAB_SCAN))) << "navigation is off meanwhile";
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
    Press(::GetDlgItem(dialog->m_hWnd, IDC_TAB_BACKUP));
    CDialogBackUpRestore &page = dialog->backup_page;
    for (int id = 395; id <= 399; ++id)
        page.CheckDlgButton(id, id == 396 ? BST_CHECKED : BST_UNCHECKED);
    Click(page, IDC_BR_START);
    // named for the start's own moment
    const std::wstring folder = page.Get_Path().c_str();
    ASSERT_TRUE(Wait_Idle());
    ASSERT_EQ(language.Get_String(168), page.Get_Result_Text());
    Plant_Bulk(L"changed since");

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
}
