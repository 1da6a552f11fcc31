/*
 * Adds arithmetic to RECT without adding fields, so a CRect can be passed wherever the system
 * wants a RECT pointer. The right and bottom edges lie just outside the area, which is why width
 * is plainly right minus left. Members that share a name with a system function call it with ::,
 * as the bare name would find the member itself.
 */
#pragma once
// A rectangle, interchangeable with RECT, with the usual arithmetic.

#include "CPoint.h"
#include "CSize.h"

class CRect : public RECT {
public:
    CRect() { SetRectEmpty(); }
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT &source) { left = source.left; top = source.top; right = source.right; bottom = source.bottom; }
    CRect(POINT topLeft, SIZE size)
    {
        left = topLeft.x;
        top = topLeft.y;
        right = left + size.cx;
        bottom = top + size.cy;
    }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Halves are cut towards zero: edges 0 and 5 give 2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // True also when right is less than left or bottom less than top, not just for zero size.
    bool IsRectEmpty() const { return ::IsRectEmpty(this) != FALSE; }
    // Left and top count as inside, right and bottom don't: a rectangle from 0,0 to 10,10 holds
    // 9,9 but not 10,10.
    bool PtInRect(POINT point) const { return ::PtInRect(this, point) != FALSE; }

    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    // Moves all four edges outwards, so dx = 2 makes the width 4 larger.
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    // If the two don't overlap, this rectangle becomes empty and the result is false.
    bool IntersectRect(const RECT &a, const RECT &b) { return ::IntersectRect(this, &a, &b) != FALSE; }
    // Puts the edges in order, as after a drag up and to the left: left 50, right 10 becomes left
    // 10, right 50, and the width goes from -40 to 40.
    void NormalizeRect()
    {
        if (left > right) { LONG swap = left; left = right; right = swap; }
        if (top > bottom) { LONG swap = top; top = bottom; bottom = swap; }
    }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const RECT &other) const { return ::EqualRect(this, &other) != FALSE; }
    bool operator!=(const RECT &other) const { return !(*this == other); }
};
