#pragma once
// A small pop-up with a title line and a text, shown beside a control while the mouse
// stays over it.

#include "CWnd.h"

class CXTTipWindow : public CWnd {
public:
    CXTTipWindow() = default;
    ~CXTTipWindow() override;

    bool Create(CWnd *parent);
    void SetTipText(const wchar_t *title, const wchar_t *text);
    void SetMargins(CSize margins) { m_margins = margins; }
    // rect and point in the parent's client coordinates; the tip hides when the mouse
    // leaves rect, or after elapse ms when that is not 0
    bool ShowTipWindow(const CRect &rect, const CPoint &point, DWORD style = 0, UINT delay = 0, UINT elapse = 0,
                       bool center = false, bool showTitle = true);
    void HideTipWindow();
    const CString &GetTitle() const { return m_title; }
    const CString &GetText() const { return m_text; }

protected:
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;

private:
    CSize Measure(HDC dc) const;

    CWnd *m_parent = nullptr;
    CString m_title;
    CString m_text;
    CSize m_margins = CSize(4, 4);
    CRect m_hover;  // screen coordinates
    bool m_showTitle = true;
    CFont m_font;
    CFont m_titleFont;
};
