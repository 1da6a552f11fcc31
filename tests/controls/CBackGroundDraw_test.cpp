// The back-buffer base: the background is painted once, kept, rebuilt after a release
// and rebuilt once when a copy to the screen fails; a window's erase paints it at the
// client size, and it can be made ahead of the first erase; and the tool pages' frame
// shows its pictures and holds the room the pages draw in.
#include <gtest/gtest.h>

#include "CBackGroundDraw.h"
#include "CPageFrame.h"
#include "ImageTarget.h"

namespace {
class CountingBackground : public CBackGroundDraw {
public:
    int drawn = 0;
    Gdiplus::Color colour = Gdiplus::Color(255, 200, 0, 0);
    unsigned width = 0, height = 0;
    void DrawBackGround(Gdiplus::Graphics &graphics, unsigned w, unsigned h) override
    {
        ++drawn;
        width = w;
        height = h;
        Gdiplus::SolidBrush brush(colour);
        graphics.FillRectangle(&brush, 0, 0, static_cast<INT>(w), static_cast<INT>(h));
    }
};

struct Gdiplus_Session {
    ULONG_PTR token = 0;
    Gdiplus_Session()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    ~Gdiplus_Session() { Gdiplus::GdiplusShutdown(token); }
};
}

TEST(CBackGroundDraw, PaintedOnceUntilReleased)
{
    Gdiplus_Session session;
    ImageTarget target(30, 20);
    CountingBackground page;
    EXPECT_EQ(page.m_pBackBuffer, nullptr);
    {
        Gdiplus::Graphics graphics(target.Dc());
        for (int paint = 0; paint < 4; ++paint)
            page.PaintBackGround(graphics, 31, 21);
    }
    EXPECT_EQ(page.drawn, 1);
    EXPECT_EQ(page.width, 31u);
    EXPECT_EQ(page.height, 21u);
    EXPECT_NE(page.m_pCachedBitmap, nullptr);
    EXPECT_EQ(target.Pixel(29, 19), RGB(200, 0, 0));

    // what the background shows changed: the old picture stays until the release
    page.colour = Gdiplus::Color(255, 0, 0, 200);
    {
        Gdiplus::Graphics graphics(target.Dc());
        page.PaintBackGround(graphics, 31, 21);
    }
    EXPECT_EQ(target.Pixel(5, 5), RGB(200, 0, 0));
    page.ReleaseBackGround();
    EXPECT_EQ(page.m_pBackBuffer, nullptr);
    EXPECT_EQ(page.m_pSurface, nullptr);
    EXPECT_EQ(page.m_pCachedBitmap, nullptr);
    {
        Gdiplus::Graphics graphics(target.Dc());
        page.PaintBackGround(graphics, 31, 21);
        page.PaintBackGround(graphics, 31, 21);
    }
    EXPECT_EQ(page.drawn, 2);
    EXPECT_EQ(target.Pixel(5, 5), RGB(0, 0, 200));
}

TEST(CBackGroundDraw, FailedCopyRebuildsOnce)
{
    Gdiplus_Session session;
    ImageTarget target(30, 20);
    CountingBackground page;
    Gdiplus::Graphics graphics(target.Dc());
    page.PaintBackGround(graphics, 10, 10);
    ASSERT_EQ(page.drawn, 1);
    // a cached picture that no longer draws (as after a change of the display's depth)
    delete page.m_pCachedBitmap;
    page.m_pCachedBitmap = nullptr;
    page.colour = Gdiplus::Color(255, 0, 150, 0);
    target.Clear(RGB(255, 255, 255));
    page.PaintBackGround(graphics, 10, 10);
    EXPECT_EQ(page.drawn, 2) << "rebuilt once";
    EXPECT_EQ(target.Pixel(5, 5), RGB(0, 150, 0)) << "and shown in the same paint";
    page.PaintBackGround(graphics, 10, 10);
    EXPECT_EQ(page.drawn, 2) << "a working copy needs no rebuild";
}

TEST(CBackGroundDraw, EraseCoversTheClientAreaAndOnePixelMore)
{
    Gdiplus_Session session;
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 24, 16, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ImageTarget target(30, 20);
    CountingBackground page;
    EXPECT_TRUE(page.EraseBackGround(window, target.Dc()));
    EXPECT_EQ(page.width, 25u);
    EXPECT_EQ(page.height, 17u);
    EXPECT_EQ(target.Pixel(24, 16), RGB(200, 0, 0));
    EXPECT_EQ(target.Pixel(25, 17), RGB(255, 255, 255));
    ::DestroyWindow(window);
}

TEST(CBackGroundDraw, PreparedAheadAtTheEraseSizeSoTheEraseOnlyCopies)
{
    Gdiplus_Session session;
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 24, 16, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CountingBackground page;
    page.PrepareBackGround(window);
    EXPECT_EQ(page.drawn, 1);
    EXPECT_EQ(page.width, 25u);
    EXPECT_EQ(page.height, 17u);
    page.PrepareBackGround(window);
    EXPECT_EQ(page.drawn, 1) << "a picture that exists is kept";
    ImageTarget target(30, 20);
    EXPECT_TRUE(page.EraseBackGround(window, target.Dc()));
    EXPECT_EQ(page.drawn, 1) << "the erase copies the prepared picture";
    EXPECT_EQ(target.Pixel(24, 16), RGB(200, 0, 0));
    EXPECT_EQ(target.Pixel(25, 17), RGB(255, 255, 255));
    page.ReleaseBackGround();
    page.PrepareBackGround(window);
    EXPECT_EQ(page.drawn, 2);
    ::DestroyWindow(window);
}

TEST(CPageFrame, EachPictureIsDrawnInItsPlace)
{
    Gdiplus_Session session;
    ImageTarget target(720, 300);
    auto drawn_in = [&target](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (target.Pixel(x, y) != RGB(255, 255, 255))
                    return true;
        return false;
    };
    {
        CPageFrame frame;
        frame.Load(::GetModuleHandleW(nullptr));
        Gdiplus::Graphics graphics(target.Dc());
        frame.Draw(graphics);
    }
    EXPECT_TRUE(drawn_in(147, 3, 156, 277)) << "the frame picture";
    EXPECT_TRUE(drawn_in(159, 0, 695, 277)) << "the texture";
    EXPECT_TRUE(drawn_in(695, 12, 707, 277)) << "the right edge";
    EXPECT_FALSE(drawn_in(0, 0, 147, 300)) << "nothing left of the frame";
}

// The strip and the edges stop at y 277 while the pages draw down to y 322 (the settings
// page's about box, the file cleaner's boxes): below them the frame picture must go on
// with the same panel, its sides included, and close it only under those boxes.
TEST(CPageFrame, ThePanelGoesOnBelowTheStripAndTheEdges)
{
    Gdiplus_Session session;
    ImageTarget target(710, 345);
    {
        CPageFrame frame;
        frame.Load(::GetModuleHandleW(nullptr));
        Gdiplus::Graphics graphics(target.Dc());
        frame.Draw(graphics);
    }
    // from the left side across the strip to the right side: y 270 is the strip's and the
    // edges', y 290 the frame picture's alone
    for (int x : {156, 157, 158, 160, 400, 694, 695, 696, 697, 698})
        EXPECT_TRUE(Near(target.Pixel(x, 270), target.Pixel(x, 290), 4)) << "x " << x;
    COLORREF body = target.Pixel(400, 290);
    EXPECT_NE(body, RGB(255, 255, 255)) << "the panel is drawn below the strip";
    int bottom = 277;
    while (bottom < 345 && Near(target.Pixel(400, bottom), body, 4))
        ++bottom;
    EXPECT_GE(bottom, 322) << "the panel is closed above the pages' lowest boxes";
    EXPECT_LE(bottom, 334) << "the panel is closed inside the frame";
}
