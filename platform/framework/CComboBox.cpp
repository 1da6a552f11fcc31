/*
 * Copies an item's text into a CString, asking for its length first; an index without an item
 * leaves the string empty.
 */
#include "CComboBox.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

void CComboBox::GetLBText(int index, CString &text) const
{
    int length = GetLBTextLen(index);
    if (length == CB_ERR) {
        text.Empty();
        return;
    }
    // One more character for the terminating null that CB_GETLBTEXT writes.
    wchar_t *buffer = text.GetBuffer(length + 1);
    int got = static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    text.ReleaseBuffer(got == CB_ERR ? 0 : got);
}
