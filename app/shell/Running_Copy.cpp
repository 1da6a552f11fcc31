#include "Running_Copy.h"

#include "AsCore.h"
#include "Kernel_Handle.h"
#include "Main_Window_Search.h"
#include "ProcessImage.h"
#include "ProgramIdentity.h"

#include <algorithm>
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

HWND Find()
{
    const std::wstring own = ProcessImage::Own();
    return Main_Window_Search::First([&own](HWND window) { return Is_Our_Window(window, own); });
}

bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms)
{
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeout_ms,
                                 &answer) != 0;
}

namespace {
// WM_EXTERNAL_EXIT with its answer; false when the copy did not answer
bool Ask(HWND window, WPARAM wparam, DWORD_PTR &answer)
{
    return ::SendMessageTimeoutW(window, WM_EXTERNAL_EXIT, wparam, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                 Answer_Timeout_Ms, &answer) != 0;
}

bool Finishes_Restore_First(DWORD_PTR answer)
{
    return answer == EXIT_ANSWER_ASKED || answer == EXIT_ANSWER_AFTER_RESTORE;
}

// waits up to ms for the process's end, handling this thread's messages (a window it
// shows meanwhile paints); true once it has ended
bool Wait_For_End(HANDLE process, HWND window, DWORD ms)
{
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        if (process ? ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0 : !::IsWindow(window))
            return true;
        const ULONGLONG spent = ::GetTickCount64() - start;
        if (spent >= ms)
            return false;
        const DWORD step = static_cast<DWORD>(std::min<ULONGLONG>(ms - spent, 50));
        ::MsgWaitForMultipleObjects(process ? 1 : 0, &process, FALSE, step, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}
}

Close_Result Close(HWND window, const std::function<void()> &waiting, DWORD wait_ms)
{
    if (!window || !::IsWindow(window))
        return COPY_CLOSED;
    DWORD process_id = 0;
    ::GetWindowThreadProcessId(window, &process_id);
    // opened before the request, so that the copy's end is seen even when its id is reused
    Kernel_Handle process(process_id ? ::OpenProcess(SYNCHRONIZE, FALSE, process_id) : nullptr);
    ULONGLONG start = ::GetTickCount64();
    auto left = [&start, wait_ms]() -> DWORD {
        const ULONGLONG spent = ::GetTickCount64() - start;
        return spent < wait_ms ? static_cast<DWORD>(wait_ms - spent) : 0;
    };
    // a copy that is still starting has not taken a message for a while and counts as
    // hung: it is asked again until it answers or the time is up
    DWORD_PTR answer = EXIT_ANSWER_ENDS;
    bool asked = Ask(window, 0, answer);
    while (!asked && ::IsWindow(window) && left() > 0) {
        ::Sleep(250);
        asked = Ask(window, 0, answer);
    }
    // a copy finishing a restore asks its user, or was told to end after it: waited for as
    // long as the restore runs, and its time to end counts from then
    bool told = false;
    while (asked && Finishes_Restore_First(answer)) {
        if (!told && waiting)
            waiting();
        told = true;
        if (Wait_For_End(process.Get(), window, 250))
            return COPY_CLOSED;
        asked = Ask(window, EXTERNAL_EXIT_QUERY, answer);
        start = ::GetTickCount64();
    }
    if (asked && answer == EXIT_ANSWER_STAYS)
        return COPY_FINISHES_RESTORE;
    return Wait_For_End(process.Get(), window, left()) ? COPY_CLOSED : COPY_STAYS;
}
}
