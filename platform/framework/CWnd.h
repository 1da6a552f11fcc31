#pragma once
// A window object bound to its HWND. Messages reach the object's WindowProc, which
// looks in the class's message map, lets a child answer what it reflects, then calls
// the virtual handler of the message (OnPaint, OnTimer, ...). A handler that does not
// answer itself calls Default(), the window's original procedure.

#include "CDC.h"
#include "CObject.h"
#include "CRect.h"
#include "CString.h"
#include "MessageMap.h"

class CScrollBar;

class CWnd : public CObject {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    CWnd(const CWnd &) = delete;
    CWnd &operator=(const CWnd &) = delete;
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    // the object bound to the handle, or a temporary one for a foreign window
    static CWnd *FromHandle(HWND window);
    // the bound object only, null for a foreign window
    static CWnd *FromHandlePermanent(HWND window);
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    bool Attach(HWND window);
    HWND Detach();

    // class null: the framework's own window class
    virtual bool Create(const wchar_t *className, const wchar_t *windowName, DWORD style, const RECT &rect,
                        CWnd *parent, UINT id);
    virtual bool CreateEx(DWORD exStyle, const wchar_t *className, const wchar_t *windowName, DWORD style,
                          const RECT &rect, CWnd *parent, UINT id, void *param = nullptr);
    virtual bool DestroyWindow();
    bool SubclassWindow(HWND window);
    bool SubclassDlgItem(UINT id, CWnd *parent);
    HWND UnsubclassWindow();

    virtual BOOL PreTranslateMessage(MSG *message);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // the original procedure with the message being handled
    LRESULT Default();

    // ---- window calls ----
    CWnd *GetParent() const;
    CWnd *GetTopLevelParent() const;
    CWnd *GetDlgItem(int id) const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    void SetWindowText(const wchar_t *text) { ::SetWindowTextW(m_hWnd, text); }
    void GetWindowText(CString &text) const;
    CString GetWindowText() const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetDlgItemText(int id, const wchar_t *text) { ::SetDlgItemTextW(m_hWnd, id, text); }
    CString GetDlgItemText(int id) const;
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    bool ShowWindow(int command) { return ::ShowWindow(m_hWnd, command) != FALSE; }
    bool IsWindowVisible() const { return ::IsWindowVisible(m_hWnd) != FALSE; }
    bool EnableWindow(bool enable = true) { return ::EnableWindow(m_hWnd, enable) != FALSE; }
    bool IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd) != FALSE; }
    bool IsIconic() const { return ::IsIconic(m_hWnd) != FALSE; }
    bool IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    void MoveWindow(int x, int y, int cx, int cy, bool repaint = true) { ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
    void MoveWindow(const RECT *rect, bool repaint = true)
    {
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
    }
    bool SetWindowPos(const CWnd *after, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags) != FALSE;
    }
    void GetClientRect(RECT *rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT *rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ScreenToClient(POINT *point) const { ::ScreenToClient(m_hWnd, point); }
    void ScreenToClient(RECT *rect) const;
    void ClientToScreen(POINT *point) const { ::ClientToScreen(m_hWnd, point); }
    void ClientToScreen(RECT *rect) const;
    void MapWindowPoints(const CWnd *to, RECT *rect) const
    {
        ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<POINT *>(rect), 2);
    }
    void MapWindowPoints(const CWnd *to, POINT *points, UINT count) const
    {
        ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
    }
    void Invalidate(bool erase = true) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT *rect, bool erase = true) { ::InvalidateRect(m_hWnd, rect, erase); }
    bool RedrawWindow(const RECT *rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, rect, region, flags) != FALSE;
    }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    // flags non-zero: SetWindowPos with them (SWP_FRAMECHANGED to redraw the frame)
    bool ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    bool ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void SetFont(CFont *font, bool redraw = true);
    CFont *GetFont() const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageW(m_hWnd, message, wParam, lParam) != FALSE;
    }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr)
    {
        return ::SetTimer(m_hWnd, id, elapse, proc);
    }
    bool KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id) != FALSE; }
    CWnd *SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd *GetCapture() { return FromHandle(::GetCapture()); }
    CWnd *SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd *GetFocus() { return FromHandle(::GetFocus()); }
    bool SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd) != FALSE; }
    CDC *GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
    int ReleaseDC(CDC *dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }
    // the window takes the region over: detach the CRgn afterwards
    int SetWindowRgn(HRGN region, bool redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }
    void CenterWindow(CWnd *alternate = nullptr);
    int MessageBox(const wchar_t *text, const wchar_t *caption = nullptr, UINT type = MB_OK)
    {
        return ::MessageBoxW(m_hWnd, text, caption, type);
    }

    // ---- handlers of the standard messages; each default runs Default() ----
    virtual int OnCreate(LPCREATESTRUCTW create);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC *dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnMouseLeave();
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT character, UINT repeat, UINT flags);
    virtual BOOL OnSetCursor(CWnd *window, UINT hitTest, UINT message);
    virtual void OnSysColorChange();
    virtual void OnVScroll(UINT code, UINT position, CScrollBar *scrollBar);
    virtual void OnHScroll(UINT code, UINT position, CScrollBar *scrollBar);
    virtual LRESULT OnNcHitTest(CPoint point);
    virtual HBRUSH OnCtlColor(CDC *dc, CWnd *window, UINT controlType);
    virtual void OnClose();
    virtual void OnSysCommand(UINT id, LPARAM lParam);
    virtual void OnWindowPosChanging(WINDOWPOS *position);
    virtual void OnSetFocus(CWnd *oldWindow);
    virtual void OnKillFocus(CWnd *newWindow);
    virtual void OnContextMenu(CWnd *window, CPoint point);
    virtual BOOL OnQueryEndSession();
    virtual void OnEndSession(BOOL ending);
    virtual void OnCaptureChanged(CWnd *window);
    // WM_COMMAND and WM_NOTIFY that no map entry and no reflecting child answered
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result);

    // ---- what a control answers of the messages its parent receives about it ----
    // WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM, WM_CTLCOLOR*, WM_NOTIFY and WM_COMMAND
    // come here first; true means answered with *result.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    // a brush, or null to let the parent's OnCtlColor answer
    virtual HBRUSH CtlColor(CDC *dc, UINT controlType);
    virtual BOOL OnNotifyReflect(NMHDR *header, LRESULT *result);

protected:
    static const AFX_MSGMAP *GetThisMessageMap();
    virtual const AFX_MSGMAP *GetMessageMap() const;
    // called before a window is bound by subclassing or by creation
    virtual void PreSubclassWindow() {}
    virtual BOOL PreCreateWindow(CREATESTRUCTW &create);
    // after the window is gone; a self-owning window deletes itself here
    virtual void PostNcDestroy() {}
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);

    WNDPROC m_pfnSuper = nullptr;

private:
    friend class CWndCreation;
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL Dispatch_Map(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    BOOL Dispatch_Standard(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    void Bind_Procedure();
    static const wchar_t *Default_Class();
};
