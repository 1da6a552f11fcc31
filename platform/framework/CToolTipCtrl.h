#pragma once
// A tooltip control over the tools of one window. The window relays its mouse messages
// (RelayEvent from PreTranslateMessage); a new text means a new tool or UpdateTipText.

#include "CWnd.h"

class CToolTipCtrl : public CWnd {
public:
    bool Create(CWnd *parent, DWORD style = 0);
    // the tool is the control's window; false when it could not be added
    bool AddTool(CWnd *tool, const wchar_t *text);
    void DelTool(CWnd *tool);
    void UpdateTipText(const wchar_t *text, CWnd *tool);
    CString GetText(CWnd *tool) const;
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
    void Activate(bool active) { SendMessage(TTM_ACTIVATE, active); }
    void RelayEvent(MSG *message) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message)); }
    int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }

private:
    TOOLINFOW Tool(CWnd *tool, const wchar_t *text) const;
};
