/*
 * Creates GDI fonts and hands each new handle to Attach, which takes ownership and reports failure
 * for a null one. The point-size calls convert tenths of a point to logical units first.
 */
#include "CFont.h"

#include "CDC.h"

#include <cstdlib>

LONG CFont::Point_Height(HDC device, LONG tenths)
{
    HDC screen = device ? nullptr : ::GetDC(nullptr);
    HDC used = device ? device : screen;
    // 720 is 72 points per inch times ten: 12 points is 120, and at 96 dpi 96 * 120 / 720 gives 16
    // pixels.
    POINT height = {0, ::MulDiv(::GetDeviceCaps(used, LOGPIXELSY), tenths, 720)};
    ::DPtoLP(used, &height, 1);
    // DPtoLP also applies the origins, so subtracting the converted zero point leaves the scale
    // alone.
    POINT origin = {0, 0};
    ::DPtoLP(used, &origin, 1);
    if (screen)
        ::ReleaseDC(nullptr, screen);
    // A negative height asks for the character height, not the cell height.
    return -std::abs(height.y - origin.y);
}

bool CFont::CreateFontIndirect(const LOGFONTW *logFont)
{
    return Attach(::CreateFontIndirectW(logFont));
}

bool CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, const wchar_t *faceName)
{
    return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

bool CFont::CreatePointFont(int pointSize, const wchar_t *faceName, CDC *dc)
{
    LOGFONTW logFont = {};
    // Zero would mean ANSI_CHARSET.
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfHeight = pointSize;
    if (faceName)
        lstrcpynW(logFont.lfFaceName, faceName, LF_FACESIZE);
    return CreatePointFontIndirect(&logFont, dc);
}

bool CFont::CreatePointFontIndirect(const LOGFONTW *logFont, CDC *dc)
{
    LOGFONTW converted = *logFont;
    converted.lfHeight = Point_Height(dc ? dc->m_hAttribDC : nullptr, logFont->lfHeight);
    return CreateFontIndirect(&converted);
}
