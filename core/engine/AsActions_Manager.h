#pragma once
// The animation ticker: one process-wide thread that steps every registered action
// every 150 ms (160 ms when nothing animated in the last cycle).

#include <windows.h>
#include <atomic>
#include <mutex>
#include "AList.h"
#include "AThread.h"
#include "IAction.h"

class AsActions_Manager : public AThread {
public:
    AsActions_Manager();
    // Stops the thread, waits for it (bounded), then frees the list; the instance
    // pointer is cleared so late registrations find no ticker rather than a dead one.
    ~AsActions_Manager() override;
    AsActions_Manager(const AsActions_Manager &) = delete;
    AsActions_Manager &operator=(const AsActions_Manager &) = delete;

    void Add_Action(IAction *action);
    // An action that is destroyed before the ticker leaves the list here; once this
    // returns, the ticker no longer steps it.
    void Remove_Action(IAction *action);
    void Stop();
    // Waits up to timeout_ms for the thread to leave its loop; true when it has.
    bool Wait_Stopped(DWORD timeout_ms);
    unsigned long Run() override;

    int Action_Count();
    static AsActions_Manager *Get_Instance();

    static const DWORD Period_Ms = 150;
    static const DWORD Idle_Extra_Ms = 10;

    std::atomic<bool> running;
    AList<IAction *> actions;

private:
    // held around the walk and around registration: an append can move the array
    std::mutex lock;
    // lets Stop end the sleep at once instead of after a whole period
    HANDLE wake_event;
};
