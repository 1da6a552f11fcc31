/*
 * Waits in rounds: whenever a sent message wakes the thread, it is handled and the wait resumes
 * with what is left of the timeout.
 */
#include "MessageWait.h"

DWORD MessageWait::Wait_Handling_Sent(HANDLE object, DWORD timeout)
{
    ULONGLONG start = ::GetTickCount64();
    for (;;) {
        DWORD remaining = INFINITE;
        if (timeout != INFINITE) {
            ULONGLONG spent = ::GetTickCount64() - start;
            // With a timeout of 1000 and 300 ms spent, 700 remain. Past the limit, 0 still polls
            // the object once, where the subtraction would wrap around.
            remaining = spent >= timeout ? 0 : static_cast<DWORD>(timeout - spent);
        }
        DWORD result = ::MsgWaitForMultipleObjects(1, &object, FALSE, remaining, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + 1)
            return result;
        // looking at the queue handles the messages sent to this thread
        MSG message;
        ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
