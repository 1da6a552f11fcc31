#include "CReportInfoDetails.h"

#include "Dialog_Place.h"
#include "resource.h"

#include <richedit.h>

CReportInfoDetails::CReportInfoDetails(CWnd *parent) : CDialog(IDD_REPORT_INFO, parent)
{
    // the template's rich edit needs its class before the dialog is made
    static HMODULE rich_edit = ::LoadLibraryExW(L"riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    (void)rich_edit;
}

BOOL CReportInfoDetails::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!caption.empty())
        ::SetWindowTextW(m_hWnd, caption.c_str());
    HWND edit = ::GetDlgItem(m_hWnd, IDC_REPORT_INFO_TEXT);
    if (edit) {
        // the log easily passes the rich edit's default 32K limit
        ::SendMessageW(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
        ::SetWindowTextW(edit, shown_text.c_str());
    }
    Dialog_Place::Centre_On_Owner(m_hWnd);
    return TRUE;
}
