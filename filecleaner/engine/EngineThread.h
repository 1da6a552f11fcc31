#pragma once
// The one worker thread of a remover: each start replaces the thread object and lets the
// old one go, which has ended or is the very thread starting the next run from a slot;
// every run is still counted, so that the remover can wait for all of them.

#include "ThreadRuns.h"

#include <functional>
#include <mutex>
#include <thread>

namespace FileSystem {

class EngineThread {
public:
    // The run must hold its engine alive; it fails with std::system_error when the thread
    // can't be made.
    void Start(std::function<void()> run);
    // Waits for the current thread to end, or lets it go when it is the caller's own.
    void Join();
    // Waits until no run is live but the caller's own.
    void Wait_All() { runs.Wait_All(); }

private:
    std::thread worker;
    std::mutex thread_lock;
    ThreadRuns runs;
};

}
