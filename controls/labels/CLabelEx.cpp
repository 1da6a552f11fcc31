#include "CLabelEx.h"

#include "ControlMessages.h"

#include <cwchar>

CLabelEx::CLabelEx() : m_textColour(::GetSysColor(COLOR_WINDOWTEXT))
{
    EnableShellOpen(false);
    CXTHyperLink::SetUnderline(false);
    EnableToolTips(false);
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_logFont), &m_logFont);
    m_font.CreateFontIndirect(&m_logFont);
}

CLabelEx::~CLabelEx() = default;

void CLabelEx::PreSubclassWindow()
{
    CXTHyperLink::PreSubclassWindow();
    SetFont(&m_font, false);
    Refit();
}

void CLabelEx::Refit()
{
    if (!IsWindow())
        return;
    CRect client;
    GetClientRect(&client);
    DWORD style = GetStyle();
    DWORD type = style & SS_TYPEMASK;
    UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    format |= (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP || (style & SS_CENTERIMAGE)) ? DT_SINGLELINE : DT_WORDBREAK;
    // a memory device of the screen measures as the window's own, and is had without it
    HDC dc = ::CreateCompatibleDC(nullptr);
    CString text = GetWindowText();
    // the font goes in first so that the old smaller one is no longer in use when it goes
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), FALSE);
    m_drawn = m_fitted.Fit(dc, static_cast<HFONT>(m_font.m_hObject), text, {client.Width(), client.Height()}, format);
    if (dc)
        ::DeleteDC(dc);
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_drawn), FALSE);
}

void CLabelEx::Redraw()
{
    // a label not on the screen is drawn whole when it shows
    if (!IsWindow() || !IsWindowVisible())
        return;
    // Over the parent's own background the old text is gone only once the parent has
    // painted under it again (which repaints the label too).
    HWND parent = ::GetParent(m_hWnd);
    if (GetBackColor() == static_cast<COLORREF>(-1) && parent) {
        CRect rect;
        GetWindowRect(&rect);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&rect), 2);
        // the parent's next paint draws its background first, then the label over it
        ::RedrawWindow(parent, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return;
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void CLabelEx::Remake_Font()
{
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_logFont);
    if (IsWindow()) {
        SetFont(&m_font, false);
        Refit();
        Redraw();
    }
}

void CLabelEx::SetTextColor(COLORREF colour)
{
    m_textColour = colour;
    Redraw();
}

LRESULT CLabelEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = CXTHyperLink::WindowProc(message, wParam, lParam);
    if (message == WM_SETTEXT) {
        Refit();
        Redraw();
    } else if (message == WM_SIZE) {
        Refit();
    }
    return result;
}

void CLabelEx::SetFontSize(int size)
{
    m_logFont.lfHeight = -size;
    Remake_Font();
}

void CLabelEx::SetFontName(const wchar_t *face)
{
    wmemset(m_logFont.lfFaceName, 0, LF_FACESIZE);
    wcsncpy(m_logFont.lfFaceName, face ? face : L"", LF_FACESIZE - 1);
    Remake_Font();
}

void CLabelEx::SetBold(bool bold)
{
    m_logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    Remake_Font();
}

void CLabelEx::SetUnderline(bool underline)
{
    m_logFont.lfUnderline = underline ? TRUE : FALSE;
    Remake_Font();
}

void CLabelEx::InitHoverTracking()
{
    m_track.cbSize = sizeof(m_track);
    m_track.dwFlags = TME_HOVER | TME_LEAVE;
    m_track.hwndTrack = m_hWnd;
    m_track.dwHoverTime = HOVER_DEFAULT;
}

void CLabelEx::OnMouseMove(UINT, CPoint)
{
    if (!m_hoverNotify)
        return;
    if (m_track.cbSize)
        ::TrackMouseEvent(&m_track);
    if (CWnd *parent = GetParent())
        parent->PostMessage(WM_LABEL_HOVER, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

void CLabelEx::OnMouseLeave()
{
    if (CWnd *parent = GetParent())
        parent->PostMessage(WM_LABEL_HOVER, 0, 0);
}

void CLabelEx::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd *parent = GetParent();
    if (m_checkBoxId && parent) {
        bool unchecked = parent->IsDlgButtonChecked(m_checkBoxId) == BST_UNCHECKED;
        parent->CheckDlgButton(m_checkBoxId, unchecked ? BST_CHECKED : BST_UNCHECKED);
    }
    CXTHyperLink::OnLButtonDown(flags, point);
}

HBRUSH CLabelEx::CtlColor(CDC *dc, UINT)
{
    // the parent's own answer, asked below, comes back here first: leave it to the parent
    if ((GetStyle() & 0xFF) >= 3 || m_askingParent)
        return nullptr;
    // With its own colour the label's background is already painted under the text (the
    // link paints it), so the text goes on a hollow brush. Without one the background is
    // the parent's: a page that paints its own and answers a hollow brush shows through.
    HBRUSH brush = static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
    if (GetBackColor() == static_cast<COLORREF>(-1)) {
        HWND parent = ::GetParent(m_hWnd);
        m_askingParent = true;
        brush = reinterpret_cast<HBRUSH>(
            ::SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc->m_hDC), reinterpret_cast<LPARAM>(m_hWnd)));
        m_askingParent = false;
    }
    ::SelectObject(dc->m_hDC, m_drawn ? static_cast<HGDIOBJ>(m_drawn) : m_font.m_hObject);
    dc->SetTextColor(m_textColour);
    dc->SetBkMode(TRANSPARENT);
    return brush;
}
