// The General view's options on the settings page: the close and minimise modes, the start
// with Windows, the update check and the language, each stored as it is chosen.

#include "CDialogSettings.h"

#include "Settings_Messages.h"
#include "Settings_Store.h"
#include "StartupFunctions.h"
#include "resource.h"
#include "Text_Ids.h"

namespace {
// a setting could not be stored
const int TEXT_NOT_STORED = Text_Id::The_Setting_Could_Not_Be;
}

void CDialogSettings::On_Close_Mode(UINT id)
{
    struct Choice {
        UINT id;
        Product_Settings::Setting value;
        DWORD stored;
        WPARAM which;
    };
    const Choice choices[] = {{IDC_SET_CLOSE_EXIT, Product_Settings::Close_Mode, 0, 0},
                              {IDC_SET_CLOSE_TRAY, Product_Settings::Close_Mode, 1, 0},
                              {IDC_SET_MINIMIZE_TASKBAR, Product_Settings::Minimize_Mode, 0, 1},
                              {IDC_SET_MINIMIZE_TRAY, Product_Settings::Minimize_Mode, 1, 1}};
    for (const Choice &choice : choices) {
        if (choice.id != id)
            continue;
        Tell_Unless_Stored(Settings_Store::Write_Option(choice.value, choice.stored));
        // the main dialog applies the mode for this run even when it could not be stored
        if (CWnd *parent = GetParent())
            parent->PostMessage(WM_SETTINGS_CLOSE_MODE_CHANGED, choice.which, choice.stored);
    }
}

void CDialogSettings::On_Autorun()
{
    bool checked = ::IsDlgButtonChecked(m_hWnd, IDC_SET_AUTORUN) == BST_CHECKED;
    Tell_Unless_Stored(Settings_Store::Write_Option(Product_Settings::Autorun, checked ? 1 : 0));
    Apply_Autorun();
}

void CDialogSettings::Apply_Autorun()
{
    if (Settings_Store::Apply_Autorun(Settings_Store::Program_Path()))
        ::CheckDlgButton(m_hWnd, IDC_SET_AUTORUN, BST_CHECKED);
}

void CDialogSettings::On_Auto_Update()
{
    bool checked = ::IsDlgButtonChecked(m_hWnd, IDC_SET_AUTO_UPDATE) == BST_CHECKED;
    Tell_Unless_Stored(WriteUpdateAutoCheck(checked ? 1 : 0) == ERROR_SUCCESS);
}

void CDialogSettings::On_Prompt_Update()
{
    Tell_Unless_Stored(Settings_Store::Write_Option(Product_Settings::Update_Prompt_User,
                                                    ::IsDlgButtonChecked(m_hWnd, IDC_SET_PROMPT_UPDATE)));
}

void CDialogSettings::Tell_Unless_Stored(bool stored)
{
    // a choice kept for this run only would be gone at the next start, unsaid
    if (!stored)
        Show_Box(Text(TEXT_NOT_STORED), MB_OK | MB_ICONWARNING);
}

void CDialogSettings::On_Autorun_Label()
{
    bool checked = ::IsDlgButtonChecked(m_hWnd, IDC_SET_AUTORUN) == BST_CHECKED;
    ::CheckDlgButton(m_hWnd, IDC_SET_AUTORUN, checked ? BST_UNCHECKED : BST_CHECKED);
    On_Autorun();
}

void CDialogSettings::On_Auto_Update_Label()
{
    bool checked = ::IsDlgButtonChecked(m_hWnd, IDC_SET_AUTO_UPDATE) == BST_CHECKED;
    ::CheckDlgButton(m_hWnd, IDC_SET_AUTO_UPDATE, checked ? BST_UNCHECKED : BST_CHECKED);
    On_Auto_Update();
}

void CDialogSettings::On_Language()
{
    int selected = language_combo.GetCurSel();
    if (selected < 0 || !language)
        return;
    CString name;
    language_combo.GetLBText(selected, name);
    int id = Settings_Store::Language_Of_Name(name.GetString());
    language->Set_Language(id);
    // the language manager stores the choice itself: what it left there is what the next start takes
    Tell_Unless_Stored(Settings_Store::Read_Option(Product_Settings::Language) == static_cast<unsigned long>(id));
    Show_General();
    if (CWnd *parent = GetParent())
        parent->PostMessage(WM_SETTINGS_LANGUAGE_CHANGED, static_cast<WPARAM>(id), 0);
    Repaint_Page();
}
