/*
 * Handles the progress messages itself and paints the result. WindowProc stores range, position,
 * step, colours and alignment, sending moves through Limited and Stepped, and Repaint marks the
 * window for painting. OnPaint turns the position into a fraction, lets Regions_Of split the bar
 * into the parts before, under and after the fill, and draws the images first and the text last,
 * once per part. In marquee mode the timer started by PBM_SETMARQUEE drives OnTimer, which moves
 * the block. Messages not handled here go on to CProgressCtrl.
 */
#include "CTextProgressCtrl.h"

#include "CMemDC.h"
#include "CPaintDC.h"
#include "CWinApp.h"

#include <algorithm>

// Static, so bars in marquee mode draw their block at the same x and the timer of each one moves
// it on.
int CTextProgressCtrl::marquee_position = 3;
BYTE CTextProgressCtrl::marquee_direction = 1;

CTextProgressCtrl::CTextProgressCtrl()
{
    HMODULE module = AfxGetResourceHandle();
    m_track.LoadFromResource(575, L"PNG", module);
    m_frame.LoadFromResource(577, L"PNG", module);
    m_end.LoadFromResource(579, L"PNG", module);
    m_bar.LoadFromResource(573, L"PNG", module);
    m_block.LoadFromResource(725, L"PNG", module);
}

// Both bitmaps are made in OnPaint and owned here; they are still null if the bar was never
// painted.
CTextProgressCtrl::~CTextProgressCtrl()
{
    if (m_trackBitmap)
        ::DeleteObject(m_trackBitmap);
    if (m_barBitmap)
        ::DeleteObject(m_barBitmap);
}

// Clamps a position to the range. In marquee mode the upper end is stretched by overshoot percent
// of upper, so the filled part can run out past the edge: upper 100 and overshoot 10 give (110 *
// 100 + 0.5) / 100, cut to 110.
int CTextProgressCtrl::Limited(int position, int lower, int upper, bool marquee, int overshoot)
{
    int maximum = marquee ? static_cast<int>(((overshoot + 100.0) * upper + 0.5) / 100) : upper;
    if (position < lower)
        position = lower;
    if (position > maximum)
        position = maximum;
    return position;
}

// Adds the step and wraps by the distance passed: in 0 to 100, 95 plus 10 becomes 5, and 3 minus
// 10 becomes 93. Landing exactly on an end does not wrap, so a full bar can be shown. It wraps
// once at most; PBM_STEPIT clamps the result afterwards for a step longer than the range.
int CTextProgressCtrl::Stepped(int position, int step, int lower, int upper)
{
    int next = position + step;
    if (next < lower)
        next = upper - (lower - next);
    else if (next > upper)
        next = lower + (next - upper);
    return next;
}

// Works along left and right only; OnPaint turns the rectangle for a vertical bar. Outside marquee
// mode the fill starts at r.left and there is no part before it.
CTextProgressCtrl::Regions CTextProgressCtrl::Regions_Of(const RECT &r, double fraction, bool marquee, int overshoot)
{
    Regions regions = {};
    int width = r.right - r.left;
    int head = r.left + static_cast<int>(width * fraction);
    int tail = r.left;
    regions.has_before = false;
    regions.has_after = head < r.right;
    if (marquee) {
        // The tail follows the head by overshoot percent of the width, rounded. Width 200,
        // fraction 0.5 and overshoot 10 put the head at 100 and the tail at 80.
        tail = head - (width * overshoot + 50) / 100;
        if (tail <= r.left) {
            tail = r.left;
        } else {
            regions.has_before = true;
        }
        // The head is cut at the right edge while the tail runs on: at fraction 1.1 the head of
        // 220 becomes 200 and the tail is 200, so the fill has left the bar.
        if (head >= r.right) {
            head = r.right;
            regions.has_after = false;
        }
    } else {
        head = std::min<int>(head, r.right);
        regions.has_after = head < r.right;
    }
    regions.before = {r.left, r.top, tail, r.bottom};
    regions.bar = {tail, r.top, head, r.bottom};
    regions.after = {head, r.top, r.right, r.bottom};
    return regions;
}

// Appends the rounded percentage with no space between: "Copy" and 0.256 give "Copy26%".
CString CTextProgressCtrl::Text_Of(const CString &text, bool percent, double fraction)
{
    CString shown = text;
    if (percent) {
        wchar_t number[32];
        swprintf(number, 32, L"%d%%", static_cast<int>(fraction * 100 + 0.5));
        shown += number;
    }
    return shown;
}

void CTextProgressCtrl::Repaint()
{
    // painted with the next paint of the window's thread: a bar that moves often never
    // holds up the messages waiting behind it
    if (IsWindow())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

LRESULT CTextProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto limit = [this](int position) { return Limited(position, m_lower, m_upper, Marquee(), m_overshoot); };
    // The packed result keeps 16 bits of each limit, so larger limits come back cut; PBM_GETRANGE
    // delivers them whole.
    auto range_result = [this]() {
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(m_lower), static_cast<WORD>(m_upper)));
    };
    switch (message) {
    case PBM_SETRANGE: {
        LRESULT previous = range_result();
        m_lower = LOWORD(lParam);
        m_upper = HIWORD(lParam);
        Repaint();
        return previous;
    }
    case PBM_SETRANGE32: {
        LRESULT previous = range_result();
        m_lower = static_cast<int>(wParam);
        m_upper = static_cast<int>(lParam);
        Repaint();
        return previous;
    }
    case PBM_SETPOS: {
        int previous = m_position;
        m_position = limit(static_cast<int>(wParam));
        Repaint();
        return previous;
    }
    case PBM_DELTAPOS: {
        int previous = m_position;
        m_position = limit(m_position + static_cast<int>(wParam));
        Repaint();
        return previous;
    }
    case PBM_SETSTEP: {
        int previous = m_step;
        m_step = static_cast<int>(wParam);
        return previous;
    }
    case PBM_STEPIT: {
        int previous = m_position;
        m_position = limit(Stepped(m_position, m_step, m_lower, m_upper));
        Repaint();
        return previous;
    }
    case PBM_GETRANGE:
        // The structure is optional; the return value carries one limit, picked by wParam.
        if (lParam) {
            auto *range = reinterpret_cast<PBRANGE *>(lParam);
            range->iLow = m_lower;
            range->iHigh = m_upper;
        }
        return wParam ? m_lower : m_upper;
    case PBM_GETPOS:
        return m_position;
    case PBM_SETBARCOLOR: {
        COLORREF previous = m_barColour;
        m_barColour = static_cast<COLORREF>(lParam);
        Repaint();
        return previous;
    }
    case CCM_SETBKCOLOR: {
        COLORREF previous = m_backColour;
        m_backColour = static_cast<COLORREF>(lParam);
        Repaint();
        return previous;
    }
    // lParam is the timer interval in milliseconds. The style bit is what Marquee() reads, so
    // clamping and painting change mode together with the timer.
    case PBM_SETMARQUEE:
        if (wParam) {
            ModifyStyle(0, 0x08);
            SetTimer(1, static_cast<UINT>(lParam));
        } else {
            KillTimer(1);
            ModifyStyle(0x08, 0);
        }
        // The percentage goes off on starting and on stopping; TPCM_SHOWPERCENT turns it on again.
        m_showPercent = 0;
        Repaint();
        return static_cast<LRESULT>(wParam);
    case TPCM_GETBARCOLOR:
        // 0xFF000000 marks a colour that was not set, and the system colour is used instead. RGB
        // values have a zero high byte, so even black cannot be taken for it.
        return m_barColour == 0xFF000000 ? ::GetSysColor(COLOR_HIGHLIGHT) : m_barColour;
    case TPCM_GETBKCOLOR:
        return m_backColour == 0xFF000000 ? ::GetSysColor(COLOR_BTNFACE) : m_backColour;
    case TPCM_SETTEXTCOLOR: {
        COLORREF previous = m_textColour;
        m_textColour = static_cast<COLORREF>(lParam);
        Repaint();
        return previous;
    }
    case TPCM_GETTEXTCOLOR:
        return m_textColour == 0xFF000000 ? ::GetSysColor(COLOR_WINDOWTEXT) : m_textColour;
    case TPCM_SETTEXTBKCOLOR: {
        COLORREF previous = m_textBackColour;
        m_textBackColour = static_cast<COLORREF>(lParam);
        Repaint();
        return previous;
    }
    case TPCM_GETTEXTBKCOLOR:
        return m_textBackColour == 0xFF000000 ? ::GetSysColor(COLOR_WINDOW) : m_textBackColour;
    case TPCM_SHOWPERCENT: {
        int previous = m_showPercent;
        m_showPercent = static_cast<int>(wParam);
        Repaint();
        return previous;
    }
    case TPCM_SETTEXTALIGN: {
        int previous = m_align;
        m_align = static_cast<int>(wParam);
        Repaint();
        return previous;
    }
    // Returns the new value, where the colour and alignment setters return the previous one.
    case TPCM_SETOVERSHOOT:
        m_overshoot = static_cast<int>(wParam);
        Repaint();
        return m_overshoot;
    default:
        return CProgressCtrl::WindowProc(message, wParam, lParam);
    }
}

// Moves the block one pixel per tick and turns it 3 pixels from either end. With a client 200 wide
// and a block of 40 it turns left at 157 and right again at 3.
void CTextProgressCtrl::OnTimer(UINT_PTR id)
{
    if (id != 1)
        return;
    marquee_position += marquee_direction ? 1 : -1;
    CRect client;
    GetClientRect(&client);
    if (marquee_position >= client.Width() - m_block.GetWidth() - 3)
        marquee_direction = 0;
    if (marquee_position <= 3)
        marquee_direction = 1;
    Invalidate(false);
}

void CTextProgressCtrl::OnPaint()
{
    // Constructed before the early return, because it is BeginPaint that validates the window;
    // otherwise WM_PAINT would keep coming. The return keeps an empty range out of the division
    // that makes the fraction.
    CPaintDC paint(this);
    if (m_lower >= m_upper)
        return;
    COLORREF textColour = m_textColour == 0xFF000000 ? ::GetSysColor(COLOR_WINDOWTEXT) : m_textColour;
    // m_textBackColour is the colour of the text over the fill, not of a background.
    COLORREF barTextColour = m_textBackColour == 0xFF000000 ? ::GetSysColor(COLOR_WINDOW) : m_textBackColour;
    CRect client;
    GetClientRect(&client);
    // Declared after paint and so destroyed before it, while the window's DC is still open.
    CMemDC dc(&paint, &client);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (!font && GetParent())
        font = reinterpret_cast<HFONT>(GetParent()->SendMessage(WM_GETFONT));
    bool vertical = (GetStyle() & 0x04) != 0;
    // Built at the first vertical paint and then kept. 900 tenths of a degree turn the text a
    // quarter, so it runs upwards.
    if (vertical && !m_verticalFont.m_hObject) {
        LOGFONTW logFont = {};
        ::GetObjectW(font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
        logFont.lfEscapement = logFont.lfOrientation = 900;
        m_verticalFont.CreateFontIndirect(&logFont);
    }
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, vertical ? m_verticalFont.m_hObject
                                                         : (font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT)));
    double fraction = static_cast<double>(m_position - m_lower) / (m_upper - m_lower);
    bool marquee = Marquee();
    Regions regions;
    if (vertical) {
        // the same along the height, growing from the bottom
        RECT turned = {client.top, client.left, client.bottom, client.right};
        // The height is passed as the width, and back mirrors the result so that the bar starts at
        // the bottom. At height 100 and fraction 0.3 the stretch 0 to 30 becomes top 70, bottom
        // 100.
        Regions along = Regions_Of(turned, fraction, marquee, m_overshoot);
        auto back = [&](const RECT &r) { return RECT{client.left, client.bottom - r.right, client.right, client.bottom - r.left}; };
        regions = {along.has_before, along.has_after, back(along.before), back(along.bar), back(along.after)};
    } else {
        regions = Regions_Of(client, fraction, marquee, m_overshoot);
    }
    if (regions.has_before)
        dc.FillSolidRect(&regions.before, 0xFFFFFF);
    if (regions.has_after)
        dc.FillSolidRect(&regions.after, 0xFFFFFF);
    m_frame.Draw(0, 0, &dc);
    // the patterns are decoded at the first paint: a bar of a page not shown costs nothing
    if (!m_patterns_made) {
        // Set before decoding, so a decode that yields nothing is not repeated at each paint.
        m_patterns_made = true;
        m_trackBitmap = m_track.GetHBitmap();
        m_barBitmap = m_bar.GetHBitmap();
    }
    // FillRect takes the brush without selecting it, so it can be deleted at once; only the bitmap
    // is kept between paints.
    if (m_trackBitmap) {
        HBRUSH track = ::CreatePatternBrush(m_trackBitmap);
        RECT inside = {client.left + 4, client.top, client.right - 4, client.bottom - 1};
        ::FillRect(dc.m_hDC, &inside, track);
        ::DeleteObject(track);
    }
    m_end.Draw(client.right - 4, 0, &dc);
    if (marquee) {
        m_block.Draw(marquee_position, 2, &dc);
    } else if (fraction != 0 && m_barBitmap) {
        RECT bar = regions.bar;
        bar.left += 3;
        bar.top += 3;
        bar.bottom -= 3;
        // Only a full bar reaches the right border and needs the inset there.
        if (fraction == 1)
            bar.right -= 3;
        HBRUSH pattern = ::CreatePatternBrush(m_barBitmap);
        ::FillRect(dc.m_hDC, &bar, pattern);
        ::DeleteObject(pattern);
    }

    CString text = Text_Of(GetWindowText(), m_showPercent != 0, fraction);
    if (!text.IsEmpty()) {
        SIZE extent = {};
        ::GetTextExtentPoint32W(dc.m_hDC, text, text.GetLength(), &extent);
        int x, y;
        if (vertical) {
            // Turned text starts at its lower end, so y is the bottom of the string: height 100
            // and cx 40 give 40 + 30 = 70 when centred, and the text reaches up to 30.
            y = m_align == 0 ? client.bottom - 3 : m_align == 2 ? client.top + extent.cx + 2
                                                                 : client.top + extent.cx + (client.Height() - extent.cx) / 2;
            x = client.left + (client.Width() - extent.cy) / 2;
        } else {
            x = m_align == 0 ? client.left + 2 : m_align == 2 ? client.right - extent.cx - 3
                                                               : client.left + (client.Width() - extent.cx) / 2;
            y = client.top + (client.Height() - extent.cy) / 2;
        }
        int oldMode = ::SetBkMode(dc.m_hDC, TRANSPARENT);
        // Draws the whole string at the same spot, clipped to one part, so a letter crossing the
        // edge of the fill changes colour inside its shape. An empty part is skipped, and
        // RestoreDC drops clip and colour before the next one.
        auto draw_in = [&](const RECT &area, COLORREF colour) {
            RECT clip;
            if (!::IntersectRect(&clip, &area, &client))
                return;
            int saved = ::SaveDC(dc.m_hDC);
            ::IntersectClipRect(dc.m_hDC, clip.left, clip.top, clip.right, clip.bottom);
            ::SetTextColor(dc.m_hDC, colour);
            ::TextOutW(dc.m_hDC, x, y, text, text.GetLength());
            ::RestoreDC(dc.m_hDC, saved);
        };
        if (regions.has_before)
            draw_in(regions.before, textColour);
        draw_in(regions.bar, barTextColour);
        if (regions.has_after)
            draw_in(regions.after, textColour);
        ::SetBkMode(dc.m_hDC, oldMode);
    }
    ::SelectObject(dc.m_hDC, oldFont);
}
