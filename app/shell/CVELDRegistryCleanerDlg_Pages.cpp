// The main window's pages: the one row each page is (its maker, mode, log line and tab), the
// making of a page when it is first wanted, the tabs that lead to them and the showing of one.

#include "CVELDRegistryCleanerDlg.h"

#include "CVELDRegistryCleanerDlg_Shared.h"
#include "resource.h"

const CVELDRegistryCleanerDlg::Page_Row *CVELDRegistryCleanerDlg::Row_Of(int page)
{
    static const Page_Row rows[] = {
        {ID_PAGE_SCAN, -1, MODE_SCAN, L"Scan", false, &CVELDRegistryCleanerDlg::Show_Scan_Page, IDC_TAB_SCAN, 25, 766,
         {{121, 122, 120, 134}, {771, 772, 770, 783}, {897, 898, 896, 899}, {1046, 1047, 1045, 1048}}},
        {ID_PAGE_BACKUP_RESTORE, LATER_BACKUP, MODE_BACKUP_RESTORE, L"BackUp Restore", false,
         &CVELDRegistryCleanerDlg::Show_Backup_Page, IDC_TAB_BACKUP, 475, 348,
         {{127, 128, 126, 136}, {777, 778, 776, 785}, {889, 890, 888, 891}, {1038, 1039, 1037, 1040}}},
        {ID_PAGE_APP_MANAGER, LATER_APP_MANAGER, MODE_APP_MANAGER, L"App Mamager", true,
         &CVELDRegistryCleanerDlg::Show_App_Manager_Page, IDC_TAB_APP_MANAGER, 325, 312,
         {{124, 125, 123, 135}, {774, 775, 773, 784}, {885, 886, 884, 887}, {1034, 1035, 1033, 1036}}},
        {ID_PAGE_FILE_SCANNER, LATER_FILE_CLEANER, MODE_FILE_SCANNER, L"File Scanner", false,
         &CVELDRegistryCleanerDlg::Show_File_Cleaner_Page, IDC_TAB_FILE_CLEANER, 175, 315,
         {{132, 133, 130, 131}, {781, 782, 779, 780}, {902, 903, 900, 901}, {1051, 1052, 1049, 1050}}},
        {ID_PAGE_REPORT, LATER_RESULTS, MODE_REPORT, L"Report", false, &CVELDRegistryCleanerDlg::Show_Report_Page,
         IDC_TAB_REPORT, 625, 316,
         {{118, 119, 117, 137}, {768, 769, 767, 786}, {893, 894, 892, 895}, {1042, 1043, 1041, 1044}}},
        // the settings page has a button of its own, not a tab
        {ID_PAGE_SETTINGS, LATER_SETTINGS, MODE_SETTINGS, L"Settings", false,
         &CVELDRegistryCleanerDlg::Show_Settings_From_Link, 0, 0, 0, {}},
    };
    for (const Page_Row &row : rows)
        if (row.page == page)
            return &row;
    return nullptr;
}

void CVELDRegistryCleanerDlg::Note_Shown(int page)
{
    const Page_Row *row = Row_Of(page);
    if (!row)
        return;
    mode = row->mode;
    if (row->log_text_first)
        Log(row->log_text, L"Go to state");
    else
        Log(L"Go to state", row->log_text);
}

const UINT *CVELDRegistryCleanerDlg::Tab_Images_Of(int language_number, int page)
{
    const Page_Row *row = Row_Of(page);
    if (!row || !row->tab)
        return nullptr;
    // 0 stands for the default language, English
    switch (language_number) {
    case 0:
    case 1:
        return row->faces[0];
    case 2:
    case 3:
    case 4:
        return row->faces[language_number - 1];
    default:
        return nullptr;
    }
}

CTabButton *CVELDRegistryCleanerDlg::Tab_Of_Page(int page)
{
    return page >= 0 && page < Tab_Count ? &tabs[page] : nullptr;
}

bool CVELDRegistryCleanerDlg::Has_Page(int page) const
{
    // the other pages join this build in later steps; until then their tabs stay off
    switch (page) {
    case ID_PAGE_SCAN:
        return scan_options.m_hWnd && scan_progress.m_hWnd;
    case ID_PAGE_REPORT:
        return results.m_hWnd != nullptr;
    case ID_PAGE_FILE_SCANNER:
        return file_cleaner.m_hWnd != nullptr;
    case ID_PAGE_SETTINGS:
        return settings && settings->m_hWnd != nullptr;
    case ID_PAGE_APP_MANAGER:
        return app_manager.m_hWnd != nullptr;
    case ID_PAGE_BACKUP_RESTORE:
        return backup_page.m_hWnd != nullptr;
    default:
        return false;
    }
}

bool CVELDRegistryCleanerDlg::Create_Scan_Page(CDialog &page)
{
    if (page.m_hWnd)
        return true;
    if (!page.Create(&page == &scan_options ? IDD_SCAN_OPTIONS : IDD_SCAN_PROGRESS, this))
        return false;
    page.SetWindowPos(nullptr, Page_Area.left, Page_Area.top, Page_Area.right - Page_Area.left,
                      Page_Area.bottom - Page_Area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    page.ShowWindow(SW_HIDE);
    // the page of every scan: its picture is ready before it first paints
    if (&page == &scan_progress)
        scan_progress.PrepareBackGround(scan_progress.m_hWnd);
    return true;
}

void CVELDRegistryCleanerDlg::Create_First_Pages()
{
    // A scheduled start shows its scan at once: the scan choice waits until it is asked
    // for, so that nothing stops the window from answering while the scan runs.
    if (mode == MODE_SCHEDULED_SCAN) {
        Create_Scan_Page(scan_progress);
        return;
    }
    // Any other start shows the scan choice; the scan page follows as soon as the window
    // shows, by a posted message, which comes before any input: no click and no job
    // finds it missing.
    Create_Scan_Page(scan_options);
    PostMessage(WM_MAKE_SCAN_PAGES);
}

void CVELDRegistryCleanerDlg::Make_Scan_Pages()
{
    if (!m_hWnd || scan_pages_tried)
        return;
    scan_pages_tried = true;
    Create_Scan_Page(scan_options);
    Create_Scan_Page(scan_progress);
    // a page that could not be made turns its tab off
    Enable_Navigation(navigation_on);
}

LRESULT CVELDRegistryCleanerDlg::On_Make_Scan_Pages(WPARAM, LPARAM)
{
    Make_Scan_Pages();
    return 0;
}

void CVELDRegistryCleanerDlg::Make_Page(Later_Page which)
{
    if (!m_hWnd || which < 0 || which >= LATER_COUNT || later_tried[which])
        return;
    later_tried[which] = true;
    auto place = [](CWnd &page) {
        page.SetWindowPos(nullptr, Page_Area.left, Page_Area.top, Page_Area.right - Page_Area.left,
                          Page_Area.bottom - Page_Area.top, SWP_NOZORDER | SWP_NOACTIVATE);
        page.ShowWindow(SW_HIDE);
    };
    switch (which) {
    case LATER_RESULTS:
        if (results.Create(IDD_SCAN_RESULTS, this))
            place(results);
        break;
    case LATER_FILE_CLEANER:
        if (file_cleaner.Create(IDD_FILE_CLEANER, this))
            place(file_cleaner);
        break;
    case LATER_BACKUP:
        if (backup_page.Create(IDD_BACKUP_RESTORE, this))
            place(backup_page);
        break;
    case LATER_HISTORY:
        if (history.Create(IDD_HISTORY_PANE, this))
            history.ShowWindow(SW_HIDE);
        break;
    case LATER_SETTINGS:
        Create_Settings_Page();
        break;
    case LATER_APP_MANAGER:
        if (app_manager.Create(this))
            place(app_manager);
        break;
    default:
        break;
    }
    // a page that could not be made turns its tab off
    Enable_Navigation(navigation_on);
}

void CVELDRegistryCleanerDlg::Make_Every_Page()
{
    Make_Scan_Pages();
    for (int which = 0; which < LATER_COUNT; ++which)
        Make_Page(static_cast<Later_Page>(which));
}

bool CVELDRegistryCleanerDlg::Can_Open(int page) const
{
    if (Has_Page(page))
        return true;
    const Page_Row *row = Row_Of(page);
    if (!row)
        return false;
    return row->made < 0 ? !scan_pages_tried : !later_tried[row->made];
}

void CVELDRegistryCleanerDlg::Show_Only(CWnd *page)
{
    CWnd *pages[] = {&scan_options, &scan_progress, &results,
                     &file_cleaner, &backup_page};
    if (page && page->m_hWnd)
        page->ShowWindow(SW_SHOW);
    for (CWnd *other : pages)
        if (other != page && other->m_hWnd)
            other->ShowWindow(SW_HIDE);
    Hide_Settings_Unless(page);
    if (page != &app_manager && app_manager.m_hWnd)
        app_manager.ShowWindow(SW_HIDE);
}

void CVELDRegistryCleanerDlg::Hide_History()
{
    if (history.m_hWnd)
        history.ShowWindow(SW_HIDE);
}

void CVELDRegistryCleanerDlg::Deselect_Tabs()
{
    for (CTabButton &tab : tabs)
        if (tab.m_hWnd)
            tab.Deselect();
}

void CVELDRegistryCleanerDlg::Enable_Navigation(bool enable)
{
    navigation_on = enable;
    for (int page = 0; page < Tab_Count; ++page)
        if (tabs[page].m_hWnd)
            tabs[page].EnableWindow(enable && Can_Open(page));
    if (CWnd *settings = GetDlgItem(IDC_MAIN_SETTINGS))
        settings->EnableWindow(enable && Can_Open(ID_PAGE_SETTINGS));
}

LRESULT CVELDRegistryCleanerDlg::On_Disable_Navigation(WPARAM, LPARAM)
{
    Enable_Navigation(false);
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_Enable_Navigation(WPARAM, LPARAM)
{
    Enable_Navigation(true);
    return 0;
}

void CVELDRegistryCleanerDlg::Show_Scan_Page()
{
    int state = scan_progress.Get_State();
    if (state == SCAN_PAGE_QUICK_DONE || state == SCAN_PAGE_CUSTOM_DONE) {
        // a result waiting to be repaired stays in view
        Show_Only(&scan_progress);
    } else {
        Hide_History();
        scan_progress.Set_Total(0);
        if (scan_progress.m_hWnd)
            scan_progress.Show_Last_Scan();
        Show_Only(&scan_options);
        if (tabs[ID_PAGE_SCAN].m_hWnd)
            tabs[ID_PAGE_SCAN].Select();
    }
    Note_Shown(ID_PAGE_SCAN);
}

void CVELDRegistryCleanerDlg::Show_Report_Page()
{
    Make_Page(LATER_RESULTS);
    if (!Has_Page(ID_PAGE_REPORT))
        return;
    results.Show_Current();
    results.Select_Tab(0);
    Show_Only(&results);
    Deselect_Tabs();
    if (tabs[ID_PAGE_REPORT].m_hWnd)
        tabs[ID_PAGE_REPORT].Select();
    Note_Shown(ID_PAGE_REPORT);
}

void CVELDRegistryCleanerDlg::Show_Settings_Page()
{
    Make_Page(LATER_SETTINGS);
    if (!Has_Page(ID_PAGE_SETTINGS))
        return;
    Hide_History();
    settings->Fill_Ignore_List();
    Show_Only(settings.get());
    Note_Shown(ID_PAGE_SETTINGS);
}

void CVELDRegistryCleanerDlg::Go_To_Page(int page)
{
    const Page_Row *row = Row_Of(page);
    if (!row)
        return;
    if (row->made < 0)
        Make_Scan_Pages();
    else
        Make_Page(static_cast<Later_Page>(row->made));
    if (Has_Page(page))
        (this->*row->show)();
}
