#pragma once
// A menu: loaded from the resource module or built at run time; destroyed with the
// wrapper unless detached.

#include "CString.h"

class CWnd;

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu &) = delete;
    CMenu &operator=(const CMenu &) = delete;
    ~CMenu() { DestroyMenu(); }

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    bool LoadMenu(UINT id);
    bool CreatePopupMenu();
    bool DestroyMenu();
    HMENU Detach();
    bool AppendMenu(UINT flags, UINT_PTR id = 0, const wchar_t *text = nullptr)
    {
        return ::AppendMenuW(m_hMenu, flags, id, text) != FALSE;
    }
    HMENU GetSubMenu(int position) const { return ::GetSubMenu(m_hMenu, position); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    bool SetDefaultItem(UINT item, bool byPosition = false) { return ::SetMenuDefaultItem(m_hMenu, item, byPosition) != FALSE; }
    // the command chosen when TPM_RETURNCMD is in flags
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd *owner) const;
};
