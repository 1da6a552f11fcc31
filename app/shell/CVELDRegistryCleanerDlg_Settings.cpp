// The main dialog's side of the settings page: creating it, showing it from the Settings
// button, the tray and the "settings." links.

#include "CVELDRegistryCleanerDlg.h"

#include "CVELDRegistryCleanerDlg_Shared.h"
#include "resource.h"

void CVELDRegistryCleanerDlg::Create_Settings_Page()
{
    settings = std::make_unique<CDialogSettings>(language, engine, this);
    if (!settings->Create(this)) {
        settings.reset();
        return;
    }
    settings->SetWindowPos(nullptr, Page_Area.left, Page_Area.top, Page_Area.right - Page_Area.left,
                           Page_Area.bottom - Page_Area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    settings->ShowWindow(SW_HIDE);
    // the page never reads the two modes itself: its buttons show what this dialog read
    ::CheckRadioButton(settings->m_hWnd, IDC_SET_CLOSE_EXIT, IDC_SET_CLOSE_TRAY,
                       close_to_tray ? IDC_SET_CLOSE_TRAY : IDC_SET_CLOSE_EXIT);
    ::CheckRadioButton(settings->m_hWnd, IDC_SET_MINIMIZE_TRAY, IDC_SET_MINIMIZE_TASKBAR,
                       minimize_to_tray ? IDC_SET_MINIMIZE_TRAY : IDC_SET_MINIMIZE_TASKBAR);
}

void CVELDRegistryCleanerDlg::Hide_Settings_Unless(CWnd *page)
{
    if (settings && settings.get() != page && settings->m_hWnd)
        settings->ShowWindow(SW_HIDE);
}

void CVELDRegistryCleanerDlg::Open_Settings_General()
{
    Make_Page(LATER_SETTINGS);
    if (!Has_Page(ID_PAGE_SETTINGS))
        return;
    Show_Settings_Page();
    settings->Show_General_Tab();
}

void CVELDRegistryCleanerDlg::Show_Settings_From_Link()
{
    if (!Has_Page(ID_PAGE_SETTINGS))
        return;
    Deselect_Tabs();
    for (CTabButton &tab : tabs)
        if (tab.m_hWnd)
            tab.Invalidate(TRUE);
    // opening the page from a link shows the schedule as it is and changes nothing
    settings->Show_Current_Schedule();
    Show_Settings_Page();
}

void CVELDRegistryCleanerDlg::On_Settings_Button()
{
    Deselect_Tabs();
    Open_Settings_General();
}
