#pragma once
// A smaller copy of a control's font for a text that would be cut in its box (a translation
// is often longer than the English text): the largest height, down to two thirds of the
// font's own, at which the text fits; the font itself when it fits already.

#include "CFont.h"

#include <windows.h>

class Fitted_Face {
public:
    // the font to draw text with in a box of size on dc with the DrawText format (its
    // DT_WORDBREAK or DT_SINGLELINE say how the text wraps); valid until the next call
    HFONT Fit(HDC dc, HFONT font, const wchar_t *text, SIZE size, UINT format);
    // the room a check box or radio button leaves its caption, for a client width
    static int Caption_Width(int client_width);

private:
    CFont smaller;
};
