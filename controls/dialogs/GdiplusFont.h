#pragma once
// A GDI+ font of a family by name that still exists when the family is not installed:
// the generic sans-serif family first, then GDI's own mapping of the name.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

std::unique_ptr<Gdiplus::Font> Make_Gdiplus_Font(HDC dc, const wchar_t *family, float points, INT style);
