#include "CTabButtonEx.h"

#include "CPaintDC.h"
#include "CWinApp.h"

bool CTabButtonEx::SetImages(int control_id, UINT normal, UINT pressed, UINT hover, UINT selected)
{
    m_track.cbSize = sizeof(m_track);
    m_track.dwFlags = TME_HOVER | TME_LEAVE;
    m_track.hwndTrack = m_hWnd;
    m_track.dwHoverTime = HOVER_DEFAULT;
    m_id = control_id;
    HMODULE module = AfxGetResourceHandle();
    if (!m_normal.LoadFromResource(normal, L"PNG", module))
        m_imagesLoaded = 0;
    if (!m_pressed.LoadFromResource(pressed, L"PNG", module))
        m_imagesLoaded = 0;
    if (!m_hover.LoadFromResource(hover, L"PNG", module))
        m_imagesLoaded = 0;
    bool last = m_selected.LoadFromResource(selected, L"PNG", module);
    if (!last)
        m_imagesLoaded = 0;
    return last;
}

void CTabButtonEx::SetGroup(CTabButtonEx *first, CTabButtonEx *second, CTabButtonEx *third, CTabButtonEx *fourth)
{
    m_group[0] = first;
    m_group[1] = second;
    m_group[2] = third;
    m_group[3] = fourth;
}

void CTabButtonEx::Select()
{
    m_state = SELECTED;
    Invalidate(true);
}

void CTabButtonEx::Deselect()
{
    if (m_state == NORMAL)
        return;
    m_state = NORMAL;
    Invalidate(true);
    if (CWnd *parent = GetParent()) {
        CRect rect;
        GetClientRect(&rect);
        MapWindowPoints(parent, &rect);
        parent->RedrawWindow(&rect, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
}

void CTabButtonEx::OnMouseMove(UINT, CPoint)
{
    if (m_track.cbSize)
        ::TrackMouseEvent(&m_track);
    if (m_state == HOVER || m_state == SELECTED)
        return;
    m_state = HOVER;
    Invalidate(false);
}

void CTabButtonEx::OnMouseLeave()
{
    if (m_state == SELECTED)
        return;
    m_state = NORMAL;
    Invalidate(false);
}

void CTabButtonEx::OnLButtonDown(UINT, CPoint) {}

void CTabButtonEx::OnLButtonDblClk(UINT, CPoint) {}

void CTabButtonEx::OnLButtonUp(UINT, CPoint)
{
    CTabButtonEx *self = nullptr;
    for (CTabButtonEx *mate : m_group) {
        if (mate && mate->m_id == m_id) {
            self = mate;
            break;
        }
    }
    if (!self)
        return;
    if (CWnd *parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(m_id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
    self->m_state = SELECTED;
    self->Invalidate(true);
    for (CTabButtonEx *mate : m_group) {
        if (mate && mate != self && mate->m_state != NORMAL)
            mate->Deselect();
    }
}

BOOL CTabButtonEx::OnEraseBkgnd(CDC *) { return TRUE; }

void CTabButtonEx::OnPaint()
{
    CPaintDC dc(this);
    if (!m_imagesLoaded)
        return;
    SmartBitmap *images[] = {&m_normal, &m_pressed, &m_hover, &m_selected};
    images[m_state]->Draw(0, 0, &dc);
}
