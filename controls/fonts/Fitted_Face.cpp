/*
 * Shrinks a font step by step until a text fits a given area, measuring with DrawTextW and the
 * caller's own format.
 */
#include "Fitted_Face.h"

#include <algorithm>
#include <cwchar>

namespace {
bool Fits(HDC dc, HFONT font, const wchar_t *text, SIZE size, UINT format)
{
    HGDIOBJ before = ::SelectObject(dc, font);
    // DT_CALCRECT may widen the rectangle for a long word or line, so the width is tested as well
    // as the height.
    RECT needed = {0, 0, size.cx, 0};
    ::DrawTextW(dc, text, -1, &needed, format | DT_CALCRECT);
    ::SelectObject(dc, before);
    return needed.right <= size.cx && needed.bottom <= size.cy;
}
}

HFONT Fitted_Face::Fit(HDC dc, HFONT font, const wchar_t *text, SIZE size, UINT format)
{
    // Ends the life of the font an earlier call returned, so it must no longer be selected or in
    // use.
    smaller.DeleteObject();
    LOGFONTW log = {};
    if (!dc || !font || !text || !*text || size.cx <= 0 || size.cy <= 0 || Fits(dc, font, text, size, format) ||
        !::GetObjectW(font, sizeof(log), &log))
        return font;
    int height = std::abs(log.lfHeight);
    int sign = log.lfHeight < 0 ? -1 : 1;
    // For a height of 16 the limit is 10, so 15 down to 10 are tried; a height of 8 leaves nothing
    // to try and the original font is returned.
    int smallest = std::max(8, height * 2 / 3);
    for (int next = height - 1; next >= smallest; --next) {
        smaller.DeleteObject();
        log.lfHeight = sign * next;
        // Width 0 lets GDI choose the width that suits the new height.
        log.lfWidth = 0;
        if (!smaller.CreateFontIndirect(&log))
            return font;
        if (Fits(dc, static_cast<HFONT>(smaller.m_hObject), text, size, format))
            break;
    }
    // the smallest size loses the fewest letters
    return smaller.m_hObject ? static_cast<HFONT>(smaller.m_hObject) : font;
}

int Fitted_Face::Caption_Width(int client_width)
{
    // the box and the gap the system leaves before the caption
    return client_width - ::GetSystemMetrics(SM_CXMENUCHECK) - 4;
}
