#pragma once
// Finds out whether a window handle stored by the program still belongs to the program,
// and asks that window to close the program without ever hanging the installer.

#include <windows.h>

namespace RunningCopy {
// The program gets this long to stop its engine and end its window.
constexpr UINT Close_Timeout_Ms = 15000;

// True when the window exists, is of the main window's class and belongs to a process run
// from the program's image file.
bool Is_Program_Window(HWND window);
// Sends WM_EXTERNAL_EXIT when the window is the program's: its answer, 0 when the window is
// not the program's, ERROR_TIMEOUT when the program did not answer in time.
UINT Ask_To_Exit(HWND window);
}
