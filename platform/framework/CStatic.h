/*
 * Wraps the system's static control for text, a bitmap or an icon, with a drawing hook that does
 * nothing until overridden.
 */
#pragma once
// A static control; an owner-drawn one paints through the virtual DrawItem.

#include "CWnd.h"

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    bool Create(const wchar_t *text, DWORD style, const RECT &rect, CWnd *parent, UINT id = 0xFFFF)
    {
        return CWnd::Create(L"STATIC", text, style, rect, parent, id);
    }
    // Needs the SS_BITMAP style. Returns the previous bitmap, which the caller must dispose of if
    // it owns it.
    HBITMAP SetBitmap(HBITMAP bitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }

    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
};
