#pragma once
// Carries a C++ exception from a message handler past the system's frames: the window
// procedure captures it, and the code that runs the message loop rethrows it.

#include <exception>

class HandlerException {
public:
    // inside a catch block: keeps the exception unless one is already waiting
    static void Capture();
    static bool Pending();
    // throws the waiting exception, if any, and forgets it
    static void Rethrow_Pending();
};
