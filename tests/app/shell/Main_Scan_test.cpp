// The main window over the real engine and planted problems: a scan started from the scan
// pages reaches their rows and the results page's counts through the window's routing, the
// repair empties the planted values, and a job of another owner resets the progress page
// without its end being taken for the page's own.

#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <string>
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "CVELDRegistryCleanerDlg.h"
#include "Main_Dialog_Messages.h"
#include "Planted_Registry.h"
#include "ProgramIdentity.h"
#include "RegistryFixture.h"
#include "Scan_Report.h"
#include "TestMessages.h"
#include "TestPaths.h"
#include "resource.h"

namespace {
const std::wstring Help = L"SOFTWARE\\Microsoft\\Windows\\Help";
const std::wstring Missing = L"C:\\hk_main_scan_missing\\";
const wchar_t *const Planted_Names[] = {L"hkmainone.hlp", L"hkmaintwo.hlp"};

class Quiet_Main_Dialog : public CVELDRegistryCleanerDlg {
public:
    using CVELDRegistryCleanerDlg::CVELDRegistryCleanerDlg;

protected:
    int Ask_Exit(bool) override { return IDNO; }
    void End_Main_Dialog() override {}
    void Check_For_Update(bool) override {}
};

bool Value_Exists(const wchar_t *name)
{
    return ::RegGetValueW(HKEY_LOCAL_MACHINE, Help.c_str(), name, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

class Main_Scan : public testing::Test {
protected:
    void SetUp() override
    {
        data = TestPaths::Make_Scratch_Folder(L"hk_main_scan");
        engine.reset(new AsCore(&language));
        engine->Set_App_Data_Folder(data.c_str());
        dialog.reset(new Quiet_Main_Dialog(&language, engine.get(), nullptr));
        ASSERT_TRUE(dialog->Create(IDD_MAIN_DIALOG, nullptr));
        dialog->ShowWindow(SW_SHOW);
        TestMessages::Pump();
        for (const wchar_t *name : Planted_Names)
            ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, Help, name, Missing + name));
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
        planted.Remove_All();
        TestPaths::Remove_Tree(data);
    }
    // pumps until the engine is idle and its last message has been handled
    bool Wait_Idle(DWORD bound_ms = 120000)
    {
        DWORD start = ::GetTickCount();
        while (engine->job != 0 && ::GetTickCount() - start < bound_ms) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            TestMessages::Pump();
        }
        for (int i = 0; i < 10; ++i) {
            ::Sleep(20);
            TestMessages::Pump();
        }
        return engine->job == 0;
    }
    bool Page_Shown(CWnd &page) const { return page.IsWindowVisible() != FALSE; }

    AsLanguage_Manager language{AsLanguage_Manager::LANGUAGE_ENGLISH};
    RegistryFixture::Saved_Tree product{HKEY_CURRENT_USER, ProgramIdentity::Product_Key};
    std::wstring data;
    std::unique_ptr<AsCore> engine;
    std::unique_ptr<Quiet_Main_Dialog> dialog;
    Planted_Registry planted;
};

TEST_F(Main_Scan, AScanOfTheScanPagesIsRoutedToThemAndItsRepairEmptiesThePlantedValues)
{
    ASSERT_TRUE(Page_Shown(dialog->scan_options));
    // what the scan choice page's button does, with the one category ticked
    ASSERT_TRUE(engine->Start_Scan(SCAN_HELP_FILES, CDialogScanStepSelectOptions::Job_Owner()));
    dialog->PostMessage(WM_START_SCAN, 0);
    TestMessages::Pump();
    EXPECT_TRUE(Page_Shown(dialog->scan_progress));
    EXPECT_FALSE(Page_Shown(dialog->scan_options));
    ASSERT_TRUE(Wait_Idle());

    CDialogScanInProcess &page = dialog->scan_progress;
    ASSERT_EQ(SCAN_PAGE_CUSTOM_DONE, page.Get_State());
    EXPECT_GE(page.Get_Total(), 2);
    EXPECT_EQ(page.Get_Total(), page.Details().Problem_Count(325));
    EXPECT_EQ(static_cast<unsigned>(page.Get_Total()), Scan_Report::Total(dialog->results.Report().counts, 0));
    // the end of the scan unlocked the tabs; the scan tab keeps the result in view
    HWND report_tab = ::GetDlgItem(dialog->m_hWnd, IDC_TAB_REPORT);
    EXPECT_TRUE(::IsWindowEnabled(report_tab));
    dialog->SendMessage(WM_GO_TO_PAGE, ID_PAGE_SCAN);
    EXPECT_TRUE(Page_Shown(page));

    // Fix repairs every ticked row: the planted values go, the report counts them cleaned
    CWnd *fix = page.GetDlgItem(363);
    ASSERT_NE(nullptr, fix);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(363, BN_CLICKED), reinterpret_cast<LPARAM>(fix->m_hWnd));
    EXPECT_EQ(SCAN_PAGE_REPAIRING, page.Get_State());
    ASSERT_TRUE(Wait_Idle());
    EXPECT_EQ(SCAN_PAGE_CLEAN, page.Get_State());
    for (const wchar_t *name : Planted_Names)
        EXPECT_FALSE(Value_Exists(name)) << name;
    EXPECT_GE(Scan_Report::Total(dialog->results.Report().counts, 1), 2u);
    EXPECT_TRUE(::IsWindowEnabled(report_tab));

    // a click on the tab asks for its page
    ::SendMessageW(report_tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(report_tab, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    TestMessages::Pump();
    EXPECT_TRUE(Page_Shown(dialog->results));
    EXPECT_EQ(MODE_REPORT, dialog->Get_Mode());
}

TEST_F(Main_Scan, AJobOfAnotherOwnerResetsTheProgressPageAndItsEndIsNotThePages)
{
    ASSERT_TRUE(engine->Start_Scan(SCAN_HELP_FILES, CDialogScanStepSelectOptions::Job_Owner()));
    dialog->PostMessage(WM_START_SCAN, 0);
    ASSERT_TRUE(Wait_Idle());
    ASSERT_EQ(SCAN_PAGE_CUSTOM_DONE, dialog->scan_progress.Get_State());

    static const char Other_Page = 0;
    ASSERT_TRUE(engine->Start_Scan(SCAN_HELP_FILES, &Other_Page));
    ASSERT_TRUE(Wait_Idle());
    EXPECT_EQ(SCAN_PAGE_IDLE, dialog->scan_progress.Get_State());
    EXPECT_EQ(0, dialog->scan_progress.Details().Problem_Count(325));
    // the scan tab now offers a new scan
    dialog->SendMessage(WM_GO_TO_PAGE, ID_PAGE_SCAN);
    EXPECT_TRUE(Page_Shown(dialog->scan_options));
    EXPECT_FALSE(Page_Shown(dialog->scan_progress));
}
}
