/*
 * Works on a scroll bar that is a window of its own, hence SB_CTL in the calls; range, page and
 * position stay in the control.
 */
#pragma once
// A scroll bar control.

#include "CWnd.h"

class CScrollBar : public CWnd {
public:
    bool Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
    {
        return CWnd::Create(L"SCROLLBAR", L"", style, rect, parent, id);
    }
    // The caller sets fMask to say which fields count; only the size is filled in here.
    bool SetScrollInfo(SCROLLINFO *info, bool redraw = true)
    {
        info->cbSize = sizeof(SCROLLINFO);
        ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
        return true;
    }
    bool GetScrollInfo(SCROLLINFO *info, UINT mask = SIF_ALL) const
    {
        // The system rejects a record whose size isn't set.
        info->cbSize = sizeof(SCROLLINFO);
        info->fMask = mask;
        return ::GetScrollInfo(m_hWnd, SB_CTL, info) != FALSE;
    }
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    int SetScrollPos(int position, bool redraw = true) { return ::SetScrollPos(m_hWnd, SB_CTL, position, redraw); }
    // the highest position the thumb can reach
    int GetScrollLimit() const
    {
        SCROLLINFO info = {};
        if (!GetScrollInfo(&info, SIF_RANGE | SIF_PAGE))
            return 0;
        // The thumb covers a page, so its top stops short of nMax: range 0 to 99 with page 10
        // gives 99 - 9 = 90.
        int limit = info.nMax - (info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0);
        // A page larger than the range leaves nowhere to scroll, so the limit is nMin.
        return limit > info.nMin ? limit : info.nMin;
    }
};
