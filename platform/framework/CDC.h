/*
 * Wraps a GDI device context so that drawing code works through members instead of raw handles.
 * What draws or changes state goes to m_hDC, while text colours, map mode, point conversion,
 * device capabilities and text metrics are read from m_hAttribDC; the clip box, pixels and current
 * font are still asked of m_hDC. Both handles must therefore refer to valid contexts before the
 * inline calls are used. Most members forward directly to GDI and pass its result back, so failure
 * shows up as a return value, not as an exception.
 */
#pragma once
// A device context: the output handle that drawing goes to and the attribute handle
// that answers questions about the device (the same handle on the screen).

#include "CBitmap.h"
#include "CBrush.h"
#include "CFont.h"
#include "CPen.h"
#include "CRect.h"
#include "CRgn.h"
#include "CString.h"

class CWnd;

class CDC : public CObject {
public:
    CDC() = default;
    // A copy would carry the same handles and the same m_owned, leaving two objects responsible
    // for one context.
    CDC(const CDC &) = delete;
    CDC &operator=(const CDC &) = delete;
    ~CDC() override;

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    bool m_bPrinting = false;

    // a wrapper of a handle owned elsewhere, valid for the calling thread
    static CDC *FromHandle(HDC dc);
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    bool Attach(HDC dc);
    HDC Detach();
    bool DeleteDC();
    bool CreateCompatibleDC(CDC *dc);
    bool IsPrinting() const { return m_bPrinting; }
    CWnd *GetWindow() const;

    CGdiObject *SelectObject(CGdiObject *object);
    CFont *SelectObject(CFont *font);
    CBrush *SelectObject(CBrush *brush);
    CPen *SelectObject(CPen *pen);
    CBitmap *SelectObject(CBitmap *bitmap);
    // Returns the object that was selected before. Keep it and select it back before deleting the
    // new one, because GDI objects must not be deleted while a context holds them.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    CGdiObject *SelectStockObject(int index);
    // A null region removes the clipping altogether; it does not clip everything away.
    int SelectClipRgn(CRgn *region) { return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr); }
    // The clip region can only shrink here. To widen it again, bracket the call with SaveDC and
    // RestoreDC or select another region.
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(const RECT *rect) { return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom); }
    int ExcludeClipRect(const RECT *rect) { return ::ExcludeClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom); }
    int GetClipBox(RECT *rect) const { return ::GetClipBox(m_hDC, rect); }
    // The result is a wrapper that does not own the font, so it never deletes the handle; it is
    // null if the context yields no font.
    CFont *GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }

    COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
    COLORREF SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    UINT SetTextAlign(UINT flags) { return ::SetTextAlign(m_hDC, flags); }

    // Window and viewport extents can be set only in MM_ISOTROPIC and MM_ANISOTROPIC, so choose
    // the mode before setting them; the other modes fix the scale themselves.
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
    CSize SetWindowExt(SIZE size);
    CSize GetWindowExt() const;
    CSize SetViewportExt(SIZE size);
    CSize GetViewportExt() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint GetWindowOrg() const;
    CPoint SetViewportOrg(int x, int y);
    void DPtoLP(POINT *points, int count = 1) const { ::DPtoLP(m_hAttribDC, points, count); }
    // A RECT is laid out as two POINTs, (left, top) and (right, bottom), hence the count of 2. In
    // a mode whose y axis points up, the converted top can be greater than the bottom.
    void DPtoLP(RECT *rect) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<POINT *>(rect), 2); }
    void LPtoDP(POINT *points, int count = 1) const { ::LPtoDP(m_hAttribDC, points, count); }
    void LPtoDP(RECT *rect) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<POINT *>(rect), 2); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC, index); }
    // Saves the selected objects, colours, mapping and clipping together. The result is the level
    // to hand to RestoreDC, or 0 on failure; RestoreDC also takes -1 for the latest saved state.
    int SaveDC() { return ::SaveDC(m_hDC); }
    bool RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved) != FALSE; }

    void FillSolidRect(const RECT *rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    // The brush is dereferenced, so it must not be null. The right and bottom edges are not
    // painted: a rectangle from 0 to 10 fills pixels 0 to 9 when a unit is a pixel.
    void FillRect(const RECT *rect, CBrush *brush) { ::FillRect(m_hDC, rect, *brush); }
    void FrameRect(const RECT *rect, CBrush *brush) { ::FrameRect(m_hDC, rect, *brush); }
    void Draw3dRect(const RECT *rect, COLORREF topLeft, COLORREF bottomRight);
    // Drawn by XOR, so a second call with the same rectangle erases the first.
    void DrawFocusRect(const RECT *rect) { ::DrawFocusRect(m_hDC, rect); }
    bool Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b) != FALSE; }
    bool Rectangle(const RECT *rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    bool RoundRect(const RECT *rect, POINT corner)
    {
        return ::RoundRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom, corner.x, corner.y) != FALSE;
    }
    bool Ellipse(const RECT *rect) { return ::Ellipse(m_hDC, rect->left, rect->top, rect->right, rect->bottom) != FALSE; }
    CPoint MoveTo(int x, int y);
    // The end point itself is not drawn: from (0, 0) to (10, 0) the line covers x 0 to 9 when a
    // unit is a pixel. The current position still moves to the end point.
    bool LineTo(int x, int y) { return ::LineTo(m_hDC, x, y) != FALSE; }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF colour) { return ::SetPixel(m_hDC, x, y, colour); }
    bool DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon) != FALSE; }
    bool BitBlt(int x, int y, int cx, int cy, CDC *source, int sx, int sy, DWORD rop)
    {
        // A null source suits raster operations that read no source, such as PATCOPY. StretchBlt
        // has no such allowance and needs a source.
        return ::BitBlt(m_hDC, x, y, cx, cy, source ? source->m_hDC : nullptr, sx, sy, rop) != FALSE;
    }
    bool StretchBlt(int x, int y, int cx, int cy, CDC *source, int sx, int sy, int scx, int scy, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, cx, cy, source->m_hDC, sx, sy, scx, scy, rop) != FALSE;
    }

    // A count of -1 means the text ends at its null. With DT_CALCRECT nothing is drawn and rect
    // receives the size needed.
    int DrawText(const wchar_t *text, int count, RECT *rect, UINT format)
    {
        return ::DrawTextW(m_hDC, text, count, rect, format);
    }
    int DrawText(const CString &text, RECT *rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }
    bool TextOut(int x, int y, const CString &text) { return ::TextOutW(m_hDC, x, y, text, text.GetLength()) != FALSE; }
    CSize GetTextExtent(const wchar_t *text, int count) const;
    CSize GetTextExtent(const CString &text) const { return GetTextExtent(text, text.GetLength()); }
    bool GetTextMetrics(TEXTMETRICW *metrics) const { return ::GetTextMetricsW(m_hAttribDC, metrics) != FALSE; }

private:
    bool m_owned = false;  // created by this object, so deleted by it
};
