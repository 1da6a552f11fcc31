#pragma once
// Finds and talks to a copy of the program that already runs. It is found among the
// windows there are, of the main window's class in a process run from this program's own
// image file, never by the handle stored in "hwnd" (a restore may have written one of
// another run); and every message to it has a time-out, so a reused or hung window can
// never hang a new start.

#include <windows.h>
#include <functional>
#include <string>

namespace Running_Copy {
// How long a running copy may take to answer one message.
const DWORD Answer_Timeout_Ms = 15000;
// How long a running copy asked to close may take to answer and be gone: it stops its job
// at the next record and saves its lists on the way out.
const DWORD Close_Wait_Ms = 20000;

// The main window of another running copy; null when none runs.
HWND Find();
// A window of ProgramIdentity::Main_Window_Class in another, elevated process whose image
// is the file program_image names (this process's own for Find).
bool Is_Our_Window(HWND window, const std::wstring &program_image);
// SendMessageTimeout that gives up on a hung window; false when it did not answer.
bool Send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0, DWORD timeout_ms = Answer_Timeout_Ms);
// How a running copy asked to close answered.
enum Close_Result {
    COPY_CLOSED,
    // it stayed, or did not end in time
    COPY_STAYS,
    // its user chose to stay while it finishes a restore
    COPY_FINISHES_RESTORE
};
// Asks the running copy behind window to close (WM_EXTERNAL_EXIT) and waits until its
// process has ended, at most wait_ms in all (one answer may take Answer_Timeout_Ms more).
// A copy that is asked whether to exit once its restore has ended, or was told so, is
// waited for as long as the restore runs: waiting() is called once when that wait begins,
// and the messages of this thread are handled meanwhile. Every close request of a start
// goes through here.
Close_Result Close(HWND window, const std::function<void()> &waiting = nullptr, DWORD wait_ms = Close_Wait_Ms);
// "hwnd" is a DWORD: the low 32 bits of the handle, sign-extended back.
DWORD Handle_To_Dword(HWND window);
HWND Dword_To_Handle(DWORD value);
}
