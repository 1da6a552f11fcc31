#include "CDC.h"

#include "CWnd.h"

#include "TemporaryWrappers.h"

CDC::~CDC()
{
    if (m_owned)
        DeleteDC();
}

CDC *CDC::FromHandle(HDC dc)
{
    if (!dc)
        return nullptr;
    thread_local TemporaryWrappers<CDC, HDC> temporaries(
        [](HDC device) { return ::GetObjectType(device) != 0; },
        [](CDC &wrapper, HDC device) {
            wrapper.m_hDC = wrapper.m_hAttribDC = device;
            wrapper.m_owned = false;
        });
    return temporaries.Get(dc);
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
    HDC created = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    if (!created)
        return false;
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
    return CGdiObject::FromHandle(::SelectObject(m_hDC, object ? object->m_hObject : nullptr));
}

CFont *CDC::SelectObject(CFont *font)
{
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}

CBrush *CDC::SelectObject(CBrush *brush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}

CPen *CDC::SelectObject(CPen *pen)
{
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}

CBitmap *CDC::SelectObject(CBitmap *bitmap)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}

CGdiObject *CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CSize CDC::SetWindowExt(SIZE size)
{
    CSize old;
    ::SetWindowExtEx(m_hDC, size.cx, size.cy, &old);
    return old;
}

CSize CDC::GetWindowExt() const
{
    CSize size;
    ::GetWindowExtEx(m_hAttribDC, &size);
    return size;
}

CSize CDC::SetViewportExt(SIZE size)
{
    CSize old;
    ::SetViewportExtEx(m_hDC, size.cx, size.cy, &old);
    return old;
}

CSize CDC::GetViewportExt() const
{
    CSize size;
    ::GetViewportExtEx(m_hAttribDC, &size);
    return size;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    CPoint old;
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::GetWindowOrg() const
{
    CPoint origin;
    ::GetWindowOrgEx(m_hAttribDC, &origin);
    return origin;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    CPoint old;
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}

void CDC::FillSolidRect(const RECT *rect, COLORREF colour)
{
    COLORREF old = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    RECT rect = {x, y, x + cx, y + cy};
    FillSolidRect(&rect, colour);
}

void CDC::Draw3dRect(const RECT *rect, COLORREF topLeft, COLORREF bottomRight)
{
    int cx = rect->right - rect->left, cy = rect->bottom - rect->top;
    FillSolidRect(rect->left, rect->top, cx - 1, 1, topLeft);
    FillSolidRect(rect->left, rect->top, 1, cy - 1, topLeft);
    FillSolidRect(rect->right - 1, rect->top, 1, cy, bottomRight);
    FillSolidRect(rect->left, rect->bottom - 1, cx, 1, bottomRight);
}

CPoint CDC::MoveTo(int x, int y)
{
    CPoint old;
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

CSize CDC::GetTextExtent(const wchar_t *text, int count) const
{
    CSize size;
    ::GetTextExtentPoint32W(m_hAttribDC, text, count, &size);
    return size;
}
