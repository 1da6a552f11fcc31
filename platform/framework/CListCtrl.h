/*
 * Wraps the list-view control by sending LVM_ messages; rows, columns, check marks and colours
 * live in the control, so this object holds no copy that could go stale. Calls address a row by
 * its zero-based index, which shifts when rows are inserted, deleted or sorted; the item data
 * moves with its row and is the steadier link to a caller's record. For owner drawing,
 * OnChildNotify leads back into the virtual DrawItem and MeasureItem.
 */
#pragma once
// A list-view control with the calls the styled lists use.

#include "CHeaderCtrl.h"
#include "CImageList.h"

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    bool Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
    {
        return CWnd::Create(WC_LISTVIEWW, L"", style, rect, parent, id);
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    int InsertColumn(int index, const wchar_t *heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    bool DeleteColumn(int index) { return SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(index)) != 0; }
    int GetColumnWidth(int index) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index))); }
    // The width travels in the low 16 bits, so it must fit a short; LVSCW_AUTOSIZE also passes
    // this way.
    bool SetColumnWidth(int index, int width)
    {
        return SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(width, 0)) != 0;
    }
    int InsertItem(int index, const wchar_t *text, int image = -1);
    // Returns the index the row really got, or -1 on failure. In a sorted list it can differ from
    // iItem, so use the result for later calls on the row.
    int InsertItem(const LVITEMW *item)
    {
        return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
    }
    bool SetItemText(int index, int subItem, const wchar_t *text);
    CString GetItemText(int index, int subItem) const;
    // The record's iItem and iSubItem choose the cell and its mask the fields to change.
    bool SetItem(const LVITEMW *item) { return SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)) != 0; }
    // Set mask, iItem and iSubItem first; for text, pszText and cchTextMax must describe a buffer
    // as well.
    bool GetItem(LVITEMW *item) const { return SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)) != 0; }
    bool SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const
    {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
    }
    bool SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    // The search begins after start, so -1 includes the first row. To walk the selection, pass
    // LVNI_SELECTED and feed each result back in until -1 comes.
    int GetNextItem(int start, int flags) const
    {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
    }
    // Later rows move up by one, so a loop that deletes several should run from the highest index
    // down.
    bool DeleteItem(int index) { return SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index)) != 0; }
    bool DeleteAllItems() { return SendMessage(LVM_DELETEALLITEMS) != 0; }
    // With partial true, a row that already shows in part isn't scrolled.
    bool EnsureVisible(int index, bool partial) { return SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partial) != 0; }
    // The zero mask replaces the whole set of extended styles. To add one, combine it with
    // GetExtendedStyle first.
    DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // the list stays the CImageList's: the control never destroys it, so one image list
    // may serve several lists and goes once, with its owner
    HIMAGELIST SetImageList(CImageList *list, int type)
    {
        // Without this style the control would destroy its image lists along with its own window.
        ModifyStyle(0, LVS_SHAREIMAGELISTS);
        // Hands back the list that was set before, or null; a null argument takes the current one
        // away.
        return reinterpret_cast<HIMAGELIST>(
            SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr)));
    }
    // the check box of a list with LVS_EX_CHECKBOXES
    bool GetCheck(int index) const { return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
    // State image 2 is the checked box and 1 the empty one, kept in bits 12 to 15. Checked is
    // 0x2000: GetCheck shifts it to 2, subtracts 1 and gets 1. Unchecked gives 0, and a row
    // without a state image wraps round to a huge value, so both read as false.
    bool SetCheck(int index, bool check = true)
    {
        return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    bool GetItemRect(int index, RECT *rect, UINT code) const
    {
        // The control reads the wanted part, such as LVIR_BOUNDS, from left before it overwrites
        // the rectangle with the answer.
        rect->left = static_cast<LONG>(code);
        return SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != 0;
    }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    // Counts only rows that fit whole in list or report view; in the icon views it is the total
    // number of items.
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    int GetSelectedCount() const { return static_cast<int>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // The caller fills in info->pt in client coordinates; -1 means no item is there.
    int HitTest(LVHITTESTINFO *info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    // The compare function gets the item data of two rows, not their indexes, with data as its
    // third argument, so set the item data before sorting.
    bool SortItems(PFNLVCOMPARE compare, DWORD_PTR data)
    {
        return SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)) != 0;
    }
    COLORREF SetBkColor(COLORREF colour) { return static_cast<COLORREF>(SendMessage(LVM_SETBKCOLOR, 0, colour)); }
    COLORREF SetTextBkColor(COLORREF colour) { return static_cast<COLORREF>(SendMessage(LVM_SETTEXTBKCOLOR, 0, colour)); }
    COLORREF SetTextColor(COLORREF colour) { return static_cast<COLORREF>(SendMessage(LVM_SETTEXTCOLOR, 0, colour)); }
    CHeaderCtrl *GetHeaderCtrl() const;
    // the next item from after `start` (-1: from the top) that the search finds, or -1
    int FindItem(const LVFINDINFOW *find, int start = -1) const
    {
        return static_cast<int>(SendMessage(LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find)));
    }
    // column->mask chooses what is read; for the heading, the caller also supplies a buffer and
    // its size.
    bool GetColumn(int index, LVCOLUMNW *column) const
    {
        return SendMessage(LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)) != 0;
    }
    bool SetColumn(int index, const LVCOLUMNW *column)
    {
        return SendMessage(LVM_SETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)) != 0;
    }
    bool Update(int index) { return SendMessage(LVM_UPDATE, static_cast<WPARAM>(index)) != 0; }
    // Only marks the rows from first to last for repainting; they are drawn at the next WM_PAINT.
    bool RedrawItems(int first, int last) { return SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last) != 0; }

    // Does nothing by default, so a list with LVS_OWNERDRAWFIXED must override it for its rows to
    // show.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
};
