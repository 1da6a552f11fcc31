/*
 * Finds the window a dialog belongs to and moves the dialog to its middle. Owner_Of picks the
 * window, Centre_On computes the position in screen coordinates, and Centre_On_Owner chains the
 * two.
 */
#include "Dialog_Place.h"

#include "CWinApp.h"
#include "CWnd.h"

#include <algorithm>

namespace Dialog_Place {

HWND Owner_Of(HWND dialog, HWND parent)
{
    // GA_ROOT climbs from a child page to its top-level window.
    HWND owner = parent && ::IsWindow(parent) ? ::GetAncestor(parent, GA_ROOT) : nullptr;
    if (!owner && dialog)
        owner = ::GetWindow(dialog, GW_OWNER);
    if (!owner) {
        // a box of another thread, or made without a parent, still shows over the main window
        CWnd *main_window = AfxGetMainWnd();
        owner = main_window ? main_window->m_hWnd : nullptr;
    }
    // A dialog that is itself the main window has no owner to centre on.
    if (owner == dialog || (owner && !::IsWindow(owner)))
        return nullptr;
    return owner;
}

void Centre_On(HWND dialog, HWND over, bool hidden_counts)
{
    if (!dialog)
        return;
    RECT box;
    ::GetWindowRect(dialog, &box);
    MONITORINFO monitor = {sizeof(monitor)};
    ::GetMonitorInfoW(::MonitorFromWindow(over ? over : dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    RECT area = work;
    // A minimised window's rectangle does not show where it will be restored, so the work area is
    // used.
    if (over && ::IsWindow(over) && (hidden_counts || ::IsWindowVisible(over)) && !::IsIconic(over))
        ::GetWindowRect(over, &area);
    const int width = box.right - box.left, height = box.bottom - box.top;
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    // In a work area 0 to 1920, a 300 wide box over a window from 1700 to 2100 gets 1750, then
    // 1620. The outer max wins for an oversized box, keeping its left edge visible.
    x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - width));
    y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - height));
    // SetWindowPos takes a child's position in its parent's client coordinates.
    if (::GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CHILD) {
        POINT corner = {x, y};
        ::ScreenToClient(::GetParent(dialog), &corner);
        x = corner.x;
        y = corner.y;
    }
    ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Centre_On_Owner(HWND dialog, HWND parent)
{
    Centre_On(dialog, Owner_Of(dialog, parent));
}

}
