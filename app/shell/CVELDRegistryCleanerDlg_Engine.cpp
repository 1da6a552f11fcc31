// The main window's routing: the engine's messages to the page whose job it is, the scan
// pages' own messages, and the backup, file cleaner and application manager pages.

#include "CVELDRegistryCleanerDlg.h"

#include "CVELDRegistryCleanerDlg_Shared.h"
#include "AException.h"
#include "CMessageBox.h"
#include "MessageWait.h"
#include "Page_Routing.h"
#include "Product_Settings.h"
#include "resource.h"
#include "Text_Ids.h"

#include <system_error>

namespace {
// the scan's report could not be written to the history
const int History_Not_Saved = Text_Id::The_Report_Of_This_Scan;
}

// ---- the backup and restore page ----

void CVELDRegistryCleanerDlg::Show_Backup_Page()
{
    Hide_History();
    Show_Only(&backup_page);
    backup_page.Show_Backup_View();
    Note_Shown(ID_PAGE_BACKUP_RESTORE);
}

// only the page's own jobs end in the page; a backup of another owner is not its result
void CVELDRegistryCleanerDlg::Backup_Job_Done(WPARAM job, LPARAM outcome)
{
    if (Has_Page(ID_PAGE_BACKUP_RESTORE) && engine && engine->Get_Job_Owner() == &backup_page)
        backup_page.Show_Job_Result(job == ENGINE_OP_BACKUP, outcome);
}

void CVELDRegistryCleanerDlg::Backup_Job_Aborted(WPARAM job, LPARAM outcome)
{
    if (Has_Page(ID_PAGE_BACKUP_RESTORE) && engine && engine->Get_Job_Owner() == &backup_page)
        backup_page.On_Job_Aborted(static_cast<int>(job), outcome);
}

LRESULT CVELDRegistryCleanerDlg::On_Go_To_Page(WPARAM page, LPARAM)
{
    Go_To_Page(static_cast<int>(page));
    return 0;
}

// ---- engine messages ----

// The scan progress page sees every engine message first: a job of another owner resets
// it before the engine frees the records it shows.

LRESULT CVELDRegistryCleanerDlg::On_Engine_Progress(WPARAM percent, LPARAM)
{
    scan_progress.Check_Job_Owner();
    if (Page_Routing::Progress_Target(mode) == ROUTE_SCAN_PAGE)
        scan_progress.Set_Progress(static_cast<int>(percent));
    if (Page_Routing::Progress_Target(mode) == ROUTE_APP_MANAGER_PAGE && app_manager.m_hWnd)
        app_manager.Set_Progress(static_cast<int>(percent));
    if (Page_Routing::Progress_Target(mode) == ROUTE_BACKUP_PAGE && Has_Page(ID_PAGE_BACKUP_RESTORE))
        backup_page.Set_Progress(static_cast<int>(percent));
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Engine_Animation_State(WPARAM index, LPARAM state)
{
    scan_progress.Check_Job_Owner();
    if (Page_Routing::Animation_Target(mode) == ROUTE_SCAN_PAGE)
        scan_progress.Set_Animation_State(static_cast<int>(index), static_cast<unsigned>(state));
    if (Page_Routing::Animation_Target(mode) == ROUTE_BACKUP_PAGE && Has_Page(ID_PAGE_BACKUP_RESTORE)) {
        try {
            backup_page.Set_Animation_State(static_cast<int>(index), static_cast<int>(state));
        } catch (const AException &failure) {
            // a state the page does not know: logged, never unwound through the window's frames
            Log(L"exception", failure.text.c_str());
        }
    }
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Engine_Category_Count(WPARAM index, LPARAM count)
{
    scan_progress.Set_Category_Step(static_cast<int>(index), static_cast<int>(count));
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Engine_Item_Found(WPARAM record, LPARAM)
{
    Route_File_Cleaner_Item(reinterpret_cast<AKey_Descr *>(record));
    scan_progress.Add_Found_Item(reinterpret_cast<AKey_Descr *>(record));
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Engine_Items_Found(WPARAM, LPARAM)
{
    if (!engine)
        return 0;
    // each problem with its category's count at the time it was found, the count first:
    // the summary that a found item may refresh includes that item
    std::vector<AsCore::Found_Item> found;
    engine->Take_Found(found);
    for (const AsCore::Found_Item &item : found) {
        On_Engine_Category_Count(static_cast<WPARAM>(item.index), item.count);
        On_Engine_Item_Found(reinterpret_cast<WPARAM>(item.record), 0);
    }
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Engine_Current_Item(WPARAM record, LPARAM)
{
    scan_progress.Add_Report_Item(reinterpret_cast<AKey_Descr *>(record));
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Engine_Type_Count(WPARAM type, LPARAM count)
{
    scan_progress.Check_Job_Owner();
    results.Set_Type_Count(static_cast<int>(type), static_cast<unsigned>(count));
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Engine_Type_Removed(WPARAM type, LPARAM count)
{
    scan_progress.Check_Job_Owner();
    results.Add_Type_Removed(static_cast<int>(type), static_cast<unsigned>(count));
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Engine_Type_Ignored(WPARAM type, LPARAM count)
{
    scan_progress.Check_Job_Owner();
    results.Add_Type_Ignored(static_cast<int>(type), static_cast<unsigned>(count));
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Engine_Clear_Results(WPARAM, LPARAM)
{
    scan_progress.Check_Job_Owner();
    results.Clear_Counts();
    return 0;
}

// ---- the scan pages' own messages ----

LRESULT CVELDRegistryCleanerDlg::On_Start_Scan(WPARAM quick, LPARAM)
{
    Make_Scan_Pages();
    scan_progress.Begin_Scan(quick != 0);
    Show_Only(&scan_progress);
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Show_Scan_Options(WPARAM, LPARAM)
{
    Make_Scan_Pages();
    Show_Only(&scan_options);
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Show_Results(WPARAM, LPARAM)
{
    Make_Page(LATER_RESULTS);
    Show_Only(&results);
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Show_Cancel_Clean(WPARAM, LPARAM)
{
    Make_Scan_Pages();
    if (language)
        scan_progress.SetDlgItemText(379, language->Get_String(Text_Id::Cancel_Clean));
    Show_Only(&scan_progress);
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Reset_Scan_Page(WPARAM, LPARAM)
{
    Make_Scan_Pages();
    // nothing in the program posts it; the page resets itself whenever a job not its own
    // begins, so showing it is all that is left to do here
    Show_Only(&scan_progress);
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Toggle_History(WPARAM how, LPARAM)
{
    Make_Page(LATER_HISTORY);
    if (!history.m_hWnd)
        return 0;
    if (how == 0) {
        history.ShowWindow(SW_HIDE);
    } else if (how == 1) {
        history.ShowWindow(SW_SHOW);
    } else if (how == 2) {
        if (history.IsWindowVisible()) {
            history.ShowWindow(SW_HIDE);
        } else {
            RECT window = {};
            GetWindowRect(&window);
            // the pane is a pop-up beside the window: placed in screen coordinates
            POINT corner = {window.right, window.top};
            if (history.GetStyle() & WS_CHILD)
                ScreenToClient(&corner);
            history.SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            history.ShowWindow(SW_SHOW);
        }
    }
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Open_History_Entry(WPARAM record, LPARAM)
{
    Make_Page(LATER_RESULTS);
    // the record is the results page's to free
    results.Open_History_Entry(reinterpret_cast<AHistory_Counts *>(record));
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Show_Current_Results(WPARAM, LPARAM)
{
    Make_Page(LATER_RESULTS);
    results.Show_Current();
    if (results.m_hWnd) {
        results.Select_Tab(0);
        results.Invalidate(TRUE);
    }
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Save_History(WPARAM count, LPARAM no_file)
{
    // written from the page's counts: its window is not needed for that
    if (!results.Count_History(static_cast<unsigned>(count))) {
        history_failed = true;
        return On_History_Not_Saved(0, 0);
    }
    if (no_file)
        return 0;
    // one file at a time, each of the counts of its moment
    if (history_writer.joinable())
        history_writer.join();
    const AScan_Counts counts = results.Report().counts;
    const std::wstring folder = results.History_Folder();
    const HWND window = m_hWnd;
    auto write = [this, counts, folder, window] {
        if (AReport_History::Save_Registry_Report(folder, counts))
            return;
        history_failed = true;
        ::PostMessageW(window, WM_HISTORY_NOT_SAVED, 0, 0);
    };
    try {
        history_writer = std::thread(write);
    } catch (const std::system_error &) {
        write();
    }
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_History_Not_Saved(WPARAM, LPARAM)
{
    // told once, whichever of this message and the window's end comes first
    if (history_failed.exchange(false))
        CMessageBox::Show(m_hWnd, language, AsLanguage_Manager::Text_Of(language, History_Not_Saved),
                          MB_OK | MB_ICONWARNING);
    return 0;
}

void CVELDRegistryCleanerDlg::End_History_Writer()
{
    if (history_writer.joinable())
        history_writer.join();
    On_History_Not_Saved(0, 0);
}

LRESULT CVELDRegistryCleanerDlg::On_Engine_Ignored(WPARAM, LPARAM)
{
    return 0;
}

// ---- the repair's removed records: the scan progress page's, when its own repair runs ----

LRESULT CVELDRegistryCleanerDlg::On_Engine_Item_Removed(WPARAM record, LPARAM)
{
    scan_progress.Check_Job_Owner();
    scan_progress.Add_Repair_Item(reinterpret_cast<const AKey_Descr *>(record));
    // the file cleaner's own registry clean: only counted, the record is the engine's
    if (file_cleaner.m_hWnd && engine && engine->Get_Job_Owner() == &file_cleaner)
        file_cleaner.Registry_Item_Removed();
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Job_Complete(WPARAM job, LPARAM outcome)
{
    int state = scan_progress.Get_State();
    // the page answers only the end of a job of its own (the engine's job owner)
    scan_progress.Check_Job_Owner();
    scan_progress.On_Job_Done(static_cast<int>(job), outcome);
    Route_File_Cleaner_Job_End(static_cast<int>(job), outcome, false);
    switch (job) {
    case ENGINE_OP_SCAN:
        if (state == SCAN_PAGE_QUICK_SCAN)
            Log(L"Job complete", L"Easy Scan");
        else if (state == SCAN_PAGE_CUSTOM_SCAN)
            Log(L"Job complete", L"Pro Scan");
        if (hidden_start) {
            Product_Settings::Delete_Value(Product_Settings::Silent);
            hidden_start = false;
        }
        break;
    case ENGINE_OP_CLEAN:
        PostMessage(WM_ENABLE_NAVIGATION);
        Log(L"Job complete", L"Repair");
        break;
    case ENGINE_OP_BACKUP:
        PostMessage(WM_ENABLE_NAVIGATION);
        Backup_Job_Done(job, outcome);
        PostMessage(WM_ENABLE_NAVIGATION);
        Log(L"Job complete", L"Backup");
        break;
    case ENGINE_OP_RESTORE:
        Write_Live_State();
        PostMessage(WM_ENABLE_NAVIGATION);
        Backup_Job_Done(job, outcome);
        Log(L"Job complete", L"Restore");
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Job_Aborted(WPARAM job, LPARAM outcome)
{
    scan_progress.Check_Job_Owner();
    scan_progress.On_Job_Aborted(static_cast<int>(job), outcome);
    Route_File_Cleaner_Job_End(static_cast<int>(job), outcome, true);
    switch (job) {
    case ENGINE_OP_SCAN:
        PostMessage(WM_ENABLE_NAVIGATION);
        Log(L"Job Aborted", L"Scan");
        break;
    case ENGINE_OP_CLEAN:
        PostMessage(WM_ENABLE_NAVIGATION);
        Log(L"Job Aborted", L"Repair");
        break;
    case ENGINE_OP_BACKUP:
        Backup_Job_Aborted(job, outcome);
        Log(L"Job Aborted", L"Backup");
        break;
    case ENGINE_OP_RESTORE:
        Write_Live_State();
        Backup_Job_Aborted(job, outcome);
        Log(L"Job Aborted", L"Restore");
        break;
    default:
        break;
    }
    return 0;
}

// ---- the file cleaner page ----

void CVELDRegistryCleanerDlg::Show_File_Cleaner_Page()
{
    if (!Has_Page(ID_PAGE_FILE_SCANNER))
        return;
    Hide_History();
    if (Page_Routing::File_Cleaner_Back_To_Setup(file_cleaner.Get_View()))
        file_cleaner.Show_Scan_Setup();
    Show_Only(&file_cleaner);
    Note_Shown(ID_PAGE_FILE_SCANNER);
}

void CVELDRegistryCleanerDlg::Route_File_Cleaner_Item(AKey_Descr *record)
{
    // only the page's own registry scan: another page's records are that page's to show
    if (record && record->Get_Descr_Type() == 14 && file_cleaner.m_hWnd && engine &&
        engine->Get_Job_Owner() == &file_cleaner)
        file_cleaner.Add_Registry_Item(record);
}

void CVELDRegistryCleanerDlg::Route_File_Cleaner_Job_End(int job, LPARAM outcome, bool aborted)
{
    if (!file_cleaner.m_hWnd || !engine || engine->Get_Job_Owner() != &file_cleaner)
        return;
    // the end of the page's registry clean: its final view waits for it
    if (job == ENGINE_OP_CLEAN) {
        file_cleaner.On_Registry_Clean_End(outcome, aborted);
        return;
    }
    // the end of the page's registry part, stopped or not; the page finishes the scan when
    // its disk tasks are done too
    if (job != ENGINE_OP_SCAN)
        return;
    file_cleaner.Set_Image_State(1760, file_cleaner.Get_Registry_Item_Found() ? 4 : 2);
    file_cleaner.On_Scan_Done();
}

LRESULT CVELDRegistryCleanerDlg::On_File_Scan_Report(WPARAM copy_only, LPARAM)
{
    // the report's record only: making the page here, at the scan's end, would hold the
    // window still; it is made when it is first shown, and shows the record then
    results.File_Report() = file_cleaner.Get_Report();
    results.Set_Url_Not_Removed(file_cleaner.Registry_Not_Removed());
    if (copy_only == 1)
        return 0;
    Make_Page(LATER_RESULTS);
    if (!Has_Page(ID_PAGE_REPORT))
        return 0;
    Hide_History();
    Show_Report_Page();
    results.Select_Tab(2);
    results.Show_File_Report();
    return 0;
}

// ---- the application manager page ----

void CVELDRegistryCleanerDlg::Show_App_Manager_Page()
{
    Show_Only(nullptr);
    // back from a clean uninstall the list is read again; from any other view it stays
    app_manager.Show_Loading(app_manager.Get_View_Mode() == CDialog_App_Manager::VIEW_UNINSTALLED);
    app_manager.ShowWindow(SW_SHOW);
    Note_Shown(ID_PAGE_APP_MANAGER);
}

LRESULT CVELDRegistryCleanerDlg::On_Uninstall_Done(WPARAM entry, LPARAM result)
{
    // a failed uninstall changes nothing; a success brings the page's leftovers prompt
    if (app_manager.m_hWnd)
        app_manager.On_Uninstall_Done(entry, result);
    return 0;
}

void CVELDRegistryCleanerDlg::Wait_For_App_Manager_Reader()
{
    if (HANDLE reader = app_manager.m_hWnd ? app_manager.Get_Reader_Handle() : nullptr)
        MessageWait::Wait_Handling_Sent(reader, 10000);
}
