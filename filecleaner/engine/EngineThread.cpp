/*
 * Runs each job on a fresh thread, counting it before that thread exists and cancelling the count
 * if creation throws. Start and Join exchange the worker handle under one lock.
 */
#include "EngineThread.h"

namespace FileSystem {

void EngineThread::Start(std::function<void()> run)
{
    std::lock_guard<std::mutex> guard(thread_lock);
    runs.Begin();
    std::thread next;
    try {
        next = std::thread([this, run = std::move(run)] {
            ThreadRuns::Scope scope(runs);
            run();
        });
    } catch (...) {
        runs.Cancel();
        throw;
    }
    // Assigning to a std::thread that is still joinable would call std::terminate.
    if (worker.joinable())
        worker.detach();
    worker = std::move(next);
}

void EngineThread::Join()
{
    std::thread ending;
    {
        // Only the handle is taken under the lock; joining while holding it would deadlock with a
        // slot on the worker that calls Start.
        std::lock_guard<std::mutex> guard(thread_lock);
        ending.swap(worker);
    }
    if (!ending.joinable())
        return;
    // a slot that stops the engine runs on the worker itself
    if (ending.get_id() == std::this_thread::get_id())
        ending.detach();
    else
        ending.join();
}

}
