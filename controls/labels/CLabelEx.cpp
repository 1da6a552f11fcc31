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
}

void CLabelEx::Remake_Font()
{
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_logFont);
    if (IsWindow()) {
        SetFont(&m_font, false);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

void CLabelEx::SetTextColor(COLORREF colour)
{
    m_textColour = colour;
    if (IsWindow())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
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
    if ((GetStyle() & 0xFF) >= 3)
        return nullptr;
    HBRUSH brush = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    if (GetBackColor() == static_cast<COLORREF>(-1)) {
        HWND parent = ::GetParent(m_hWnd);
        brush = reinterpret_cast<HBRUSH>(
            ::DefWindowProcW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc->m_hDC), reinterpret_cast<LPARAM>(m_hWnd)));
    }
    dc->SelectObject(&m_font);
    dc->SetTextColor(m_textColour);
    dc->SetBkMode(TRANSPARENT);
    return brush;
}
