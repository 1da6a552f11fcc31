// The least a window costs: the program's imports (the same system libraries, statically
// linked the same way) and its manifest, and nothing else but one registered class, one
// window shown and a message loop. bench_answer --start times it beside the program; the
// difference is the program's own start-up, the rest Wine's.

#include <windows.h>
#include <bcrypt.h>
#include <commctrl.h>
#include <gdiplus.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <winternl.h>
#include "Start_Floor.h"

extern "C" NTSTATUS NTAPI RtlGetVersion(PRTL_OSVERSIONINFOW);

namespace {
// one function of each library the program imports, so that the loader maps and starts
// each of them as it does for the program; none is called
using Any_Function = void (*)();
const Any_Function Imported[] = {
    reinterpret_cast<Any_Function>(&RegCloseKey),         reinterpret_cast<Any_Function>(&GetStockObject),
    reinterpret_cast<Any_Function>(&AlphaBlend),          reinterpret_cast<Any_Function>(&SysAllocString),
    reinterpret_cast<Any_Function>(&ShellExecuteW),       reinterpret_cast<Any_Function>(&PathFileExistsW),
    reinterpret_cast<Any_Function>(&GetFileVersionInfoSizeW), reinterpret_cast<Any_Function>(&BCryptGenRandom),
    reinterpret_cast<Any_Function>(&Gdiplus::GdiplusStartup), reinterpret_cast<Any_Function>(&RtlGetVersion),
    reinterpret_cast<Any_Function>(&CoInitializeEx),
};

LRESULT CALLBACK Floor_Procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == Start_Floor::Exit_Message || message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // keeps the table, which nothing reads, in the image
    const Any_Function volatile *kept = Imported;
    if (kept[0] == nullptr)
        return 1;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = Floor_Procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = Start_Floor::Window_Class;
    if (!RegisterClassExW(&window_class))
        return 1;
    // the main window's size
    HWND window = CreateWindowExW(0, Start_Floor::Window_Class, L"start floor", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
