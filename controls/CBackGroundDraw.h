#pragma once
// The second base of a window that paints its static background once into an
// off-screen picture and afterwards only copies that picture to the screen.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

class CBackGroundDraw {
public:
    CBackGroundDraw();
    ~CBackGroundDraw();
    CBackGroundDraw(const CBackGroundDraw &) = delete;
    CBackGroundDraw &operator=(const CBackGroundDraw &) = delete;

    // the window paints its whole background here, in pixels from (0, 0)
    virtual void DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height) = 0;

    void CreateBackGround(unsigned width, unsigned height, Gdiplus::Graphics *target);
    // the next paint builds the picture again
    void ReleaseBackGround();
    // The paint every user makes: build the picture when absent, copy it at (0, 0), and
    // when the copy fails (the display changed) rebuild it once and copy again.
    void PaintBackGround(Gdiplus::Graphics &target, unsigned width, unsigned height);
    // The erase-background answer of the window that holds this base: the picture at its
    // client size plus one pixel each way, painted on the erase's device; TRUE.
    BOOL EraseBackGround(HWND window, HDC dc);
    // builds the picture that EraseBackGround would build at its first call, ahead of it:
    // a window that shows at once then answers while it first paints
    void PrepareBackGround(HWND window);

    Gdiplus::Bitmap *m_pBackBuffer = nullptr;
    Gdiplus::CachedBitmap *m_pCachedBitmap = nullptr;
    Gdiplus::Graphics *m_pSurface = nullptr;

private:
    static SIZE Erase_Size(HWND window);

    // A derived window's image holders end before this base does and may take the
    // process's last GDI+ start-up with them: the picture needs GDI+ of its own to go.
    ULONG_PTR m_gdiplusToken = 0;
};
