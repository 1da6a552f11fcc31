/*
 * Runs a thread that calls Step on each registered action, then sleeps on an event until the next
 * cycle. The constructor publishes the instance and starts the thread; Stop ends the loop and
 * Wait_Stopped waits for the thread. One lock covers the list while it is walked or changed, and
 * it is not recursive, so a Step must not add or remove actions itself.
 */
#include "AsActions_Manager.h"

namespace {
std::atomic<AsActions_Manager *> instance{nullptr};
const DWORD Stop_Wait_Ms = 2000;
}

AsActions_Manager::AsActions_Manager() : running(true), actions(16), wake_event(nullptr)
{
    // Manual reset: once Stop has set it, it stays set and no later wait sleeps.
    wake_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    instance = this;
    Start();
}

AsActions_Manager::~AsActions_Manager()
{
    // Clears the pointer only while it still names this object, so a manager created later stays
    // published.
    AsActions_Manager *self = this;
    instance.compare_exchange_strong(self, nullptr);
    Stop();
    if (!Wait_Stopped(Stop_Wait_Ms) && handle) {
        // last resort, before the list and the lock it uses are freed
        Terminate();
        started = false;
    }
    if (wake_event)
        CloseHandle(wake_event);
}

void AsActions_Manager::Add_Action(IAction *action)
{
    if (!action)
        return;
    std::lock_guard<std::mutex> guard(lock);
    actions.Append(action);
}

void AsActions_Manager::Remove_Action(IAction *action)
{
    std::lock_guard<std::mutex> guard(lock);
    // From the end, so a removal makes the walk skip nothing; an action added twice loses both
    // entries.
    for (int i = actions.count - 1; i >= 0; --i) {
        if (actions.items[i] == action)
            actions.Remove_At(i);
    }
}

void AsActions_Manager::Stop()
{
    // Cleared before the event is set, so the woken loop finds it false.
    running = false;
    if (wake_event)
        SetEvent(wake_event);
}

bool AsActions_Manager::Wait_Stopped(DWORD timeout_ms)
{
    if (!started || !handle)
        return true;
    // The ticker's own thread would be waiting for itself.
    if (GetCurrentThreadId() == GetThreadId(handle))
        return false;
    return WaitForSingleObject(handle, timeout_ms) == WAIT_OBJECT_0 || !started;
}

int AsActions_Manager::Action_Count()
{
    std::lock_guard<std::mutex> guard(lock);
    return actions.count;
}

AsActions_Manager *AsActions_Manager::Get_Instance()
{
    return instance;
}

unsigned long AsActions_Manager::Run()
{
    while (running) {
        ATime now;
        now.Now();
        bool animating = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (int i = 0; i < actions.count && running; ++i) {
                try {
                    if (actions.At(i)->Step(now))
                        animating = true;
                } catch (...) {
                    // a failing action must not stop the others
                }
            }
        }
        DWORD pause = animating ? Period_Ms : Period_Ms + Idle_Extra_Ms;
        if (wake_event)
            WaitForSingleObject(wake_event, pause);
        else
            Sleep(pause);
    }
    return 0;
}
