#pragma once
// Runs the test thread's message queue dry, so windows created by a test paint and
// answer before the test looks at them.

#include <windows.h>

namespace TestMessages {
inline void Pump()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}
}
