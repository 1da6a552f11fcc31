#pragma once
// A tilted, solid pie chart window drawn with GDI+: named segments, a legend with its own
// scroll bar, a rounded frame with a title, percentage labels while the mouse is over it,
// and selection of a segment by a click.

#include "CScrollBar.h"
#include "CWnd.h"
#include "PieSegment.h"

#include <map>
#include <memory>
#include <string>

class CPieChartWnd : public CWnd {
public:
    CPieChartWnd();
    ~CPieChartWnd() override;

    using CWnd::Create;
    bool Create(const wchar_t *title, const RECT &rect, CWnd *parent, UINT id);
    PieSegment *AddSegment(const wchar_t *name, const wchar_t *label, double value, Gdiplus::ARGB colour);
    void SetTiltAngle(float degrees);
    bool SetDepth(float pixels);
    bool SetExplode(int percent);
    void SetHighlightColor(Gdiplus::ARGB colour);

    bool ShowLegend = true;
    bool ShowFrame = true;

    // the whole picture of a client rectangle, as a paint draws it
    void Render(Gdiplus::Graphics &graphics, const CRect &client);
    // selects the segment under the point, as a click does
    void Select_At(CPoint point);

    float Tilt() const { return m_tilt; }
    float Thickness_Ratio() const { return m_thickness; }
    int Front_Index() const { return m_front; }
    int Back_Index() const { return m_back; }
    float Apparent_Start() const { return m_apparentStart; }
    const std::map<int, PieSegment *> &Segments() const { return m_segments; }
    bool Scroll_Bar_Shown() const { return m_scrollBar.IsWindowVisible(); }

    // ---- the arithmetic, without a window ----
    static CRect Pie_Square(const CRect &client, int rightBound);
    static CRect Legend_Square(const CRect &client);
    struct Faces {
        int squash = 0;
        CRect top, floor;
    };
    static Faces Face_Rects(const CRect &square, float tilt, float thickness);
    // the angle of an offset from the centre, 0..360 clockwise on the screen
    static float Apparent_Angle(float dx, float dy);
    static Gdiplus::ARGB Lighter(Gdiplus::ARGB colour, float amount);
    static Gdiplus::ARGB Darker(Gdiplus::ARGB colour, float amount);
    static std::wstring Legend_Percent(float share);
    static std::wstring Pie_Percent(float share);
    // the point a percentage label of a segment is centred on
    static Gdiplus::PointF Label_Point(const CRect &top, float middle);

protected:
    int OnCreate(LPCREATESTRUCTW create) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    void OnVScroll(UINT code, UINT position, CScrollBar *scrollBar) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;

private:
    CRect Client() const;
    void Layout_Legend(int height);
    void Update_Scroll_Bar(int height);
    void First_From_Position(int position, bool tracking, int height);
    void Draw_Frame(Gdiplus::Graphics &graphics, const CRect &client);
    void Draw_Legend(Gdiplus::Graphics &graphics, const CRect &client);
    void Draw_Labels(Gdiplus::Graphics &graphics, const CRect &client);

    // the solid pie
    void Compute_Angles(const CRect &client);
    void Draw_Pie(Gdiplus::Graphics &graphics, const CRect &client);
    bool Hit_Pie(const CRect &client, Gdiplus::PointF point);
    bool Draw_Mode(Gdiplus::Graphics *graphics, const CRect &client, PieSegment &segment, int mode, float start,
                   Gdiplus::PointF point);
    PieSegment *At(int index) const;
    int Next(int index) const;
    int Previous(int index) const;

    std::map<int, PieSegment *> m_segments;
    CScrollBar m_scrollBar;
    ULONG_PTR m_gdiplus = 0;
    int m_nextIndex = 0;
    int m_count = 0;
    double m_total = 0;
    float m_realStart = 0;
    float m_apparentStart = 0;
    float m_tilt = 0;
    float m_thickness = 0.5f;
    int m_boxWidth = 50, m_itemHeight = 20, m_itemSpacing = 10, m_scrollWidth = 20;
    int m_pieRight = 200;
    int m_legendHeight = 0;
    int m_firstItem = 0;
    int m_lastFitBottom = 1000;
    std::wstring m_fontFamily;
    INT m_fontStyle = 0;
    float m_fontSize = -1;
    Gdiplus::ARGB m_textColour = 0xFF000000;
    Gdiplus::ARGB m_legendBackground = 0xFFFFFFFF;
    Gdiplus::ARGB m_frameFrom = 0xFFFFFFFF, m_frameTo = 0xFFFFFFFF;
    COLORREF m_frameBackground = RGB(255, 255, 255);
    std::wstring m_title;
    std::wstring m_titleFamily;
    INT m_titleStyle = 0;
    Gdiplus::ARGB m_highlight = Gdiplus::Color::MakeARGB(255, 107, 230, 255);
    int m_front = -1, m_back = -1;
    bool m_mouseInside = false;
};
