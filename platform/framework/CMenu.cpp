/*
 * Obtains, shows and gives up the menu handle. Loading or creating destroys the menu already held,
 * so a wrapper owns one at a time; after Detach the caller must destroy it.
 */
#include "CMenu.h"

#include "CWinApp.h"
#include "CWnd.h"

bool CMenu::LoadMenu(UINT id)
{
    DestroyMenu();
    m_hMenu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    return m_hMenu != nullptr;
}

bool CMenu::CreatePopupMenu()
{
    DestroyMenu();
    m_hMenu = ::CreatePopupMenu();
    return m_hMenu != nullptr;
}

bool CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return false;
    ::DestroyMenu(m_hMenu);
    // Cleared so that a second call, or the destructor, finds nothing to destroy.
    m_hMenu = nullptr;
    return true;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd *owner) const
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, nullptr);
}
