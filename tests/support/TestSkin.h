#pragma once
// The build's skin file, as the program finds it beside itself (T: is the build folder).

#include <windows.h>

#include <cstdlib>
#include <string>

#include "WindowPicture.h"

namespace TestSkin {
inline std::wstring File()
{
    return L"T:\\app\\program\\Styles\\Vista.cjstyles";
}

// a colour within tolerance of another in each of its parts
inline bool Near(COLORREF a, COLORREF b, int tolerance = 12)
{
    return a != CLR_INVALID && std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// the caption bar's slate, active (darker) or inactive (greyer)
inline bool Slate(COLORREF colour)
{
    return colour != CLR_INVALID && GetRValue(colour) < 150 && GetGValue(colour) < 150 && GetBValue(colour) < 160 &&
           GetBValue(colour) >= GetRValue(colour) + 6;
}

// the caption bar is slate where neither its text nor its buttons stand: most of a line across it
inline bool Slate_Caption(const WindowPicture &picture, int caption_height)
{
    int slate = 0;
    for (int x = 0; x < picture.Width(); ++x)
        slate += Slate(picture.At(x, caption_height / 2)) ? 1 : 0;
    return slate * 2 >= picture.Width();
}
}
