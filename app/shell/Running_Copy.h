#pragma once
// Finds and talks to a copy of the program that already runs. The window handle stored in
// "hwnd" is trusted only when it names a window of the main window's class in a process
// run from this program's own image file, and every message to it has a time-out, so a stale, reused or
// hung window can never hang a new start.

#include <windows.h>
#include <string>

namespace Running_Copy {
// How long a running copy may take to answer one message.
const DWORD Answer_Timeout_Ms = 15000;
// How long a running copy asked to close may take to answer and be gone: it stops its job
// at the next record and saves its lists on the way out.
const DWORD Close_Wait_Ms = 20000;

// The window stored in "hwnd" of the product key when it passes Is_Our_Window; else null.
HWND Find_Stored();
// A window of ProgramIdentity::Main_Window_Class in another, elevated process whose image
// is the file program_image names (this process's own for Find_Stored).
bool Is_Our_Window(HWND window, const std::wstring &program_image);
// SendMessageTimeout that gives up on a hung window; false when it did not answer.
bool Send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0, DWORD timeout_ms = Answer_Timeout_Ms);
// Asks the running copy behind window to close (WM_EXTERNAL_EXIT) and waits until its
// process has ended, at most wait_ms in all (one answer may take Answer_Timeout_Ms more);
// true when it is gone. Every close
// request of a start goes through here.
bool Close(HWND window, DWORD wait_ms = Close_Wait_Ms);
// "hwnd" is a DWORD: the low 32 bits of the handle, sign-extended back.
DWORD Handle_To_Dword(HWND window);
HWND Dword_To_Handle(DWORD value);
}
