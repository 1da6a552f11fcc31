#pragma once
// Waiting on the UI thread for an object (a worker thread) that may itself be waiting for
// this thread: messages sent to this thread's windows are handled meanwhile, so a worker
// that sends to a window never deadlocks against the wait. Posted messages stay queued.

#include <windows.h>

class MessageWait {
public:
    // WAIT_OBJECT_0 when the object was signalled, WAIT_TIMEOUT or WAIT_FAILED otherwise
    static DWORD Wait_Handling_Sent(HANDLE object, DWORD timeout = INFINITE);
};
