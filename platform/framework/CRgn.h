/*
 * Creates regions and hands the new handles to Attach, then combines them or tests points against
 * them.
 */
#pragma once
// A GDI region. A region handed to a window with SetWindowRgn belongs to the window:
// detach it after the call.

#include "CGdiObject.h"

class CRgn : public CGdiObject {
public:
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn *FromHandle(HRGN region) { return FromHandleOf<CRgn>(region); }

    bool CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    bool CreateRectRgnIndirect(const RECT *rect) { return Attach(::CreateRectRgnIndirect(rect)); }
    // w and h are the full size of the corner ellipse, so a corner radius of 10 needs 20.
    bool CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
    {
        return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
    }
    bool CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
    bool CreatePolygonRgn(const POINT *points, int count, int mode)
    {
        return Attach(::CreatePolygonRgn(points, count, mode));
    }
    // This object must already hold a region, even an empty one, as the result overwrites its
    // contents. b may be null for RGN_COPY. The result is the kind of region, such as NULLREGION,
    // or ERROR.
    int CombineRgn(const CRgn *a, const CRgn *b, int mode)
    {
        return ::CombineRgn(*this, static_cast<HRGN>(a->m_hObject), b ? static_cast<HRGN>(b->m_hObject) : nullptr,
                            mode);
    }
    bool PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y) != FALSE; }
};
