/*
 * Shows the common file dialog with its button and label texts taken from the language manager,
 * which the caller owns and must keep alive until the dialog has been initialised.
 */
#include "CFileDialogLocalized.h"

#include "AsLanguage_Manager.h"

CFileDialogLocalized::CFileDialogLocalized(AsLanguage_Manager *language_, bool openFileDialog,
                                           const wchar_t *defaultExtension, const wchar_t *fileName, DWORD flags,
                                           const wchar_t *filter, CWnd *parent)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parent), language(language_)
{
}

BOOL CFileDialogLocalized::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    // this object is the inner template: the common dialog's own controls are its parent's
    HWND dialog = ::GetParent(m_hWnd);
    // With no language manager or no parent window, the dialog keeps the texts it already has.
    if (!language || !dialog)
        return TRUE;
    const struct {
        int control, text;
    } texts[] = {{IDOK, 14}, {IDCANCEL, 380}, {1090, 12}, {1089, 13}};
    for (const auto &text : texts)
        ::SetDlgItemTextW(dialog, text.control, language->Get_String(text.text));
    return TRUE;
}
