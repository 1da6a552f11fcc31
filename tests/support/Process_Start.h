#pragma once
// Under Wine a process start can fail before any code of the new program runs: its loader
// ends at once when the address of the shared user data is taken by chance ("failed to map
// the shared user data"), and the start is told failed. A start a test counts on is tried
// again a few times; one that fails every time is still told.

#include <windows.h>

namespace Process_Start {
const int Tries = 3;

// start: makes the process, as CreateProcessW answers
template <typename Start>
BOOL Tried(Start start)
{
    BOOL started = FALSE;
    for (int i = 0; i < Tries && !started; ++i)
        started = start();
    return started;
}
}
