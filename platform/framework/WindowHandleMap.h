#pragma once
// The process-wide map from window handles to the objects bound to them. One map for
// all threads, so a worker that is handed a window object finds the same binding.

#include "TemporaryWrappers.h"

#include <windows.h>

class CWnd;

class WindowHandleMap {
public:
    // false when another object is bound to the window already
    static bool Add(HWND window, CWnd *object);
    static void Remove(HWND window);
    static CWnd *Find(HWND window);
    // a temporary wrapper for a window no object is bound to, for the calling thread
    static CWnd *Temporary(HWND window);
    static TemporaryWrappers<CWnd, HWND> &Temporaries();
};
