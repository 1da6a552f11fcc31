#pragma once
// A text static that can act as a link: a link colour, a hand cursor, an optional
// underline and tool tip, and, when opening is on, the web or mail address opened by a
// click. It paints as the static control does, through a memory bitmap once a
// background colour is set.

#include <functional>
#include "CStatic.h"

class CXTHyperLink : public CStatic {
public:
    CXTHyperLink();
    ~CXTHyperLink() override;

    void SetURL(const wchar_t *url) { m_url = url; }
    const CString &GetURL() const { return m_url; }
    void EnableShellOpen(bool open) { m_shellOpen = open; }
    bool IsShellOpen() const { return m_shellOpen; }
    void SetUnderline(bool underline);
    bool GetUnderline() const { return m_underline; }
    void EnableToolTips(bool show) { m_toolTip = show; }
    bool HasToolTip() const { return m_toolTip; }
    // null: the arrow shows over the link
    void SetLinkCursor(HCURSOR cursor) { m_linkCursor = cursor; }
    HCURSOR GetLinkCursor() const { return m_linkCursor; }
    void SetColors(COLORREF link, COLORREF visited, COLORREF hover);
    COLORREF GetLinkColor() const { return m_linkColour; }
    // -1 (the default) leaves the background to the parent
    void SetBackColor(COLORREF colour);
    COLORREF GetBackColor() const { return m_backColour; }
    // opens the address when it is a web or mail address; false otherwise
    bool GotoURL();
    // Called with the address when a click could not open it (the shell itself shows nothing).
    void On_Open_Failed(std::function<void(const CString &url)> handler) { m_openFailed = std::move(handler); }

protected:
    void PreSubclassWindow() override;
    void OnPaint() override;
    BOOL OnSetCursor(CWnd *window, UINT hitTest, UINT message) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    HBRUSH CtlColor(CDC *dc, UINT controlType) override;
    void Make_Font();

    CString m_url;
    bool m_shellOpen = true;
    bool m_underline = true;
    bool m_toolTip = true;
    bool m_visited = false;
    HCURSOR m_linkCursor;
    COLORREF m_linkColour = RGB(0, 0, 238);
    COLORREF m_visitedColour = RGB(85, 26, 139);
    COLORREF m_hoverColour = RGB(255, 0, 0);
    COLORREF m_backColour = static_cast<COLORREF>(-1);
    CFont m_linkFont;
    CBrush m_backBrush;
    std::function<void(const CString &url)> m_openFailed;
};
