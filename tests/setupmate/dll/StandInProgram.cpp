// Stands in for the running program in the tests of CLOSERC: a message-only window of the
// main window's class (or of another class) in a process of the program's image name.
//   "Quillmark Hivekeeper.exe" ours|foreign|hang READY_EVENT STOP_EVENT
// It stores its window in the product key's "hwnd", signals READY_EVENT and runs until
// STOP_EVENT or 60 seconds; "hang" handles the exit message only then. Exit code 7 when the
// exit message arrived, else 0.

#include <windows.h>
#include <cwchar>
#include "ProgramIdentity.h"

namespace {
bool hang = false;
bool asked_to_exit = false;
HANDLE stop = nullptr;

LRESULT CALLBACK Window_Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == 1234) {
        asked_to_exit = true;
        // a program that does not answer: its handler returns only once it is told to stop
        if (hang)
            WaitForSingleObject(stop, 60000);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
}

int wmain(int argc, wchar_t **argv)
{
    if (argc < 4)
        return 2;
    hang = wcscmp(argv[1], L"hang") == 0;
    const wchar_t *class_name = wcscmp(argv[1], L"foreign") == 0 ? L"SomeOtherProgramWindow" : ProgramIdentity::Main_Window_Class;
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = Window_Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = class_name;
    RegisterClassW(&window_class);
    HWND window = CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, window_class.hInstance, nullptr);
    if (!window)
        return 2;
    DWORD stored = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(window));
    RegSetKeyValueW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, L"hwnd", REG_DWORD, &stored, sizeof(stored));

    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    stop = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
    if (!ready || !stop)
        return 2;
    SetEvent(ready);
    DWORD until = GetTickCount() + 60000;
    for (;;) {
        DWORD left = until - GetTickCount();
        if (static_cast<LONG>(left) <= 0)
            break;
        DWORD woke = MsgWaitForMultipleObjects(1, &stop, FALSE, left, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1)
            break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    DestroyWindow(window);
    return asked_to_exit ? 7 : 0;
}
