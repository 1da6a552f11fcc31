#pragma once
// The frame behind the tool pages' controls: the frame picture, the left edge, a texture
// tiled over the panel and the right edge, where every page of the main window has them.

#include "SmartBitmap.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

class CPageFrame {
public:
    // a missing picture stays empty: the frame draws on without it
    void Load(HMODULE module);
    void Draw(Gdiplus::Graphics &graphics);

private:
    SmartBitmap picture, left_edge, texture, right_edge;
};
