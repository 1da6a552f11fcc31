#pragma once
// The system libraries the program loads at the first call of one of their functions rather
// than at its start: each loads from the system folder alone, and one that cannot be loaded,
// or lacks the function, ends the program after saying which, as a start without it would have.

#include <windows.h>
#include <delayimp.h>

#include <string>

namespace Delayed_Library {
// The delay-load helper's notification hook: the library itself, from System32 only.
FARPROC WINAPI On_Notice(unsigned notice, PDelayLoadInfo info);
// The helper's failure hook: tells the failure and ends the process with the loader's code.
FARPROC WINAPI On_Failure(unsigned notice, PDelayLoadInfo info);

// "<library>: <the system's words>", with the function's name when it was the function that
// was missing.
std::wstring Failure_Text(const char *library, const char *function, DWORD error);
}
