/*
 * Shows a tip in a topmost popup sized to its text. Create has to succeed first, as it makes the
 * window and both fonts; SetTipText stores the strings, and ShowTipWindow measures, places and
 * shows the result. Two timers can end it: one polls the cursor against the hover rectangle, the
 * other runs out after the elapse time. Measure and OnPaint must agree on fonts, margins and gap,
 * or the text is cut off.
 */
#include "CXTTipWindow.h"

#include <algorithm>

namespace {
const UINT_PTR watch_timer = 1;
const UINT_PTR elapse_timer = 2;
}

CXTTipWindow::~CXTTipWindow()
{
    // Done here because the fonts and strings that OnPaint uses are gone by the time the base
    // destructor runs.
    DestroyWindow();
}

bool CXTTipWindow::Create(CWnd *parent)
{
    if (!parent || !parent->m_hWnd)
        return false;
    m_parent = parent;
    LOGFONTW logFont = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    m_font.CreateFontIndirect(&logFont);
    logFont.lfWeight = FW_BOLD;
    m_titleFont.CreateFontIndirect(&logFont);
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_BORDER, CRect(0, 0, 10, 10),
                    parent->GetTopLevelParent(), 0);
}

void CXTTipWindow::SetTipText(const wchar_t *title, const wchar_t *text)
{
    m_title = title;
    m_text = text;
}

CSize CXTTipWindow::Measure(HDC dc) const
{
    CRect title, text(0, 0, 300, 0);
    if (m_showTitle && !m_title.IsEmpty()) {
        HGDIOBJ old = ::SelectObject(dc, m_titleFont);
        ::DrawTextW(dc, m_title, -1, &title, DT_CALCRECT | DT_SINGLELINE);
        ::SelectObject(dc, old);
    }
    HGDIOBJ old = ::SelectObject(dc, m_font);
    ::DrawTextW(dc, m_text, -1, &text, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    int gap = title.Height() > 0 ? 4 : 0;
    // Both margins plus one border pixel on each side. A title of 80 by 13 and a text of 120 by 26
    // with margins of 4 give 120 + 8 + 2 = 130 wide and 13 + 4 + 26 + 8 + 2 = 53 high.
    return CSize(std::max(title.Width(), text.Width()) + 2 * m_margins.cx + 2,
                 title.Height() + gap + text.Height() + 2 * m_margins.cy + 2);
}

bool CXTTipWindow::ShowTipWindow(const CRect &rect, const CPoint &point, DWORD, UINT, UINT elapse, bool,
                                 bool showTitle)
{
    if (!m_hWnd || !m_parent)
        return false;
    m_showTitle = showTitle;
    m_hover = rect;
    m_parent->ClientToScreen(&m_hover);
    CPoint at = point;
    m_parent->ClientToScreen(&at);
    HDC screen = ::GetDC(m_hWnd);
    CSize size = Measure(screen);
    ::ReleaseDC(m_hWnd, screen);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, at.x + 12, at.y + 16, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Needed when a new text happens to give the same size, since the window would otherwise keep
    // the old picture.
    Invalidate();
    // Polled because the tip gets no mouse messages while the cursor is over other windows.
    SetTimer(watch_timer, 100);
    if (elapse)
        SetTimer(elapse_timer, elapse);
    return true;
}

void CXTTipWindow::HideTipWindow()
{
    if (!m_hWnd)
        return;
    KillTimer(watch_timer);
    KillTimer(elapse_timer);
    ShowWindow(SW_HIDE);
}

void CXTTipWindow::OnTimer(UINT_PTR id)
{
    POINT cursor;
    ::GetCursorPos(&cursor);
    if (id == elapse_timer || (id == watch_timer && !m_hover.PtInRect(cursor)))
        HideTipWindow();
}

void CXTTipWindow::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    CRect client;
    GetClientRect(&client);
    ::SetBkColor(dc, ::GetSysColor(COLOR_INFOBK));
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
    CRect area = client;
    area.DeflateRect(m_margins.cx, m_margins.cy);
    if (m_showTitle && !m_title.IsEmpty()) {
        HGDIOBJ old = ::SelectObject(dc, m_titleFont);
        CRect title = area;
        int height = ::DrawTextW(dc, m_title, -1, &title, DT_SINGLELINE);
        ::SelectObject(dc, old);
        // The 4 is the gap that Measure allowed for under the title.
        area.top += height + 4;
    }
    HGDIOBJ old = ::SelectObject(dc, m_font);
    ::DrawTextW(dc, m_text, -1, &area, DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::EndPaint(m_hWnd, &paint);
}
