#pragma once
// A GDI font; point sizes are converted to the logical height of the given device.

#include "CGdiObject.h"

class CDC;

class CFont : public CGdiObject {
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont *FromHandle(HFONT font) { return FromHandleOf<CFont>(font); }

    bool CreateFontIndirect(const LOGFONTW *logFont);
    bool CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, const wchar_t *faceName);
    // pointSize in tenths of a point
    bool CreatePointFont(int pointSize, const wchar_t *faceName, CDC *dc = nullptr);
    // logFont->lfHeight in tenths of a point
    bool CreatePointFontIndirect(const LOGFONTW *logFont, CDC *dc = nullptr);
    int GetLogFont(LOGFONTW *logFont) const { return GetObject(sizeof(LOGFONTW), logFont); }

    // the logical height of a size in tenths of a point on the device (the screen when null)
    static LONG Point_Height(HDC device, LONG tenths);
};
