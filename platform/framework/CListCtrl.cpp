/*
 * Fills the LVCOLUMNW and LVITEMW records that the list-view messages take, and passes owner-draw
 * notifications on to the virtual DrawItem and MeasureItem. Records start zeroed, and where a
 * message reads a mask, only the fields named in it count. Text insertion and item data build on
 * the record calls InsertItem, SetItem and GetItem.
 */
#include "CListCtrl.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

int CListCtrl::InsertColumn(int index, const wchar_t *heading, int format, int width, int subItem)
{
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.fmt = format;
    column.pszText = const_cast<wchar_t *>(heading);
    // -1 stands for "not given": the mask bit stays off, so the control picks its own default
    // instead of reading cx.
    if (width != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = width;
    }
    if (subItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = subItem;
    }
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
}

int CListCtrl::InsertItem(int index, const wchar_t *text, int image)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<wchar_t *>(text);
    if (image != -1) {
        item.mask |= LVIF_IMAGE;
        item.iImage = image;
    }
    return InsertItem(&item);
}

bool CListCtrl::SetItemText(int index, int subItem, const wchar_t *text)
{
    // This message takes the row from wParam and needs no mask, so only the column and the text
    // are filled in.
    LVITEMW item = {};
    item.iSubItem = subItem;
    item.pszText = const_cast<wchar_t *>(text);
    return SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    // grow until the text fits, as the control gives no length
    for (int size = 256;; size *= 2) {
        CString text;
        LVITEMW item = {};
        item.iSubItem = subItem;
        item.cchTextMax = size;
        item.pszText = text.GetBuffer(size);
        int length = static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
        // Cuts the string from the full buffer back to the characters that were copied.
        text.ReleaseBuffer(length);
        // A result of size - 1 may be a cut text, so it is read again. With 300 characters the
        // first pass gives 255, equal to 256 - 1; the second has room for 511 and gives 300, which
        // ends the loop. At 65536 the text is returned even if cut.
        if (length < size - 1 || size >= 65536)
            return text;
    }
}

// Changes just the state bits set in mask; index -1 applies the change to all items.
bool CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEMW item = {};
    item.state = state;
    item.stateMask = mask;
    return SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
}

bool CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // The result isn't checked: for a row that doesn't exist, lParam keeps its zero, so 0 means
    // either no such row or no data.
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}

CHeaderCtrl *CListCtrl::GetHeaderCtrl() const
{
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    return header ? static_cast<CHeaderCtrl *>(FromHandle(header)) : nullptr;
}

// Returning TRUE marks the message as handled, with the answer for the sender in *result; other
// messages go on to CWnd.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *result = TRUE;
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}
