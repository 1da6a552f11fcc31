/*
 * Adds up, per thread, the performance-counter ticks spent inside outermost scopes and turns them
 * into seconds when asked.
 */
#include "File_Test_Clock.h"

#include <windows.h>

namespace {
thread_local long long counted = 0;
thread_local int depth = 0;

long long Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}
} // namespace

File_Test_Clock::Scope::Scope() : start(depth++ == 0 ? Now() : 0)
{
}

File_Test_Clock::Scope::~Scope()
{
    if (--depth == 0)
        counted += Now() - start;
}

double File_Test_Clock::Seconds()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counted) / static_cast<double>(frequency.QuadPart);
}

// A scope still running keeps its start, so its whole time is added when it ends.
void File_Test_Clock::Reset()
{
    counted = 0;
}
