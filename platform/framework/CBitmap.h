/*
 * A typed layer over CGdiObject: the inherited m_hObject keeps the handle, the creating calls pass
 * what GDI returns to Attach, and the conversion operator casts it back to HBITMAP for GDI calls.
 */
#pragma once
// A GDI bitmap.

#include "CGdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap *FromHandle(HBITMAP bitmap) { return FromHandleOf<CBitmap>(bitmap); }

    bool CreateCompatibleBitmap(CDC *dc, int width, int height);
    bool CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void *bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    bool LoadBitmap(UINT id);
    int GetBitmap(BITMAP *description) const { return GetObject(sizeof(BITMAP), description); }
};
