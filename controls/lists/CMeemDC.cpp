/*
 * Shifts the memory device's origin to the rectangle's corner, so drawing code keeps the target's
 * coordinates; the target must outlive this object, whose destructor does the copying.
 */
#include "CMeemDC.h"

CMeemDC::CMeemDC(CDC *target, const CRect &rect) : m_target(target), m_rect(rect)
{
    Attach(::CreateCompatibleDC(target->m_hDC));
    // An empty rectangle still gets a one-pixel bitmap.
    m_bitmap = ::CreateCompatibleBitmap(target->m_hDC, rect.Width() > 0 ? rect.Width() : 1, rect.Height() > 0 ? rect.Height() : 1);
    m_replaced = ::SelectObject(m_hDC, m_bitmap);
    ::SetWindowOrgEx(m_hDC, rect.left, rect.top, nullptr);
}

CMeemDC::~CMeemDC()
{
    ::BitBlt(m_target->m_hDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, m_rect.left, m_rect.top,
             SRCCOPY);
    ::SelectObject(m_hDC, m_replaced);
    ::DeleteObject(m_bitmap);
    DeleteDC();
}
