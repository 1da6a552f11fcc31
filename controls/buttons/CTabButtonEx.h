#pragma once
// The tab-like buttons inside a page that switch it between its views: a subclassed
// button painted from four PNG images, grouped with up to three mates; a click selects
// it, deselects its mates and sends the page the ordinary button command.

#include "CButton.h"
#include "TabButtonFace.h"

class CTabButtonEx : public CButton {
public:
    enum { NORMAL = TabButtonFace::NORMAL, PRESSED = TabButtonFace::PRESSED, HOVER = TabButtonFace::HOVER,
           SELECTED = TabButtonFace::SELECTED };

    // the result is that of the selected image only; any failure stops the painting
    bool SetImages(int control_id, UINT normal, UINT pressed, UINT hover, UINT selected);
    void SetGroup(CTabButtonEx *first, CTabButtonEx *second, CTabButtonEx *third = nullptr, CTabButtonEx *fourth = nullptr);
    void Select();
    void Deselect();
    int Get_State() const { return m_face.State(); }
    bool Images_Loaded() const { return m_imagesLoaded != 0; }

protected:
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    LRESULT On_Enable(WPARAM enabled, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    int m_id = 0;
    CTabButtonEx *m_group[4] = {};
    TabButtonFace m_face;
    BYTE m_imagesLoaded = 1;
};
