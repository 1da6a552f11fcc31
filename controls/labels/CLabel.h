#pragma once
// The text static of every page: colours or a gradient behind the text, its own font,
// transparency over the page's background, an embossed copy, rotation, an optional web or
// mail link, and three ways of painting (full, one line in the shared font, fixed lines).

#include "CStatic.h"
#include "CFont.h"

#include <vector>

class CLabel : public CStatic {
public:
    CLabel();
    ~CLabel() override;

    virtual CLabel &SetBkColor(COLORREF colour, COLORREF endColour = 0, int gradient = 0);
    virtual CLabel &SetTextColor(COLORREF colour);
    // from any thread: another thread's text is handed to the window's own thread
    virtual CLabel &SetText(const wchar_t *text);
    virtual CLabel &SetFontBold(BOOL bold);
    virtual CLabel &SetFontName(const wchar_t *face, BYTE charSet = ANSI_CHARSET);
    virtual CLabel &SetFontUnderline(BOOL underline);
    virtual CLabel &SetFontItalic(BOOL italic);
    virtual CLabel &SetFontSize(int points);
    virtual CLabel &SetSunken(BOOL sunken);
    virtual CLabel &SetBorder(BOOL border);
    virtual CLabel &SetTransparent(BOOL transparent);
    virtual CLabel &FlashText(BOOL flash);
    virtual CLabel &FlashBackground(BOOL flash);
    virtual CLabel &SetLink(BOOL link, BOOL notifyParent);
    virtual CLabel &SetLinkCursor(HCURSOR cursor);
    virtual CLabel &SetTextEffect(BOOL effect, int direction);
    virtual CLabel &SetRotationAngle(UINT degrees, BOOL rotated);
    virtual CLabel &SetHiliteColor(COLORREF colour);
    virtual CLabel &SetLogFont(const LOGFONTW &font);
    virtual CLabel &SetMailLink(BOOL mail, BOOL notifyParent);
    virtual CLabel &SetLinkText(const wchar_t *text);
    virtual CLabel &SetRedrawWindow(CWnd *window);
    virtual CLabel &SetCharWidth(int width);
    virtual CLabel &SetSimplePaint(BOOL simple);
    virtual CLabel &SetPaintMode(int mode);
    virtual CLabel &SetLineHeight(int pixels);

    int GetTextAsInt() const;
    int Get_Paint_Mode() const { return m_paintMode; }
    int Get_Line_Height() const { return m_lineHeight; }
    const LOGFONTW &Get_Log_Font() const { return m_logFont; }
    int Get_Flash_Phase() const { return m_flashPhase; }
    int Get_Flash_Kind() const { return m_flashKind; }

    // ---- the label's arithmetic, apart from any window ----
    struct Band {
        int left, right;
        COLORREF colour;
    };
    // the bands of the horizontal gradient over [left, right)
    static std::vector<Band> Gradient_Bands(int left, int right, COLORREF leftColour, COLORREF rightColour);
    // DrawText format of the full paint for a static style and text
    static UINT Text_Format(DWORD style, const wchar_t *text);
    // the non-empty lines of the line paint
    static std::vector<CString> Split_Lines(const CString &text);
    // how the line paint draws a line: a path on one line with its ends kept, prose wrapped
    static UINT Line_Format(const CString &line);
    // the height the line paint gives a line of this width: its rows, each line_height tall
    static int Line_Height(HDC dc, const CString &line, int width, int line_height);
    // the font height of a point size on a screen of the given dots per inch, scaled back
    // to 96 so a label keeps its pixel height at every screen setting
    static LONG Font_Height(int points, int dpi);
    // the address a click opens, or empty when it is neither http, https nor mailto
    static CString Checked_Address(const CString &address);
    static constexpr UINT Notify_Code = 0x8200;

    static double vertical_scale;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd *window, UINT hitTest, UINT message) override;
    void OnSysColorChange() override;
    void OnTimer(UINT_PTR id) override;
    // the shell opens an address that passed the scheme check
    virtual void Open_Address(const CString &address);

private:
    void Reconstruct_Font();
    void Repaint();
    CLabel &Start_Flash(BOOL flash, int kind);
    void Paint_Full(CDC &dc);
    void Paint_Simple(CDC &dc);
    void Paint_Lines(CDC &dc);
    void Apply_Text(const wchar_t *text);

    COLORREF m_textColour;
    COLORREF m_hiliteColour = 0xFFFFFF;
    HBRUSH m_defaultBrush;
    HBRUSH m_ownBrush = nullptr;
    LOGFONTW m_logFont = {};
    CFont m_font;
    int m_flashPhase = 0;
    int m_flashRunning = 0;
    int m_linkKind = 0;
    int m_transparent = 0;
    int m_textEffect = 0;
    int m_notifyOnClick = 0;
    int m_rotated = 0;
    int m_flashKind = 0;
    HCURSOR m_linkCursor = nullptr;
    int m_effectDirection = 0;
    int m_gradient = 0;
    COLORREF m_gradientEnd = 0;
    COLORREF m_backColour = 0;
    CString m_linkText;
    CWnd *m_redrawWindow = nullptr;
    int m_charWidth = 0;
    int m_paintMode = 0;
    int m_lineHeight = 15;
};
