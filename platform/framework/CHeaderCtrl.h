/*
 * Wraps header control messages and gives derived classes a DrawItem hook, reached through
 * OnChildNotify.
 */
#pragma once
// The header control of a list control.

#include "CWnd.h"

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    bool GetItemRect(int index, RECT *rect) const
    {
        return SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != 0;
    }
    bool GetItem(int index, HDITEMW *item) const
    {
        // The caller sets item->mask first, as it selects the fields to fetch; for HDI_TEXT it
        // also supplies the buffer and its size.
        return SendMessage(HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)) != 0;
    }
    bool SetItem(int index, HDITEMW *item)
    {
        return SendMessage(HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)) != 0;
    }

    // Does nothing by default; override it for items marked HDF_OWNERDRAW.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
};
