#pragma once
// One step of every message loop of the framework: get a message, offer it to
// PreTranslateMessage of the target window and of each window above it, dispatch it,
// and rethrow an exception a handler raised.

#include <windows.h>

class MessagePump {
public:
    // false on WM_QUIT (its code in *exitCode when given)
    static bool Pump_Message(int *exitCode = nullptr);
    // true when a window on the way from the target up to the main window took it
    static bool Pre_Translate(MSG *message);
    // how many loops are running on this thread
    static int Depth();

    class Loop_Scope {
    public:
        Loop_Scope();
        ~Loop_Scope();
    };
};
