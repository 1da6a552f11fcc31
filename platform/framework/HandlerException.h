#pragma once
// What happens to a C++ exception that leaves a message handler. A CException is the
// framework's own error: its error box shows the message and the loop goes on. Any other
// exception is carried past the system's frames: the window procedure captures it, and
// the code that runs the message loop rethrows it to its caller. One that arises while
// another unwinds the thread is dropped: the other one is what reaches the caller.

#include <windows.h>

#include <exception>

class HandlerException {
public:
    // inside a catch block, for the message being handled: *answer is what the window
    // procedure returns (a refused creation for WM_NCCREATE and WM_CREATE)
    static void Handle_Current(HWND window, UINT message, LRESULT *answer);
    // inside a catch block: keeps the exception unless one is already waiting or another
    // is unwinding this thread
    static void Capture();
    static bool Pending();
    // throws the waiting exception, if any, and forgets it
    static void Rethrow_Pending();
};
