/*
 * Runs the apply on a single thread steered by flags under state_lock. Request sets pending and
 * starts the thread if none runs, Run turns pending into running, and Finish sets stopping and
 * joins. Run lets go of state_lock before it takes apply_lock, so requests can come in during an
 * apply.
 */
#include "Schedule_Apply_Worker.h"

#include <chrono>
#include "CProgramLog.h"

Schedule_Apply_Worker::Schedule_Apply_Worker(std::mutex &apply_lock, std::function<void()> apply)
    : apply_lock(apply_lock), apply(std::move(apply))
{
}

Schedule_Apply_Worker::~Schedule_Apply_Worker()
{
    Finish();
}

void Schedule_Apply_Worker::Request()
{
    std::lock_guard<std::mutex> hold(state_lock);
    pending = true;
    if (!thread.joinable()) {
        stopping = false;
        thread = std::thread(&Schedule_Apply_Worker::Run, this);
    }
    wake.notify_one();
}

void Schedule_Apply_Worker::Finish()
{
    {
        std::lock_guard<std::mutex> hold(state_lock);
        if (!thread.joinable())
            return;
        stopping = true;
        wake.notify_one();
    }
    // Joined outside state_lock, which Run needs to end; the caller must not hold apply_lock
    // either.
    thread.join();
}

bool Schedule_Apply_Worker::Wait_Idle(DWORD timeout_ms)
{
    std::unique_lock<std::mutex> hold(state_lock);
    return idle.wait_for(hold, std::chrono::milliseconds(timeout_ms), [this] { return !pending && !running; });
}

void Schedule_Apply_Worker::Run()
{
    std::unique_lock<std::mutex> hold(state_lock);
    for (;;) {
        wake.wait(hold, [this] { return pending || stopping; });
        // Looks at pending, not stopping, so a request made before Finish is still applied.
        if (!pending)
            break;
        // Cleared before the apply: a request arriving during it sets the flag again and brings
        // another round.
        pending = false;
        running = true;
        hold.unlock();
        try {
            std::lock_guard<std::mutex> applying(apply_lock);
            apply();
        } catch (...) {
            // the apply logs its own failures; a stray one must not end the worker
            GetProgramLog()->WriteEntry(L"exception", L"Schedule_Apply_Worker::Run");
        }
        // Counts failed applies too.
        ++done;
        hold.lock();
        running = false;
        if (!pending)
            idle.notify_all();
    }
    idle.notify_all();
}
