#pragma once
// The navigation tabs along the top of the main window: a plain child window painted from
// four PNG images; a click selects it, deselects its four mates and asks the parent for
// the tab's page (WM_GO_TO_PAGE).

#include "CWnd.h"
#include "TabButtonFace.h"

class CTabButton : public CWnd {
public:
    enum { NORMAL = TabButtonFace::NORMAL, PRESSED = TabButtonFace::PRESSED, HOVER = TabButtonFace::HOVER,
           SELECTED = TabButtonFace::SELECTED };

    // size is not used: the images give it
    void SetImages(int control_id, CSize size, UINT normal, UINT pressed, UINT hover, UINT selected);
    void SetGroup(CTabButton *first, CTabButton *second, CTabButton *third, CTabButton *fourth, CTabButton *fifth);
    void Select();
    void Deselect();
    int Get_State() const { return m_face.State(); }
    // the page of a tab's id, or -1
    static int Page_Of(int control_id);

protected:
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    LRESULT On_Enable(WPARAM enabled, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    int m_id = 0;
    CTabButton *m_group[5] = {};
    TabButtonFace m_face;
};
