#pragma once
// A flat owner-drawn button of an icon and a caption drawn straight over its parent's
// background: it draws no background of its own and has the parent repaint under it when
// its look changes.

#include "CButton.h"
#include "CFont.h"

class CIcoButtonTransparent : public CButton {
public:
    CIcoButtonTransparent();
    ~CIcoButtonTransparent() override;

    void DrawItem(LPDRAWITEMSTRUCT draw) override;
    virtual void DrawIcon(CDC *dc);
    virtual void DrawCaption(CDC *dc, CRect rect, const CString &text, UINT state);
    virtual void DrawFrame(CDC *dc, CRect &rect, UINT state);
    virtual void DrawButton(CDC *dc, CRect rect, UINT state);
    virtual void RepaintParentArea(CRect rect);

    // where the caption starts: centred, and two pixels further left for a short one
    static int Caption_X(int left, int right, int caption_width, int caption_length);

    CString m_caption;
    CFont m_normalFont;
    CFont m_underlinedFont;
    LOGFONTW m_logFont = {};
    BYTE m_hover = 0;
    BYTE m_drawFrame = 0;
    BYTE m_showCaption = 0;
    int m_commandId = 0;
    HICON m_normalIcon = nullptr, m_pressedIcon = nullptr, m_hoverIcon = nullptr, m_currentIcon = nullptr;
    int m_iconWidth = 0, m_iconHeight = 0;
    TRACKMOUSEEVENT m_track = {};

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Show(HICON icon);
};
