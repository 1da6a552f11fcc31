#pragma once
// Counts the live runs of an engine's worker threads, so that the engine can let a
// replaced thread object go (detach it) and still wait for every run before it goes away.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace FileSystem {

class ThreadRuns {
public:
    // Marks the calling thread as a run of these for as long as it lives; the run ends
    // when it goes out of scope, which must be after the run's last emission.
    class Scope {
    public:
        explicit Scope(ThreadRuns &runs);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        ThreadRuns &runs;
        const ThreadRuns *outer;
    };

    // By the creator, before the thread exists, so that a wait can't miss it.
    void Begin();
    // For a run whose thread could not be created.
    void Cancel();
    // Waits until no run is live but the caller's own: a run never waits for itself.
    void Wait_All();

private:
    void End();

    std::mutex lock;
    std::condition_variable ended;
    std::size_t live = 0;
};

}
