/*
 * Makes a pattern brush from a bitmap; a null bitmap fails before GDI is asked.
 */
#include "CBrush.h"

#include "CBitmap.h"

bool CBrush::CreatePatternBrush(CBitmap *bitmap)
{
    return bitmap && Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject)));
}
