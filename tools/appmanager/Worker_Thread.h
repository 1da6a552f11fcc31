#pragma once
// One worker thread of the page, with a stop flag, and a wait for its end that keeps
// handling the waiting thread's messages (a worker may be sending to a window of it).

#include <windows.h>
#include <atomic>
#include <functional>

class Worker_Thread {
public:
    Worker_Thread() = default;
    // Stops the thread and waits for it, handling messages.
    ~Worker_Thread();
    Worker_Thread(const Worker_Thread &) = delete;
    Worker_Thread &operator=(const Worker_Thread &) = delete;

    // False when one still runs and has not yet come to its last message; the stop flag is
    // cleared before the start.
    bool Start(std::function<void()> work);
    // Called by the work just before its last message: a start that follows that message
    // waits for the thread's end instead of refusing.
    void Mark_Ending() { ending = true; }
    bool Is_Running() const;
    void Request_Stop() { stop = true; }
    bool Stop_Requested() const { return stop; }
    // True when the thread has ended within milliseconds (INFINITE allowed); messages of
    // the calling thread are dispatched meanwhile.
    bool Wait_Pumping(DWORD milliseconds);
    HANDLE Get_Handle() const { return handle; }

private:
    static DWORD WINAPI Run(void *argument);

    HANDLE handle = nullptr;
    std::function<void()> work;
    std::atomic<bool> stop{false};
    std::atomic<bool> ending{false};
};
