/*
 * Lends out a memory bitmap for the life of one Skin_Canvas. The constructor takes the thread's
 * first free surface, grows it if it is too small and saves the context's state; the destructor
 * restores the state and gives the surface back. When all four are busy, a further canvas gets a
 * surface of its own that is deleted with it. The surfaces belong to a thread and carry no lock,
 * so a canvas must end on the thread that made it.
 */
#include "Skin_Canvas.h"

#include "Thread_Owned.h"

namespace {
// one canvas may be in use inside another (a control printed while its dialog prints)
const int Surfaces_Kept = 4;
}

struct Skin_Canvas::Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    int width = 0, height = 0;
    bool busy = false;
    bool spare = false;  // beyond those kept: ends with its canvas

    ~Surface() { Free(); }
    void Free()
    {
        // The old bitmap is selected back first, because one still selected into a context cannot
        // be deleted.
        if (dc) {
            ::SelectObject(dc, old);
            ::DeleteDC(dc);
        }
        if (bitmap)
            ::DeleteObject(bitmap);
        dc = nullptr;
        bitmap = nullptr;
        width = height = 0;
    }
    bool Hold(int need_width, int need_height)
    {
        if (dc && need_width <= width && need_height <= height)
            return true;
        // grown a little beyond the need, so that windows a few pixels apart share it
        const int new_width = ((need_width > width ? need_width : width) + 63) & ~63;
        // Widths round up to a multiple of 64 and heights to one of 32: 300 by 100 becomes 320 by
        // 128. Neither side gets smaller than it was.
        const int new_height = ((need_height > height ? need_height : height) + 31) & ~31;
        Free();
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = new_width;
        // A negative height puts the top row first in memory.
        info.bmiHeader.biHeight = -new_height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void *bits = nullptr;
        dc = ::CreateCompatibleDC(nullptr);
        bitmap = dc ? ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        if (!bitmap) {
            Free();
            return false;
        }
        old = ::SelectObject(dc, bitmap);
        width = new_width;
        height = new_height;
        return true;
    }
};

namespace {
struct Thread_Surfaces {
    Skin_Canvas::Surface kept[Surfaces_Kept];
};
Thread_Owned<Thread_Surfaces> surfaces_of_thread;
}

Skin_Canvas::Skin_Canvas(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    Surface *free = nullptr;
    for (Surface &surface : surfaces_of_thread.Get().kept)
        if (!surface.busy) {
            free = &surface;
            break;
        }
    if (!free) {
        free = new Surface;
        free->spare = true;
    }
    // On failure m_surface stays null, so Dc gives null and the destructor has nothing to undo.
    if (!free->Hold(width, height)) {
        if (free->spare)
            delete free;
        return;
    }
    free->busy = true;
    m_surface = free;
    m_dc = free->dc;
    m_saved = ::SaveDC(m_dc);
}

Skin_Canvas::~Skin_Canvas()
{
    if (!m_surface)
        return;
    ::RestoreDC(m_dc, m_saved);
    m_surface->busy = false;
    if (m_surface->spare)
        delete m_surface;
}
