#pragma once
// A caption that reacts to the mouse: it tells its parent which caption is under the
// mouse (WM_LABEL_HOVER) and toggles the parent's check box beside it on a click. The
// hyperlink's own opening, underline and tool tip are off. A text that would be cut in the
// label's box is drawn in a smaller face.

#include "CXTHyperLink.h"
#include "Fitted_Face.h"

class CLabelEx : public CXTHyperLink {
public:
    CLabelEx();
    ~CLabelEx() override;

    void SetTextColor(COLORREF colour);
    void SetFontSize(int size);
    void SetFontName(const wchar_t *face);
    void SetBold(bool bold);
    void SetUnderline(bool underline);
    void ClearLinkCursor() { SetLinkCursor(nullptr); }
    void InitHoverTracking();
    void SetCheckBoxId(int id) { m_checkBoxId = id; }
    void DisableHoverNotify() { m_hoverNotify = 0; }

    int Get_Check_Box_Id() const { return m_checkBoxId; }
    bool Get_Hover_Notify() const { return m_hoverNotify != 0; }
    const LOGFONTW &Get_Log_Font() const { return m_logFont; }
    COLORREF Get_Text_Color() const { return m_textColour; }

protected:
    void PreSubclassWindow() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    HBRUSH CtlColor(CDC *dc, UINT controlType) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Remake_Font();
    // the face the text is drawn with: the label's font or a smaller one that fits
    void Refit();
    void Redraw();

    int m_checkBoxId = 0;
    BYTE m_hoverNotify = 1;
    TRACKMOUSEEVENT m_track = {};
    CFont m_font;
    Fitted_Face m_fitted;
    HFONT m_drawn = nullptr;
    LOGFONTW m_logFont = {};
    COLORREF m_textColour;
    bool m_askingParent = false;
};
