#pragma once
// Subclassing for the skin's windows, called as SetWindowSubclass, DefSubclassProc and
// RemoveWindowSubclass are. The procedures of a window are found in a table of the process
// rather than in a window property: a skinned dialog and its controls take every message
// through them, and a property read is a round trip to the window server under Wine, which
// made each message about a hundred times dearer.

#include <windows.h>

#include <commctrl.h>

namespace Skin_Subclass {
// Only the window's own thread sets or removes its procedures.
// procedure sees the window's messages from now on, before the procedures set earlier; set
// again with the same id, it keeps its place and takes the new data
bool Set(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data);
// the window's next procedure: the one set before the calling one, or the window's own
LRESULT Next(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// procedure sees no more messages of the window
void Remove(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
// the data procedure was set with, or 0 when it is not set on the window
DWORD_PTR Data_Of(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
}
