#include "AThread.h"

AThread::AThread() : handle(nullptr), started(false) {}

AThread::~AThread()
{
    if (started && handle)
        Terminate();
    if (handle)
        CloseHandle(handle);
}

bool AThread::Start()
{
    bool expected = false;
    // Marked before the thread exists, so a thread that ends at once cannot leave it set.
    if (!started.compare_exchange_strong(expected, true))
        return false;
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
    }
    // Held until its handle is stored: a body that ends at once frees its owner for the
    // next start, whose caller waits on this handle and must not find the old one.
    HANDLE created = CreateThread(nullptr, 0, &AThread::Entry, this, CREATE_SUSPENDED, nullptr);
    if (!created) {
        started = false;
        return false;
    }
    handle = created;
    if (ResumeThread(created) == static_cast<DWORD>(-1)) {
        TerminateThread(created, static_cast<DWORD>(-1));
        started = false;
        return false;
    }
    return true;
}

void AThread::Terminate()
{
    if (handle && GetThreadId(handle) != GetCurrentThreadId())
        TerminateThread(handle, static_cast<DWORD>(-1));
}

bool AThread::Suspend()
{
    return SuspendThread(handle) == static_cast<DWORD>(-1);
}

bool AThread::Resume()
{
    return ResumeThread(handle) == static_cast<DWORD>(-1);
}

DWORD WINAPI AThread::Entry(LPVOID self)
{
    AThread *thread = static_cast<AThread *>(self);
    DWORD result = thread->Run();
    thread->started = false;
    return result;
}
