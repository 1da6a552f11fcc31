#pragma once
// An icon in the notification area. Its events go to the owner as WM_TRAY_NOTIFY
// (wparam icon id, lparam mouse message); when the owner answers 0, a right-button
// release or context-menu request shows the first popup of the icon's menu, and a
// double click sends the default menu item's command. The owner may delete or rebuild
// the icon from any of these calls.

#include "CMenu.h"
#include "CWnd.h"

#include <shellapi.h>

#define WM_TRAY_NOTIFY 10045

class CXTTrayIcon : public CWnd {
public:
    CXTTrayIcon();
    ~CXTTrayIcon() override;

    // hidden: add the icon in the hidden state
    bool Create(const wchar_t *toolTip, CWnd *owner, UINT iconId, UINT menuId, UINT defaultCommand,
                bool hidden = false);
    bool SetDefaultMenuItem(UINT item, bool byPosition);
    UINT GetDefaultMenuItem() const { return m_defaultItem; }
    bool ShowIcon();
    bool HideIcon();
    bool RemoveIcon();
    bool SetTooltipText(const wchar_t *text);
    bool IsAdded() const { return m_added; }
    bool IsHidden() const { return m_hidden; }
    // the message the shell sends the icon's own window
    static UINT GetCallbackMessage();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // what a call out to the owner needs, copied before the first one
    struct Call_Out {
        HWND owner;
        UINT menuId;
        UINT defaultItem;
        bool defaultByPosition;
    };
    static void Show_Menu(const Call_Out &call);
    NOTIFYICONDATAW Base_Data(UINT flags) const;

    CWnd *m_owner = nullptr;
    UINT m_iconId = 0;
    UINT m_menuId = 0;
    UINT m_defaultItem = 0;
    bool m_defaultByPosition = false;
    HICON m_icon = nullptr;
    CString m_toolTip;
    bool m_added = false;
    bool m_hidden = false;
    UINT m_taskbarCreated = 0;
};
