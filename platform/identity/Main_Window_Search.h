#pragma once
// The main windows of running copies, found among the top-level windows by their class: a
// stored handle may name a window long gone, or a restore may have written one of another
// run, but the windows there are cannot be stale. Which of them is the program's the caller
// judges (its process's image and token).

#include <windows.h>
#include "ProgramIdentity.h"

namespace Main_Window_Search {
// The first top-level window of the main window's class that accept(HWND) takes; null
// when there is none.
template <typename Accept>
HWND First(Accept accept)
{
    HWND window = nullptr;
    while ((window = ::FindWindowExW(nullptr, window, ProgramIdentity::Main_Window_Class, nullptr)) != nullptr)
        if (accept(window))
            return window;
    return nullptr;
}
}
