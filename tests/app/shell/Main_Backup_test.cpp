// The main window with the backup and restore page over the real engine: the backup tab
// shows the page in its backup view, a backup started there ends in the page's result
// through the window's routing, and a backup of another owner never does.

#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "CVELDRegistryCleanerDlg.h"
#include "Main_Dialog_Messages.h"
#include "ProgramIdentity.h"
#include "RegistryFixture.h"
#include "TestMessages.h"
#include "TestPaths.h"
#include "resource.h"

namespace {
class Quiet_Main_Dialog : public CVELDRegistryCleanerDlg {
public:
    using CVELDRegistryCleanerDlg::CVELDRegistryCleanerDlg;

protected:
    int Ask_Exit(bool) override { return IDNO; }
    void End_Main_Dialog() override {}
    void Check_For_Update(bool) override {}
};

class Main_Backup : public testing::Test {
protected:
    void SetUp() override
    {
        data = TestPaths::Make_Scratch_Folder(L"hk_main_backup");
        engine.reset(new AsCore(&language));
        engine->Set_App_Data_Folder(data.c_str());
        dialog.reset(new Quiet_Main_Dialog(&language, engine.get(), nullptr));
        ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
        dialog->ShowWindow(SW_SHOW);
        TestMessages::Pump();
    }
    void TearDown() override
    {
        if (engine) {
            engine->Stop();
            engine->Wait_Idle(60000);
        }
        TestMessages::Pump();
        if (dialog && dialog->m_hWnd)
            dialog->DestroyWindow();
        dialog.reset();
        engine.reset();
        TestPaths::Remove_Tree(data);
    }
    bool Wait_Idle(DWORD bound_ms = 120000)
    {
        DWORD start = ::GetTickCount();
        while (!engine->Is_Idle() && ::GetTickCount() - start < bound_ms) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            TestMessages::Pump();
        }
        for (int i = 0; i < 10; ++i) {
            ::Sleep(20);
            TestMessages::Pump();
        }
        return engine->Is_Idle();
    }
    void Click(CWnd &window, int id)
    {
        HWND control = ::GetDlgItem(window.m_hWnd, id);
        ASSERT_NE(nullptr, control);
        window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
        TestMessages::Pump();
    }

    AsLanguage_Manager language{AsLanguage_Manager::LANGUAGE_ENGLISH};
    RegistryFixture::Saved_Tree product{HKEY_CURRENT_USER, ProgramIdentity::Product_Key};
    std::wstring data;
    std::unique_ptr<AsCore> engine;
    std::unique_ptr<Quiet_Main_Dialog> dialog;
};

TEST_F(Main_Backup, TheBackupTabShowsThePageAndItsBackupEndsInItsResult)
{
    HWND tab = ::GetDlgItem(dialog->m_hWnd, IDC_TAB_BACKUP);
    ASSERT_TRUE(::IsWindowEnabled(tab)) << "the page is part of this build";
    ::SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(tab, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    TestMessages::Pump();
    CDialogBackUpRestore &page = dialog->backup_page;
    ASSERT_TRUE(page.IsWindowVisible());
    EXPECT_FALSE(dialog->scan_options.IsWindowVisible());
    EXPECT_EQ(MODE_BACKUP_RESTORE, dialog->Get_Mode());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_BACKUP, page.Get_View());
    std::wstring folder = page.Get_Path().c_str();
    EXPECT_TRUE(::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES);

    // a backup of another owner: its end is not the page's
    ADate_Time date;
    AString other_folder, other_name;
    engine->Create_Backup_Folder(date, other_folder, other_name);
    ASSERT_TRUE(engine->Start_Backup(other_folder, date, 2, 2, 16, nullptr));
    ASSERT_TRUE(Wait_Idle());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_BACKUP, page.Get_View());

    for (int id = 395; id <= 398; ++id)
        page.CheckDlgButton(id, BST_UNCHECKED);
    Click(page, IDC_BR_START);
    // one small hive may be exported within the click's own messages
    if (page.Get_View() != CDialogBackUpRestore::VIEW_RESULT) {
        ASSERT_EQ(CDialogBackUpRestore::VIEW_BACKUP_RUNNING, page.Get_View());
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_TAB_SCAN))) << "navigation is off meanwhile";
    }
    ASSERT_TRUE(Wait_Idle());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESULT, page.Get_View());
    EXPECT_EQ(language.Get_String(168), page.Get_Result_Text());
    EXPECT_TRUE(::GetFileAttributesW((folder + L"\\HKEY_CURRENT_CONFIG.reg").c_str()) != INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_TAB_SCAN))) << "and on again";
}
}
