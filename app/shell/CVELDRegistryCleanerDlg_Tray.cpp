// The main window's tray icon: made in the language of its menu, shown while the window
// hides in the tray, and its menu's commands.

#include "CVELDRegistryCleanerDlg.h"

#include <memory>
#include "resource.h"


void CVELDRegistryCleanerDlg::Remove_Tray_Icon()
{
    if (!tray_icon)
        return;
    tray_icon->RemoveIcon();
    tray_icon.reset();
    tray_language = -1;
}

void CVELDRegistryCleanerDlg::Language_Step(int language_number)
{
    if (hidden_start)
        return;
    PostMessage(WM_NCPAINT, 1, 0);
    if (tray_icon && tray_icon->IsAdded() && tray_language == language_number)
        return;
    Remove_Tray_Icon();
    auto icon_object = std::make_unique<CXTTrayIcon>();
    // a rebuilt icon stays as hidden as the one it replaces
    if (icon_object->Create(L"Quillmark Hivekeeper", this, IDR_MAINFRAME, Tray_Menu_Of(language_number),
                            ID_TRAY_SCAN, tray_hidden_on_return)) {
        icon_object->SetDefaultMenuItem(ID_TRAY_RESTORE, false);
        tray_icon = std::move(icon_object);
        tray_language = language_number;
    }
}

void CVELDRegistryCleanerDlg::Hide_Tray_If_Not_Kept()
{
    // with "Tray" 0 the icon goes once the window is back from the tray, not before
    if (tray_kept)
        return;
    tray_hidden_on_return = true;
    if (tray_icon)
        tray_icon->HideIcon();
}

void CVELDRegistryCleanerDlg::Hide_To_Tray()
{
    if (!tray_icon || !tray_icon->IsAdded())
        Language_Step(language ? language->Get_Current_Language() : 1);
    tray_hidden_on_return = false;
    if (tray_icon)
        tray_icon->ShowIcon();
    ShowWindow(SW_HIDE);
}

LRESULT CVELDRegistryCleanerDlg::On_Language_Changed(WPARAM language_number, LPARAM)
{
    Language_Step(static_cast<int>(language_number));
    return 0;
}

void CVELDRegistryCleanerDlg::OnWindowPosChanging(WINDOWPOS *position)
{
    if (hidden_start)
        position->flags &= ~SWP_SHOWWINDOW;
    else if (!tray_icon && !ending && m_hWnd && (position->flags & SWP_SHOWWINDOW))
        Language_Step(language ? language->Get_Current_Language() : 1);
    Default();
}

LRESULT CVELDRegistryCleanerDlg::On_Tray_Notify(WPARAM, LPARAM mouse)
{
    if (static_cast<UINT>(mouse) == WM_LBUTTONDBLCLK) {
        Hide_Tray_If_Not_Kept();
        ShowWindow(SW_MINIMIZE);
        ShowWindow(SW_SHOW);
    }
    return 0;
}

void CVELDRegistryCleanerDlg::On_Tray_Restore()
{
    ShowWindow(IsIconic() ? SW_RESTORE : SW_MINIMIZE);
}

void CVELDRegistryCleanerDlg::On_Tray_Scan()
{
    if (engine && engine->job != 0)
        return;
    Hide_Tray_If_Not_Kept();
    Make_Scan_Pages();
    mode = MODE_SCAN;
    ShowWindow(SW_SHOW);
    Show_Scan_Page();
    // as if the Scan tab were clicked: it asks for its page and becomes the selected one
    if (Has_Page(ID_PAGE_SCAN) && tabs[ID_PAGE_SCAN].m_hWnd)
        tabs[ID_PAGE_SCAN].SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

void CVELDRegistryCleanerDlg::On_Tray_Settings()
{
    if (engine && engine->job != 0)
        return;
    Hide_Tray_If_Not_Kept();
    ShowWindow(SW_SHOW);
    Open_Settings_General();
    Deselect_Tabs();
}

void CVELDRegistryCleanerDlg::On_Tray_Exit()
{
    On_External_Exit(0, 0);
}
