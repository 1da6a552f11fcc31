/*
 * Draws a push button itself: frame, icon, caption, then focus rectangle. PreSubclassWindow makes
 * the window owner-drawn, and the setters store their value and ask for a repaint only once a
 * window exists, so they can be called before creation.
 */
#include "CXTButton.h"

CXTButton::~CXTButton() = default;

void CXTButton::PreSubclassWindow()
{
    // keep every style bit but the button type
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (GetStyle() & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_OWNERDRAW);
}

bool CXTButton::SetIcon(CSize size, HICON icon, HICON hotIcon, bool redraw)
{
    m_iconSize = size;
    m_icon = icon;
    m_hotIcon = hotIcon;
    if (redraw && m_hWnd)
        Invalidate();
    return true;
}

DWORD CXTButton::SetXButtonStyle(DWORD style, bool redraw)
{
    DWORD old = m_style;
    m_style = style;
    if (redraw && m_hWnd)
        Invalidate();
    return old;
}

void CXTButton::SetTextColor(COLORREF colour)
{
    m_textColour = colour;
    if (m_hWnd)
        Invalidate();
}

void CXTButton::DrawItem(LPDRAWITEMSTRUCT draw)
{
    CDC *dc = CDC::FromHandle(draw->hDC);
    CRect rect(draw->rcItem);
    bool pressed = (draw->itemState & ODS_SELECTED) != 0;
    bool disabled = (draw->itemState & ODS_DISABLED) != 0;
    ::DrawFrameControl(draw->hDC, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    CRect content = rect;
    content.DeflateRect(4, 2);
    // The content moves with the pressed frame, by one pixel right and down.
    if (pressed)
        content.OffsetRect(1, 1);
    if (m_icon) {
        // Centres the icon: with 20 pixels of content height and a 16 pixel icon it starts 2 below
        // the top.
        int y = content.top + (content.Height() - m_iconSize.cy) / 2;
        ::DrawIconEx(draw->hDC, content.left, y, m_icon, m_iconSize.cx, m_iconSize.cy, 0, nullptr, DI_NORMAL);
        // The caption gets what is left after the icon and a gap of 4 pixels.
        content.left += m_iconSize.cx + 4;
    }
    CString text = GetWindowText();
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(disabled ? ::GetSysColor(COLOR_GRAYTEXT) : m_textColour);
    // An owner-drawn button gets a device context without its own font, so the control's font is
    // selected for the caption and the old one put back afterwards.
    HGDIOBJ old = ::SelectObject(draw->hDC, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    dc->DrawText(text, &content, (m_icon ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(draw->hDC, old);
    if (draw->itemState & ODS_FOCUS) {
        CRect focus = rect;
        focus.DeflateRect(3, 3);
        dc->DrawFocusRect(&focus);
    }
}
