#pragma once
// The header bar of one section of the scan summary: a picture with the title, an open or
// closed arrow and a count in a badge. A click flips it and tells the panel.

#include "CBackGroundDraw.h"
#include "CWnd.h"
#include "SmartBitmap.h"

class InteractiveArrow : public CWnd, public CBackGroundDraw {
public:
    bool LoadImages(UINT openArrow, UINT closedArrow, UINT background, UINT hoverBackground, UINT badge);
    bool IsClosed() const { return m_closed; }
    void SetClosed(bool closed);
    void SetCount(int count);
    int GetCount() const { return m_count; }
    int GetWidth() const { return m_rect.Width(); }
    int GetHeight() const { return m_rect.Height(); }
    bool Is_Hovered() const { return m_hover; }
    void DrawBackGround(Gdiplus::Graphics &graphics, unsigned width, unsigned height) override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC *) override { return TRUE; }
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    SmartBitmap m_open, m_closedArrow, m_background, m_hoverBackground, m_badge;
    CRect m_rect;
    TRACKMOUSEEVENT m_track = {};
    int m_count = 0;
    bool m_closed = true;
    bool m_hover = false;
};
