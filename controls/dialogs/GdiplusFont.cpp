/*
 * Tries three sources in turn and returns the first usable font; the last attempt is returned
 * whatever its status.
 */
#include "GdiplusFont.h"

std::unique_ptr<Gdiplus::Font> Make_Gdiplus_Font(HDC dc, const wchar_t *family, float points, INT style)
{
    using namespace Gdiplus;
    FontFamily named(family);
    if (named.GetLastStatus() == Ok) {
        auto font = std::make_unique<Font>(&named, points, style, UnitPoint);
        if (font->GetLastStatus() == Ok)
            return font;
    }
    // GDI+ owns this shared family object, so it is not deleted here.
    const FontFamily *generic = FontFamily::GenericSansSerif();
    if (generic && generic->GetLastStatus() == Ok) {
        auto font = std::make_unique<Font>(generic, points, style, UnitPoint);
        if (font->GetLastStatus() == Ok)
            return font;
    }
    LOGFONTW logFont = {};
    // Tenths of a point keep fractions: 10.5 points at 96 dpi give 105 * 96 / 720 = 14. The minus
    // sign asks for character height rather than cell height.
    logFont.lfHeight = -::MulDiv(static_cast<int>(points * 10), ::GetDeviceCaps(dc, LOGPIXELSY), 720);
    logFont.lfWeight = (style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
    logFont.lfQuality = ANTIALIASED_QUALITY;
    lstrcpynW(logFont.lfFaceName, family, LF_FACESIZE);
    HFONT gdi = ::CreateFontIndirectW(&logFont);
    auto font = std::make_unique<Font>(dc, gdi);
    ::DeleteObject(gdi);
    return font;
}
