// The image holder: loading from the resources and from memory, each way of drawing
// checked by the pixels of a memory bitmap, copies, and the end of its GDI+ objects.
#include <gtest/gtest.h>

#include "ImageTarget.h"
#include "SmartBitmap.h"
#include "resource.h"

namespace {
const COLORREF red = RGB(220, 20, 30);
const COLORREF blue = RGB(20, 40, 220);
const COLORREF green = RGB(0, 200, 0);
const COLORREF white = RGB(255, 255, 255);

bool Load_Pattern(SmartBitmap &image)
{
    return image.LoadFromResource(IDB_TEST_PATTERN, L"PNG", ::GetModuleHandleW(nullptr));
}
}

TEST(SmartBitmap, LoadingFromTheResources)
{
    struct Case {
        UINT id;
        bool loads;
        int width, height;
    } cases[] = {
        {IDB_TEST_PATTERN, true, 16, 8},
        {4242, false, 0, 0},             // no such resource
        {IDB_TEST_EMPTY, false, 0, 0},   // a resource of size 0
        {IDB_TEST_CORRUPT, false, 0, 0}, // bytes that are no picture
    };
    for (const Case &test : cases) {
        SmartBitmap image;
        EXPECT_EQ(image.LoadFromResource(test.id, L"PNG", ::GetModuleHandleW(nullptr)), test.loads) << test.id;
        EXPECT_EQ(image.IsEmpty(), !test.loads);
        EXPECT_EQ(image.GetWidth(), test.width);
        EXPECT_EQ(image.GetHeight(), test.height);
        EXPECT_EQ(image.GetBitmap() != nullptr, test.loads);
    }

    // a failed second load leaves the holder empty, not holding the first picture
    SmartBitmap image;
    ASSERT_TRUE(Load_Pattern(image));
    EXPECT_FALSE(image.LoadFromResource(IDB_TEST_CORRUPT, L"PNG", ::GetModuleHandleW(nullptr)));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_FALSE(image.LoadFromMemory(nullptr, 0));

    ASSERT_TRUE(Load_Pattern(image));
    image.Release();
    EXPECT_TRUE(image.IsEmpty());
}

// A PNG of the resources is decoded at its first use, not when it is loaded: the window's
// pages load every face they may show before the window can show. Its size is known from its
// header meanwhile, and a picture whose pixels are broken then draws nothing.
TEST(SmartBitmap, APictureIsDecodedAtItsFirstUseNotWhenLoaded)
{
    SmartBitmap image;
    ASSERT_TRUE(image.LoadFromResource(IDB_TEST_BROKEN_PIXELS, L"PNG", ::GetModuleHandleW(nullptr)));
    EXPECT_FALSE(image.IsEmpty());
    EXPECT_EQ(16, image.GetWidth());
    EXPECT_EQ(8, image.GetHeight());
    // a copy made before the first use decodes it itself
    SmartBitmap copy;
    copy.CopyFrom(image);
    EXPECT_EQ(16, copy.GetWidth());
    ImageTarget target(40, 20);
    image.Draw(4, 2, target.Cdc());
    EXPECT_EQ(white, target.Pixel(4, 2));
    EXPECT_EQ(nullptr, image.GetBitmap());
    EXPECT_EQ(nullptr, copy.GetHBitmap());

    // a whole one draws as if decoded at once, and so does its copy
    ASSERT_TRUE(Load_Pattern(image));
    copy.CopyFrom(image);
    for (SmartBitmap *held : {&image, &copy}) {
        target.Clear(white);
        held->Draw(4, 2, target.Cdc());
        EXPECT_EQ(red, target.Pixel(4, 2));
        EXPECT_EQ(green, target.Pixel(19, 9));
        EXPECT_EQ(white, target.Pixel(20, 2));
    }
}

TEST(SmartBitmap, DrawsAtNaturalSizeAndStretched)
{
    SmartBitmap image;
    ASSERT_TRUE(Load_Pattern(image));
    ImageTarget target(40, 20);
    image.Draw(4, 2, target.Cdc());
    EXPECT_EQ(target.Pixel(4, 2), red);
    EXPECT_EQ(target.Pixel(11, 5), red);
    EXPECT_EQ(target.Pixel(12, 2), blue);
    EXPECT_EQ(target.Pixel(19, 9), green);
    EXPECT_EQ(target.Pixel(3, 2), white);
    EXPECT_EQ(target.Pixel(20, 2), white);
    EXPECT_EQ(target.Pixel(4, 10), white);

    target.Clear(white);
    image.DrawStretched(RECT{0, 0, 32, 16}, target.Cdc());
    EXPECT_TRUE(Near(target.Pixel(4, 4), red, 8));
    EXPECT_TRUE(Near(target.Pixel(28, 4), blue, 8));
    EXPECT_EQ(target.Pixel(34, 4), white);
    target.Clear(white);
    image.DrawStretched(20, 0, 8, 4, target.Cdc());
    EXPECT_EQ(target.Pixel(10, 2), white);
    EXPECT_TRUE(Near(target.Pixel(21, 1), red, 30));

    // on a graphics object of the caller's
    target.Clear(white);
    {
        Gdiplus::Graphics graphics(target.Dc());
        image.Draw(graphics);
        image.Draw(graphics, 20, 10);
    }
    EXPECT_EQ(target.Pixel(0, 0), red);
    EXPECT_EQ(target.Pixel(28, 10), blue);
}

// A band filled across from a picture (a page's panel column) is what a texture brush of
// the picture fills: the picture repeated from the graphics' origin, its alpha over what is
// below, whatever its width and wherever the band starts; a band at another place after it
// is drawn from the picture again, not from the first band.
TEST(SmartBitmap, FillAcrossIsWhatATextureBrushFills)
{
    SmartBitmap column, pattern;
    Gdiplus::Bitmap strip(1, 6, PixelFormat32bppARGB);
    const Gdiplus::ARGB shades[6] = {0xFF2040E0, 0xFFE0E0E0, 0x80FF0000, 0xFF00C000, 0x4000FF00, 0xFF101010};
    for (int y = 0; y < 6; ++y)
        strip.SetPixel(0, y, Gdiplus::Color(shades[y]));
    const std::string strip_bytes = Png_Bytes_Of(strip);
    ASSERT_TRUE(column.LoadFromMemory(strip_bytes.data(), static_cast<UINT>(strip_bytes.size())));
    ASSERT_TRUE(Load_Pattern(pattern));

    struct Case {
        SmartBitmap *picture;
        int x, y, width;
    } cases[] = {
        {&column, 4, 0, 30},  // as the pages draw their panel
        {&column, 9, 2, 17},  // lower: its rows wrap as the brush's do
        {&pattern, 5, 3, 37}, // a wider tile, from inside a repeat
        {&pattern, 0, 0, 16}, // exactly one repeat
    };
    for (const Case &band : cases) {
        ImageTarget filled(50, 16), brushed(50, 16);
        {
            Gdiplus::Graphics graphics(filled.Dc());
            band.picture->Fill_Across(graphics, band.x, band.y, band.width);
        }
        {
            Gdiplus::Graphics graphics(brushed.Dc());
            Gdiplus::TextureBrush brush(band.picture->GetBitmap());
            graphics.FillRectangle(&brush, band.x, band.y, band.width, band.picture->GetHeight());
        }
        const std::vector<DWORD> got = filled.All(), want = brushed.All();
        int differing = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (!Near(got[i] & 0xFFFFFF, want[i] & 0xFFFFFF, 2))
                ++differing;
        EXPECT_EQ(0, differing) << "band at " << band.x << "," << band.y << " width " << band.width
                                << " of a picture " << band.picture->GetWidth() << " wide";
    }
}

TEST(SmartBitmap, ScrolledShowsTheRestOverTheFillColour)
{
    SmartBitmap image;
    ASSERT_TRUE(Load_Pattern(image));
    ImageTarget target(40, 20);
    // the position arguments have no effect: the picture goes to the origin
    image.DrawScrolled(10, 10, 8, target.Dc(), 0xFFFFFF00);
    EXPECT_EQ(target.Pixel(0, 0), blue) << "the right half shows at the left";
    EXPECT_EQ(target.Pixel(7, 3), blue);
    EXPECT_EQ(target.Pixel(8, 3), RGB(255, 255, 0)) << "the fill where the picture has no pixels";
    EXPECT_EQ(target.Pixel(15, 0), RGB(255, 255, 0));
    EXPECT_EQ(target.Pixel(16, 0), white) << "nothing beyond the picture's size";
    EXPECT_EQ(target.Pixel(12, 12), white);
}

TEST(SmartBitmap, FadedByPercent)
{
    SmartBitmap image;
    ASSERT_TRUE(Load_Pattern(image));
    struct Case {
        int percent;
        COLORREF expected;
    } cases[] = {
        {0, red},
        {50, RGB((220 + 255) / 2, (20 + 255) / 2, (30 + 255) / 2)},
        {100, white},
    };
    for (const Case &test : cases) {
        ImageTarget target(20, 10);
        image.DrawFaded(2, 1, target.Cdc(), test.percent);
        EXPECT_TRUE(Near(target.Pixel(3, 2), test.expected)) << test.percent << " gave " << std::hex << target.Pixel(3, 2);
        EXPECT_EQ(target.Pixel(1, 1), white);
    }
}

TEST(SmartBitmap, EmptyHolderDrawsNothing)
{
    SmartBitmap image;
    ImageTarget target(20, 10);
    std::vector<DWORD> before = target.All();
    {
        Gdiplus::Graphics graphics(target.Dc());
        image.Draw(graphics, 0, 0);
        image.Draw(graphics);
    }
    image.DrawStretched(RECT{0, 0, 20, 10}, target.Cdc());
    image.DrawStretched(0, 0, 20, 10, target.Cdc());
    image.Draw(0, 0, target.Cdc());
    image.DrawScrolled(0, 0, 0, target.Dc(), 0xFF000000);
    image.DrawFaded(0, 0, target.Cdc(), 0);
    image.DrawCached(0, 0, target.Cdc(), RECT{0, 0, 20, 10});
    EXPECT_EQ(target.All(), before);
    EXPECT_EQ(image.GetHBitmap(), nullptr);
}

TEST(SmartBitmap, CachedDrawKeepsTheFirstPicture)
{
    SmartBitmap image;
    ASSERT_TRUE(Load_Pattern(image));
    ImageTarget first(40, 20);
    image.DrawCached(2, 2, first.Cdc(), RECT{0, 0, 30, 15});
    EXPECT_EQ(first.Pixel(2, 2), red);
    EXPECT_EQ(first.Pixel(1, 1), white) << "the cache is transparent where the picture is not";

    // other position and area: the picture cached by the first call
    ImageTarget second(40, 20);
    image.DrawCached(10, 0, second.Cdc(), RECT{0, 0, 5, 5});
    EXPECT_EQ(second.Pixel(2, 2), red);
    EXPECT_EQ(second.Pixel(12, 2), blue) << "drawn at 10 it would be red here";
    EXPECT_EQ(second.Pixel(19, 2), white);

    // a new image drops the old cache: the next cached draw is made afresh, at its place
    ASSERT_TRUE(Load_Pattern(image));
    ImageTarget third(40, 20);
    image.DrawCached(10, 0, third.Cdc(), RECT{0, 0, 30, 15});
    EXPECT_EQ(third.Pixel(12, 2), red);
}

TEST(SmartBitmap, HBitmapIsTheCallersCopy)
{
    SmartBitmap image;
    ASSERT_TRUE(Load_Pattern(image));
    HBITMAP bitmap = image.GetHBitmap();
    ASSERT_NE(bitmap, nullptr);
    BITMAP description = {};
    ::GetObjectW(bitmap, sizeof(description), &description);
    EXPECT_EQ(description.bmWidth, 16);
    EXPECT_EQ(description.bmHeight, 8);
    image.Release();
    ImageTarget target(20, 10);
    HDC source = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(source, bitmap);
    ::BitBlt(target.Dc(), 0, 0, 16, 8, source, 0, 0, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
    EXPECT_EQ(target.Pixel(12, 1), blue) << "valid after the holder let its image go";
    ::DeleteObject(bitmap);
}

TEST(SmartBitmap, CopyIsIndependentAndReplacesTheHeldImage)
{
    SmartBitmap copy;
    {
        SmartBitmap source;
        ASSERT_TRUE(Load_Pattern(source));
        copy.CopyFrom(source);
    }
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_EQ(copy.GetWidth(), 16);
    EXPECT_EQ(copy.GetHeight(), 8);
    ImageTarget target(20, 10);
    copy.Draw(0, 0, target.Cdc());
    EXPECT_EQ(target.Pixel(1, 1), red);
    EXPECT_EQ(target.Pixel(14, 1), blue);

    // a loaded holder takes the new picture in place of its own
    SmartBitmap small;
    std::string bytes = Png_Bytes(3, 3, Gdiplus::Color(255, 0, 0, 255));
    ASSERT_TRUE(small.LoadFromMemory(bytes.data(), static_cast<UINT>(bytes.size())));
    copy.CopyFrom(small);
    EXPECT_EQ(copy.GetWidth(), 3);
    target.Clear(white);
    copy.Draw(0, 0, target.Cdc());
    EXPECT_EQ(target.Pixel(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(target.Pixel(5, 1), white);

    // an empty source changes nothing
    SmartBitmap empty;
    copy.CopyFrom(empty);
    EXPECT_EQ(copy.GetWidth(), 3);
    copy.CopyFrom(copy);
    EXPECT_EQ(copy.GetWidth(), 3);
}

TEST(SmartBitmap, EachLoadOfAResourceHoldsPixelsOfItsOwn)
{
    SmartBitmap first;
    ASSERT_TRUE(Load_Pattern(first));
    // paint over the first holder's pixels: a later load of the same picture must not show it
    {
        Gdiplus::Graphics over(first.GetBitmap());
        Gdiplus::SolidBrush paint(Gdiplus::Color(255, 0, 255, 0));
        over.FillRectangle(&paint, 0, 0, 16, 8);
    }
    SmartBitmap second;
    ASSERT_TRUE(Load_Pattern(second));
    ASSERT_NE(first.GetBitmap(), second.GetBitmap());
    EXPECT_EQ(second.GetWidth(), 16);
    EXPECT_EQ(second.GetHeight(), 8);
    ImageTarget target(20, 10);
    second.Draw(0, 0, target.Cdc());
    EXPECT_EQ(target.Pixel(1, 1), red);
    EXPECT_EQ(target.Pixel(14, 1), blue);
    // a holder that goes takes nothing from the others
    first.Release();
    target.Clear(white);
    second.Draw(0, 0, target.Cdc());
    EXPECT_EQ(target.Pixel(1, 1), red);
    second.Release();
    SmartBitmap third;
    ASSERT_TRUE(Load_Pattern(third));
    target.Clear(white);
    third.Draw(0, 0, target.Cdc());
    EXPECT_EQ(target.Pixel(1, 1), red);
    EXPECT_EQ(target.Pixel(15, 7), green);
}

TEST(SmartBitmap, CopyOwnsItsPixels)
{
    SmartBitmap source, copy;
    ASSERT_TRUE(Load_Pattern(source));
    copy.CopyFrom(source);
    ASSERT_NE(copy.GetBitmap(), source.GetBitmap());
    // paint over the source's pixels: a copy that shares them or reads the source's
    // stream shows the change
    {
        Gdiplus::Graphics over(source.GetBitmap());
        Gdiplus::SolidBrush paint(Gdiplus::Color(255, 0, 255, 0));
        over.FillRectangle(&paint, 0, 0, 16, 8);
    }
    ImageTarget target(20, 10);
    source.Draw(0, 0, target.Cdc());
    ASSERT_EQ(target.Pixel(1, 1), RGB(0, 255, 0)) << "the source did change";
    target.Clear(white);
    copy.Draw(0, 0, target.Cdc());
    EXPECT_EQ(target.Pixel(1, 1), red);
    EXPECT_EQ(target.Pixel(14, 1), blue);
    Gdiplus::PixelFormat format = copy.GetBitmap()->GetPixelFormat();
    EXPECT_EQ(format, static_cast<Gdiplus::PixelFormat>(PixelFormat32bppARGB));
}

TEST(SmartBitmap, ItsGdiplusObjectsEndBeforeItsGdiplus)
{
    // holders whose caches are built, each the last GDI+ user when it ends
    for (int round = 0; round < 3; ++round) {
        SmartBitmap image;
        ASSERT_TRUE(Load_Pattern(image));
        ImageTarget target(20, 10);
        image.DrawCached(0, 0, target.Cdc(), RECT{0, 0, 16, 8});
        EXPECT_EQ(target.Pixel(1, 1), red);
    }
    // shut down by hand: nothing of the old session is kept for the next one
    {
        SmartBitmap image;
        ASSERT_TRUE(Load_Pattern(image));
        ImageTarget target(20, 10);
        image.DrawCached(0, 0, target.Cdc(), RECT{0, 0, 16, 8});
        image.Shutdown();
        EXPECT_TRUE(image.IsEmpty()) << "the image went before its GDI+";
        EXPECT_EQ(image.GetBitmap(), nullptr);
        image.Shutdown();
        image.Startup();
        image.Startup();
        target.Clear(white);
        image.Draw(0, 0, target.Cdc());
        EXPECT_EQ(target.Pixel(1, 1), white) << "an emptied holder draws nothing";
        ASSERT_TRUE(Load_Pattern(image));
        image.DrawCached(0, 0, target.Cdc(), RECT{0, 0, 16, 8});
        EXPECT_EQ(target.Pixel(1, 1), red);
        image.Shutdown();
    }
    SmartBitmap after;
    EXPECT_TRUE(Load_Pattern(after));
}
