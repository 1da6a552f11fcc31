/*
 * Draws a pie chart with a scrolling legend in a child window and passes clicks on to a hit test
 * of the pie. The window owns its segments, and each addition recomputes all shares. A paint
 * renders everything into an off-screen picture, the legend before the pie, since the left edge of
 * the legend limits the pie's width through m_pieRight. The legend is laid out on a size change or
 * an addition, and the scrolling and drawing code count its rows in the same step, m_itemHeight
 * plus m_itemSpacing.
 */
#include "CPieChartWnd.h"

#include "CPaintDC.h"
#include "GdiplusFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Gdiplus;

namespace {
const float Pi = 3.14159265358979f;

Color Argb(ARGB value) { return Color(value); }

// an empty family means the generic sans-serif one, which a bare system may lack
std::unique_ptr<Font> Chart_Font(Graphics &graphics, const std::wstring &family, float points, INT style)
{
    // A Graphics accepts no drawing calls while its device context is handed out, so the context
    // goes back before the font is used.
    HDC dc = graphics.GetHDC();
    std::unique_ptr<Font> font = Make_Gdiplus_Font(dc, family.c_str(), points, style);
    graphics.ReleaseHDC(dc);
    return font;
}
}

CPieChartWnd::CPieChartWnd() = default;

CPieChartWnd::~CPieChartWnd()
{
    // The window goes first and GDI+ last, because nothing may paint with GDI+ after its shutdown.
    if (m_hWnd)
        DestroyWindow();
    for (auto &one : m_segments)
        delete one.second;
    if (m_gdiplus)
        GdiplusShutdown(m_gdiplus);
}

bool CPieChartWnd::Create(const wchar_t *title, const RECT &rect, CWnd *parent, UINT id)
{
    m_title = title ? title : L"";
    return CWnd::Create(nullptr, m_title.c_str(), WS_CHILD | WS_VISIBLE, rect, parent, id);
}

CRect CPieChartWnd::Client() const
{
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    return client;
}

// Moves each channel towards 255 by a part of the distance left: with amount 120, a channel of 100
// gains 155 / 255 * 120 and is cut to 172. The result is opaque whatever alpha came in.
Gdiplus::ARGB CPieChartWnd::Lighter(ARGB colour, float amount)
{
    Color c(colour);
    auto up = [amount](BYTE v) {
        return static_cast<BYTE>(std::min(v + (255.0f - v) / 255.0f * amount, 255.0f));
    };
    return Color::MakeARGB(255, up(c.GetR()), up(c.GetG()), up(c.GetB()));
}

// Takes from each channel in proportion to its own size: with amount 10, 200 becomes 192 and 0
// stays 0.
Gdiplus::ARGB CPieChartWnd::Darker(ARGB colour, float amount)
{
    Color c(colour);
    auto down = [amount](BYTE v) { return static_cast<BYTE>(std::max(v - v / 255.0f * amount, 0.0f)); };
    return Color::MakeARGB(255, down(c.GetR()), down(c.GetG()), down(c.GetB()));
}

PieSegment *CPieChartWnd::AddSegment(const wchar_t *name, const wchar_t *label, double value, ARGB colour)
{
    // The negated comparison also turns away a NaN, which would pass a test for value <= 0 and
    // then spoil m_total for all slices.
    if (!name || !*name || !(value > 0))
        return nullptr;
    for (auto &one : m_segments)
        if (one.second->name == name)
            return nullptr;
    auto *segment = new PieSegment;
    segment->value = value;
    segment->name = name;
    segment->label = label ? label : L"";
    segment->colour = colour;
    segment->index = m_nextIndex++;
    segment->lighter = Lighter(colour, 120);
    segment->darker = Darker(colour, 10);
    m_segments[segment->index] = segment;
    ++m_count;
    m_total += value;
    if (m_total > 0) {
        // A new value changes the total and with it every older share: values 1 and 3 give shares
        // of 0.25 and 0.75, so sweeps of 90 and 270 degrees.
        for (auto &one : m_segments) {
            one.second->share = static_cast<float>(one.second->value / m_total);
            one.second->sweep = one.second->share * 360.0f;
            one.second->apparentSweep = one.second->sweep;
        }
    }
    if (m_hWnd) {
        int h = Legend_Square(Client()).Height();
        Layout_Legend(h);
        Update_Scroll_Bar(h);
        Invalidate(true);
    }
    return segment;
}

void CPieChartWnd::SetTiltAngle(float degrees)
{
    m_tilt = std::min(std::max(degrees, 0.0f), 89.0f);
    if (m_hWnd)
        Invalidate(true);
}

bool CPieChartWnd::SetDepth(float pixels)
{
    if (pixels < 0)
        return false;
    int h = Pie_Square(Client(), m_pieRight).Height();
    // The depth is kept as a fraction of this height, not in pixels: a square 300 high gives 148,
    // so 37 pixels become 0.25. Pie_Square is at least 150 high, so full is at least 74 and never
    // a zero divisor.
    int full = h * 89 / 180;
    m_thickness = pixels / static_cast<float>(full);
    if (m_hWnd)
        Invalidate(true);
    return true;
}

bool CPieChartWnd::SetExplode(int percent)
{
    Faces faces = Face_Rects(Pie_Square(Client(), m_pieRight), m_tilt, m_thickness);
    // The offset is stored in pixels in the segments present now, so they have to be added first:
    // 10 percent of a top face 300 wide is 30.
    for (auto &one : m_segments)
        one.second->explode = percent * faces.top.Width() / 100;
    if (m_hWnd)
        Invalidate(true);
    return true;
}

void CPieChartWnd::SetHighlightColor(ARGB colour)
{
    m_highlight = colour;
    if (m_hWnd)
        Invalidate(true);
}

// Fits a square between the margins and rightBound, at least 150 a side even where the area is
// smaller. In a client of 600 by 400 with a bound of 400 the area is 360 by 270, so the square
// runs from 30, 100 to 300, 370. A narrow area centres it vertically instead.
CRect CPieChartWnd::Pie_Square(const CRect &client, int rightBound)
{
    CRect area(client.left + 30, client.top + 100, rightBound - 10, client.bottom - 30);
    CRect square;
    if (area.Width() < area.Height()) {
        int side = std::max(area.Width(), 150);
        square.left = area.left;
        square.top = (area.top + area.bottom) / 2 - side / 2;
        square.right = square.left + side;
        square.bottom = square.top + side;
    } else {
        int side = std::max(area.Height(), 150);
        square = CRect(area.left, area.top, area.left + side, area.top + side);
    }
    // An odd side grows by one pixel, 151 to 152, so that half of it is a whole number.
    if (square.Width() % 2) {
        square.right += 1;
        square.bottom += 1;
    }
    return square;
}

// Uses the full client width, not m_pieRight, so the legend can be laid out before the pie's bound
// is known.
CRect CPieChartWnd::Legend_Square(const CRect &client)
{
    CRect area(client.left + 30, client.top + 100, client.right, client.bottom - 30);
    if (area.Width() < area.Height()) {
        int side = std::max(area.Width(), 150);
        int top = (area.top + area.bottom) / 2 - side / 2;
        return CRect(area.left, top, area.left + side, top + side);
    }
    int side = std::max(area.Height(), 150);
    return CRect(area.left, area.top, area.left + side, area.top + side);
}

std::wstring CPieChartWnd::Legend_Percent(float share)
{
    std::wstring text = Pie_Percent(share);
    // Pads to two digits before the point so the column lines up: 0.0625 reads 06.25%.
    return share * 100 < 10 ? L"0" + text : text;
}

std::wstring CPieChartWnd::Pie_Percent(float share)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%.2f%%", static_cast<double>(share) * 100.0);
    return text;
}

// The label sits on an ellipse half the size of the face and with the same centre. For a face 200
// by 100, a is 50 and b is 25; an angle of 0 gives r = 50, and 90 gives r = 25, straight down
// because y grows downwards.
Gdiplus::PointF CPieChartWnd::Label_Point(const CRect &top, float middle)
{
    // GDI+ measures arc angles on the ellipse itself: the point where the ray meets it
    float a = (top.Width() - top.Width() / 4 * 2) / 2.0f;
    float b = (top.Height() - top.Height() / 4 * 2) / 2.0f;
    float cx = top.left + top.Width() / 4 + a, cy = top.top + top.Height() / 4 + b;
    float radians = middle * Pi / 180.0f;
    float cosine = std::cos(radians), sine = std::sin(radians);
    // A face without width or height would divide by zero below, so the centre stands in.
    if (a <= 0 || b <= 0)
        return PointF(cx, cy);
    float r = 1.0f / std::sqrt((cosine / a) * (cosine / a) + (sine / b) * (sine / b));
    return PointF(cx + r * cosine, cy + r * sine);
}

// ---- layout and the legend's scroll bar ----

int CPieChartWnd::OnCreate(LPCREATESTRUCTW create)
{
    int result = CWnd::OnCreate(create);
    if (result == -1)
        return result;
    // The paint covers the whole client area in one go; clipping the children keeps it from
    // drawing over the scroll bar.
    ModifyStyle(0, WS_CLIPCHILDREN);
    GdiplusStartupInput input;
    if (!m_gdiplus)
        GdiplusStartup(&m_gdiplus, &input, nullptr);
    CRect client = Client();
    // Created hidden and with a provisional place: OnSize moves it and Update_Scroll_Bar decides
    // whether it shows.
    m_scrollBar.Create(WS_CHILD | SBS_VERT, CRect(client.right - 40, client.top + 10, client.right - 20, client.bottom - 10),
                       this, 1);
    return result;
}

void CPieChartWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    CRect client = Client();
    // A first estimate of the pie's right bound; Draw_Legend replaces it with the real edge of the
    // legend.
    m_pieRight = std::max(180, client.Width() * 2 / 3);
    CRect legend = Legend_Square(client);
    int h = legend.Height(), w = legend.Width();
    // These sizes follow the legend square: 270 a side gives rows 18 high, boxes 33 wide and gaps
    // of 13, a step of 31.
    m_itemHeight = std::min(h / 15, 25);
    m_boxWidth = std::min(w, 375) / 8;
    m_itemSpacing = std::min(h / 20, 18);
    if (m_scrollBar.m_hWnd) {
        m_scrollBar.MoveWindow(client.right - m_scrollWidth, legend.top, m_scrollWidth, h, true);
        m_scrollBar.Invalidate(true);
    }
    // The order matters: the scroll bar takes its range from the m_legendHeight computed here, and
    // the first item depends on the limit that range sets.
    Layout_Legend(h);
    Update_Scroll_Bar(h);
    First_From_Position(m_scrollBar.m_hWnd ? m_scrollBar.GetScrollPos() : 0, false, h);
}

// Finds the full height of the rows and the bottom of the last one that fits whole. Ten rows of 18
// with gaps of 13 in a height of 270 give 297 and 266. With no segments m_legendHeight goes
// negative, which Update_Scroll_Bar raises to zero.
void CPieChartWnd::Layout_Legend(int height)
{
    int y = 0;
    for (size_t k = 0; k < m_segments.size(); ++k) {
        if (height >= y + m_itemHeight)
            m_lastFitBottom = y + m_itemHeight;
        y += m_itemSpacing + m_itemHeight;
    }
    m_legendHeight = y - m_itemSpacing;
}

void CPieChartWnd::Update_Scroll_Bar(int height)
{
    if (!m_scrollBar.m_hWnd)
        return;
    SCROLLINFO info = {};
    info.fMask = SIF_PAGE | SIF_RANGE;
    // With a page the largest position is the range less the page plus one: 297 - 270 + 1 = 28.
    info.nPage = static_cast<UINT>(std::max(height, 0));
    info.nMin = 0;
    info.nMax = std::max(m_legendHeight, 0);
    m_scrollBar.SetScrollInfo(&info, true);
    m_scrollBar.ShowWindow(height < m_legendHeight ? SW_SHOW : SW_HIDE);
}

void CPieChartWnd::First_From_Position(int position, bool tracking, int height)
{
    int limit = m_scrollBar.m_hWnd ? m_scrollBar.GetScrollLimit() : 0;
    if (limit == 0 && tracking)
        return;
    int step = m_itemHeight + m_itemSpacing;
    // Near the end the first item is counted back from the last, so the final page is full: 10 -
    // 252 / 31 - 1 = 1 shows items 1 to 9. Plain division could not get there, as the limit of 28
    // is less than one step of 31.
    if (tracking && limit - m_scrollBar.GetScrollPos() < m_itemHeight) {
        m_firstItem = step > 0 ? m_count - (height - m_itemHeight) / step - 1 : 0;
        m_scrollBar.SetScrollPos(limit, true);
    } else if (position > 0 && step > 0) {
        m_firstItem = position / step;
    } else {
        m_firstItem = 0;
    }
    m_firstItem = std::max(0, std::min(m_firstItem, std::max(m_count - 1, 0)));
}

void CPieChartWnd::OnVScroll(UINT code, UINT, CScrollBar *)
{
    int h = Legend_Square(Client()).Height();
    int step = m_itemHeight + m_itemSpacing;
    int position = m_scrollBar.GetScrollPos();
    int limit = m_scrollBar.GetScrollLimit();
    switch (code) {
    case SB_LINEUP:
        position -= step;
        if (m_firstItem > 0) {
            if (--m_firstItem == 0)
                position = 0;
        }
        break;
    case SB_LINEDOWN:
        if (m_firstItem != m_count && step > 0) {
            // One more than the last useful first item: 10 - 252 / 31 = 2 in the example of ten
            // rows. Going down from item 0 therefore shows item 1 and moves the bar to its limit,
            // and a further step leaves the item as it is.
            int limitIndex = m_count - (h - m_itemHeight) / step;
            int old = m_firstItem;
            position += step;
            if (limitIndex != old + 1) {
                m_firstItem += 1;
                if (limitIndex == old + 2) {
                    m_firstItem = limitIndex - 1;
                    position = limit;
                }
            }
        }
        break;
    case SB_PAGEUP:
        position = std::max(position - h, 0);
        First_From_Position(position, false, h);
        break;
    case SB_PAGEDOWN:
        position = std::min(position + h, limit);
        First_From_Position(position, false, h);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The position in the scroll message has only 16 bits, so the full one is read from the
        // bar.
        SCROLLINFO info = {};
        m_scrollBar.GetScrollInfo(&info, SIF_TRACKPOS);
        position = info.nTrackPos;
        First_From_Position(position, true, h);
        break;
    }
    default:
        return;
    }
    // a step past either end would otherwise show no item at all
    m_firstItem = std::max(0, std::min(m_firstItem, std::max(m_count - 1, 0)));
    Invalidate(true);
    m_scrollBar.SetScrollPos(std::max(0, std::min(position, limit)), true);
    Default();
}

// ---- the mouse ----

void CPieChartWnd::OnMouseMove(UINT flags, CPoint point)
{
    // Tracking ends with each report, so every move requests it again. The leave message is what
    // takes the percent labels off the pie; a repaint is needed only on entering and leaving, not
    // on each move.
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE | TME_HOVER, m_hWnd, 1};
    ::TrackMouseEvent(&track);
    if (!m_mouseInside) {
        m_mouseInside = true;
        Invalidate(true);
    }
    CWnd::OnMouseMove(flags, point);
}

void CPieChartWnd::OnMouseLeave()
{
    if (m_mouseInside) {
        m_mouseInside = false;
        Invalidate(true);
    }
}

void CPieChartWnd::OnLButtonDown(UINT flags, CPoint point)
{
    Select_At(point);
    CWnd::OnLButtonDown(flags, point);
}

void CPieChartWnd::Select_At(CPoint point)
{
    // Old selections go before the hit test, so none is left over from an earlier click.
    for (auto &one : m_segments)
        one.second->selected = 0;
    Hit_Pie(Client(), PointF(static_cast<float>(point.x), static_cast<float>(point.y)));
    if (m_hWnd)
        Invalidate(true);
}

// ---- paint ----

BOOL CPieChartWnd::OnEraseBkgnd(CDC *) { return TRUE; }

void CPieChartWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client = Client();
    // GDI+ cannot make a bitmap without width or height.
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    Bitmap picture(client.Width(), client.Height(), PixelFormat32bppARGB);
    {
        // The inner scope ends this Graphics before the picture is copied to the screen, so
        // nothing still holds the bitmap. Drawing off-screen first, with background erasing turned
        // off, avoids flicker.
        Graphics graphics(&picture);
        graphics.Clear(Color(0, 0, 0, 0));
        Render(graphics, client);
    }
    Graphics screen(dc.m_hDC);
    CachedBitmap cached(&picture, &screen);
    screen.DrawCachedBitmap(&cached, client.left, client.top);
}

void CPieChartWnd::Render(Graphics &graphics, const CRect &client)
{
    graphics.SetSmoothingMode(SmoothingModeHighQuality);
    graphics.SetInterpolationMode(InterpolationModeHighQualityBilinear);
    graphics.SetPixelOffsetMode(PixelOffsetModeHighQuality);

    int bandHeight = std::max(client.Height() - 150, 1);
    // The end point is at least one pixel below the start, since GDI+ makes no gradient over a
    // line of zero length; this matters in a client 130 pixels high or less.
    LinearGradientBrush band(Point(0, client.top + 130), Point(0, std::max(client.bottom, client.top + 131)),
                             Color(255, 236, 235, 235), Color(255, 244, 244, 244));
    graphics.FillRectangle(&band, client.left, client.top + 130, client.Width(), bandHeight);

    if (ShowFrame)
        Draw_Frame(graphics, client);
    // Has to run before the pie and the labels: it stores m_pieRight, from which Draw_Labels takes
    // the pie's square.
    if (ShowLegend)
        Draw_Legend(graphics, client);
    Compute_Angles(client);
    Draw_Pie(graphics, client);
    if (m_mouseInside)
        Draw_Labels(graphics, client);
}

void CPieChartWnd::Draw_Frame(Graphics &graphics, const CRect &client)
{
    SolidBrush background(Color(255, GetRValue(m_frameBackground), GetGValue(m_frameBackground),
                                GetBValue(m_frameBackground)));
    graphics.FillRectangle(&background, client.left, client.top, client.Width(), client.Height());
    const int left = client.left, top = client.top;
    // The lower limits keep the corner arcs, 60 across, from running into each other in a small
    // window.
    const int right = std::max<int>(client.right, 300), bottom = std::max<int>(client.bottom, 150);
    const int d = 60;
    GraphicsPath path;
    path.AddLine(left + 30, top, right - 30, top);
    path.AddArc(right - d, top, d, d, 270, 90);
    path.AddLine(right, top + 30, right, bottom - 30);
    path.AddArc(right - d, bottom - d, d, d, 0, 90);
    path.AddLine(right - 30, bottom, left + 30, bottom);
    path.AddArc(left, bottom - d, d, d, 90, 90);
    path.AddLine(left, bottom - 30, left, top + 30);
    path.AddArc(left, top, d, d, 180, 90);
    path.CloseFigure();
    LinearGradientBrush fill(Point(client.left, client.top), Point(client.right, std::max(client.bottom, client.top + 1)),
                             Argb(m_frameFrom), Argb(m_frameTo));
    graphics.FillPath(&fill, &path);

    float points = static_cast<float>(std::min((bottom - top) / 10, 20));
    auto font = Chart_Font(graphics, m_titleFamily, std::max(points, 1.0f), m_titleStyle);
    SolidBrush text(Argb(m_textColour));
    StringFormat format;
    format.SetAlignment(StringAlignmentCenter);
    RectF box(static_cast<REAL>(left), static_cast<REAL>(top + 30), static_cast<REAL>(right - left), 0);
    RectF measured;
    // Measured without a width limit, so the title box gets the height of the unwrapped text.
    graphics.MeasureString(m_title.c_str(), -1, font.get(), PointF(0, 0), &measured);
    box.Height = measured.Height;
    graphics.DrawString(m_title.c_str(), -1, font.get(), box, &format, &text);
}

void CPieChartWnd::Draw_Legend(Graphics &graphics, const CRect &client)
{
    CRect square = Legend_Square(client);
    int w = square.Width(), h = square.Height();
    SolidBrush text(Argb(m_textColour));
    SolidBrush background(Argb(m_legendBackground));
    Pen separator(Argb(Lighter(m_legendBackground, 200)), 1);
    StringFormat format(StringFormatFlagsNoClip);

    float points = m_fontSize >= 1 ? m_fontSize : static_cast<float>(std::min(h / 25, 11));
    auto font = Chart_Font(graphics, m_fontFamily, std::max(points, 1.0f), m_fontStyle);

    // Centres the rows but never starts above the square: between 100 and 370, four rows with a
    // step of 31 start at 235 - 62 = 173, while ten would start at 80 and are held at 100.
    int start = std::max<int>(square.top, (square.top + square.bottom) / 2 - (m_itemSpacing + m_itemHeight) * m_count / 2);
    float labelWidth = 0;
    // Measures all labels, not just the visible ones, so the columns stay put while the legend
    // scrolls.
    for (auto &one : m_segments) {
        RectF box;
        graphics.MeasureString(one.second->label.c_str(), -1, font.get(), PointF(0, 0), &box);
        labelWidth = std::max(labelWidth, box.Width);
    }
    labelWidth += 1;
    RectF hundred;
    graphics.MeasureString(L"100.00%", -1, font.get(), PointF(0, 0), &hundred);
    float percentWidth = hundred.Width + 1;
    float legendWidth = percentWidth + labelWidth + m_boxWidth + w / 10;
    // The columns are placed leftwards from this anchor. It is normally the right edge of the
    // client; when they are wider than the square, it is set so that the colour boxes begin about
    // 150 pixels from the left, however long the labels are.
    float anchor = legendWidth > w ? legendWidth + 150 : static_cast<float>(client.right);

    graphics.FillRectangle(&background, anchor - percentWidth - w / 30, static_cast<REAL>(start), percentWidth,
                           static_cast<REAL>(std::min(m_legendHeight, m_lastFitBottom)));

    float boxX = 0;
    bool drawn = false;
    int y = start;
    auto item = m_segments.begin();
    // The skip is held to the number of segments, because advancing past the end is undefined.
    std::advance(item, std::min<size_t>(static_cast<size_t>(std::max(m_firstItem, 0)), m_segments.size()));
    // A row is drawn only if it fits whole, the same rule by which Layout_Legend finds
    // m_lastFitBottom.
    for (bool first = true; item != m_segments.end() && y + m_itemHeight <= square.bottom; ++item, first = false) {
        PieSegment &segment = *item->second;
        std::wstring percent = Legend_Percent(segment.share);
        float percentX = anchor - percentWidth - w / 35;
        graphics.DrawString(percent.c_str(), -1, font.get(), RectF(percentX, static_cast<REAL>(y), percentWidth, hundred.Height),
                            &format, &text);
        if (!first) {
            float middle = y - m_itemSpacing / 2.0f;
            graphics.DrawLine(&separator, anchor - percentWidth - w / 30, middle, anchor - w / 30, middle);
        }
        float labelX = percentX - w / 30 - labelWidth;
        graphics.DrawString(segment.label.c_str(), -1, font.get(),
                            RectF(labelX, static_cast<REAL>(y), labelWidth, static_cast<REAL>(m_itemHeight)), &format, &text);
        boxX = labelX - m_boxWidth - w / 30;
        SolidBrush box(Argb(segment.colour));
        Pen outline(Argb(Lighter(segment.colour, 200)), 2);
        graphics.FillRectangle(&box, boxX, static_cast<REAL>(y), static_cast<REAL>(m_boxWidth), static_cast<REAL>(m_itemHeight));
        graphics.DrawRectangle(&outline, boxX, static_cast<REAL>(y), static_cast<REAL>(m_boxWidth), static_cast<REAL>(m_itemHeight));
        drawn = true;
        y += m_itemSpacing + m_itemHeight;
    }
    // The pie may reach to just left of the colour boxes. With no row drawn the bound is negative,
    // and Pie_Square falls back to its smallest side of 150.
    m_pieRight = static_cast<int>(drawn ? boxX : 0) - w / 20;
}

void CPieChartWnd::Draw_Labels(Graphics &graphics, const CRect &client)
{
    CRect square = Pie_Square(client, m_pieRight);
    Faces faces = Face_Rects(square, m_tilt, m_thickness);
    float points = static_cast<float>(std::max(std::min(square.Height() / 25, 11), 7));
    auto font = Chart_Font(graphics, m_fontFamily, points, m_fontStyle);
    SolidBrush text(Argb(m_textColour));
    float running = m_apparentStart;
    for (auto &one : m_segments) {
        PieSegment &segment = *one.second;
        // Each label goes to the middle of its slice: a start of 0 and a sweep of 90 give 45
        // degrees. The sweeps are added up in the order of m_segments.
        float middle = running + segment.apparentSweep / 2;
        float radians = middle * Pi / 180.0f;
        CRect top = faces.top;
        // The label moves out with its slice along the same middle angle: an explode of 30 at 0
        // degrees shifts it 30 pixels to the right.
        top.OffsetRect(static_cast<int>(std::cos(radians) * segment.explode), static_cast<int>(std::sin(radians) * segment.explode));
        PointF at = Label_Point(top, middle);
        std::wstring percent = Pie_Percent(segment.share);
        RectF box;
        graphics.MeasureString(percent.c_str(), -1, font.get(), PointF(0, 0), &box);
        graphics.DrawString(percent.c_str(), -1, font.get(), PointF(at.X - box.Width / 2, at.Y - box.Height / 2), &text);
        running += segment.apparentSweep;
    }
}
