/*
 * Lets mouse messages choose m_currentIcon, which in turn decides the caption's font and colour.
 * Entering and leaving go through Show, which has the parent repaint beneath the button; press and
 * release only invalidate the button. Painting arrives at DrawItem and passes to DrawButton, which
 * draws frame, icon and caption in that order. The icons, their size, the caption and the command
 * id are public members that the code using the button fills in.
 */
#include "CIcoButtonTransparent.h"

CIcoButtonTransparent::CIcoButtonTransparent()
{
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_logFont), &m_logFont);
    m_normalFont.CreateFontIndirect(&m_logFont);
    // The two fonts differ only in the underline, so a caption keeps its typeface when the mouse
    // enters.
    LOGFONTW underlined = m_logFont;
    underlined.lfUnderline = TRUE;
    m_underlinedFont.CreateFontIndirect(&underlined);
}

CIcoButtonTransparent::~CIcoButtonTransparent() = default;

// Only the low word of the style is rebuilt: 0x50010001 becomes 0x5001400B, and the window bits in
// the high word survive.
void CIcoButtonTransparent::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // owner-drawn with notifications, keeping the other style bits
    DWORD style = (GetStyle() & 0xF4) | 0x400B;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ~0xFFFFul) | style);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

int CIcoButtonTransparent::Caption_X(int left, int right, int caption_width, int caption_length)
{
    // From 0 to 100 with a caption 41 wide, x is 50 - 20 = 30; a caption of 5 characters starts at
    // 28.
    int x = left + (right - left) / 2 - caption_width / 2;
    return caption_length < 10 ? x - 2 : x;
}

void CIcoButtonTransparent::Show(HICON icon)
{
    m_currentIcon = icon;
    CRect client;
    GetClientRect(&client);
    // The parent paints first, since the button does not erase its own old picture; the button is
    // then drawn on top.
    RepaintParentArea(client);
    Invalidate(true);
}

LRESULT CIcoButtonTransparent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_MOUSEMOVE:
        // Tracking is requested once per entry; WM_MOUSELEAVE clears the flag so that the next
        // entry asks again.
        if (!m_hover) {
            m_hover = 1;
            m_track.cbSize = sizeof(m_track);
            m_track.dwFlags = TME_LEAVE;
            m_track.hwndTrack = m_hWnd;
            m_track.dwHoverTime = HOVER_DEFAULT;
            ::TrackMouseEvent(&m_track);
            Show(m_hoverIcon);
        }
        return 0;
    case WM_MOUSELEAVE:
        m_hover = 0;
        Show(m_normalIcon);
        return 0;
    case WM_LBUTTONDOWN:
        m_currentIcon = m_pressedIcon;
        Invalidate(true);
        return 0;
    case WM_LBUTTONUP:
        m_currentIcon = m_hoverIcon;
        Invalidate(true);
        // BN_CLICKED is 0, so the id alone forms the wParam of a click, provided it fits in 16
        // bits.
        if (CWnd *parent = GetParent())
            parent->PostMessage(WM_COMMAND, static_cast<WPARAM>(m_commandId), reinterpret_cast<LPARAM>(m_hWnd));
        return 0;
    case WM_LBUTTONDBLCLK:
        return 0;
    default:
        return CButton::WindowProc(message, wParam, lParam);
    }
}

void CIcoButtonTransparent::DrawItem(LPDRAWITEMSTRUCT draw)
{
    DrawButton(CDC::FromHandle(draw->hDC), CRect(draw->rcItem), draw->itemState);
}

void CIcoButtonTransparent::DrawButton(CDC *dc, CRect rect, UINT state)
{
    CRect area = rect;
    // DrawFrame shrinks area through its reference, which moves the caption inwards; the icon
    // stays at the device's origin either way.
    if (m_drawFrame)
        DrawFrame(dc, area, state);
    DrawIcon(dc);
    if (!m_caption.IsEmpty() && m_showCaption)
        DrawCaption(dc, area, m_caption, state);
}

void CIcoButtonTransparent::DrawIcon(CDC *dc)
{
    // With a width or height of 0, DrawIconEx uses the icon's own size.
    if (m_currentIcon)
        ::DrawIconEx(dc->m_hDC, 0, 0, m_currentIcon, m_iconWidth, m_iconHeight, 0, nullptr, DI_NORMAL);
}

void CIcoButtonTransparent::DrawFrame(CDC *dc, CRect &rect, UINT state)
{
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (state & ODS_SELECTED)
        dc->Draw3dRect(&rect, shadow, highlight);
    else if (m_hover || (state & ODS_FOCUS))
        dc->Draw3dRect(&rect, highlight, shadow);
    // Done even when no edge was drawn, so hovering does not shift the caption. A rectangle of 0,
    // 0, 100, 30 becomes 2, 2, 98, 28, and 3, 3, 99, 29 while pressed.
    rect.DeflateRect(2, 2);
    if (state & ODS_SELECTED)
        rect.OffsetRect(1, 1);
}

void CIcoButtonTransparent::DrawCaption(CDC *dc, CRect rect, const CString &text, UINT)
{
    HFONT font = nullptr;
    COLORREF colour = 0;
    // The first match wins, so a handle shared by two faces takes the earlier style. An icon that
    // matches none leaves the caption undrawn.
    if (m_currentIcon == m_normalIcon) {
        font = static_cast<HFONT>(m_normalFont.m_hObject);
        // A COLORREF holds blue, green, red from the high byte down: this is red C8, green D5,
        // blue DB.
        colour = 0xDBD5C8;
    } else if (m_currentIcon == m_hoverIcon) {
        font = static_cast<HFONT>(m_underlinedFont.m_hObject);
        colour = 0xEEEEEE;
    } else if (m_currentIcon == m_pressedIcon) {
        font = static_cast<HFONT>(m_underlinedFont.m_hObject);
        colour = 0xFFFFFF;
    } else {
        return;
    }
    // The device context is the caller's, so its mode, colour and font are kept and put back after
    // drawing.
    int oldMode = ::SetBkMode(dc->m_hDC, TRANSPARENT);
    COLORREF oldColour = ::SetTextColor(dc->m_hDC, colour);
    HGDIOBJ oldFont = ::SelectObject(dc->m_hDC, font);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc->m_hDC, text, text.GetLength(), &size);
    int x = Caption_X(rect.left, rect.right, size.cx, text.GetLength());
    int y = rect.bottom - size.cy;
    ::DrawStateW(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(static_cast<const wchar_t *>(text)),
                 static_cast<WPARAM>(text.GetLength()), x, y, rect.Width(), rect.Height(), DST_PREFIXTEXT);
    ::SelectObject(dc->m_hDC, oldFont);
    ::SetTextColor(dc->m_hDC, oldColour);
    ::SetBkMode(dc->m_hDC, oldMode);
}

void CIcoButtonTransparent::RepaintParentArea(CRect rect)
{
    CWnd *parent = GetParent();
    if (!parent)
        return;
    CRect window, desktop;
    GetWindowRect(&window);
    ::GetClientRect(::GetDesktopWindow(), &desktop);
    // the on-screen test as the button has always made it
    if (window.left > desktop.right || window.top > desktop.bottom || 2 * window.left - window.right < desktop.left)
        return;
    // The rectangle comes in the button's client coordinates, while the parent's RedrawWindow
    // needs its own.
    MapWindowPoints(parent, &rect);
    // RDW_UPDATENOW makes the parent paint before this returns, so what the button draws later
    // lands above it.
    parent->RedrawWindow(&rect, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}
