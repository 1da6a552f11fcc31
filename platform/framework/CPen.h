/*
 * Holds an HPEN as a GDI object; creating a pen hands the new handle to Attach.
 */
#pragma once
// A GDI pen.

#include "CGdiObject.h"

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen *FromHandle(HPEN pen) { return FromHandleOf<CPen>(pen); }

    // Width 0 draws one pixel wide under any transform; dashed and dotted styles need a width of 1
    // or less.
    bool CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }
};
