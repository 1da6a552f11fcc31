// The main window over the real engine and planted problems: a scan started from the scan
// pages reaches their rows and the results page's counts through the window's routing, the
// repair empties the planted values, and a job of another owner resets the progress page
// without its end being taken for the page's own.

#include "Full_Volume.h"
#include "Main_Dialog_Messages.h"
#include "Main_Window_Fixture.h"
#include "ModalWatch.h"
#include "Planted_Registry.h"
#include "Scan_Report.h"
#include "RegistryFixture.h"
#include "WindowPicture.h"

#include <atomic>

namespace {
const std::wstring Help = L"SOFTWARE\\Microsoft\\Windows\\Help";
const std::wstring Missing = L"C:\\hk_main_scan_missing\\";
const wchar_t *const Planted_Names[] = {L"hkmainone.hlp", L"hkmaintwo.hlp"};

class Main_Scan : public Main_Window_Fixture {
protected:
    Main_Scan() : Main_Window_Fixture(L"hk_main_scan") {}
    void SetUp() override
    {
        Main_Window_Fixture::SetUp();
        if (HasFatalFailure())
            return;
        for (const wchar_t *name : Planted_Names)
            ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, Help, name, Missing + name));
    }
    void TearDown() override
    {
        Main_Window_Fixture::TearDown();
        planted.Remove_All();
    }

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
    const int ticked = page.Get_Total();
    // no other page can be used while the repair runs: every tab is off, and drawn so
    const std::vector<HWND> tabs = Main_Tabs();
    const std::vector<std::unique_ptr<WindowPicture>> tabs_on = Pictures_Of(tabs);
    dialog->hold.look = [&] {
        TestMessages::Pump();
        ASSERT_EQ(SCAN_PAGE_REPAIRING, page.Get_State());
        Expect_Switched_Off_And_Drawn_So(tabs, tabs_on);
        WindowPicture(dialog->m_hWnd, false).Save(L"main_repair_tabs_off.png");
    };
    page.SendMessage(WM_COMMAND, MAKEWPARAM(363, BN_CLICKED), reinterpret_cast<LPARAM>(fix->m_hWnd));
    EXPECT_EQ(SCAN_PAGE_REPAIRING, page.Get_State());
    ASSERT_TRUE(Wait_Idle());
    EXPECT_TRUE(dialog->hold.held);
    EXPECT_EQ(SCAN_PAGE_CLEAN, page.Get_State());
    // every removed record reached the page's rows on its way
    EXPECT_EQ(ticked, page.Repaired_Count());
    for (const wchar_t *name : Planted_Names)
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, name)) << name;
    EXPECT_GE(Scan_Report::Total(dialog->results.Report().counts, 1), 2u);
    EXPECT_TRUE(::IsWindowEnabled(report_tab));

    // a click on the tab asks for its page
    Press(report_tab);
    EXPECT_TRUE(Page_Shown(dialog->results));
    EXPECT_EQ(MODE_REPORT, dialog->Get_Mode());

    // the repair's automatic backup is listed on the Backup tab, with the system's own
    // folder guard, and its restore gives the planted values back
    Press(::GetDlgItem(dialog->m_hWnd, IDC_TAB_BACKUP));
    CDialogBackUpRestore &backup = dialog->backup_page;
    ASSERT_TRUE(Page_Shown(backup));
    Click(backup, IDC_BR_TAB_RESTORE);
    ASSERT_EQ(CDialogBackUpRestore::VIEW_RESTORE_LIST, backup.Get_View());
    const std::wstring backups = engine->Get_Backups_Folder().c_str();
    int row = -1;
    for (int at = 0; at < backup.Backup_List().GetItemCount(); ++at) {
        const ABackup_Descr *record = backup.Backup_Of_Row(at);
        if (record && _wcsnicmp(record->Get_Path().c_str(), backups.c_str(), backups.size()) == 0)
            row = at;
    }
    ASSERT_GE(row, 0) << "no backup of the repair is listed";
    EXPECT_EQ(L"Automatic", std::wstring(backup.Backup_List().GetItemText(row, 0).GetString()));
    backup.Backup_List().SetItemState(-1, 0, LVIS_SELECTED);
    backup.Backup_List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // the page asks before it restores the automatic backup: the user says yes
    ModalWatch question;
    question.act = [](HWND) -> UINT { return IDC_BOX_YES; };
    question.Run([&] { Click(backup, IDC_BR_START); });
    EXPECT_TRUE(question.seen);
    ASSERT_TRUE(Wait_Idle());
    EXPECT_EQ(CDialogBackUpRestore::VIEW_RESULT, backup.Get_View());
    EXPECT_EQ(language.Get_String(169), backup.Get_Result_Text());
    for (const wchar_t *name : Planted_Names)
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, name)) << name;
}

// Yes to the exit question during a repair: the repair goes on to its end, the page says
// that the program closes once it has ended, in the language of the moment, and the window
// ends after it.
TEST_F(Main_Scan, AnExitChosenDuringARepairIsSaidOnThePageAndTheWindowEndsAfterIt)
{
    ASSERT_TRUE(engine->Start_Scan(SCAN_HELP_FILES, CDialogScanStepSelectOptions::Job_Owner()));
    dialog->PostMessage(WM_START_SCAN, 0);
    ASSERT_TRUE(Wait_Idle());
    CDialogScanInProcess &page = dialog->scan_progress;
    ASSERT_EQ(SCAN_PAGE_CUSTOM_DONE, page.Get_State());
    CWnd *note = page.GetDlgItem(1700);
    ASSERT_NE(nullptr, note);
    dialog->exit_answer = IDYES;
    dialog->hold.look = [&] {
        ASSERT_EQ(ENGINE_OP_CLEAN, engine->job.load());
        EXPECT_FALSE(note->IsWindowVisible());
        for (int number = AsLanguage_Manager::LANGUAGE_ENGLISH; number <= AsLanguage_Manager::LANGUAGE_ITALIAN;
             ++number) {
            SCOPED_TRACE(number);
            language.Set_Language(number);
            // asked again while the exit waits, Yes says it anew in that language
            dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
            EXPECT_TRUE(dialog->Is_Exit_Waiting());
            EXPECT_FALSE(dialog->ended);
            EXPECT_TRUE(note->IsWindowVisible());
            wchar_t text[256] = {};
            ::GetWindowTextW(note->m_hWnd, text, 256);
            EXPECT_EQ(std::wstring(language.Get_String(2280, number)), text);
            dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            WindowPicture(dialog->m_hWnd, false)
                .Save((L"exit_after_repair_" + std::to_wstring(number) + L".png").c_str());
        }
        language.Set_Language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    };
    Click(page, 363);
    const DWORD start = ::GetTickCount();
    while (!dialog->ended && ::GetTickCount() - start < 120000) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        TestMessages::Pump();
    }
    EXPECT_TRUE(dialog->hold.held);
    EXPECT_TRUE(dialog->ended) << "the window stayed after the repair";
    EXPECT_EQ(SCAN_PAGE_CLEAN, page.Get_State());
    for (const wchar_t *name : Planted_Names)
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, Help, name)) << name;
}

namespace {
// the history files in folder
size_t History_Files(const std::wstring &folder)
{
    size_t count = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\*.rhr").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return count;
    do
        ++count;
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return count;
}

// the thread of the last write a checked file went through
std::atomic<DWORD> writing_thread{0};
BOOL WINAPI Noted_Write(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    writing_thread = ::GetCurrentThreadId();
    return ::WriteFile(file, bytes, size, written, overlapped);
}
}

// A repair's history file is written and flushed to the disk off the window's thread, which a
// busy disk would hold meanwhile.
TEST_F(Main_Scan, AScanHistoryIsWrittenOffTheWindowsThread)
{
    const std::wstring folder = dialog->results.History_Folder();
    const size_t before = History_Files(folder);
    writing_thread = 0;
    Written_File::Set_Writer(&Noted_Write);
    struct Put_Back {
        ~Put_Back() { Written_File::Set_Writer(nullptr); }
    } put_back;
    dialog->SendMessage(WM_SAVE_HISTORY, 0, 0);
    const DWORD start = ::GetTickCount();
    while (History_Files(folder) == before && ::GetTickCount() - start < 30000) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        TestMessages::Pump();
    }
    ASSERT_EQ(before + 1, History_Files(folder));
    EXPECT_NE(0u, writing_thread.load());
    EXPECT_NE(::GetCurrentThreadId(), writing_thread.load()) << "written on the window's thread";
}

// The history file a repair's end writes, on a thread of its own: one that cannot be
// written is told over the window, one that is written is not.
TEST_F(Main_Scan, AScanHistoryThatCannotBeWrittenIsTold)
{
    const std::wstring folder = dialog->results.History_Folder();
    auto files = [&folder] { return History_Files(folder); };
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full drive" : "room");
        std::unique_ptr<Full_Volume> volume(full ? new Full_Volume(0) : nullptr);
        const size_t before = files();
        ModalWatch box;
        box.act = [](HWND) -> UINT { return IDC_BOX_YES; };
        box.Run([&] {
            dialog->SendMessage(WM_SAVE_HISTORY, 0, 0);
            // until the writer has told the window, or its file is there
            const DWORD start = ::GetTickCount();
            while (!box.seen && files() == before && ::GetTickCount() - start < 30000) {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
                TestMessages::Pump();
            }
        });
        EXPECT_EQ(full, box.seen);
        EXPECT_EQ(full ? before : before + 1, files());
    }
}

TEST_F(Main_Scan, AJobOfAnotherOwnerResetsTheProgressPageAndItsEndIsNotThePages)
{
    ASSERT_TRUE(engine->Start_Scan(SCAN_HELP_FILES, CDialogScanStepSelectOptions::Job_Owner()));
    dialog->PostMessage(WM_START_SCAN, 0);
    ASSERT_TRUE(Wait_Idle());
    ASSERT_EQ(SCAN_PAGE_CUSTOM_DONE, dialog->scan_progress.Get_State());
    const unsigned counted = Scan_Report::Total(dialog->results.Report().counts, 0);
    ASSERT_GE(counted, 2u);

    static const char Other_Page = 0;
    // one problem fewer: a count the other scan set would show it
    ASSERT_EQ(ERROR_SUCCESS, ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, Help.c_str(), Planted_Names[1]));
    ASSERT_TRUE(engine->Start_Scan(SCAN_HELP_FILES, &Other_Page));
    ASSERT_TRUE(Wait_Idle());
    EXPECT_EQ(SCAN_PAGE_IDLE, dialog->scan_progress.Get_State());
    // nor did it clear or set the report's registry counts
    EXPECT_EQ(counted, Scan_Report::Total(dialog->results.Report().counts, 0));
    EXPECT_EQ(0, dialog->scan_progress.Details().Problem_Count(325));
    // the scan tab now offers a new scan
    dialog->SendMessage(WM_GO_TO_PAGE, ID_PAGE_SCAN);
    EXPECT_TRUE(Page_Shown(dialog->scan_options));
    EXPECT_FALSE(Page_Shown(dialog->scan_progress));
}
}
