#include "CAddExtention.h"

#include "resource.h"

CAddExtention::CAddExtention(CWnd *parent) : CDialog(IDD_ADD_EXTENSION, parent) {}

void CAddExtention::DoDataExchange(CDataExchange *exchange)
{
    DDX_Text(exchange, IDC_EXTENSION_EDIT, m_extension);
    DDX_Text(exchange, IDC_DESCRIPTION_EDIT, m_description);
}
