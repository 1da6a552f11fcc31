/*
 * Turns a static control into a link. PreSubclassWindow enables clicks and derives the font, a
 * click goes through GotoURL to the user's own browser or mail program, and a successful opening
 * switches the text to the visited colour. The background colour decides the painting: at -1 the
 * static paints directly, otherwise OnPaint draws through a bitmap.
 */
#include "CXTHyperLink.h"

#include "User_Start.h"

namespace {
bool Is_Openable(const CString &url)
{
    CString lower(url);
    lower.MakeLower();
    return lower.Find(L"http://") == 0 || lower.Find(L"https://") == 0 || lower.Find(L"mailto:") == 0;
}
}

namespace {
// the system's shared hand: one handle for the process, each load of it asks the server again
HCURSOR Hand_Cursor()
{
    static const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
    return hand;
}
}

CXTHyperLink::CXTHyperLink() : m_linkCursor(Hand_Cursor()) {}

CXTHyperLink::~CXTHyperLink() = default;

void CXTHyperLink::PreSubclassWindow()
{
    // clicks must reach the control
    ModifyStyle(0, SS_NOTIFY);
    Make_Font();
}

// Copies the font the control has now and changes only the underline, so face and size stay as the
// dialog set them. Without a window there is nothing to copy; PreSubclassWindow calls this again
// then.
void CXTHyperLink::Make_Font()
{
    if (!m_hWnd)
        return;
    LOGFONTW logFont = {};
    HFONT current = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    ::GetObjectW(current ? static_cast<HGDIOBJ>(current) : ::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    logFont.lfUnderline = m_underline;
    m_linkFont.CreateFontIndirect(&logFont);
    // a link not on the screen is drawn whole when it shows
    SetFont(&m_linkFont, IsWindowVisible());
}

void CXTHyperLink::SetUnderline(bool underline)
{
    m_underline = underline;
    Make_Font();
}

void CXTHyperLink::SetColors(COLORREF link, COLORREF visited, COLORREF hover)
{
    m_linkColour = link;
    m_visitedColour = visited;
    m_hoverColour = hover;
    if (m_hWnd)
        Invalidate();
}

void CXTHyperLink::SetBackColor(COLORREF colour)
{
    m_backColour = colour;
    // The old brush goes first; at -1 none replaces it, and CtlColor and OnPaint do not use it.
    m_backBrush.DeleteObject();
    if (colour != static_cast<COLORREF>(-1))
        m_backBrush.CreateSolidBrush(colour);
    if (m_hWnd)
        RedrawWindow();
}

bool CXTHyperLink::GotoURL()
{
    if (!Is_Openable(m_url))
        return false;
    // the user's browser or mail program, with the user's rights, never this program's
    DWORD error = ERROR_SUCCESS;
    bool opened = User_Start::Open_Address(static_cast<const wchar_t *>(m_url), error);
    if (opened) {
        m_visited = true;
        Invalidate();
    }
    return opened;
}

void CXTHyperLink::OnLButtonUp(UINT flags, CPoint point)
{
    // The order matters: the address is opened only while opening is on, and the handler runs only
    // after a failure and when one is set.
    if (m_shellOpen && !GotoURL() && m_openFailed)
        m_openFailed(m_url);
    CStatic::OnLButtonUp(flags, point);
}

BOOL CXTHyperLink::OnSetCursor(CWnd *window, UINT hitTest, UINT message)
{
    // Without a link cursor the static's own handling decides.
    if (m_linkCursor) {
        ::SetCursor(m_linkCursor);
        return TRUE;
    }
    return CStatic::OnSetCursor(window, hitTest, message);
}

HBRUSH CXTHyperLink::CtlColor(CDC *dc, UINT)
{
    HBRUSH brush;
    if (m_backColour != static_cast<COLORREF>(-1)) {
        dc->SetBkColor(m_backColour);
        brush = m_backBrush;
    } else {
        HWND parent = ::GetParent(m_hWnd);
        // The default procedure is called directly with the parent's handle, so a colour handler
        // in the parent is not asked.
        brush = reinterpret_cast<HBRUSH>(::DefWindowProcW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc->m_hDC),
                                                          reinterpret_cast<LPARAM>(m_hWnd)));
    }
    // Set after the default procedure, which puts its own text colour into the device context.
    dc->SetTextColor(m_visited ? m_visitedColour : m_linkColour);
    dc->SetBkMode(TRANSPARENT);
    return brush;
}

void CXTHyperLink::OnPaint()
{
    if (m_backColour == static_cast<COLORREF>(-1)) {
        Default();
        return;
    }
    // the static paints itself into a memory bitmap over our colour, then one copy
    PAINTSTRUCT paint;
    HDC target = ::BeginPaint(m_hWnd, &paint);
    CRect client;
    GetClientRect(&client);
    HDC memory = ::CreateCompatibleDC(target);
    // An empty client area still asks for a bitmap of 1 by 1.
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, std::max<LONG>(1, client.Width()), std::max<LONG>(1, client.Height()));
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::FillRect(memory, &client, m_backBrush);
    DefWindowProc(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    ::BitBlt(target, 0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::EndPaint(m_hWnd, &paint);
}
