#pragma once
// Thread base class: Run is the thread's body.

#include <windows.h>
#include <atomic>

class AThread {
public:
    AThread();
    virtual ~AThread();

    virtual bool Start();
    virtual unsigned long Run() = 0;
    // Both answer true when the system call failed.
    virtual bool Suspend();
    virtual bool Resume();
    // The last resort for a thread that does not end: never the calling thread itself, which a
    // handle that no longer names this object's thread could name.
    void Terminate();

    HANDLE handle;
    std::atomic<bool> started;

private:
    static DWORD WINAPI Entry(LPVOID self);
};
