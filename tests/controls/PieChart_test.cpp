// The pie chart: its arithmetic as tables (shares, squares, faces, angles, labels), then
// drawings of a real chart read back by a few pixels, clicks that select a segment, and
// pie_chart.png for a reader to look at.
#include <gtest/gtest.h>

#include "CPieChartWnd.h"
#include "ControlHost.h"
#include "ImageTarget.h"

#include <cmath>

namespace {
using TestMessages::Pump;
using Gdiplus::Color;

bool Same(const CRect &a, const CRect &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// the chart as the scan page sets it up, in a window of its size
class PieChart : public testing::Test {
protected:
    // The host window is shared, but googletest builds a new fixture for each test, so every test
    // starts with a chart that has no segments.
    ControlHost &host = ControlHost::Shared(420, 320, RGB(255, 255, 255));
    CPieChartWnd chart;
    void SetUp() override
    {
        ASSERT_TRUE(chart.Create(L"Results Pie", CRect(0, 0, 200, 235), &host, 1));
        chart.SetTiltAngle(55);
        chart.SetDepth(25);
        chart.ShowLegend = false;
        chart.ShowFrame = false;
        chart.SetHighlightColor(Color::MakeARGB(255, 200, 200, 200));
    }
    // the chart drawn into a white memory bitmap of its size
    void Draw(ImageTarget &target)
    {
        // The Graphics object ends with this function, so GDI+ has let go of the DC before a test
        // reads pixels from it.
        Gdiplus::Graphics graphics(target.Dc());
        CRect client;
        chart.GetClientRect(&client);
        chart.Render(graphics, client);
    }
};

// The margins let shading vary while still telling the hues apart. 220,60,60 passes, as 220 is
// above 180 and above 60 + 60; 240,180,40 does not, as 240 is not above 180 + 60.
bool Reddish(COLORREF c) { return GetRValue(c) > 180 && GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60; }
bool Bluish(COLORREF c) { return GetBValue(c) > 180 && GetBValue(c) > GetRValue(c) + 60 && GetBValue(c) > GetGValue(c) + 60; }
}

TEST(PieChartData, RefusesBadSegmentsAndSharesTheRest)
{
    // No Create here: segments, shares and colours work without a window.
    CPieChartWnd chart;
    ASSERT_NE(chart.AddSegment(L"Gray", L"Gray", 16, Color::MakeARGB(255, 100, 100, 100)), nullptr);
    struct Case {
        const wchar_t *name;
        double value;
    } refused[] = {{L"Gray", 5}, {L"", 5}, {L"Zero", 0}, {L"Less", -3}};
    for (const Case &one : refused)
        EXPECT_EQ(chart.AddSegment(one.name, L"x", one.value, 0xFF0000FF), nullptr) << one.name << " " << one.value;
    // A refused segment must leave both the list and the total alone, so Gray still holds the
    // whole circle: 16 / 16 = 1, a sweep of 360.
    ASSERT_EQ(chart.Segments().size(), 1u);
    const PieSegment &gray = *chart.Segments().at(0);
    EXPECT_FLOAT_EQ(gray.share, 1.0f);
    EXPECT_FLOAT_EQ(gray.sweep, 360.0f);
    EXPECT_EQ(gray.lighter, Color::MakeARGB(255, 172, 172, 172));
    EXPECT_EQ(gray.darker, Color::MakeARGB(255, 96, 96, 96));

    // Names are compared with case, so this is no duplicate. The total becomes 16 + 48 = 64 and
    // the earlier segment is recalculated too: 16 / 64 = 0.25 for the first, 48 / 64 * 360 = 270
    // degrees for the second.
    EXPECT_NE(chart.AddSegment(L"gray", L"case differs", 48, 0xFF00FF00), nullptr);
    EXPECT_FLOAT_EQ(chart.Segments().at(0)->share, 0.25f);
    EXPECT_FLOAT_EQ(chart.Segments().at(1)->sweep, 270.0f);
    EXPECT_EQ(chart.Segments().at(1)->index, 1);

    // before the first paint nothing knows where a segment is: a click selects none
    chart.Select_At(CPoint(105, 168));
    EXPECT_EQ(chart.Segments().at(0)->selected + chart.Segments().at(1)->selected, 0);
}

TEST(PieChartData, SettingsClampAndRefuse)
{
    CPieChartWnd chart;
    chart.SetTiltAngle(-5);
    EXPECT_EQ(chart.Tilt(), 0.0f);
    chart.SetTiltAngle(120);
    EXPECT_EQ(chart.Tilt(), 89.0f);
    chart.SetTiltAngle(55);
    EXPECT_EQ(chart.Tilt(), 55.0f);

    // A negative depth is refused and the ratio keeps its previous value.
    EXPECT_FALSE(chart.SetDepth(-1));
    EXPECT_FLOAT_EQ(chart.Thickness_Ratio(), 0.5f);
    EXPECT_TRUE(chart.SetDepth(37));
    // The divisor is integer arithmetic: 150 * 89 / 180 = 13350 / 180 = 74, so a depth of 37 gives
    // 37 / 74 = 0.5.
    EXPECT_FLOAT_EQ(chart.Thickness_Ratio(), 37.0f / (150 * 89 / 180));

    EXPECT_TRUE(chart.SetExplode(3));
    chart.AddSegment(L"Later", L"Later", 1, 0xFFFF0000);
    EXPECT_EQ(chart.Segments().at(0)->explode, 0) << "segments added after the explode stay in";
    chart.SetExplode(10);
    EXPECT_EQ(chart.Segments().at(0)->explode, 15) << "a tenth of a 150 wide top face";
}

TEST(PieChartGeometry, SquaresFacesAnglesAndLabels)
{
    // Every expected square starts at x 30 and its side never falls below 150, even when it then
    // reaches outside the client: in the first row it ends at 250 in a client 235 high.
    struct Square {
        CRect client;
        int right;
        CRect expected;
    } squares[] = {
        {CRect(0, 0, 200, 235), 180, CRect(30, 100, 180, 250)},
        {CRect(0, 0, 50, 50), 180, CRect(30, 100, 180, 250)},      // too small: still 150
        {CRect(0, 0, 300, 600), 200, CRect(30, 255, 190, 415)},    // narrow: centred vertically
        {CRect(0, 0, 300, 281), 200, CRect(30, 100, 182, 252)},    // odd side made even
    };
    for (const Square &one : squares)
        EXPECT_TRUE(Same(CPieChartWnd::Pie_Square(one.client, one.right), one.expected))
            << one.client.right << "x" << one.client.bottom;
    EXPECT_TRUE(Same(CPieChartWnd::Legend_Square(CRect(0, 0, 400, 300)), CRect(30, 100, 200, 270)));

    CRect square(30, 100, 180, 250);
    // Without tilt nothing is squashed and the wall has no height, so both faces are the square
    // itself.
    auto flat = CPieChartWnd::Face_Rects(square, 0, 0.5f);
    EXPECT_TRUE(Same(flat.top, flat.floor));
    EXPECT_TRUE(Same(flat.top, square));
    // The squash is 150 * 55 / 180 = 45, taken off above and below: 100..250 becomes 145..205. The
    // wall is 45 * 0.5 = 22 high after truncation, and each face moves half of that: 11 up gives
    // 134..194, 11 down gives 156..216.
    auto tilted = CPieChartWnd::Face_Rects(square, 55, 0.5f);
    EXPECT_EQ(tilted.squash, 45);
    EXPECT_TRUE(Same(tilted.top, CRect(30, 134, 180, 194)));
    EXPECT_TRUE(Same(tilted.floor, CRect(30, 156, 180, 216)));

    // Angles run clockwise from the right because y grows downwards, and stay within 0 to 360:
    // -1,-1 gives 225 rather than -135. The centre itself has no direction and counts as 0.
    struct Angle {
        float dx, dy, degrees;
    } angles[] = {{1, 0, 0}, {1, 1, 45}, {0, 1, 90}, {-1, 0, 180}, {-1, -1, 225}, {0, -1, 270}, {1, -1, 315}, {0, 0, 0}};
    for (const Angle &one : angles)
        EXPECT_NEAR(CPieChartWnd::Apparent_Angle(one.dx, one.dy), one.degrees, 0.01) << one.dx << "," << one.dy;

    // A label sits halfway between centre and rim. The 200 x 100 face has its centre at 100,50 and
    // radii of 100 and 50, so angle 0 gives x = 100 + 50 and angle 90 gives y = 50 + 25.
    struct Label {
        float middle, x, y;
    } labels[] = {{0, 150, 50}, {90, 100, 75}, {180, 50, 50}, {270, 100, 25}};
    for (const Label &one : labels) {
        auto at = CPieChartWnd::Label_Point(CRect(0, 0, 200, 100), one.middle);
        EXPECT_NEAR(at.X, one.x, 0.01) << one.middle;
        EXPECT_NEAR(at.Y, one.y, 0.01) << one.middle;
    }

    // The legend pads to two digits before the point, so 5.5 percent reads 05.50% there and 5.50%
    // on the pie; from ten percent up both texts agree.
    struct Percent {
        float share;
        const wchar_t *legend, *pie;
    } percents[] = {{0.055f, L"05.50%", L"5.50%"}, {0.0725f, L"07.25%", L"7.25%"}, {1.0f, L"100.00%", L"100.00%"},
                    {0.5f, L"50.00%", L"50.00%"}};
    for (const Percent &one : percents) {
        EXPECT_EQ(CPieChartWnd::Legend_Percent(one.share), one.legend);
        EXPECT_EQ(CPieChartWnd::Pie_Percent(one.share), one.pie);
    }
}

TEST_F(PieChart, OneSegmentIsAFullDiscAtAnyTilt)
{
    chart.AddSegment(L"Gray", L"Gray", 16, Color::MakeARGB(255, 100, 100, 100));
    ImageTarget target(200, 235);
    Draw(target);
    const PieSegment &gray = *chart.Segments().at(0);
    // The front (90 degrees) and the back (270) both fall into the only segment, so both indexes
    // are 0.
    EXPECT_EQ(gray.apparentSweep, 360.0f);
    EXPECT_EQ(chart.Front_Index(), 0);
    EXPECT_EQ(chart.Back_Index(), 0);
    // top face (30,138)-(180,198): grey on both sides and in the middle, the wall below it
    for (POINT p : {POINT{45, 168}, POINT{165, 168}, POINT{105, 150}, POINT{105, 190}, POINT{105, 204}}) {
        COLORREF c = target.Pixel(p.x, p.y);
        // A value below 200 rules out the white background; nearly equal red and blue then show
        // that the pixel is grey.
        EXPECT_LT(GetRValue(c), 200) << p.x << "," << p.y;
        EXPECT_NEAR(GetRValue(c), GetBValue(c), 3) << p.x << "," << p.y;
    }
    EXPECT_EQ(target.Pixel(5, 5), RGB(255, 255, 255)) << "nothing above the floor band";
}

TEST_F(PieChart, SegmentsSitWhereTheirAnglesSayAndClicksSelectThem)
{
    chart.AddSegment(L"Red", L"Red", 1, Color::MakeARGB(255, 255, 0, 0));
    chart.AddSegment(L"Blue", L"Blue", 2, Color::MakeARGB(255, 0, 0, 255));
    ImageTarget target(200, 235);
    Draw(target);
    EXPECT_EQ(chart.Front_Index(), 0) << "red runs 0..120, over the front";
    EXPECT_EQ(chart.Back_Index(), 1);
    // The top face has its centre at 105,168 and radii of 75 and 30, so dy is stretched by 2.5 to
    // undo the tilt. Here 40,10 becomes 40,25, about 32 degrees and inside red's 0..120. The pixel
    // at 70,160 becomes -35,-20, about 210 degrees and so blue.
    EXPECT_TRUE(Reddish(target.Pixel(145, 178)));   // lower right of the top face
    EXPECT_TRUE(Reddish(target.Pixel(110, 205)));   // the front wall
    EXPECT_TRUE(Bluish(target.Pixel(70, 160)));     // upper left
    EXPECT_TRUE(Bluish(target.Pixel(150, 150)));    // upper right, past 270

    // The clicks run in order on one chart, so each must also clear the previous selection: the
    // one at 5,5 hits nothing and has to drop blue. Select_At relies on positions known from
    // drawing, so Draw comes first.
    struct Click {
        POINT at;
        int red, blue;
    } clicks[] = {{{145, 178}, 1, 0}, {{110, 205}, 1, 0}, {{70, 160}, 0, 1}, {{5, 5}, 0, 0}, {{105, 230}, 0, 0}};
    for (const Click &one : clicks) {
        chart.Select_At(CPoint(one.at.x, one.at.y));
        EXPECT_EQ(chart.Segments().at(0)->selected, one.red) << one.at.x << "," << one.at.y;
        EXPECT_EQ(chart.Segments().at(1)->selected, one.blue) << one.at.x << "," << one.at.y;
    }
    // a real click goes the same way, and the selection shows in the highlight
    ::SendMessageW(chart.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(145, 178));
    // The last click in the table left nothing selected, so this 1 can only come from the message.
    EXPECT_EQ(chart.Segments().at(0)->selected, 1);
    ImageTarget selected(200, 235);
    Draw(selected);
    EXPECT_NE(selected.Pixel(145, 178), target.Pixel(145, 178));
    // Only the selected segment changes its look; blue must match the first drawing exactly.
    EXPECT_EQ(selected.Pixel(70, 160), target.Pixel(70, 160));
}

TEST_F(PieChart, ExplodePushesSegmentsApart)
{
    chart.AddSegment(L"Red", L"Red", 1, Color::MakeARGB(255, 255, 0, 0));
    chart.AddSegment(L"Blue", L"Blue", 1, Color::MakeARGB(255, 0, 0, 255));
    ImageTarget whole(200, 235);
    Draw(whole);
    EXPECT_TRUE(chart.SetExplode(10));
    // The argument is a percentage of the face width: 150 * 10 / 100 = 15.
    EXPECT_EQ(chart.Segments().at(0)->explode, 15);
    ImageTarget apart(200, 235);
    Draw(apart);
    // red (0..180) goes down, blue up: the seam at the centre opens onto the floor band
    EXPECT_FALSE(Reddish(apart.Pixel(105, 168)) || Bluish(apart.Pixel(105, 168)));
    EXPECT_TRUE(Reddish(apart.Pixel(105, 212)));
}

TEST_F(PieChart, ScrollBarShowsOnlyForATallLegend)
{
    chart.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOMOVE);
    chart.ShowLegend = true;
    // Names must differ, since AddSegment refuses a duplicate and the legend would not grow.
    for (int k = 0; k < 3; ++k)
        chart.AddSegment((L"S" + std::to_wstring(k)).c_str(), L"s", 1, 0xFF808080);
    EXPECT_FALSE(chart.Scroll_Bar_Shown());
    for (int k = 3; k < 12; ++k)
        chart.AddSegment((L"S" + std::to_wstring(k)).c_str(), L"s", 1, 0xFF808080);
    // The bar is checked right after the adds, with no drawing or message pump in between.
    EXPECT_TRUE(chart.Scroll_Bar_Shown());
}

TEST_F(PieChart, PictureWithLegendFrameAndLabels)
{
    chart.SetWindowPos(nullptr, 0, 0, 420, 320, SWP_NOZORDER | SWP_NOMOVE);
    chart.ShowLegend = true;
    chart.ShowFrame = true;
    chart.AddSegment(L"Registry", L"Registry", 45, Color::MakeARGB(255, 220, 60, 60));
    chart.AddSegment(L"Files", L"Files", 30, Color::MakeARGB(255, 60, 120, 220));
    chart.AddSegment(L"Shortcuts", L"Shortcuts", 18, Color::MakeARGB(255, 70, 180, 90));
    chart.AddSegment(L"Startup", L"Startup", 7, Color::MakeARGB(255, 240, 180, 40));
    // Comes after the last AddSegment because the explode reaches only segments that already
    // exist.
    chart.SetExplode(3);
    ::SendMessageW(chart.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    Pump();
    Gdiplus::Bitmap image(420, 320, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&image);
        // A new ARGB bitmap starts out transparent, so it needs an opaque white ground before the
        // chart is drawn.
        graphics.Clear(Color(255, 255, 255, 255));
        chart.Render(graphics, CRect(0, 0, 420, 320));
    }
    // the painted window, as the screen shows it, goes beside the drawing
    chart.Invalidate(true);
    // UpdateWindow paints before it returns, so the picture taken below holds the current state.
    chart.UpdateWindow();
    Pump();
    ControlHost::Picture shown(chart.m_hWnd);
    EXPECT_TRUE(shown.Save(L"pie_chart_window.png"));
    // The values add up to 100, so Registry spans 0.45 * 360 = 162 degrees from the right and
    // covers the front at 90.
    EXPECT_TRUE(Reddish(shown.At(130, 215))) << "the painted window shows the largest segment in front";

    EXPECT_TRUE(TestPictures::Save(image, TestPaths::Executable_Folder() + L"\\pie_chart.png"));
}
