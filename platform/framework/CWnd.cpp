/*
 * Ties window handles to CWnd objects and turns window messages into member calls. A handle is
 * bound during CreateEx or by SubclassWindow; StaticWindowProc then finds the object in
 * WindowHandleMap and calls WindowProc. OnWndMsg offers the message to the child control it
 * concerns, then to the message maps, then to the standard handlers, and what nobody takes goes to
 * the earlier procedure in m_pfnSuper. Default reaches that procedure too, with the message that
 * StaticWindowProc noted in current. WM_NCDESTROY ends the binding.
 */
#include "CWnd.h"

#include "CScrollBar.h"
#include "CWinApp.h"
#include "CWndCreation.h"
#include "HandlerException.h"
#include "WindowHandleMap.h"

IMPLEMENT_DYNAMIC(CWnd, CObject)

namespace {
// Lives on the stack of StaticWindowProc while a message is handled. The pointer to it is per
// thread, since each thread runs the procedures of its own windows.
struct Current_Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local Current_Message *current = nullptr;

// a menu item (code 0, no control), an accelerator (code 1, no control) or a button's
// click (BN_CLICKED is 0); code 1 from a control is a notification (LBN_SELCHANGE,
// CBN_SELCHANGE, STN_DBLCLK)
bool Is_Command(WPARAM wParam, LPARAM lParam)
{
    UINT code = HIWORD(wParam);
    return code == 0 || (code == 1 && lParam == 0);
}

bool Is_Control_Colour(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}
}

// The root of the map chain: its null base ends the walk in Dispatch_Map.
const AFX_MSGMAP *CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{AfxEntryKind::End, 0, 0, 0, nullptr, nullptr, nullptr, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP *CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

CWnd::~CWnd()
{
    // Only the object the map names for this handle may destroy the window; one that merely refers
    // to it must not. The derived parts are gone by now, so WM_DESTROY reaches CWnd's own
    // handlers. A class that needs its OnDestroy has to destroy the window in its own destructor.
    if (m_hWnd && WindowHandleMap::Find(m_hWnd) == this)
        DestroyWindow();
    // DestroyWindow fails for a window of another thread: the window lives on, but
    // without this object, which no message may reach any more
    if (m_hWnd)
        Detach();
}

// An unbound window gets an object from Temporary, where FromHandlePermanent returns null. Code
// that depends on a control's overrides needs the latter.
CWnd *CWnd::FromHandle(HWND window)
{
    if (!window)
        return nullptr;
    CWnd *bound = WindowHandleMap::Find(window);
    return bound ? bound : WindowHandleMap::Temporary(window);
}

CWnd *CWnd::FromHandlePermanent(HWND window)
{
    return window ? WindowHandleMap::Find(window) : nullptr;
}

// Records the link in the map and in m_hWnd only. Messages start to arrive once Bind_Procedure has
// replaced the window's procedure.
bool CWnd::Attach(HWND window)
{
    // a window has one object: a second would take the first one's messages and its
    // original procedure
    if (!window || m_hWnd || !WindowHandleMap::Add(window, this))
        return false;
    m_hWnd = window;
    return true;
}

// Puts the earlier procedure back only if StaticWindowProc is still the installed one: when other
// code has subclassed the window since, overwriting would cut that code out. Returns the former
// handle, so a second call returns null.
HWND CWnd::Detach()
{
    HWND window = m_hWnd;
    if (window && WindowHandleMap::Find(window) == this) {
        // the window keeps working with its own procedure, not with the object's
        if (m_pfnSuper && ::IsWindow(window) &&
            reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC)) == &CWnd::StaticWindowProc)
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        WindowHandleMap::Remove(window);
    }
    m_pfnSuper = nullptr;
    m_hWnd = nullptr;
    return window;
}

void CWnd::Bind_Procedure()
{
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StaticWindowProc)));
    // Saving StaticWindowProc as its own predecessor would make DefWindowProc call back into it
    // without end.
    if (old != &CWnd::StaticWindowProc)
        m_pfnSuper = old;
    if (!m_pfnSuper)
        m_pfnSuper = ::DefWindowProcW;
}

const wchar_t *CWnd::Default_Class()
{
    // The initialiser runs once, at the first call, so the class is registered a single time.
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive. There is no background brush, so default
    // erasing paints nothing.
    static const wchar_t *name = [] {
        WNDCLASSW windowClass = {};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = AfxGetInstanceHandle();
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = L"HivekeeperWnd";
        ::RegisterClassW(&windowClass);
        return L"HivekeeperWnd";
    }();
    return name;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW &)
{
    return TRUE;
}

bool CWnd::Create(const wchar_t *className, const wchar_t *windowName, DWORD style, const RECT &rect, CWnd *parent,
                  UINT id)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

bool CWnd::CreateEx(DWORD exStyle, const wchar_t *className, const wchar_t *windowName, DWORD style,
                    const RECT &rect, CWnd *parent, UINT id, void *param)
{
    // An object holds one window at a time; a second creation is refused before anything is
    // changed.
    if (m_hWnd)
        return false;
    CREATESTRUCTW create = {};
    create.dwExStyle = exStyle;
    create.lpszClass = className ? className : Default_Class();
    create.lpszName = windowName;
    create.style = style;
    create.x = rect.left;
    create.y = rect.top;
    create.cx = rect.right - rect.left;
    create.cy = rect.bottom - rect.top;
    create.hwndParent = parent ? parent->m_hWnd : nullptr;
    // For a child window this field carries the control's id, for others a menu handle, which is
    // why a popup such as the tooltip passes 0.
    create.hMenu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id));
    create.hInstance = AfxGetInstanceHandle();
    create.lpCreateParams = param;
    // An override may edit any field before the window is made, or return FALSE to cancel the
    // creation.
    if (!PreCreateWindow(create))
        return false;
    HWND window;
    {
        // WM_CREATE is sent before CreateWindowExW returns, so the object has to be bound during
        // the call; binding afterwards would miss OnCreate.
        CWndCreation binding(this);
        window = ::CreateWindowExW(create.dwExStyle, create.lpszClass, create.lpszName, create.style, create.x,
                                   create.y, create.cx, create.cy, create.hwndParent, create.hMenu, create.hInstance,
                                   create.lpCreateParams);
    }
    // a failing OnCreate must reach the caller as what it threw
    HandlerException::Rethrow_Pending();
    if (!window && m_hWnd) {
        // the window was bound and then refused its creation
        Detach();
    }
    return window != nullptr;
}

bool CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return false;
    // WM_NCDESTROY arrives inside this call, and StaticWindowProc detaches the object there, so
    // m_hWnd is normally null already at the next test.
    bool destroyed = ::DestroyWindow(m_hWnd) != FALSE;
    // a window of another thread or one never bound through us keeps no stale link
    if (m_hWnd && !::IsWindow(m_hWnd))
        Detach();
    return destroyed;
}

bool CWnd::SubclassWindow(HWND window)
{
    // The map entry comes first, so that StaticWindowProc finds the object from the first message
    // after Bind_Procedure. PreSubclassWindow runs in between: the handle is set, but messages
    // still go to the old procedure.
    if (!Attach(window))
        return false;
    PreSubclassWindow();
    Bind_Procedure();
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd *parent)
{
    // A null parent, a missing control and a control that already has an object all give false.
    HWND control = parent ? ::GetDlgItem(parent->m_hWnd, id) : nullptr;
    return control && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    // Detach gives the window its own procedure back
    return Detach();
}

LRESULT CALLBACK CWnd::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd *object = WindowHandleMap::Find(window);
    // Reached when the procedure is still installed but no object is bound to the window.
    if (!object)
        return ::DefWindowProcW(window, message, wParam, lParam);
    Current_Message here = {message, wParam, lParam};
    // Handlers can re-enter this function: a SendMessage in OnSize brings a nested message with
    // its own record. Restoring outer afterwards lets a later Default in OnSize resend WM_SIZE and
    // not the nested message. The catch above the restore swallows the exception, so the restore
    // happens after a throw too.
    Current_Message *outer = current;
    current = &here;
    LRESULT result = 0;
    try {
        result = object->WindowProc(message, wParam, lParam);
    } catch (...) {
        // no C++ exception may unwind through the system's frames
        HandlerException::Handle_Current(window, message, &result);
    }
    current = outer;
    // This is the last message a window gets. PostNcDestroy comes after Detach and the object is
    // not touched again, so an override may delete it.
    if (message == WM_NCDESTROY && object->m_hWnd == window) {
        object->Detach();
        object->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // CallWindowProcW is required here: the value from GWLP_WNDPROC can be a handle that only this
    // call understands, not a plain function address.
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Resends the message as it first arrived. A handler that passes changed arguments to its base
// version therefore has no effect on what the system sees. The record belongs to the thread, not
// to this object, so call it only while handling this window's own message; outside any message it
// returns 0.
LRESULT CWnd::Default()
{
    if (!current)
        return 0;
    return DefWindowProc(current->message, current->wParam, current->lParam);
}

BOOL CWnd::PreTranslateMessage(MSG *)
{
    return FALSE;
}

// TRUE means handled, with the answer in result; FALSE makes WindowProc call DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    // a control answers first for what its parent hears about it
    HWND child = nullptr;
    switch (message) {
    case WM_COMMAND:
        // Null for menus and accelerators, which skips the control's turn.
        child = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        child = reinterpret_cast<NMHDR *>(lParam)->hwndFrom;
        break;
    case WM_DRAWITEM:
        // wParam is 0 when a menu item is to be drawn; hwndItem is then a menu handle, not a
        // window.
        child = wParam ? reinterpret_cast<DRAWITEMSTRUCT *>(lParam)->hwndItem : nullptr;
        break;
    case WM_MEASUREITEM:
        // MEASUREITEMSTRUCT carries no window handle, so the control is looked up by its id.
        if (wParam)
            child = ::GetDlgItem(m_hWnd, static_cast<int>(wParam));
        break;
    case WM_COMPAREITEM:
        child = reinterpret_cast<COMPAREITEMSTRUCT *>(lParam)->hwndItem;
        break;
    default:
        if (Is_Control_Colour(message))
            child = reinterpret_cast<HWND>(lParam);
        break;
    }
    if (child && child != m_hWnd) {
        // Only a permanently bound object can have overrides worth asking.
        CWnd *control = FromHandlePermanent(child);
        if (control && control->OnChildNotify(message, wParam, lParam, result))
            return TRUE;
    }
    if (Dispatch_Map(message, wParam, lParam, result))
        return TRUE;
    return Dispatch_Standard(message, wParam, lParam, result);
}

BOOL CWnd::Dispatch_Map(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    // Starts at the map of the most derived class and moves towards the base. The first match
    // wins, so a derived entry hides a base entry for the same message.
    for (const AFX_MSGMAP *map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY *entry = map->lpEntries; entry->kind != AfxEntryKind::End; ++entry) {
            switch (entry->kind) {
            case AfxEntryKind::Message:
                if (entry->message == message) {
                    *result = (this->*entry->onMessage)(wParam, lParam);
                    return TRUE;
                }
                break;
            case AfxEntryKind::Command:
                // Menu item 100 arrives as wParam 0x00000064: id 100, code 0, a command.
                // CBN_SELCHANGE from control 200 arrives as 0x000100C8 with a handle in lParam:
                // code 1, so it is no command and falls to a Control entry.
                if (message == WM_COMMAND && LOWORD(wParam) == entry->id && Is_Command(wParam, lParam)) {
                    (this->*entry->onCommand)();
                    *result = 0;
                    return TRUE;
                }
                break;
            case AfxEntryKind::Control:
                // Without the lParam test an accelerator, whose code is 1, would pass for a
                // control's notification 1.
                if (message == WM_COMMAND && lParam && LOWORD(wParam) == entry->id && HIWORD(wParam) == entry->code) {
                    (this->*entry->onCommand)();
                    *result = 0;
                    return TRUE;
                }
                break;
            case AfxEntryKind::CommandRange:
            case AfxEntryKind::ControlRange: {
                UINT id = LOWORD(wParam);
                bool wanted = entry->kind == AfxEntryKind::CommandRange
                                  ? Is_Command(wParam, lParam)
                                  : lParam && HIWORD(wParam) == entry->code;
                // Both ends of the range belong to it. The handler receives the id, so one
                // function can serve many items.
                if (message == WM_COMMAND && wanted && id >= entry->id && id <= entry->lastId) {
                    (this->*entry->onCommandRange)(id);
                    *result = 0;
                    return TRUE;
                }
                break;
            }
            case AfxEntryKind::Notify:
                if (message == WM_NOTIFY) {
                    NMHDR *header = reinterpret_cast<NMHDR *>(lParam);
                    // The id and the code must both match. The answer is zeroed before the call,
                    // so a handler that leaves result alone returns 0.
                    if (header->idFrom == entry->id && header->code == entry->code) {
                        *result = 0;
                        (this->*entry->onNotify)(header, result);
                        return TRUE;
                    }
                }
                break;
            case AfxEntryKind::End:
                break;
            }
        }
    }
    return FALSE;
}

// The fallback after the maps. A void handler answers 0, whatever Default returned inside it. A
// handled message does not go on to DefWindowProc, so an override that wants the system's
// behaviour has to call its base version.
BOOL CWnd::Dispatch_Standard(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    // Has meaning only where lParam packs coordinates: client ones for mouse moves and buttons,
    // screen ones for WM_MOUSEWHEEL, WM_NCHITTEST and WM_CONTEXTMENU.
    CPoint point(lParam);
    *result = 0;
    switch (message) {
    case WM_CREATE:
        *result = OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam));
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return TRUE;
    case WM_NCDESTROY:
        OnNcDestroy();
        return TRUE;
    // An override that does not call the base must validate the window itself, through BeginPaint
    // for instance, or WM_PAINT keeps coming.
    case WM_PAINT:
        OnPaint();
        return TRUE;
    case WM_ERASEBKGND:
        *result = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        return TRUE;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return TRUE;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return TRUE;
    case WM_TIMER:
        OnTimer(wParam);
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), point);
        return TRUE;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), point);
        return TRUE;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), point);
        return TRUE;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), point);
        return TRUE;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), point);
        return TRUE;
    case WM_RBUTTONUP:
        OnRButtonUp(static_cast<UINT>(wParam), point);
        return TRUE;
    // The delta is signed: a high word of 0xFF88 is -120, one notch towards the user.
    case WM_MOUSEWHEEL:
        *result = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point);
        return TRUE;
    // The low word of lParam is the repeat count, the high word the scan code and key flags.
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_SETCURSOR:
        *result = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        return TRUE;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        CScrollBar *bar = lParam ? static_cast<CScrollBar *>(FromHandle(reinterpret_cast<HWND>(lParam))) : nullptr;
        // bar is null for the window's own scroll bar. The position in the high word has 16 bits
        // only, so longer ranges need GetScrollInfo.
        if (message == WM_VSCROLL)
            OnVScroll(LOWORD(wParam), HIWORD(wParam), bar);
        else
            OnHScroll(LOWORD(wParam), HIWORD(wParam), bar);
        return TRUE;
    }
    case WM_NCHITTEST:
        *result = OnNcHitTest(point);
        return TRUE;
    case WM_CLOSE:
        OnClose();
        return TRUE;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are the system's own and are passed on here; an override
        // masks with 0xFFF0 before comparing with SC_ values.
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return TRUE;
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS *>(lParam));
        return TRUE;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return TRUE;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return TRUE;
    case WM_CONTEXTMENU:
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), point);
        return TRUE;
    case WM_QUERYENDSESSION:
        *result = OnQueryEndSession();
        return TRUE;
    case WM_ENDSESSION:
        OnEndSession(static_cast<BOOL>(wParam));
        return TRUE;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
        return TRUE;
    case WM_COMMAND:
        // FALSE lets a command that nobody took go on to DefWindowProc.
        if (OnCommand(wParam, lParam))
            return TRUE;
        return FALSE;
    case WM_NOTIFY:
        return OnNotify(wParam, lParam, result);
    default:
        if (Is_Control_Colour(message)) {
            // WM_CTLCOLORMSGBOX gives 0 and WM_CTLCOLORSTATIC, 0x138 - 0x132, gives 6.
            UINT type = message - WM_CTLCOLORMSGBOX;
            *result = reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                           FromHandle(reinterpret_cast<HWND>(lParam)), type));
            return TRUE;
        }
        return FALSE;
    }
}

// From here to OnCaptureChanged the base versions only call Default, which needs none of the
// arguments. A result of -1 from OnCreate makes the system destroy the new window.
int CWnd::OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC *) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd *, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar *) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar *) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
HBRUSH CWnd::OnCtlColor(CDC *, CWnd *, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS *) { Default(); }
void CWnd::OnSetFocus(CWnd *) { Default(); }
void CWnd::OnKillFocus(CWnd *) { Default(); }
void CWnd::OnContextMenu(CWnd *, CPoint) { Default(); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnCaptureChanged(CWnd *) { Default(); }
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT *) { return FALSE; }

// Runs on the control's object with the parameters its parent received; TRUE ends the parent's
// handling. A null brush from CtlColor leaves the colour to the parent's map and OnCtlColor.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    if (Is_Control_Colour(message)) {
        HBRUSH brush = CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX);
        if (brush) {
            *result = reinterpret_cast<LRESULT>(brush);
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        *result = 0;
        return OnNotifyReflect(reinterpret_cast<NMHDR *>(lParam), result);
    }
    return FALSE;
}

HBRUSH CWnd::CtlColor(CDC *, UINT) { return nullptr; }
BOOL CWnd::OnNotifyReflect(NMHDR *, LRESULT *) { return FALSE; }

// For a popup the system returns the owner, not a parent.
CWnd *CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd *CWnd::GetTopLevelParent() const
{
    // GA_ROOT follows parents but not owners, so an owned dialog is its own top level.
    HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
    return FromHandle(top ? top : m_hWnd);
}

CWnd *CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

void CWnd::GetWindowText(CString &text) const
{
    // The length leaves out the terminator: "Save" gives 4 and needs a buffer of 5. It can also
    // exceed the real length, so it is not passed to ReleaseBuffer.
    int length = ::GetWindowTextLengthW(m_hWnd);
    wchar_t *buffer = text.GetBuffer(length + 1);
    ::GetWindowTextW(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer();
}

CString CWnd::GetWindowText() const
{
    CString text;
    GetWindowText(text);
    return text;
}

CString CWnd::GetDlgItemText(int id) const
{
    CString text;
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (item)
        FromHandle(item)->GetWindowText(text);
    return text;
}

// Given two points, MapWindowPoints treats them as a rectangle and keeps left and right in order
// in a mirrored window.
void CWnd::ScreenToClient(RECT *rect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(rect), 2); }
void CWnd::ClientToScreen(RECT *rect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT *>(rect), 2); }

bool CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    DWORD style = GetStyle();
    // A bit in both masks ends up set: style 5, remove 1, add 2 gives 4, then 6. False means that
    // nothing had to change, not that a call failed.
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return false;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, changed);
    // Frame styles are cached by the system and show only after SWP_FRAMECHANGED, which callers
    // pass in flags.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return true;
}

bool CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    DWORD style = GetExStyle();
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return false;
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, changed);
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return true;
}

void CWnd::SetFont(CFont *font, bool redraw)
{
    // The window keeps the handle without copying the font, so the font must outlive its use
    // there. Null selects the system font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont *CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

void CWnd::CenterWindow(CWnd *alternate)
{
    // Centres on alternate if given, else on the owner, else on the work area.
    HWND around = alternate ? alternate->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    RECT area;
    if (around)
        ::GetWindowRect(around, &area);
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT own;
    ::GetWindowRect(m_hWnd, &own);
    // An area from 0 to 1000 and a window 300 wide give 500 - 150 = 350.
    int x = (area.left + area.right) / 2 - (own.right - own.left) / 2;
    int y = (area.top + area.bottom) / 2 - (own.bottom - own.top) / 2;
    // The sums are in screen coordinates, but a child is placed relative to its parent's client
    // area.
    if (GetStyle() & WS_CHILD) {
        POINT corner = {x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &corner);
        x = corner.x;
        y = corner.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
