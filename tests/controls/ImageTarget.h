/*
 * Gives the control tests pixels they can check without a window. Drawing goes through a memory
 * device context into a bitmap whose bits are directly addressable, and the reading methods flush
 * GDI's batch first so that pending drawing is in those bits. The object owns the context and the
 * bitmap and frees them in its destructor. The PNG helpers encode a GDI+ bitmap into a memory
 * stream and return a copy of its bytes.
 */
#pragma once
// A 32-bit memory bitmap to draw into and read back, white when made; and PNG bytes of
// a plain picture made with the GDI+ encoder.

#include "CDC.h"
#include "TestPictures.h"

#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <vector>

class ImageTarget {
public:
    ImageTarget(int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run from the top down, so row y starts at m_bits + y *
        // m_width; 32-bit rows need no padding.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = ::CreateCompatibleDC(nullptr);
        m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&m_bits), nullptr, 0);
        // The context's first bitmap is kept because ours has to be selected out before it can be
        // deleted.
        m_old = ::SelectObject(m_dc, m_bitmap);
        Clear(RGB(255, 255, 255));
    }
    ~ImageTarget()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    void Clear(COLORREF colour)
    {
        RECT all = {0, 0, m_width, m_height};
        HBRUSH brush = ::CreateSolidBrush(colour);
        ::FillRect(m_dc, &all, brush);
        ::DeleteObject(brush);
        ::GdiFlush();
    }
    HDC Dc() const { return m_dc; }
    CDC *Cdc() const { return CDC::FromHandle(m_dc); }
    COLORREF Pixel(int x, int y) const
    {
        ::GdiFlush();
        DWORD value = m_bits[y * m_width + x];
        // The bitmap holds 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue change
        // places: 0x00FF0000 becomes RGB(255, 0, 0).
        return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    }
    std::vector<DWORD> All() const
    {
        ::GdiFlush();
        return std::vector<DWORD>(m_bits, m_bits + m_width * m_height);
    }

private:
    int m_width, m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    DWORD *m_bits = nullptr;
};

inline bool Near(COLORREF a, COLORREF b, int tolerance = 3)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// needs GDI+ started by the caller
inline std::string Png_Bytes_Of(Gdiplus::Bitmap &image)
{
    IStream *stream = nullptr;
    ::CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    CLSID encoder;
    if (TestPictures::Png_Encoder(encoder))
        image.Save(stream, &encoder, nullptr);
    HGLOBAL block = nullptr;
    ::GetHGlobalFromStream(stream, &block);
    // The length is taken from the stream because the memory block can be larger than what was
    // written.
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::string bytes(static_cast<const char *>(::GlobalLock(block)), static_cast<size_t>(stat.cbSize.QuadPart));
    ::GlobalUnlock(block);
    // The stream was created to free its block on release, so the bytes are copied out before
    // this.
    stream->Release();
    return bytes;
}

// needs GDI+ started by the caller
inline std::string Png_Bytes(int width, int height, Gdiplus::Color colour)
{
    Gdiplus::Bitmap image(width, height, PixelFormat32bppARGB);
    {
        // The inner block ends the Graphics object before the image is encoded.
        Gdiplus::Graphics graphics(&image);
        Gdiplus::SolidBrush brush(colour);
        graphics.FillRectangle(&brush, 0, 0, width, height);
    }
    return Png_Bytes_Of(image);
}
