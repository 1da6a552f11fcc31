/*
 * Paints a window's fixed background from a picture built once through the derived class's
 * DrawBackGround. Erasing and preparing both size it with Erase_Size, and PaintBackGround copies
 * it from a CachedBitmap tied to the display. The three picture pointers are set and cleared
 * together, so m_pBackBuffer alone tells whether a picture exists.
 */
#include "CBackGroundDraw.h"

using namespace Gdiplus;

CBackGroundDraw::CBackGroundDraw()
{
    GdiplusStartupInput input;
    if (GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Ok)
        m_gdiplusToken = 0;
}

CBackGroundDraw::~CBackGroundDraw()
{
    // The picture's objects must go while GDI+ still runs, so this comes before the shutdown.
    ReleaseBackGround();
    if (m_gdiplusToken)
        GdiplusShutdown(m_gdiplusToken);
}

void CBackGroundDraw::CreateBackGround(unsigned width, unsigned height, Graphics *target)
{
    // Overwrites the pointers without freeing them: call it only when no picture is held.
    m_pBackBuffer = new Bitmap(static_cast<INT>(width), static_cast<INT>(height), PixelFormat32bppARGB);
    m_pSurface = new Graphics(m_pBackBuffer);
    DrawBackGround(*m_pSurface, width, height);
    m_pCachedBitmap = new CachedBitmap(m_pBackBuffer, target);
}

void CBackGroundDraw::ReleaseBackGround()
{
    delete m_pSurface;
    delete m_pBackBuffer;
    delete m_pCachedBitmap;
    m_pSurface = nullptr;
    m_pBackBuffer = nullptr;
    m_pCachedBitmap = nullptr;
}

void CBackGroundDraw::PaintBackGround(Graphics &target, unsigned width, unsigned height)
{
    // The size counts only when building; after a resize the old picture stays until
    // ReleaseBackGround.
    if (!m_pBackBuffer)
        CreateBackGround(width, height, &target);
    if (target.DrawCachedBitmap(m_pCachedBitmap, 0, 0) != Ok) {
        ReleaseBackGround();
        CreateBackGround(width, height, &target);
        target.DrawCachedBitmap(m_pCachedBitmap, 0, 0);
    }
}

SIZE CBackGroundDraw::Erase_Size(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    // A 300 by 200 client gives 301 by 201, and an empty one still 1 by 1.
    return {client.right - client.left + 1, client.bottom - client.top + 1};
}

BOOL CBackGroundDraw::EraseBackGround(HWND window, HDC dc)
{
    const SIZE size = Erase_Size(window);
    Graphics graphics(dc);
    PaintBackGround(graphics, static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy));
    return TRUE;
}

void CBackGroundDraw::PrepareBackGround(HWND window)
{
    if (m_pBackBuffer || !window)
        return;
    HDC dc = ::GetDC(window);
    if (!dc)
        return;
    {
        // The inner block ends the Graphics before its device context is released.
        const SIZE size = Erase_Size(window);
        Graphics graphics(dc);
        CreateBackGround(static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy), &graphics);
    }
    ::ReleaseDC(window, dc);
}
