#pragma once
// The push button of the skinned windows: a face of three PNG images (normal, hover,
// pressed) with a caption in its own font over it, made smaller where it would not fit.
// Clicks reach the parent as BN_CLICKED.

#include "CButton.h"
#include "CFont.h"
#include "SmartBitmap.h"

class PngButton : public CButton {
public:
    PngButton();
    ~PngButton() override;

    bool SetImages(UINT normal, UINT hover, UINT pressed);
    void SetText(const wchar_t *text);
    void SetTextColor(COLORREF colour) { m_textColour = colour; }
    void SetTextOffset(CPoint offset) { m_offset = offset; }
    void SetTransparent(BYTE transparent) { m_transparent = transparent; }
    void SetFontHeight(int height);
    void SetFontBold();

    void DrawItem(LPDRAWITEMSTRUCT draw) override;
    virtual void DrawImage(CDC *dc, CRect rect, UINT state);
    virtual void DrawCaption(CDC *dc, CRect rect, UINT state);

    // where the caption goes in a rectangle for a caption cy high
    static CRect Caption_Rect(CRect rect, int cy, CPoint offset);
    // the rectangle the caption is laid out in, for the button's client rectangle
    CRect Caption_Area(CRect client) const;
    // the font, box and format the caption is drawn with in rect; smaller holds the fitted
    // font while one is needed
    struct Caption_Face {
        HGDIOBJ font;
        CRect box;
        UINT format;
    };
    Caption_Face Fitted_Caption(CDC *dc, CRect rect, CFont &smaller);
    // 0 normal, 1 caption moved 35 pixels down (the main window's bottom row)
    int m_layoutMode = 0;

    enum class Face { None, Normal, Hover, Pressed };
    Face Current_Face() const;

protected:
    void PreSubclassWindow() override;
    BOOL OnEraseBkgnd(CDC *dc) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Remake_Font();
    // true with a smaller caption font in smaller when the caption is wider than width
    bool Make_Fitting_Font(CDC *dc, const CString &text, int width, CFont &smaller);
    void Changed_Face(bool erase);

    SmartBitmap m_normal;
    SmartBitmap m_hover;
    SmartBitmap m_pressed;
    SmartBitmap *m_current = nullptr;
    BYTE m_tracking = 0;
    int m_captionFormat = DT_CENTER;
    CFont m_font;
    COLORREF m_textColour = 0xC8C8C8;
    CPoint m_offset;
    LOGFONTW m_logFont = {};
    BYTE m_transparent = 0;
    COLORREF m_disabledColour = 0xAAAAAA;
};
