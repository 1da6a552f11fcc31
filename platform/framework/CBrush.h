/*
 * Creates brushes and keeps their handles in the inherited m_hObject through Attach, casting back
 * to HBRUSH on use.
 */
#pragma once
// A GDI brush.

#include "CGdiObject.h"

class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // The result is dropped here; default-construct and call CreateSolidBrush to learn whether it
    // worked.
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush *FromHandle(HBRUSH brush) { return FromHandleOf<CBrush>(brush); }

    bool CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
    bool CreatePatternBrush(CBitmap *bitmap);
    bool CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
};
