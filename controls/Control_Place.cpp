/*
 * Places a dialog's controls from a table, one SetWindowPos each, keeping their stacking order and
 * activation; without repaint, the caller must redraw.
 */
#include "Control_Place.h"

void Move_Controls(HWND dialog, const Control_Place *places, std::size_t count, bool repaint)
{
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    for (std::size_t index = 0; index < count; ++index)
        if (HWND control = ::GetDlgItem(dialog, places[index].id))
            ::SetWindowPos(control, nullptr, places[index].x, places[index].y, places[index].width,
                           places[index].height, flags);
}
