// The main window's update check: at the start when the user asked for it, from the Update
// button, and the end of the program for a download the user accepted.

#include "CVELDRegistryCleanerDlg.h"

#include "CVELDRegistryCleanerDlg_Shared.h"
#include "Update_Check_Window.h"
#include "resource.h"

void CVELDRegistryCleanerDlg::End_For_Update()
{
    Log(L"Exit", L"Update download");
    End_Main_Dialog();
    ending = true;
}

void CVELDRegistryCleanerDlg::Check_For_Update(bool automatic)
{
    // a running repair or backup is stopped at its next check and waited for, never killed
    Update_Check_Window check(language, [this] { return Stop_Engine(); }, [this] { End_For_Update(); });
    check.Run(automatic);
}

void CVELDRegistryCleanerDlg::Run_Update_Button()
{
    if (ending)
        return;
    Update_Check_Window check(language, [this] { return Stop_Engine(); }, [this] { End_For_Update(); });
    check.Run_From_Button();
}

LRESULT CVELDRegistryCleanerDlg::On_Auto_Update_Changed(WPARAM flag, LPARAM)
{
    // the settings page's box follows the flag
    if (settings && settings->m_hWnd)
        ::CheckDlgButton(settings->m_hWnd, IDC_SET_AUTO_UPDATE, flag ? BST_CHECKED : BST_UNCHECKED);
    return 0;
}
