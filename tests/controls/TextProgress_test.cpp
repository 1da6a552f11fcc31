// The progress controls: the text progress bar's messages and arithmetic as tables, then
// its picture with the percentage over the bar; the image progress indicator's bars.
// Writes text_progress.png and vertical_progress.png.
#include <gtest/gtest.h>

#include "CTextProgressCtrl.h"
#include "ControlHost.h"
#include "ImageTarget.h"
#include "VerticalProgress.h"

namespace {
using TestMessages::Pump;

// Puts the class under test over a real progress control 400 pixels wide. With the range 0 to 100,
// one percent is 4 pixels, starting at x = 10 in the host.
class TextProgress : public testing::Test {
protected:
    ControlHost &host = ControlHost::Shared(420, 100, RGB(255, 255, 255));
    CTextProgressCtrl bar;
    void SetUp() override
    {
        ASSERT_TRUE(bar.SubclassWindow(host.Child(PROGRESS_CLASSW, L"", 0, CRect(10, 10, 410, 30), 1300)));
    }
};
}

TEST(TextProgressLayout, LimitsStepsRegionsAndText)
{
    EXPECT_EQ(CTextProgressCtrl::Limited(150, 0, 100, false, 10), 100);
    // With the flag set, the upper limit grows by the overshoot: 100 + 10 = 110. This lets a
    // marquee run on past the end.
    EXPECT_EQ(CTextProgressCtrl::Limited(150, 0, 100, true, 10), 110);
    EXPECT_EQ(CTextProgressCtrl::Limited(-5, 0, 100, false, 10), 0);
    // A step past either end wraps by the width of the range: 95 + 10 = 105 becomes 5, and 0 - 10
    // becomes 90.
    EXPECT_EQ(CTextProgressCtrl::Stepped(95, 10, 0, 100), 5);
    EXPECT_EQ(CTextProgressCtrl::Stepped(0, -10, 0, 100), 90);
    EXPECT_EQ(CTextProgressCtrl::Stepped(40, 10, 0, 100), 50);

    RECT client = {0, 0, 200, 20};
    // Without marquee the bar runs from the left edge to fraction * 200, so 0.42 ends at 84. A
    // marquee is a block 10 percent wide that ends at the fraction: 0.5 gives 80 to 100, while at
    // 0.05 the tail would be -10 and is held at 0.
    struct Case {
        double fraction;
        bool marquee;
        bool before, after;
        int tail, head;
    } cases[] = {
        {0.0, false, false, true, 0, 0},     {0.42, false, false, true, 0, 84}, {1.0, false, false, false, 0, 200},
        {0.05, true, false, true, 0, 10},    {0.5, true, true, true, 80, 100},  {1.1, true, true, false, 200, 200},
    };
    for (const Case &one : cases) {
        auto regions = CTextProgressCtrl::Regions_Of(client, one.fraction, one.marquee, 10);
        EXPECT_EQ(regions.has_before, one.before) << one.fraction << " " << one.marquee;
        EXPECT_EQ(regions.has_after, one.after) << one.fraction << " " << one.marquee;
        // The marquee that has run past the end is left to the two checks after the loop: its tail
        // is (1.1 - 0.1) * 200 = 200, and its head, 220 by the same sum, is cut to 200.
        if (!(one.marquee && one.fraction > 1)) {
            EXPECT_EQ(regions.bar.left, one.tail) << one.fraction;
            EXPECT_EQ(regions.bar.right, one.head) << one.fraction;
        }
    }
    auto overshoot = CTextProgressCtrl::Regions_Of(client, 1.1, true, 10);
    EXPECT_EQ(overshoot.bar.right, 200) << "the head stops at the right edge";
    EXPECT_EQ(overshoot.bar.left, 200);

    EXPECT_EQ(CTextProgressCtrl::Text_Of(L"", true, 0.42), L"42%");
    // The percentage is rounded, not cut: 99.9 becomes 100%. It is added after the caller's own
    // text.
    EXPECT_EQ(CTextProgressCtrl::Text_Of(L"Scan ", true, 0.999), L"Scan 100%");
    EXPECT_EQ(CTextProgressCtrl::Text_Of(L"", false, 0.42), L"");
}

TEST_F(TextProgress, AnswersTheProgressMessagesItself)
{
    // Both the argument and the answer hold the lower limit in the low word and the upper in the
    // high word: 0x00C8 is 200, 0x0064 is 100.
    EXPECT_EQ(bar.SendMessage(PBM_SETRANGE, 0, 0x00C80000), 0x00640000) << "previous 0-100";
    // wParam 0 asks for the upper limit, 1 for the lower; a PBRANGE pointer in lParam is filled as
    // well.
    EXPECT_EQ(bar.SendMessage(PBM_GETRANGE, 0, 0), 200);
    EXPECT_EQ(bar.SendMessage(PBM_GETRANGE, 1, 0), 0);
    PBRANGE range = {};
    bar.SendMessage(PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iHigh, 200);
    EXPECT_EQ(bar.SendMessage(PBM_SETRANGE32, 0, 40000), 0x00C80000);
    // 40000 in the high word sets the top bit, so MAKELONG gives a negative LONG, and the cast
    // widens it with its sign to match the answer.
    EXPECT_EQ(bar.SendMessage(PBM_SETRANGE32, 0, 100), static_cast<LRESULT>(MAKELONG(0, 40000)))
        << "an upper limit above 32767 comes back whole";

    EXPECT_EQ(bar.SendMessage(PBM_SETSTEP, 10), 10) << "the common control's default step";
    bar.SendMessage(PBM_SETPOS, 150);
    EXPECT_EQ(bar.SendMessage(PBM_GETPOS), 100);
    bar.SendMessage(PBM_SETPOS, 95);
    // PBM_STEPIT answers the position before the step; 95 + 10 then wraps to 5 instead of stopping
    // at 100.
    EXPECT_EQ(bar.SendMessage(PBM_STEPIT), 95);
    EXPECT_EQ(bar.SendMessage(PBM_GETPOS), 5);
    bar.SendMessage(PBM_DELTAPOS, 20);
    EXPECT_EQ(bar.SendMessage(PBM_GETPOS), 25);

    EXPECT_EQ(static_cast<COLORREF>(bar.SendMessage(TPCM_GETBARCOLOR)), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(static_cast<COLORREF>(bar.SendMessage(TPCM_GETBKCOLOR)), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(static_cast<COLORREF>(bar.SendMessage(TPCM_GETTEXTCOLOR)), ::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(static_cast<COLORREF>(bar.SendMessage(TPCM_GETTEXTBKCOLOR)), ::GetSysColor(COLOR_WINDOW));
    bar.SendMessage(PBM_SETBARCOLOR, 0, RGB(1, 2, 3));
    EXPECT_EQ(bar.SendMessage(TPCM_GETBARCOLOR), static_cast<LRESULT>(RGB(1, 2, 3)));
    EXPECT_EQ(bar.SendMessage(TPCM_SETOVERSHOOT, 120), 120);

    EXPECT_EQ(bar.SendMessage(PBM_SETMARQUEE, 1, 30), 1);
    EXPECT_TRUE(bar.GetStyle() & 0x08);
    bar.SendMessage(PBM_SETPOS, 500);
    // In marquee mode the limit is 100 plus 120 percent of the range, so 500 is cut to 220 rather
    // than 100.
    EXPECT_EQ(bar.SendMessage(PBM_GETPOS), 220) << "overshoot 120 of 100";
    bar.SendMessage(PBM_SETMARQUEE, 0, 0);
    EXPECT_FALSE(bar.GetStyle() & 0x08);
    EXPECT_EQ(bar.SendMessage(TPCM_SHOWPERCENT, 1), 0) << "the percentage stayed hidden";
}

TEST_F(TextProgress, DrawsTheBarAndItsPercentage)
{
    bar.SendMessage(TPCM_SETTEXTCOLOR, 0, RGB(0, 0, 0));
    bar.SendMessage(TPCM_SETTEXTBKCOLOR, 0, RGB(255, 255, 255));
    bar.SendMessage(PBM_SETPOS, 42);
    host.Refresh();
    ControlHost::Picture picture = host.Take();
    // At 42 percent the bar covers 168 pixels, x = 10 to 178 in the host, so x = 60 lies in the
    // bar and x = 310 in the track.
    COLORREF inside = picture.At(10 + 50, 10 + 10);
    EXPECT_TRUE(inside == RGB(40, 160, 60) || inside == RGB(70, 190, 90)) << "the bar pattern";
    EXPECT_EQ(picture.At(10 + 300, 10 + 10), RGB(228, 230, 234)) << "the empty track";
    // Neither the expected bar colours nor the track are black or white, so such pixels must come
    // from the text. The searched area, x = 160 to 260, surrounds the middle of the bar at 210.
    EXPECT_GT(picture.Count(CRect(10 + 150, 10, 10 + 250, 30), RGB(0, 0, 0)) +
                  picture.Count(CRect(10 + 150, 10, 10 + 250, 30), RGB(255, 255, 255)),
              5)
        << "the text, centred";
    EXPECT_TRUE(picture.Save(L"text_progress.png"));

    // an empty range paints nothing: the old picture stays, the track is not drawn over it
    bar.SendMessage(PBM_SETRANGE32, 5, 5);
    host.Refresh();
    EXPECT_EQ(host.Take().At(10 + 50, 10 + 10), inside);
}

TEST(VerticalProgressLayout, SegmentCounts)
{
    // The count is position * 10 / range, cut to a whole number: 1 of 16 gives 0, 2 of 16 gives 1,
    // and 20 of 16 gives 12, since the limit here is 100 and not 10. A range of 0 gives 0 instead
    // of a division by zero.
    struct Case {
        unsigned position, range;
        int count;
    } cases[] = {{0, 16, 0}, {1, 16, 0}, {2, 16, 1}, {16, 16, 10}, {20, 16, 12}, {5, 0, 0}, {0, 0, 0}, {7, 7, 10}};
    for (const Case &one : cases)
        EXPECT_EQ(VerticalProgress::Segment_Count(one.position, one.range, 10, 100), one.count)
            << one.position << "/" << one.range;
    // Ten times this position does not fit in 32 bits, so a product that wrapped would give a
    // wrong count here.
    EXPECT_EQ(VerticalProgress::Segment_Count(0xFFFFFFFFu, 1, 10, 16), 16) << "no more than fit the window";
    // Bars are counted from the bottom and lie 11 pixels apart: bar n starts 11 * n + 1 above the
    // bottom, so 12 for the first and 111 for the tenth.
    EXPECT_EQ(VerticalProgress::Segment_Top(173, 10, 10), 173 - 111);
    EXPECT_EQ(VerticalProgress::Segment_Top(173, 1, 10), 173 - 12);
}

TEST(VerticalProgressWindow, SizedByItsModeAndDrawnInItsColours)
{
    ControlHost &host = ControlHost::Shared(200, 200, RGB(255, 255, 255));
    VerticalProgress red, green, other;
    ASSERT_TRUE(red.SubclassWindow(host.Child(L"STATIC", L"", 0, CRect(10, 10, 20, 20), 1614)));
    ASSERT_TRUE(green.SubclassWindow(host.Child(L"STATIC", L"", 0, CRect(60, 10, 70, 20), 1619)));
    ASSERT_TRUE(other.SubclassWindow(host.Child(L"STATIC", L"", 0, CRect(110, 10, 120, 20), 1620)));
    // Full range gives ten red bars, and 8 of 16 gives five green ones. The third window gets a
    // position too, which must not show in its mode.
    red.SetMode(0);
    red.SetRange(7);
    red.SetPos(7);
    green.SetMode(2);
    green.SetRange(16);
    green.SetPos(8);
    other.SetMode(5);
    other.SetPos(16);
    CRect size;
    other.GetWindowRect(&size);
    EXPECT_EQ(size.Width(), 34);
    EXPECT_EQ(size.Height(), 173) << "resized whatever the mode";
    host.Refresh();
    ControlHost::Picture picture = host.Take();
    // bottom of each window at y = 10 + 173
    int bottom = 10 + 173;
    // Bar 10 starts at 183 - 111 = 72; adding 5 samples inside the bar, away from its edges.
    EXPECT_EQ(picture.At(10 + 15, VerticalProgress::Segment_Top(bottom, 10, 10) + 5), RGB(220, 40, 20)) << "tenth red bar";
    EXPECT_EQ(picture.At(60 + 15, VerticalProgress::Segment_Top(bottom, 5, 10) + 5), RGB(0, 160, 0)) << "fifth green bar";
    EXPECT_EQ(picture.At(60 + 15, VerticalProgress::Segment_Top(bottom, 6, 10) + 5), RGB(238, 238, 238)) << "no sixth";
    EXPECT_EQ(picture.At(60 + 15, 10 + 11), RGB(0, 160, 0)) << "the green icon";
    EXPECT_EQ(picture.At(110 + 15, VerticalProgress::Segment_Top(bottom, 1, 10) + 5), RGB(238, 238, 238))
        << "another mode: the frame alone";
    EXPECT_TRUE(picture.Save(L"vertical_progress.png"));
}
