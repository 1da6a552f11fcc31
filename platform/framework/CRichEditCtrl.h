#pragma once
// A rich edit control (the version 2 class); AfxInitRichEdit2 loads its library before a
// dialog template that holds one is made.

#include "CWnd.h"

#include <richedit.h>

bool AfxInitRichEdit2();

class CRichEditCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
    {
        return AfxInitRichEdit2() && CWnd::Create(RICHEDIT_CLASSW, L"", style, rect, parent, id);
    }
    void SetSel(long start, long end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
    void ReplaceSel(const wchar_t *text, bool undo = false) { SendMessage(EM_REPLACESEL, undo, reinterpret_cast<LPARAM>(text)); }
    bool SetReadOnly(bool readOnly = true) { return SendMessage(EM_SETREADONLY, readOnly) != 0; }
    void LimitText(long limit = 0) { SendMessage(EM_EXLIMITTEXT, 0, limit); }
    // system: the window colour; otherwise `colour`
    COLORREF SetBackgroundColor(bool system, COLORREF colour)
    {
        return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, system, colour));
    }
    DWORD SetEventMask(DWORD mask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, mask)); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
};
