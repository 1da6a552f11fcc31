// The file cleaner page's tips over its buttons and its clicks: the ticks in the lists, the
// report and the settings link.

#include "CFileScannerDialog.h"

#include "AsLanguage_Manager.h"
#include "filecleaner_ids.h"
#include "Text_Ids.h"

#include <commctrl.h>
#include <windowsx.h>

// Shows a help tip when the mouse enters one of four buttons, flips ticks in two lists, and passes
// the report and settings requests to the parent window. Mouse moves are caught here, before
// dispatch, because they are addressed to the button under the pointer and not to the page. The
// tip state lives in tip_button, which keeps one stay over a button from showing the tip again and
// again. A click changes ticks only near a list's left edge.
BOOL CFileScannerDialog::PreTranslateMessage(MSG *message)
{
    if (message->message == WM_MOUSEMOVE && message->wParam == 0)
        Show_Tip(message->hwnd, CPoint(GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)));
    return CDialog::PreTranslateMessage(message);
}

void CFileScannerDialog::Show_Tip(HWND window, CPoint point)
{
    if ((view != VIEW_FILES_TO_FIND && view != VIEW_EXCLUSIONS) || !window || !tip.m_hWnd || !language)
        return;
    const int id = ::GetDlgCtrlID(window);
    // Moving onto any other control forgets the last button, so coming back to it shows the tip
    // again.
    if (::GetParent(window) != m_hWnd || (id != 462 && id != 464 && id != 1355 && id != 1356)) {
        tip_button = nullptr;
        return;
    }
    // once per entry into the button: the tip hides itself when the mouse leaves it
    if (window == tip_button && tip.IsWindowVisible())
        return;
    std::wstring text;
    if (id == 1356)
        text = view == VIEW_FILES_TO_FIND ? language->Get_String(Text_Id::Click_On_The_Extension_File) : L"";
    else if (id == 1355)
        text = language->Get_String(Text_Id::Add_New_Extension_Files_And);
    else if (id == 462)
        text = language->Get_String(Text_Id::Add_Specific_Files_That_You);
    else
        text = language->Get_String(Text_Id::Add_Specific_Folders_That_You);
    CRect rect;
    ::GetWindowRect(window, &rect);
    // The rectangle comes in screen coordinates and the point in the button's own; both are
    // brought to the page's. For a button at (170, 293), a mouse at (5, 4) becomes (175, 297).
    ScreenToClient(&rect);
    ::MapWindowPoints(window, m_hWnd, &point, 1);
    tip.SetTipText(L"", text.c_str());
    tip.SetMargins(CSize(5, 5));
    tip.ShowTipWindow(rect, point, 4, 0, 0, false, true);
    tip_button = window;
}

void CFileScannerDialog::Toggle_Row(CListCtrlStyled &list, int row)
{
    list.SetTicked(row, !list.IsTicked(row));
}

void CFileScannerDialog::On_Points_Click(NMHDR *header, LRESULT *result)
{
    *result = 0;
    // The 14-pixel tick image lies within the first 17 pixels, x from 0 to 16; a click further
    // right leaves the tick alone.
    auto *click = reinterpret_cast<NMITEMACTIVATE *>(header);
    // below the last row the click names no row; toggling "row -1" would toggle them all
    if (click->ptAction.x > 16 || click->iItem < 0 || click->iItem >= points.GetItemCount())
        return;
    Toggle_Row(points, click->iItem);
}

void CFileScannerDialog::On_Results_Click(NMHDR *header, LRESULT *result)
{
    *result = 0;
    auto *click = reinterpret_cast<NMITEMACTIVATE *>(header);
    if (click->ptAction.x > 16)
        return;
    // Selected rows flip together, each from its own state: ticked, unticked, ticked becomes
    // unticked, ticked, unticked. The selection is then emptied, so the next click does not flip
    // them again.
    if (!results.m_selectedRows.empty()) {
        for (int row : results.m_selectedRows)
            if (row >= 0 && row < results.GetItemCount())
                Toggle_Row(results, row);
        results.m_selectedRows.clear();
        return;
    }
    if (click->iItem < 0 || click->iItem >= results.GetItemCount())
        return;
    Toggle_Row(results, click->iItem);
}

// Handled without effect: the first press has already flipped the tick through NM_CLICK.
void CFileScannerDialog::On_Points_Double_Click(NMHDR *, LRESULT *result)
{
    *result = 0;
}

void CFileScannerDialog::On_Show_Report()
{
    Post_Parent(PARENT_FILE_SCAN_REPORT, 0, 0);
}

void CFileScannerDialog::On_Settings_Link()
{
    // Sent, not posted: the parent has handled the page change when this returns.
    if (CWnd *parent = GetParent())
        parent->SendMessage(PARENT_GO_TO_PAGE, ID_PAGE_SETTINGS, 0);
}
