/*
 * Wraps the system's EDIT window class, with each operation after creation sent as one message.
 */
#pragma once
// An edit control.

#include "CWnd.h"

class CEdit : public CWnd {
public:
    bool Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
    {
        return CWnd::Create(L"EDIT", L"", style, rect, parent, id);
    }
    // SetSel(0, -1) selects all the text; a start of -1 removes the selection.
    void SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
    void SetLimitText(UINT limit) { SendMessage(EM_SETLIMITTEXT, limit); }
    // TRUE lets the user undo the replacement.
    void ReplaceSel(const wchar_t *text) { SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text)); }
    bool SetReadOnly(bool readOnly = true) { return SendMessage(EM_SETREADONLY, readOnly) != 0; }
};
