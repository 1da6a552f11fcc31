/*
 * Moves two texts between a dialog's edit boxes and its public strings, and centres the dialog on
 * its owner when it opens.
 */
#include "CAddExtention.h"

#include "Dialog_Place.h"
#include "resource.h"

CAddExtention::CAddExtention(CWnd *parent) : CDialog(IDD_ADD_EXTENSION, parent) {}

void CAddExtention::DoDataExchange(CDataExchange *exchange)
{
    DDX_Text(exchange, IDC_EXTENSION_EDIT, m_extension);
    DDX_Text(exchange, IDC_DESCRIPTION_EDIT, m_description);
}

BOOL CAddExtention::OnInitDialog()
{
    BOOL focus = CDialog::OnInitDialog();
    Dialog_Place::Centre_On_Owner(m_hWnd);
    return focus;
}
