/*
 * Turns mouse input into the states of a tab button and keeps one tab of a group selected. The
 * state and the pictures live in m_face, whose answers decide whether a mouse event needs a
 * repaint. SetImages has to run once the window exists, because it hands m_hWnd to the mouse
 * tracking, and SetGroup must list the clicked button too, since a click looks for its own id
 * there.
 */
#include "CTabButtonEx.h"

#include "CPaintDC.h"

bool CTabButtonEx::SetImages(int control_id, UINT normal, UINT pressed, UINT hover, UINT selected)
{
    m_face.Track(m_hWnd);
    m_id = control_id;
    if (!m_face.Load(normal, pressed, hover, selected))
        m_imagesLoaded = 0;
    return m_face.Loaded(SELECTED);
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
    m_face.Set_State(SELECTED);
    Invalidate(true);
}

void CTabButtonEx::Deselect()
{
    if (m_face.State() == NORMAL)
        return;
    m_face.Set_State(NORMAL);
    Invalidate(true);
    // The button erases nothing itself, so the parent redraws the area behind it at once.
    if (CWnd *parent = GetParent()) {
        CRect rect;
        GetClientRect(&rect);
        MapWindowPoints(parent, &rect);
        parent->RedrawWindow(&rect, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
}

void CTabButtonEx::OnMouseMove(UINT, CPoint)
{
    if (m_face.Mouse_Moved())
        Invalidate(false);
}

void CTabButtonEx::OnMouseLeave()
{
    if (m_face.Mouse_Left())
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
    // Posted, not sent: the parent handles the command after the states below have changed.
    if (CWnd *parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(m_id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
    self->m_face.Set_State(SELECTED);
    self->Invalidate(true);
    for (CTabButtonEx *mate : m_group) {
        if (mate && mate != self && mate->m_face.State() != NORMAL)
            mate->Deselect();
    }
}

BEGIN_MESSAGE_MAP(CTabButtonEx, CButton)
    ON_MESSAGE(WM_ENABLE, On_Enable)
END_MESSAGE_MAP()

LRESULT CTabButtonEx::On_Enable(WPARAM enabled, LPARAM)
{
    m_face.Enabled_Changed(enabled != FALSE);
    // the system's own handling would repaint a plain window's face, or nothing
    Invalidate(true);
    return 0;
}

BOOL CTabButtonEx::OnEraseBkgnd(CDC *) { return TRUE; }

void CTabButtonEx::OnPaint()
{
    // Created before the early return because it validates the window; otherwise WM_PAINT would
    // keep coming.
    CPaintDC dc(this);
    if (!m_imagesLoaded)
        return;
    m_face.Paint(dc, IsWindowEnabled());
}
