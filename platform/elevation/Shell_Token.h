#pragma once
// The token of the user's own desktop shell: what the user registered for their account
// alone (HKCU) runs with it, as the user's own programs do, never with this program's
// administrator token.

#include <windows.h>

namespace Shell_Token {
// A primary token duplicated from the process of the shell window (GetShellWindow), for
// CreateProcessWithTokenW; null, with the reason in error, when there is no shell window,
// its token cannot be had, or it belongs to another user than this process (an
// administrator's elevation over another user's desktop). The caller closes it. Under Wine,
// which has no user separation and no shell token of its own, it is this process's token.
HANDLE Open(DWORD &error);
// A primary token duplicated from this process's own.
HANDLE Own(DWORD &error);
// The same for the process of any window: the part of Open after GetShellWindow.
HANDLE Of_Window(HWND window, DWORD &error);
}
