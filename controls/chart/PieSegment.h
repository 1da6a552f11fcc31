#pragma once
// One named slice of the pie chart: its value and share, its shades, and what the last
// paint worked out for it (apparent sweep, rim points).

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>

struct PieSegment {
    double value = 0;
    float share = 0;
    float sweep = 0;
    Gdiplus::ARGB lighter = 0;
    Gdiplus::ARGB darker = 0;
    Gdiplus::ARGB colour = 0;
    std::wstring label;
    std::wstring name;
    float apparentSweep = 0;
    BYTE alpha = 255;
    Gdiplus::PointF start, end;
    int index = 0;
    int selected = 0;
    int explode = 0;
};
