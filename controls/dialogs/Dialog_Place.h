#pragma once
// Where the program's boxes and dialogs open: centred on the window they belong to, kept
// within the work area of that window's screen.

#include <windows.h>

namespace Dialog_Place {
// the top-level window the dialog belongs to: its owner's, or the given parent's, else the
// program's main window; null when there is none other than the dialog itself
HWND Owner_Of(HWND dialog, HWND parent = nullptr);
// centres dialog on over's window rectangle, or on the work area when over is null,
// minimised or (unless hidden_counts: a window about to show) hidden; the dialog stays whole
// within the work area
void Centre_On(HWND dialog, HWND over, bool hidden_counts = false);
// both: centred on the window it belongs to
void Centre_On_Owner(HWND dialog, HWND parent = nullptr);
}
