#pragma once
// Holds an engine's job where a test looks at it: the look runs once, inside the first
// progress of at least a given percent the job's worker sends, and the worker waits in
// that SendMessage until the look is done. A look after a pump would race the job, which
// a small registry lets end within that very pump.

#include <windows.h>

#include <functional>
#include <utility>

struct Progress_Hold {
    std::function<void()> look;
    int percent = 0;
    bool held = false;

    // from the window's handler of the engine's progress, once the window had it
    void Progress(int sent_percent)
    {
        if (!look || !::InSendMessage() || sent_percent < percent)
            return;
        std::function<void()> now = std::move(look);
        look = nullptr;
        held = true;
        now();
    }
};
