/*
 * Counts live runs under a lock and remembers per thread whose run it is in, so that Wait_All can
 * leave out the caller's own.
 */
#include "ThreadRuns.h"

namespace FileSystem {

namespace {
thread_local const ThreadRuns *own_runs = nullptr;
}

ThreadRuns::Scope::Scope(ThreadRuns &runs) : runs(runs), outer(own_runs)
{
    own_runs = &runs;
}

ThreadRuns::Scope::~Scope()
{
    own_runs = outer;
    runs.End();
}

void ThreadRuns::Begin()
{
    std::lock_guard<std::mutex> guard(lock);
    ++live;
}

void ThreadRuns::Cancel()
{
    End();
}

void ThreadRuns::End()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        --live;
    }
    ended.notify_all();
}

void ThreadRuns::Wait_All()
{
    // Called from within a run, it waits for live to fall to 1, not 0.
    std::size_t self = own_runs == this ? 1 : 0;
    std::unique_lock<std::mutex> guard(lock);
    ended.wait(guard, [&] { return live <= self; });
}

}
