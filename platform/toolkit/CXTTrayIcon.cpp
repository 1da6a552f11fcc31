/*
 * Puts an icon in the notification area and turns the shell's messages into calls to its owner.
 * Create makes a private window for those messages and adds the icon; m_added records whether it
 * is there, and the methods that change it do nothing at the shell without it. WindowProc offers
 * each mouse event to the owner first and opens the menu or sends the default command only when
 * the answer is 0. When the shell restarts, WindowProc runs Create again with the stored values.
 */
#include "CXTTrayIcon.h"

#include "CWinApp.h"

namespace {
// the message the shell sends the icon's window; the owner hears WM_TRAY_NOTIFY
const UINT callback_message = WM_APP + 0x2D;
}

CXTTrayIcon::CXTTrayIcon() = default;

UINT CXTTrayIcon::GetCallbackMessage()
{
    return callback_message;
}

CXTTrayIcon::~CXTTrayIcon()
{
    // The shell is told first, while the window handle that names the icon is still valid.
    RemoveIcon();
    DestroyWindow();
    if (m_icon)
        ::DestroyIcon(m_icon);
}

// The shell knows an icon by its window and id together; flags says which of the other fields it
// should read.
NOTIFYICONDATAW CXTTrayIcon::Base_Data(UINT flags) const
{
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = m_hWnd;
    data.uID = m_iconId;
    data.uFlags = flags;
    return data;
}

bool CXTTrayIcon::Create(const wchar_t *toolTip, CWnd *owner, UINT iconId, UINT menuId, UINT defaultCommand,
                         bool hidden)
{
    // Has to come before m_iconId changes, because RemoveIcon names the old icon by it.
    RemoveIcon();
    m_owner = owner;
    m_iconId = iconId;
    m_menuId = menuId;
    m_defaultItem = defaultCommand;
    m_defaultByPosition = false;
    m_toolTip = toolTip ? toolTip : L"";
    // The window is made once and kept for later calls. It is a top-level popup, as a message-only
    // window would not receive the shell's broadcast.
    if (!m_hWnd && !CreateEx(0, nullptr, L"tray", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0))
        return false;
    m_taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    // the program runs elevated: without this the shell's restart notice, sent from a
    // lower integrity level, never arrives and the icon is lost with the old shell
    ::ChangeWindowMessageFilterEx(m_hWnd, m_taskbarCreated, MSGFLT_ALLOW, nullptr);
    // LoadImageW without LR_SHARED gives an icon that the caller must destroy, so the one from an
    // earlier Create goes first.
    if (m_icon)
        ::DestroyIcon(m_icon);
    m_icon = static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                             ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    NOTIFYICONDATAW data = Base_Data(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_STATE);
    data.uCallbackMessage = callback_message;
    data.hIcon = m_icon;
    // Cut to what szTip holds, its null included; m_toolTip keeps the full text.
    lstrcpynW(data.szTip, m_toolTip, ARRAYSIZE(data.szTip));
    // The mask names the state bits the call may change, so a zero in dwState under it means
    // shown.
    data.dwStateMask = NIS_HIDDEN;
    data.dwState = hidden ? NIS_HIDDEN : 0;
    m_added = ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    m_hidden = m_added && hidden;
    return m_added;
}

bool CXTTrayIcon::SetDefaultMenuItem(UINT item, bool byPosition)
{
    m_defaultItem = item;
    m_defaultByPosition = byPosition;
    return true;
}

bool CXTTrayIcon::ShowIcon()
{
    if (!m_added)
        return false;
    NOTIFYICONDATAW data = Base_Data(NIF_STATE);
    data.dwStateMask = NIS_HIDDEN;
    data.dwState = 0;
    bool done = ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    if (done)
        m_hidden = false;
    return done;
}

bool CXTTrayIcon::HideIcon()
{
    if (!m_added)
        return false;
    NOTIFYICONDATAW data = Base_Data(NIF_STATE);
    data.dwStateMask = NIS_HIDDEN;
    data.dwState = NIS_HIDDEN;
    bool done = ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    if (done)
        m_hidden = true;
    return done;
}

bool CXTTrayIcon::RemoveIcon()
{
    if (!m_added)
        return false;
    NOTIFYICONDATAW data = Base_Data(0);
    bool done = ::Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
    // Cleared whatever the shell answered, so the removal is not tried twice.
    m_added = false;
    m_hidden = false;
    return done;
}

bool CXTTrayIcon::SetTooltipText(const wchar_t *text)
{
    m_toolTip = text ? text : L"";
    if (!m_added)
        return false;
    NOTIFYICONDATAW data = Base_Data(NIF_TIP);
    lstrcpynW(data.szTip, m_toolTip, ARRAYSIZE(data.szTip));
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// Static, so that it can work only from the copies in call even if the icon object ends while the
// menu is open.
void CXTTrayIcon::Show_Menu(const Call_Out &call)
{
    CMenu menu;
    if (!menu.LoadMenu(call.menuId))
        return;
    HMENU popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    if (call.defaultItem)
        ::SetMenuDefaultItem(popup, call.defaultItem, call.defaultByPosition);
    POINT cursor;
    ::GetCursorPos(&cursor);
    // the menu closes on a click elsewhere only while its owner is in the foreground
    ::SetForegroundWindow(call.owner);
    // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed,
    // instead of posting it; WM_COMMAND is therefore sent by hand below.
    UINT command = static_cast<UINT>(::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, cursor.x,
                                                      cursor.y, 0, call.owner, nullptr));
    ::PostMessageW(call.owner, WM_NULL, 0, 0);
    if (command && ::IsWindow(call.owner))
        ::SendMessageW(call.owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

LRESULT CXTTrayIcon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == callback_message) {
        if (static_cast<UINT>(wParam) != m_iconId || !m_owner || !m_owner->m_hWnd)
            return 0;
        // The owner may delete or rebuild this icon from anything it is called for (the
        // notification, the menu's loop, the command): from the first call out on, only
        // these copies are used, never a member.
        Call_Out call = {m_owner->m_hWnd, m_menuId, m_defaultItem, m_defaultByPosition};
        // No NIM_SETVERSION is sent, so wParam is the icon id and lParam carries the mouse
        // message.
        UINT mouse = LOWORD(lParam);
        if (::SendMessageW(call.owner, WM_TRAY_NOTIFY, wParam, mouse) != 0)
            return 0;
        if (!::IsWindow(call.owner))
            return 0;
        if (mouse == WM_RBUTTONUP || mouse == WM_CONTEXTMENU || mouse == NIN_SELECT || mouse == NIN_KEYSELECT) {
            Show_Menu(call);
        } else if (mouse == WM_LBUTTONDBLCLK) {
            UINT command = call.defaultItem;
            // A position has to be turned into a command first: position 2 means the id of the
            // popup's third item. A submenu gives -1 and a separator 0, and neither is sent.
            if (call.defaultByPosition) {
                CMenu menu;
                HMENU popup = menu.LoadMenu(call.menuId) ? menu.GetSubMenu(0) : nullptr;
                command = popup ? ::GetMenuItemID(popup, static_cast<int>(call.defaultItem)) : 0;
            }
            ::SetForegroundWindow(call.owner);
            if (command && command != static_cast<UINT>(-1) && ::IsWindow(call.owner))
                ::SendMessageW(call.owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        }
        return 0;
    }
    // m_taskbarCreated is 0 until Create has registered the message; without the first test
    // WM_NULL, also 0, could match.
    if (m_taskbarCreated && message == m_taskbarCreated && m_added) {
        // the shell restarted and forgot the icon
        bool hidden = m_hidden;
        // Cleared first so that RemoveIcon, called by Create, does not ask the new shell to delete
        // an icon it never had.
        m_added = false;
        Create(m_toolTip, m_owner, m_iconId, m_menuId, m_defaultItem, hidden);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
