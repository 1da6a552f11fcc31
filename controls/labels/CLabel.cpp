/*
 * Paints a static control's text in one of three ways and turns clicks on it into a notification
 * to the parent or an opened link. The setters store state and return the label so that calls
 * chain; those that change the look end in Repaint, and font changes pass through m_logFont, from
 * which Reconstruct_Font makes m_font. OnPaint then reads that state and picks a painter by
 * m_paintMode. Window text belongs to the window's own thread, so SetText posts a copy from other
 * threads and WindowProc applies it there. The static helpers hold the arithmetic and need no
 * label.
 */
#include "CLabel.h"

#include "AsFonts_Manager.h"
#include "CPaintDC.h"
#include "User_Start.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <memory>

// The screen's dots per inch over 96, so 144 gives 1.5. One value is shared by the labels, written
// again by each constructor and used by SetFontSize as a divisor.
double CLabel::vertical_scale = 1.0;

namespace {
// a text set on another thread travels here as a heap copy that the window thread frees
const UINT Set_Text_Message = ::RegisterWindowMessageW(L"Quillmark.Hivekeeper.Label.SetText");
// Timer ids are scoped to the window, so labels on one page can share this number.
const UINT_PTR Flash_Timer = 1;

// the system's dots per inch stay for the process's life: asked once, not by every label
// of every page as it is constructed
double Screen_Scale()
{
    static const double scale = [] {
        HDC screen = ::GetDC(nullptr);
        // Without a screen device 96 is assumed, and a reported value of zero or less falls back
        // to 96 below, so the scale is always positive and SetFontSize can divide by it.
        int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        return (dpi > 0 ? dpi : 96) / 96.0;
    }();
    return scale;
}

bool Starts_With_No_Case(const CString &text, const wchar_t *prefix)
{
    // A text shorter than the prefix can't match, and one equal to it does, so a bare scheme
    // passes here and Checked_Address must test the length itself.
    size_t length = wcslen(prefix);
    return static_cast<size_t>(text.GetLength()) >= length && _wcsnicmp(text, prefix, length) == 0;
}
}

CLabel::CLabel() : m_textColour(::GetSysColor(COLOR_WINDOWTEXT)), m_defaultBrush(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)))
{
    vertical_scale = Screen_Scale();
}

CLabel::~CLabel()
{
    // The label owns both brushes. The link cursor and the redraw window are only borrowed and are
    // not released here.
    if (m_defaultBrush)
        ::DeleteObject(m_defaultBrush);
    if (m_ownBrush)
        ::DeleteObject(m_ownBrush);
}

void CLabel::PreSubclassWindow()
{
    // The stock font fills the fields that are not set below. The face must be in m_logFont before
    // SetFontSize runs, because that measures a font of this face.
    CStatic::PreSubclassWindow();
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_logFont), &m_logFont);
    std::wstring face = AsFonts_Manager::Get_Instance()->Get_Face_Name();
    // Clearing the whole array and copying at most LF_FACESIZE - 1 characters keeps the name
    // terminated even when it is too long, since wcsncpy adds no terminator to a cut copy.
    wmemset(m_logFont.lfFaceName, 0, LF_FACESIZE);
    wcsncpy(m_logFont.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    Reconstruct_Font();
    SetFontSize(8);
}

// ---- pure arithmetic ----

std::vector<CLabel::Band> CLabel::Gradient_Bands(int left, int right, COLORREF leftColour, COLORREF rightColour)
{
    std::vector<Band> bands;
    int width = right - left;
    // At most 100 bands, and at least one, so the divisions below hold for an empty or negative
    // width.
    int steps = std::max(1, std::min(width, 100));
    int bandWidth = width / steps;
    // Colour channels are kept in 1/256 steps so that small differences are not lost between
    // bands. From 0 to 255 in 100 steps the increment is 255 * 256 / 100 = 652, and the last band
    // gets 99 * 652 >> 8 = 252, just short of the end colour.
    int r = GetRValue(leftColour) << 8, g = GetGValue(leftColour) << 8, b = GetBValue(leftColour) << 8;
    int dr = (GetRValue(rightColour) - GetRValue(leftColour)) * 256 / steps;
    int dg = (GetGValue(rightColour) - GetGValue(leftColour)) * 256 / steps;
    int db = (GetBValue(rightColour) - GetBValue(leftColour)) * 256 / steps;
    for (int i = 0; i < steps; ++i) {
        Band band;
        band.left = left + i * bandWidth;
        // The last band takes what the division left over: for a width of 105 there are 100 bands
        // of 1 pixel, and the last runs from 99 to 105.
        band.right = i == steps - 1 ? right : band.left + bandWidth;
        band.colour = RGB(r >> 8, g >> 8, b >> 8);
        bands.push_back(band);
        r += dr;
        g += dg;
        b += db;
    }
    return bands;
}

UINT CLabel::Text_Format(DWORD style, const wchar_t *text)
{
    const wchar_t *safe = text ? text : L"";
    // DrawText centres vertically only with DT_SINGLELINE, which would ignore line breaks. A text
    // with a break therefore gives up vertical centring to keep its lines.
    if (style & SS_CENTERIMAGE)
        return wcsstr(safe, L"\r\n") ? DT_CENTER : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    UINT format;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format = DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format = DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
        // Zero means left and top aligned with no wrapping; line breaks in the text still start
        // new lines.
        format = 0;
        break;
    default:
        format = DT_WORDBREAK;
        break;
    }
    if (wcschr(safe, L'\t'))
        format |= DT_EXPANDTABS;
    return format;
}

UINT CLabel::Line_Format(const CString &line)
{
    // a shortened path keeps its drive and its name; shortened prose would lose its words
    if (line.Find(L'\\') >= 0)
        return DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_NOPREFIX;
    return DT_WORDBREAK | DT_NOPREFIX;
}

int CLabel::Line_Height(HDC dc, const CString &line, int width, int line_height)
{
    const UINT format = Line_Format(line);
    // A path is drawn on one line and shortened, so it needs no measuring.
    if (!(format & DT_WORDBREAK))
        return line_height;
    // DT_CALCRECT keeps the width and grows the bottom to the wrapped text. It measures with the
    // font selected in dc, so the caller must select the drawing font first.
    RECT box = {0, 0, width > 0 ? width : 1, 0};
    ::DrawTextW(dc, line, line.GetLength(), &box, format | DT_CALCRECT);
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    const int row = metrics.tmHeight > 0 ? static_cast<int>(metrics.tmHeight) : line_height;
    // Rounds up to whole rows: with a font 13 high, a measured 27 gives (27 + 12) / 13 = 3 rows,
    // and at a line_height of 15 the result is 45. An empty measurement still counts as one row.
    const int rows = row > 0 ? (box.bottom - box.top + row - 1) / row : 1;
    return (rows > 1 ? rows : 1) * line_height;
}

std::vector<CString> CLabel::Split_Lines(const CString &text)
{
    std::vector<CString> lines;
    CString line;
    for (int i = 0; i < text.GetLength(); ++i) {
        wchar_t character = text[i];
        if (character == L'\r' || character == L'\n') {
            // Both characters of a "\r\n" end a line, and the empty piece between them is dropped
            // here. Blank lines vanish the same way: "a\r\n\r\nb" gives two lines.
            if (!line.IsEmpty())
                lines.push_back(line);
            line.Empty();
        } else {
            line += character;
        }
    }
    if (!line.IsEmpty())
        lines.push_back(line);
    return lines;
}

LONG CLabel::Font_Height(int points, int dpi)
{
    // A negative height asks for character height without internal leading. For 8 points at 96
    // dots per inch, 96 * 80 / 720 = 10.67 rounds to 11, so the result is -11.
    LONG height = -::MulDiv(dpi, points * 10, 720);
    return static_cast<LONG>(height / (dpi / 96.0));
}

CString CLabel::Checked_Address(const CString &address)
{
    CString trimmed(address);
    trimmed.Trim();
    // The lengths 7, 8 and 7 are those of the schemes themselves, so a scheme with nothing after
    // it is refused. Only the start and the length are checked; callers take the empty result as
    // "do not open".
    if ((Starts_With_No_Case(trimmed, L"http://") && trimmed.GetLength() > 7) ||
        (Starts_With_No_Case(trimmed, L"https://") && trimmed.GetLength() > 8) ||
        (Starts_With_No_Case(trimmed, L"mailto:") && trimmed.GetLength() > 7))
        return trimmed;
    return CString();
}

int CLabel::GetTextAsInt() const
{
    if (!m_hWnd)
        return 0;
    CString text = GetWindowText();
    // Reads leading digits and stops at the first other character: "12 items" gives 12, and a text
    // with no number at its start gives 0.
    return static_cast<int>(wcstol(text, nullptr, 10));
}

// ---- setters ----

void CLabel::Reconstruct_Font()
{
    m_font.DeleteObject();
    // Set on each rebuild, so a font given through SetLogFont is antialiased too, whatever quality
    // it asked for.
    m_logFont.lfQuality = ANTIALIASED_QUALITY;
    m_font.CreateFontIndirect(&m_logFont);
}

void CLabel::Repaint()
{
    // a label not on the screen (its page not shown yet) is drawn whole when it shows
    if (!IsWindow() || !IsWindowVisible())
        return;
    CRect rect;
    // The rectangle is in screen coordinates and is converted to those of whichever window is
    // invalidated. The background under the label belongs to that window, so it has to repaint
    // there before new text is drawn.
    GetWindowRect(&rect);
    if (m_redrawWindow && m_redrawWindow->IsWindow()) {
        m_redrawWindow->ScreenToClient(&rect);
        m_redrawWindow->InvalidateRect(&rect, true);
        Invalidate(true);
    } else if (CWnd *parent = GetParent()) {
        parent->ScreenToClient(&rect);
        parent->InvalidateRect(&rect, true);
    }
}

CLabel &CLabel::SetBkColor(COLORREF colour, COLORREF endColour, int gradient)
{
    m_backColour = colour;
    m_gradientEnd = endColour;
    m_gradient = gradient;
    // The old brush goes before a new one is made, or it would leak. With a gradient the pointer
    // stays null and Paint_Full draws bands from the two stored colours instead.
    if (m_ownBrush) {
        ::DeleteObject(m_ownBrush);
        m_ownBrush = nullptr;
    }
    if (!gradient)
        m_ownBrush = ::CreateSolidBrush(colour);
    Repaint();
    return *this;
}

CLabel &CLabel::SetTextColor(COLORREF colour)
{
    m_textColour = colour;
    Repaint();
    return *this;
}

CLabel &CLabel::SetText(const wchar_t *text)
{
    if (!IsWindow())
        return *this;
    // The owning thread can set the text directly; another thread must leave it to that one.
    DWORD owner = ::GetWindowThreadProcessId(m_hWnd, nullptr);
    if (owner == ::GetCurrentThreadId()) {
        Apply_Text(text);
        return *this;
    }
    // a send would block this worker until the window's thread answers, and that thread
    // may be waiting for this worker
    auto copy = std::make_unique<CString>(text);
    // Once posted, the copy belongs to the message and WindowProc frees it, so the pointer lets
    // go. If the post fails, the pointer still owns the copy and frees it on return, and the label
    // keeps its old text.
    if (::PostMessageW(m_hWnd, Set_Text_Message, 0, reinterpret_cast<LPARAM>(copy.get())))
        copy.release();
    return *this;
}

void CLabel::Apply_Text(const wchar_t *text)
{
    SetWindowText(text ? text : L"");
    Repaint();
}

CLabel &CLabel::SetFontBold(BOOL bold)
{
    m_logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    Reconstruct_Font();
    Repaint();
    return *this;
}

CLabel &CLabel::SetFontName(const wchar_t *face, BYTE charSet)
{
    m_logFont.lfCharSet = charSet;
    wmemset(m_logFont.lfFaceName, 0, LF_FACESIZE);
    wcsncpy(m_logFont.lfFaceName, face ? face : L"", LF_FACESIZE - 1);
    Reconstruct_Font();
    Repaint();
    return *this;
}

CLabel &CLabel::SetFontUnderline(BOOL underline)
{
    m_logFont.lfUnderline = underline ? TRUE : FALSE;
    Reconstruct_Font();
    Repaint();
    return *this;
}

CLabel &CLabel::SetFontItalic(BOOL italic)
{
    m_logFont.lfItalic = italic ? TRUE : FALSE;
    Reconstruct_Font();
    Repaint();
    return *this;
}

CLabel &CLabel::SetFontSize(int points)
{
    CFont probe;
    // CreatePointFont takes tenths of a point and scales to the screen's dots per inch. Dividing
    // by vertical_scale takes that scaling out again: a measured height of -16 at 1.5 becomes -10,
    // the cast dropping the fraction.
    probe.CreatePointFont(points * 10, m_logFont.lfFaceName);
    LOGFONTW measured = {};
    probe.GetLogFont(&measured);
    m_logFont.lfHeight = static_cast<LONG>(measured.lfHeight / vertical_scale);
    m_logFont.lfWidth = m_charWidth + measured.lfWidth;
    Reconstruct_Font();
    Repaint();
    return *this;
}

CLabel &CLabel::SetSunken(BOOL sunken)
{
    // SWP_DRAWFRAME makes the system recalculate and redraw the frame; a changed edge style alone
    // would not show.
    if (sunken)
        ModifyStyleEx(0, WS_EX_STATICEDGE, SWP_DRAWFRAME);
    else
        ModifyStyleEx(WS_EX_STATICEDGE, 0, SWP_DRAWFRAME);
    return *this;
}

CLabel &CLabel::SetBorder(BOOL border)
{
    if (border)
        ModifyStyle(0, WS_BORDER, SWP_DRAWFRAME);
    else
        ModifyStyle(WS_BORDER, 0, SWP_DRAWFRAME);
    return *this;
}

CLabel &CLabel::SetTransparent(BOOL transparent)
{
    m_transparent = transparent;
    ModifyStyleEx(0, WS_EX_TRANSPARENT);
    Repaint();
    return *this;
}

CLabel &CLabel::FlashText(BOOL flash) { return Start_Flash(flash, 1); }

CLabel &CLabel::FlashBackground(BOOL flash) { return Start_Flash(flash, 2); }

// kind 1 flashes the text, 2 the background; either replaces the other
CLabel &CLabel::Start_Flash(BOOL flash, int kind)
{
    // A running timer is stopped first, so switching between text and background flashing starts a
    // fresh half-second period.
    if (m_flashRunning && IsWindow())
        KillTimer(Flash_Timer);
    m_flashRunning = 0;
    if (flash) {
        m_flashPhase = 0;
        m_flashRunning = IsWindow() ? 1 : 0;
        if (m_flashRunning)
            SetTimer(Flash_Timer, 500);
        m_flashKind = kind;
    } else {
        m_flashKind = 0;
    }
    Repaint();
    return *this;
}

CLabel &CLabel::SetLink(BOOL link, BOOL notifyParent)
{
    // SetMailLink writes the same field, so the later of the two calls decides the kind of link.
    m_linkKind = link ? 1 : 0;
    m_notifyOnClick = notifyParent;
    // A static without SS_NOTIFY lets mouse clicks through to the window beneath, and
    // OnLButtonDown would not be called.
    if (IsWindow())
        ModifyStyle(link ? 0 : SS_NOTIFY, link ? SS_NOTIFY : 0);
    return *this;
}

CLabel &CLabel::SetLinkCursor(HCURSOR cursor)
{
    // Only the handle is kept, so the caller must keep the cursor alive while the label uses it.
    m_linkCursor = cursor;
    return *this;
}

CLabel &CLabel::SetTextEffect(BOOL effect, int direction)
{
    m_textEffect = effect;
    m_effectDirection = direction;
    Repaint();
    return *this;
}

CLabel &CLabel::SetRotationAngle(UINT degrees, BOOL rotated)
{
    // The font fields count tenths of a degree, so 90 becomes 900. The rotated flag is separate
    // and makes Paint_Full place the text from the centre of the label.
    m_logFont.lfEscapement = m_logFont.lfOrientation = static_cast<LONG>(degrees * 10);
    m_rotated = rotated;
    Reconstruct_Font();
    Repaint();
    return *this;
}

CLabel &CLabel::SetHiliteColor(COLORREF colour)
{
    m_hiliteColour = colour;
    Repaint();
    return *this;
}

CLabel &CLabel::SetLogFont(const LOGFONTW &font)
{
    // Replaces the whole description, including any face, size, weight or angle set before.
    m_logFont = font;
    Reconstruct_Font();
    Repaint();
    return *this;
}

CLabel &CLabel::SetMailLink(BOOL mail, BOOL notifyParent)
{
    m_linkKind = mail ? 2 : 0;
    m_notifyOnClick = notifyParent;
    if (IsWindow())
        ModifyStyle(mail ? 0 : SS_NOTIFY, mail ? SS_NOTIFY : 0);
    return *this;
}

CLabel &CLabel::SetLinkText(const wchar_t *text)
{
    m_linkText = text;
    return *this;
}

CLabel &CLabel::SetRedrawWindow(CWnd *window)
{
    // Repaint calls through this pointer, so the window object must outlive its use here, or null
    // must be set first.
    m_redrawWindow = window;
    return *this;
}

CLabel &CLabel::SetCharWidth(int width)
{
    m_charWidth = width;
    Reconstruct_Font();
    Repaint();
    return *this;
}

CLabel &CLabel::SetSimplePaint(BOOL simple)
{
    m_paintMode = simple ? 1 : 0;
    return *this;
}

CLabel &CLabel::SetPaintMode(int mode)
{
    // Modes 0, 1 and 2 have painters; with another value OnPaint validates the area and draws
    // nothing.
    m_paintMode = mode;
    return *this;
}

CLabel &CLabel::SetLineHeight(int pixels)
{
    m_lineHeight = pixels;
    return *this;
}

// ---- messages ----

LRESULT CLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Registration returns 0 on failure, and 0 is also WM_NULL. The second test keeps such a
    // message's lParam from being taken for a text pointer.
    if (message == Set_Text_Message && message != 0) {
        std::unique_ptr<CString> text(reinterpret_cast<CString *>(lParam));
        if (text)
            Apply_Text(*text);
        return 0;
    }
    // The base class stores the new text first, so the repaint requested below already draws it.
    LRESULT result = CStatic::WindowProc(message, wParam, lParam);
    // a label that paints no background of its own leaves its old text on the screen until
    // the parent has painted under it again, whoever set the new text
    if (message == WM_SETTEXT && (m_transparent || m_paintMode != 0) && IsWindow() && IsWindowVisible()) {
        if (HWND parent = ::GetParent(m_hWnd)) {
            CRect rect;
            GetWindowRect(&rect);
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&rect), 2);
            ::RedrawWindow(parent, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    }
    return result;
}

void CLabel::OnTimer(UINT_PTR id)
{
    if (id != Flash_Timer) {
        CStatic::OnTimer(id);
        return;
    }
    // Phase 0 is the hidden half of the flash and phase 1 the visible half.
    m_flashPhase = m_flashPhase ? 0 : 1;
    Repaint();
    // With no redraw window, Repaint invalidates only the parent's area. This marks the label
    // itself, without erasing, so the new phase is drawn.
    Invalidate(false);
}

void CLabel::OnPaint()
{
    CPaintDC dc(this);
    switch (m_paintMode) {
    case 0:
        Paint_Full(dc);
        break;
    case 1:
        Paint_Simple(dc);
        break;
    case 2:
        Paint_Lines(dc);
        break;
    default:
        break;
    }
}

void CLabel::Paint_Full(CDC &paint)
{
    CRect client;
    GetClientRect(&client);
    CString text = GetWindowText();
    HDC target = paint.m_hDC;
    HDC dc = target;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    // An opaque label is composed in a bitmap and copied at once, which avoids flicker. A
    // transparent one draws straight onto the window, since a bitmap would cover the parent's
    // background.
    if (!m_transparent) {
        memory = ::CreateCompatibleDC(target);
        // A bitmap of zero width or height would not be a usable colour surface, so each side is
        // at least 1.
        bitmap = ::CreateCompatibleBitmap(target, std::max<LONG>(1, client.Width()), std::max<LONG>(1, client.Height()));
        oldBitmap = ::SelectObject(memory, bitmap);
        dc = memory;
    }
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF colour = m_textColour;
    HGDIOBJ oldFont = ::SelectObject(dc, m_font.m_hObject ? m_font.m_hObject : ::GetStockObject(DEFAULT_GUI_FONT));
    if (!m_transparent) {
        // In the hidden phase both the gradient and the label's own brush give way to the default
        // face colour.
        bool hideBackground = m_flashKind == 2 && m_flashPhase == 0;
        if (m_gradient && !hideBackground) {
            // With the null pen Rectangle fills one pixel less at the right and bottom, hence the
            // + 1 on both edges below. Each band's brush must be deselected before it is deleted.
            HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
            for (const Band &band : Gradient_Bands(client.left, client.right, m_backColour, m_gradientEnd)) {
                HBRUSH brush = ::CreateSolidBrush(band.colour);
                HGDIOBJ oldBrush = ::SelectObject(dc, brush);
                ::Rectangle(dc, band.left, client.top, band.right + 1, client.bottom + 1);
                ::SelectObject(dc, oldBrush);
                ::DeleteObject(brush);
            }
            ::SelectObject(dc, oldPen);
        } else {
            ::FillRect(dc, &client, m_ownBrush && !hideBackground ? m_ownBrush : m_defaultBrush);
        }
    }
    // Over a flat background the hidden phase draws the text in the colour of that brush, so it
    // disappears into it.
    if (m_flashKind == 1 && m_flashPhase == 0) {
        LOGBRUSH own = {};
        if (m_ownBrush)
            ::GetObjectW(m_ownBrush, sizeof(own), &own);
        colour = m_ownBrush ? own.lbColor : 0;
    }
    COLORREF oldColour = ::SetTextColor(dc, colour);
    UINT format = Text_Format(GetStyle(), text);
    if (m_rotated) {
        // The text starts at the centre of the label on its baseline and turns about that point;
        // the DrawText format has no part here. Origin and alignment are put back because dc may
        // be the paint device itself.
        UINT oldAlign = ::SetTextAlign(dc, TA_BASELINE);
        POINT oldOrigin;
        ::SetViewportOrgEx(dc, client.Width() / 2, client.Height() / 2, &oldOrigin);
        ::TextOutW(dc, 0, 0, text, text.GetLength());
        ::SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
        ::SetTextAlign(dc, oldAlign);
    } else {
        CRect box = client;
        ::DrawTextW(dc, text, text.GetLength(), &box, format);
        // The second copy goes over the first, one pixel down and right for a nonzero direction,
        // up and left for zero.
        if (m_textEffect) {
            ::SetTextColor(dc, m_hiliteColour);
            box = client;
            int shift = m_effectDirection ? 1 : -1;
            ::OffsetRect(&box, shift, shift);
            ::DrawTextW(dc, text, text.GetLength(), &box, format);
        }
    }
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
    ::SetTextColor(dc, oldColour);
    // The bitmap must be out of the memory device before it can be deleted, so the old one is
    // selected back first.
    if (memory) {
        ::BitBlt(target, 0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, oldBitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
    }
}

void CLabel::Paint_Simple(CDC &dc)
{
    CRect client;
    GetClientRect(&client);
    CString text = GetWindowText();
    // Uses the shared font, so the label's own font settings have no effect in this mode.
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, AsFonts_Manager::Get_Instance()->Control_Font);
    COLORREF oldColour = ::SetTextColor(dc.m_hDC, m_textColour);
    int oldMode = ::SetBkMode(dc.m_hDC, TRANSPARENT);
    // these paints show paths and names from outside: an "&" in them is a character
    ::DrawTextW(dc.m_hDC, text, text.GetLength(), &client, DT_NOCLIP | DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_NOPREFIX);
    ::SetBkMode(dc.m_hDC, oldMode);
    ::SetTextColor(dc.m_hDC, oldColour);
    ::SelectObject(dc.m_hDC, oldFont);
}

void CLabel::Paint_Lines(CDC &dc)
{
    CRect client;
    GetClientRect(&client);
    // Selected before the loop because Line_Height measures with the device's current font.
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, m_font.m_hObject ? m_font.m_hObject : ::GetStockObject(DEFAULT_GUI_FONT));
    COLORREF oldColour = ::SetTextColor(dc.m_hDC, m_textColour);
    int oldMode = ::SetBkMode(dc.m_hDC, TRANSPARENT);
    int y = client.top;
    for (const CString &line : Split_Lines(GetWindowText())) {
        // Each line starts where the one before ended: at a line height of 15, a line wrapped to
        // two rows moves the next down by 30.
        const int height = Line_Height(dc.m_hDC, line, client.Width(), m_lineHeight);
        RECT box = {client.left, y, client.right, y + height};
        ::DrawTextW(dc.m_hDC, line, line.GetLength(), &box, DT_NOCLIP | Line_Format(line));
        y += height;
    }
    ::SetBkMode(dc.m_hDC, oldMode);
    ::SetTextColor(dc.m_hDC, oldColour);
    ::SelectObject(dc.m_hDC, oldFont);
}

void CLabel::OnLButtonDown(UINT flags, CPoint point)
{
    // Notifying the parent takes precedence: when it is on, no address is opened here, whatever
    // the link kind.
    if (m_notifyOnClick) {
        NMHDR header = {};
        header.hwndFrom = m_hWnd;
        header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        header.code = Notify_Code;
        if (CWnd *parent = GetParent())
            parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    } else if (m_linkKind == 1) {
        // The visible text serves as the address unless a link text was set.
        CString address = Checked_Address(m_linkText.IsEmpty() ? GetWindowText() : m_linkText);
        if (!address.IsEmpty())
            Open_Address(address);
    } else if (m_linkKind == 2) {
        CString text = GetWindowText();
        // an address already written as a mail link keeps its one scheme
        CString address = Starts_With_No_Case(text, L"mailto:") ? text : L"mailto:" + text;
        // An empty label gives a bare "mailto:", 7 characters long, which the check refuses.
        address = Checked_Address(address);
        if (!address.IsEmpty())
            Open_Address(address);
    }
    CStatic::OnLButtonDown(flags, point);
}

void CLabel::Open_Address(const CString &address)
{
    // the user's browser or mail program, with the user's rights, never this program's
    DWORD error = ERROR_SUCCESS;
    User_Start::Open_Address(static_cast<const wchar_t *>(address), error);
}

BOOL CLabel::OnSetCursor(CWnd *window, UINT hitTest, UINT message)
{
    // Returning TRUE ends the cursor handling, so the default cursor does not replace this one.
    if (m_linkCursor) {
        ::SetCursor(m_linkCursor);
        return TRUE;
    }
    return CStatic::OnSetCursor(window, hitTest, message);
}

void CLabel::OnSysColorChange()
{
    // This brush holds a copy of the old system colour and has to be remade. The label's own brush
    // keeps the colour its caller chose.
    if (m_defaultBrush)
        ::DeleteObject(m_defaultBrush);
    m_defaultBrush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    Repaint();
}
