// The off-screen pictures the skin paints into: one in use inside another, grown for a larger
// window, and each handed out with the context as it was made.
#include <gtest/gtest.h>

#include "Skin_Canvas.h"

TEST(SkinCanvas, ACanvasInUseInsideAnotherIsAPictureOfItsOwn)
{
    Skin_Canvas outer(40, 20);
    ASSERT_TRUE(outer.Dc());
    ::SetPixel(outer.Dc(), 5, 5, RGB(255, 0, 0));
    {
        // The same size as the outer one and painted at the same spot, so a shared picture would
        // show up as blue in the outer canvas at the end.
        Skin_Canvas inner(40, 20);
        ASSERT_TRUE(inner.Dc());
        EXPECT_NE(inner.Dc(), outer.Dc());
        ::SetPixel(inner.Dc(), 5, 5, RGB(0, 0, 255));
        EXPECT_EQ(::GetPixel(inner.Dc(), 5, 5), RGB(0, 0, 255));
    }
    EXPECT_EQ(::GetPixel(outer.Dc(), 5, 5), RGB(255, 0, 0));
}

TEST(SkinCanvas, ALargerWindowGetsAPictureOfItsSize)
{
    // The third size is narrower than the second but taller, so height has to be able to grow by
    // itself. The pixel in the far corner proves that the picture reaches the full size.
    for (const SIZE size : {SIZE{30, 10}, SIZE{900, 700}, SIZE{20, 1000}}) {
        Skin_Canvas canvas(size.cx, size.cy);
        ASSERT_TRUE(canvas.Dc()) << size.cx << "x" << size.cy;
        ::SetPixel(canvas.Dc(), size.cx - 1, size.cy - 1, RGB(0, 128, 0));
        EXPECT_EQ(::GetPixel(canvas.Dc(), size.cx - 1, size.cy - 1), RGB(0, 128, 0)) << size.cx << "x" << size.cy;
    }
    // With no width there is no picture, and the context is null; painters have to check for that.
    EXPECT_FALSE(Skin_Canvas(0, 10).Dc());
}

TEST(SkinCanvas, WhatOnePaintSetsInTheContextIsGoneForTheNext)
{
    HDC used = nullptr;
    HFONT font = ::CreateFontW(-30, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    {
        Skin_Canvas canvas(50, 50);
        ASSERT_TRUE(canvas.Dc());
        used = canvas.Dc();
        ::SelectObject(used, font);
        ::SetTextColor(used, RGB(255, 0, 0));
        ::SetBkMode(used, TRANSPARENT);
        ::IntersectClipRect(used, 0, 0, 2, 2);
    }
    Skin_Canvas next(50, 50);
    // The context must be the very same one again, or the checks below would say nothing about
    // cleaning up.
    ASSERT_EQ(next.Dc(), used);
    EXPECT_NE(::GetCurrentObject(used, OBJ_FONT), font);
    EXPECT_EQ(::GetTextColor(used), RGB(0, 0, 0));
    EXPECT_EQ(::GetBkMode(used), OPAQUE);
    ::SetPixel(used, 30, 30, RGB(0, 0, 255));
    EXPECT_EQ(::GetPixel(used, 30, 30), RGB(0, 0, 255));
    ::DeleteObject(font);
}
