/*
 * Shows the stored history entries in a slightly transparent list and hands the clicked one to the
 * main window. Refresh reads the names into a vector and builds one row for each, keeping the
 * name's place in that vector as the row's data. Open_Entry goes back from row to place to name,
 * so the list and the names must change together.
 */
#include "CDialogHistory.h"

#include "ARegistry.h"
#include "History_Entries.h"
#include "Main_Window_Messages.h"
#include "scan_pages_ids.h"

namespace {
const UINT Open_History_Entry_Message = WM_OPEN_HISTORY_ENTRY;
const BYTE Pane_Opacity = 220;
}

BEGIN_MESSAGE_MAP(CDialogHistory, CDialog)
ON_NOTIFY(NM_CLICK, IDC_HISTORY_PANE_LIST, On_List_Click)
END_MESSAGE_MAP()

CDialogHistory::CDialogHistory(CWnd *parent) : CDialog(IDD_HISTORY_PANE, parent) {}

void CDialogHistory::DoDataExchange(CDataExchange *exchange)
{
    DDX_Control(exchange, IDC_HISTORY_PANE_LIST, list);
}

BOOL CDialogHistory::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, 0, Pane_Opacity, LWA_ALPHA);
    return TRUE;
}

void CDialogHistory::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    Refresh();
}

void CDialogHistory::Refresh()
{
    if (!History_Entries::Names(names))
        return;
    list.DeleteAllItems();
    for (size_t place = 0; place < names.size(); ++place) {
        // Each row goes in at the top, so the order turns round: of three names the last stands in
        // row 0 and carries place 2.
        const int row = list.InsertItem(0, names[place].c_str());
        list.SetItemData(row, static_cast<DWORD_PTR>(place));
    }
}

void CDialogHistory::Open_Entry(int index)
{
    // a click beside every entry would hand the main window a record of zeros
    if (index < 0 || index >= list.GetItemCount())
        return;
    // the entry the row stands for, as it is stored
    const size_t place = static_cast<size_t>(list.GetItemData(index));
    if (place >= names.size())
        return;
    AHistory_Counts *counts = AHistory_Counts::Read(names[place].c_str());
    CWnd *parent = GetParent();
    HWND target = m_pParentWnd ? m_pParentWnd->m_hWnd : (parent ? parent->m_hWnd : nullptr);
    // Once posted, the record belongs to the receiver; it is deleted here only when there is no
    // window or the post fails.
    if (!target || !::PostMessageW(target, Open_History_Entry_Message, reinterpret_cast<WPARAM>(counts), 0))
        delete counts;
}

void CDialogHistory::On_List_Click(NMHDR *header, LRESULT *result)
{
    Open_Entry(reinterpret_cast<NMITEMACTIVATE *>(header)->iItem);
    *result = 0;
}
