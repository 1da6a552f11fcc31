/*
 * Reads item text and routes the owner-draw notifications of a list box to the virtual DrawItem,
 * MeasureItem and CompareItem.
 */
#include "CListBox.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

void CListBox::GetText(int index, CString &text) const
{
    int length = static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
    // LB_ERR is negative, so a bad index gives an empty string.
    if (length < 0) {
        text.Empty();
        return;
    }
    // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, hence the extra character.
    wchar_t *buffer = text.GetBuffer(length + 1);
    SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    text.ReleaseBuffer();
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *result = TRUE;
        return TRUE;
    case WM_MEASUREITEM:
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        *result = TRUE;
        return TRUE;
    // Sent for sorted owner-drawn lists without strings; the result, -1, 0 or 1, decides the
    // order.
    case WM_COMPAREITEM:
        *result = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        return TRUE;
    default:
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    }
}
