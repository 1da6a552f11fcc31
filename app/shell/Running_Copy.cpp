#include "Running_Copy.h"

#include "AsCore.h"
#include "ProcessImage.h"
#include "Product_Settings.h"
#include "ProgramIdentity.h"

#include <string>

namespace Running_Copy {
namespace {
bool Same_Name_Ignoring_Case(const wchar_t *a, const wchar_t *b)
{
    return ::CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}
}

DWORD Handle_To_Dword(HWND window)
{
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(window) & 0xFFFFFFFFu);
}

HWND Dword_To_Handle(DWORD value)
{
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(value)));
}

bool Is_Our_Window(HWND window, const std::wstring &program_image)
{
    if (!window || !::IsWindow(window))
        return false;
    wchar_t class_name[128] = {};
    if (!::GetClassNameW(window, class_name, ARRAYSIZE(class_name)) ||
        !Same_Name_Ignoring_Case(class_name, ProgramIdentity::Main_Window_Class))
        return false;
    DWORD process_id = 0;
    ::GetWindowThreadProcessId(window, &process_id);
    if (!process_id || process_id == ::GetCurrentProcessId())
        return false;
    // the same file as ours: another program of our name and class, wherever it was put,
    // must not end or stop a start; and elevated, as the program always is
    return ProcessImage::Same_Path(ProcessImage::Of_Process(process_id), program_image) &&
           ProcessImage::Is_Elevated(process_id);
}

HWND Find_Stored()
{
    DWORD value = Product_Settings::Dword(Product_Settings::Hwnd);
    if (!value)
        return nullptr;
    HWND window = Dword_To_Handle(value);
    return Is_Our_Window(window, ProcessImage::Own()) ? window : nullptr;
}

bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms)
{
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeout_ms,
                                 &answer) != 0;
}

bool Close(HWND window, DWORD wait_ms)
{
    if (!window || !::IsWindow(window))
        return true;
    DWORD process_id = 0;
    ::GetWindowThreadProcessId(window, &process_id);
    // opened before the request, so that the copy's end is seen even when its id is reused
    HANDLE process = process_id ? ::OpenProcess(SYNCHRONIZE, FALSE, process_id) : nullptr;
    const ULONGLONG start = ::GetTickCount64();
    auto left = [start, wait_ms]() -> DWORD {
        const ULONGLONG spent = ::GetTickCount64() - start;
        return spent < wait_ms ? static_cast<DWORD>(wait_ms - spent) : 0;
    };
    // a copy that is still starting has not taken a message for a while and counts as
    // hung: it is asked again until it answers or the time is up
    bool asked = Send(window, WM_EXTERNAL_EXIT);
    while (!asked && ::IsWindow(window) && left() > 0) {
        ::Sleep(250);
        asked = Send(window, WM_EXTERNAL_EXIT);
    }
    bool gone = false;
    if (process) {
        gone = ::WaitForSingleObject(process, left()) == WAIT_OBJECT_0;
        ::CloseHandle(process);
    } else {
        while (::IsWindow(window) && left() > 0)
            ::Sleep(50);
        gone = !::IsWindow(window);
    }
    return gone;
}
}
