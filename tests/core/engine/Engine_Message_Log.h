#pragma once
// A message-only window on the test thread that records every engine message, with
// whether it was sent or posted, and pumps until the engine's job has ended.

#include <windows.h>
#include <functional>
#include <vector>
#include "AsCore.h"

struct Engine_Message {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    bool sent;
};

// A problem taken from the engine on WM_ENGINE_ITEMS_FOUND, with the position in the
// log of the message that brought it.
struct Engine_Found {
    AsCore::Found_Item item;
    size_t message;
};

class Engine_Message_Log {
public:
    Engine_Message_Log();
    ~Engine_Message_Log();
    Engine_Message_Log(const Engine_Message_Log &) = delete;
    Engine_Message_Log &operator=(const Engine_Message_Log &) = delete;

    HWND Window() const { return window; }
    // Pumps until WM_ENGINE_JOB_DONE or WM_ENGINE_JOB_ABORTED arrives (true), or the bound
    // has passed (false).
    bool Wait_For_End(DWORD bound_ms = 300000);
    // Handles whatever arrives within ms; for checks that something does not arrive.
    void Pump_For(DWORD ms);

    std::vector<Engine_Message> Of(UINT message) const;
    size_t Count(UINT message, WPARAM wparam) const;
    void Clear()
    {
        messages.clear();
        found.clear();
    }

    std::vector<Engine_Message> messages;
    // set: the problems of every WM_ENGINE_ITEMS_FOUND are taken from it into found
    AsCore *engine = nullptr;
    std::vector<Engine_Found> found;
    // called for each message while it is handled (a sent one while the worker waits)
    std::function<void(const Engine_Message &)> on_message;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    bool Ended() const;
    void Dispatch(const MSG &message);
    HWND window;
    bool dispatching;
};
