#pragma once
// An off-screen picture that a part of a skinned window is drawn into before it is copied
// out in one go, so that nothing shows half-made. Each thread keeps a few and grows them as
// needed: a new bitmap for every paint cost more than the painting itself. The picture is
// 32 bits a pixel; what it held before is undefined, and the context's state (font, colours,
// clipping) is put back as it was when the canvas ends.

#include <windows.h>

class Skin_Canvas {
public:
    Skin_Canvas(int width, int height);
    ~Skin_Canvas();
    Skin_Canvas(const Skin_Canvas &) = delete;
    Skin_Canvas &operator=(const Skin_Canvas &) = delete;

    // null when no picture could be made
    HDC Dc() const { return m_dc; }

    struct Surface;

private:
    Surface *m_surface = nullptr;
    HDC m_dc = nullptr;
    int m_saved = 0;
};
