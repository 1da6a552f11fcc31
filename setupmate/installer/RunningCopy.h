#pragma once
// Finds out whether a window handle stored by the program still belongs to the program,
// and asks that window to close the program without ever hanging the installer.

#include <windows.h>
#include <string>

namespace RunningCopy {
// The program gets this long to stop its engine and end its window.
constexpr UINT Close_Timeout_Ms = 15000;

// True when the window exists, is of the main window's class and belongs to an elevated
// process run from program_image, the installed program's full path; never for an empty
// path.
bool Is_Program_Window(HWND window, const std::wstring &program_image);
// The same without a known folder: of the main window's class, elevated, and run from an
// image of the program's file name, wherever it lies.
bool Is_Program_Window_By_Name(HWND window);
// The program's full path in the install folder; empty for an empty folder.
std::wstring Image_In(const std::wstring &install_folder);
// The program's full path in the folder the machine's uninstall entry of the program names;
// empty when there is none.
std::wstring Registered_Image();
// Sends WM_EXTERNAL_EXIT to the program's window: the stored window when it is the
// program's, else the program's among the windows there are. Its answer (0 once it ends, a
// Windows error code while a restore keeps it, External_Exit_Answer), 0 when the program
// does not run, ERROR_TIMEOUT when it did not answer in time. The program is
// known by its full path in the install folder; when the installer gives none (a package
// without one, a deferred action), by the folder of the uninstall entry, and without that
// by its name (Is_Program_Window_By_Name).
UINT Ask_To_Exit(HWND window, const std::wstring &program_image);
}
