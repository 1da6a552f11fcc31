#pragma once
// An owner-drawn push button with an icon, a text colour and a style value; clicks reach
// the parent as WM_COMMAND with the control id, as for any button.

#include "CButton.h"

class CXTButton : public CButton {
public:
    CXTButton() = default;
    ~CXTButton() override;

    bool SetIcon(CSize size, HICON icon, HICON hotIcon = nullptr, bool redraw = true);
    DWORD SetXButtonStyle(DWORD style, bool redraw = true);
    DWORD GetXButtonStyle() const { return m_style; }
    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_textColour; }

    void DrawItem(LPDRAWITEMSTRUCT draw) override;

protected:
    void PreSubclassWindow() override;

    CSize m_iconSize;
    HICON m_icon = nullptr;
    HICON m_hotIcon = nullptr;
    DWORD m_style = 0;
    COLORREF m_textColour = ::GetSysColor(COLOR_BTNTEXT);
};
