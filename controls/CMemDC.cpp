/*
 * Collects one paint in an off-screen bitmap, which the destructor copies to the target; when
 * printing, it draws straight on the target's handles instead. The constructor fills the
 * background first, so the target must outlive this object.
 */
#include "CMemDC.h"

namespace {
// the dialog class's atom
const ATOM dialog_atom = 32770;
}

CMemDC::CMemDC(CDC *target, const CRect *rect) : m_pDC(target), m_bMemDC(!target->IsPrinting())
{
    if (rect)
        m_rect = *rect;
    else
        target->GetClipBox(&m_rect);
    if (m_bMemDC) {
        CreateCompatibleDC(target);
        // The rectangle is in logical units, but the bitmap needs its size in device pixels.
        CRect device = m_rect;
        target->LPtoDP(&device);
        m_bitmap.CreateCompatibleBitmap(target, device.Width(), device.Height());
        m_oldBitmap = SelectObject(&m_bitmap);
        SetMapMode(target->GetMapMode());
        SetWindowExt(target->GetWindowExt());
        SetViewportExt(target->GetViewportExt());
        // Drawing keeps the target's coordinates: with m_rect starting at (40, 20), that point
        // lands on the bitmap's (0, 0).
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        m_bPrinting = target->m_bPrinting;
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
    }
    HWND window = ::WindowFromDC(target->m_hDC);
    ATOM atom = window ? static_cast<ATOM>(::GetClassLongPtrW(window, GCW_ATOM)) : 0;
    HBRUSH classBrush = window ? reinterpret_cast<HBRUSH>(::GetClassLongPtrW(window, GCLP_HBRBACKGROUND)) : nullptr;
    if (window && atom == dialog_atom)
        FillSolidRect(&m_rect, ::GetSysColor(COLOR_BTNFACE));
    else if (classBrush)
        ::FillRect(m_hDC, &m_rect, classBrush);
    else
        FillSolidRect(&m_rect, target->GetBkColor());
}

CMemDC::~CMemDC()
{
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(m_oldBitmap);
        m_bitmap.DeleteObject();
        DeleteDC();
    } else {
        // the target's handles are only borrowed
        m_hDC = m_hAttribDC = nullptr;
    }
}
