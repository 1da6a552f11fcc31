#pragma once
// The framework's error box: how a CException that leaves a message handler reaches the
// user, after which the message loop goes on. Tests put a display of their own in place.

#include <windows.h>

#include <functional>

class ErrorBox {
public:
    typedef std::function<void(HWND owner, const wchar_t *text)> Display;

    // a message box owned by the thread's active window, captioned with the program's name
    static void Show(const wchar_t *text);
    // an empty display puts the message box back
    static void Set_Display(Display display);
};
