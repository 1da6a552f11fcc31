#pragma once
// The program's one image type: a PNG decoded with GDI+ and kept for the holder's
// lifetime, drawn at natural size, stretched, shifted inside a coloured field, faded,
// greyed, or through a cached copy prepared for the screen. A PNG of the resources is
// decoded when it is first drawn or its pixels are asked for, not when it is loaded: the
// pages load every face they may show while the window is made, before it can show.

#include "CDC.h"

#include <objidl.h>
#include <gdiplus.h>

class SmartBitmap {
public:
    SmartBitmap();
    ~SmartBitmap();
    SmartBitmap(const SmartBitmap &) = delete;
    SmartBitmap &operator=(const SmartBitmap &) = delete;

    virtual void Draw(Gdiplus::Graphics &graphics, int x, int y);
    virtual void Draw(Gdiplus::Graphics &graphics);
    virtual void DrawStretched(RECT rect, CDC *dc);
    virtual void DrawStretched(int x, int y, int cx, int cy, CDC *dc);
    virtual void Draw(int x, int y, CDC *dc);
    // the picture goes to the device's origin, shifted left by offset; x and y are unused
    virtual void DrawScrolled(int x, int y, int offset, HDC dc, Gdiplus::ARGB colour);
    virtual void DrawFaded(int x, int y, CDC *dc, int percent);
    virtual void DrawCached(int x, int y, CDC *dc, RECT area);
    virtual void Startup();
    // the picture in light greys: the face of a control that is switched off
    void DrawGreyed(int x, int y, CDC *dc);
    // the band from (x, y), width wide and as high as the picture, filled as a texture brush
    // of the picture fills it (repeated from the graphics' origin), through a copy made
    // once: a panel's one-pixel column drawn across a page is many times slower by brush
    void Fill_Across(Gdiplus::Graphics &graphics, int x, int y, int width);
    // ends this holder's GDI+ start-up; the image and its cache go first, so the holder
    // is empty afterwards
    virtual void Shutdown();

    // the picture of a resource; each one is decoded once in the process and copied after.
    // A PNG whose header is whole loads at once and is decoded at its first use (one whose
    // pixels then fail to decode draws nothing); any other resource is decoded here.
    bool LoadFromResource(UINT id, const wchar_t *type, HMODULE module);
    bool LoadFromMemory(const void *bytes, UINT size);
    void Release();
    // replaces the held image with an independent copy of the source's; an empty source
    // changes nothing
    void CopyFrom(const SmartBitmap &source);

    bool IsEmpty() const { return m_image == nullptr && !m_pending.resource; }
    // a picture not decoded yet answers the size its header gives
    int GetWidth() const;
    int GetHeight() const;
    Gdiplus::Bitmap *GetBitmap() const { return Image(); }
    // a new GDI bitmap of the image over background (ARGB; transparent black unless given)
    // that the caller keeps and frees; null on failure
    HBITMAP GetHBitmap(Gdiplus::ARGB background = 0) const;

private:
    // a picture of the resources loaded but not decoded yet
    struct Pending {
        HMODULE module = nullptr;
        HRSRC resource = nullptr;
        int width = 0, height = 0;
    };
    // the decoded picture, decoding a pending one first
    Gdiplus::Bitmap *Image() const;
    void Decode_Pending();
    void Build_Cache(int x, int y, const RECT &area, Gdiplus::Graphics &target);
    void Release_Cache();
    void Release_Image();
    bool Decode_Resource(HMODULE module, HRSRC resource);

    ULONG_PTR m_token = 0;
    Pending m_pending;
    Gdiplus::Bitmap *m_image = nullptr;
    HGLOBAL m_block = nullptr;
    Gdiplus::Bitmap *m_cacheBuffer = nullptr;
    Gdiplus::CachedBitmap *m_cached = nullptr;
    Gdiplus::Graphics *m_cacheSurface = nullptr;
    // the band Fill_Across drew last, with where it was drawn
    Gdiplus::Bitmap *m_across = nullptr;
    int m_acrossX = 0, m_acrossY = 0;
};
