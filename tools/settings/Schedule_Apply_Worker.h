#pragma once
// The one thread that writes the scheduled scan to the Task Scheduler. Requests made while
// an apply runs fold into one: the next apply reads the schedule as it is by then, so the
// work item always ends as the last change made. Ending waits for a request still waiting
// and for the apply under way, so no apply is ever cut off half done.

#include <windows.h>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class Schedule_Apply_Worker {
public:
    // apply runs on the worker's thread holding apply_lock, which the page also holds
    // while it changes the schedule
    Schedule_Apply_Worker(std::mutex &apply_lock, std::function<void()> apply);
    ~Schedule_Apply_Worker();
    Schedule_Apply_Worker(const Schedule_Apply_Worker &) = delete;
    Schedule_Apply_Worker &operator=(const Schedule_Apply_Worker &) = delete;

    // asks for one more apply; the thread starts with the first request
    void Request();
    // applies what is still asked for and ends the thread; later requests start it again
    void Finish();
    // false when something was still asked for or running after timeout_ms
    bool Wait_Idle(DWORD timeout_ms);
    unsigned Applies_Done() const { return done; }

private:
    void Run();

    std::mutex &apply_lock;
    std::function<void()> apply;
    std::mutex state_lock;
    std::condition_variable wake;
    std::condition_variable idle;
    bool pending = false;
    bool running = false;
    bool stopping = false;
    std::thread thread;
    std::atomic<unsigned> done{0};
};
