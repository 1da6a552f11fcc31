/*
 * Runs one job at a time on a Win32 thread and keeps the handle after the job ends, so a finished
 * thread is recognised by its signalled handle. The handle is closed by the next Start or by the
 * destructor. Both wait through Wait_Pumping, so messages are dispatched on the calling thread
 * during a start or a destruction too.
 */
#include "Worker_Thread.h"

Worker_Thread::~Worker_Thread()
{
    stop = true;
    Wait_Pumping(INFINITE);
    if (handle)
        CloseHandle(handle);
}

DWORD WINAPI Worker_Thread::Run(void *argument)
{
    auto *self = static_cast<Worker_Thread *>(argument);
    try {
        self->work();
    } catch (...) {
        // a worker ends quietly; what it had done is reported by what it posted
    }
    return 0;
}

bool Worker_Thread::Is_Running() const
{
    return handle && WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
}

bool Worker_Thread::Start(std::function<void()> job)
{
    if (Is_Running()) {
        if (!ending)
            return false;
        Wait_Pumping(INFINITE);
    }
    if (handle)
        CloseHandle(handle);
    work = std::move(job);
    stop = false;
    ending = false;
    handle = CreateThread(nullptr, 0, &Worker_Thread::Run, this, 0, nullptr);
    return handle != nullptr;
}

bool Worker_Thread::Wait_Pumping(DWORD milliseconds)
{
    if (!handle)
        return true;
    DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps. With a
        // limit of 500 and 620 waited, left becomes 0 and the handle is only polled.
        DWORD waited = GetTickCount() - start;
        DWORD left = milliseconds == INFINITE ? INFINITE : (waited >= milliseconds ? 0 : milliseconds - waited);
        DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT | QS_SENDMESSAGE);
        if (result == WAIT_OBJECT_0)
            return true;
        if (result != WAIT_OBJECT_0 + 1)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}
