/*
 * Passes mouse, enable and paint events to m_face and invalidates the tab when its look changes. A
 * release of the left button posts the page to the parent and updates the faces of the whole
 * group. SetImages supplies the id that decides the page, and SetGroup must list the tabs in page
 * order, because the page number is also the index into m_group.
 */
#include "CTabButton.h"

#include "CPaintDC.h"
#include "ControlMessages.h"

int CTabButton::Page_Of(int control_id)
{
    switch (control_id) {
    case 766:
        return 0;
    case 348:
        return 1;
    case 312:
        return 2;
    case 315:
        return 3;
    case 316:
        return 4;
    default:
        return -1;
    }
}

void CTabButton::SetImages(int control_id, CSize, UINT normal, UINT pressed, UINT hover, UINT selected)
{
    m_face.Release();
    m_face.Track(m_hWnd);
    m_id = control_id;
    m_face.Load(normal, pressed, hover, selected);
    if (IsWindow())
        Invalidate(true);
}

void CTabButton::SetGroup(CTabButton *first, CTabButton *second, CTabButton *third, CTabButton *fourth, CTabButton *fifth)
{
    m_group[0] = first;
    m_group[1] = second;
    m_group[2] = third;
    m_group[3] = fourth;
    m_group[4] = fifth;
}

void CTabButton::Select()
{
    m_face.Set_State(SELECTED);
    Invalidate(true);
}

void CTabButton::Deselect()
{
    m_face.Set_State(NORMAL);
    Invalidate(true);
}

void CTabButton::OnMouseMove(UINT, CPoint)
{
    // Invalidating only when the face answers true spares a repaint for each small movement.
    if (m_face.Mouse_Moved())
        Invalidate(false);
}

void CTabButton::OnMouseLeave()
{
    if (m_face.Mouse_Left())
        Invalidate(false);
}

// Pressing does nothing; the choice is made on release.
void CTabButton::OnLButtonDown(UINT, CPoint) {}

void CTabButton::OnLButtonUp(UINT, CPoint)
{
    int page = Page_Of(m_id);
    if (page < 0)
        return;
    // Posted, so the tabs below have their new states before the parent handles the change.
    if (CWnd *parent = GetParent())
        parent->PostMessage(WM_GO_TO_PAGE, static_cast<WPARAM>(page), 0);
    for (int i = 0; i < 5; ++i) {
        // a group not set yet holds no mates to change
        if (!m_group[i] || !m_group[i]->IsWindow())
            continue;
        // For id 312 the page is 2, so m_group[2] is selected and the others return to normal.
        // This tab changes only through its own place in the group.
        m_group[i]->m_face.Set_State(i == page ? SELECTED : NORMAL);
        m_group[i]->Invalidate(true);
    }
}

BEGIN_MESSAGE_MAP(CTabButton, CWnd)
    ON_MESSAGE(WM_ENABLE, On_Enable)
END_MESSAGE_MAP()

LRESULT CTabButton::On_Enable(WPARAM enabled, LPARAM)
{
    m_face.Enabled_Changed(enabled != FALSE);
    // the system's own handling would repaint a plain window's face, or nothing
    Invalidate(true);
    return 0;
}

BOOL CTabButton::OnEraseBkgnd(CDC *) { return TRUE; }

void CTabButton::OnPaint()
{
    // Constructing the paint context validates the window's dirty area; without it WM_PAINT would
    // keep coming.
    CPaintDC dc(this);
    m_face.Paint(dc, IsWindowEnabled());
}
