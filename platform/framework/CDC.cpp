/*
 * Wraps a device context and the GDI calls that work on it. Drawing and setters use m_hDC, while
 * the getters of extents, origins and text size use m_hAttribDC; attaching, detaching and deleting
 * keep the two alike. m_owned says whether this object must delete the context, and only
 * CreateCompatibleDC sets it. Selections and setters hand back the previous object or value, so a
 * caller can restore it.
 */
#include "CDC.h"

#include "CWnd.h"

#include "TemporaryWrappers.h"
#include "Thread_Owned.h"

namespace {
// the wrapper of the object a selection took out of the device
template <typename Wrapper, typename Handle>
Wrapper *Select_Into(HDC dc, const CGdiObject *object)
{
    // The caller should select the returned object back before deleting its own, as GDI objects
    // must not be deleted while selected.
    return Wrapper::FromHandle(static_cast<Handle>(::SelectObject(dc, object ? object->m_hObject : nullptr)));
}

// what a call hands back through its last parameter: the old value of a setter, a getter's
template <typename Value, typename Call, typename... Args>
Value Out_Of(Call call, HDC dc, Args... args)
{
    // SetWindowOrg(10, 20), for example, becomes SetWindowOrgEx(dc, 10, 20, &value), and value
    // returns the old origin.
    Value value;
    call(dc, args..., &value);
    return value;
}
}

CDC::~CDC()
{
    // A context that was only attached is left to whoever obtained it.
    if (m_owned)
        DeleteDC();
}

CDC *CDC::FromHandle(HDC dc)
{
    if (!dc)
        return nullptr;
    // The first function given to the cache tells whether a handle still names a GDI object, the
    // second points a wrapper at its handle.
    static Thread_Owned<TemporaryWrappers<CDC, HDC>> temporaries([] {
        return new TemporaryWrappers<CDC, HDC>([](HDC device) { return ::GetObjectType(device) != 0; },
                                               [](CDC &wrapper, HDC device) {
                                                   // Not owned, so that dropping a temporary wrapper
                                                   // does not delete somebody else's context.
                                                   wrapper.m_hDC = wrapper.m_hAttribDC = device;
                                                   wrapper.m_owned = false;
                                               });
    });
    return temporaries.Get().Get(dc);
}

bool CDC::Attach(HDC dc)
{
    if (!dc)
        return false;
    m_hDC = m_hAttribDC = dc;
    m_owned = false;
    return true;
}

HDC CDC::Detach()
{
    // The caller takes over the handle and the duty to free it. CClientDC relies on this: its
    // context needs ReleaseDC, and the base destructor then finds nothing to delete.
    HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_owned = false;
    return dc;
}

bool CDC::DeleteDC()
{
    if (!m_hDC)
        return false;
    bool deleted = ::DeleteDC(m_hDC) != FALSE;
    m_hDC = m_hAttribDC = nullptr;
    m_owned = false;
    return deleted;
}

bool CDC::CreateCompatibleDC(CDC *dc)
{
    // Without a source the new memory context is compatible with the screen.
    HDC created = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    if (!created)
        return false;
    // Attach clears m_owned, so ownership has to be set after it.
    Attach(created);
    m_owned = true;
    return true;
}

CWnd *CDC::GetWindow() const
{
    return CWnd::FromHandle(::WindowFromDC(m_hDC));
}

CGdiObject *CDC::SelectObject(CGdiObject *object)
{
    return Select_Into<CGdiObject, HGDIOBJ>(m_hDC, object);
}

CFont *CDC::SelectObject(CFont *font)
{
    return Select_Into<CFont, HFONT>(m_hDC, font);
}

CBrush *CDC::SelectObject(CBrush *brush)
{
    return Select_Into<CBrush, HBRUSH>(m_hDC, brush);
}

CPen *CDC::SelectObject(CPen *pen)
{
    return Select_Into<CPen, HPEN>(m_hDC, pen);
}

CBitmap *CDC::SelectObject(CBitmap *bitmap)
{
    return Select_Into<CBitmap, HBITMAP>(m_hDC, bitmap);
}

CGdiObject *CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CSize CDC::SetWindowExt(SIZE size)
{
    return Out_Of<CSize>(::SetWindowExtEx, m_hDC, size.cx, size.cy);
}

CSize CDC::GetWindowExt() const
{
    return Out_Of<CSize>(::GetWindowExtEx, m_hAttribDC);
}

CSize CDC::SetViewportExt(SIZE size)
{
    return Out_Of<CSize>(::SetViewportExtEx, m_hDC, size.cx, size.cy);
}

CSize CDC::GetViewportExt() const
{
    return Out_Of<CSize>(::GetViewportExtEx, m_hAttribDC);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return Out_Of<CPoint>(::SetWindowOrgEx, m_hDC, x, y);
}

CPoint CDC::GetWindowOrg() const
{
    return Out_Of<CPoint>(::GetWindowOrgEx, m_hAttribDC);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    return Out_Of<CPoint>(::SetViewportOrgEx, m_hDC, x, y);
}

void CDC::FillSolidRect(const RECT *rect, COLORREF colour)
{
    // ETO_OPAQUE with no text fills the rectangle with the background colour, so no brush has to
    // be made; the old colour is put back afterwards.
    COLORREF old = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    // Right and bottom lie just outside the filled area: x 10 with cx 5 fills columns 10 to 14.
    RECT rect = {x, y, x + cx, y + cy};
    FillSolidRect(&rect, colour);
}

void CDC::Draw3dRect(const RECT *rect, COLORREF topLeft, COLORREF bottomRight)
{
    // For a rectangle from 0,0 to 10,10 the top and left lines cover 0 to 8, while the right and
    // bottom lines at 9 run the full length. The top right and bottom left corners therefore take
    // the bottomRight colour.
    int cx = rect->right - rect->left, cy = rect->bottom - rect->top;
    FillSolidRect(rect->left, rect->top, cx - 1, 1, topLeft);
    FillSolidRect(rect->left, rect->top, 1, cy - 1, topLeft);
    FillSolidRect(rect->right - 1, rect->top, 1, cy, bottomRight);
    FillSolidRect(rect->left, rect->bottom - 1, cx, 1, bottomRight);
}

CPoint CDC::MoveTo(int x, int y)
{
    return Out_Of<CPoint>(::MoveToEx, m_hDC, x, y);
}

CSize CDC::GetTextExtent(const wchar_t *text, int count) const
{
    // Measures with the font selected in the attribute context, so select the font first; count is
    // in characters, not bytes.
    return Out_Of<CSize>(::GetTextExtentPoint32W, m_hAttribDC, text, count);
}
