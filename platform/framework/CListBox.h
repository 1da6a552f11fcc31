/*
 * Wraps the system's list box by sending LB_ messages to the window; the items, their data and the
 * selection live in the control, not in this object. Item indexes start at zero, and the control's
 * LB_ERR (-1) and LB_ERRSPACE (-2) come back unchanged as ints. The virtual item calls work the
 * other way: the control asks, and a derived list answers.
 */
#pragma once
// A list box; an owner-drawn one paints, measures and orders its items through the
// virtual DrawItem, MeasureItem and CompareItem.

#include "CWnd.h"

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    bool Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
    {
        return CWnd::Create(L"LISTBOX", L"", style, rect, parent, id);
    }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int AddString(const wchar_t *text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // Puts the text at the index even in a list with LBS_SORT, where AddString would sort it;
    // index -1 appends.
    int InsertString(int index, const wchar_t *text)
    {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // Index -1 clears the selection; the control then answers LB_ERR although nothing failed.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    void GetText(int index, CString &text) const;
    // A stored value of -1 can't be told from LB_ERR.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data)
    {
        return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    int GetItemHeight(int index) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    // The height travels in the low 16 bits. The index counts only with LBS_OWNERDRAWVARIABLE;
    // otherwise it must be 0 and the height goes for all items.
    int SetItemHeight(int index, UINT height)
    {
        return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(height, 0)));
    }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }

    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    // unsorted unless a derived list says otherwise
    virtual int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
};
