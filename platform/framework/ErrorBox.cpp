/*
 * Shows an error text through the installed display, or through a system message box when none is
 * set. The display is shared by all threads and read or replaced only under the mutex.
 */
#include "ErrorBox.h"

#include <mutex>
#include <string>

namespace {
std::mutex lock;
ErrorBox::Display display;

std::wstring Program_Name()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    // Only the last dot is cut at: tool.v2.exe gives tool.v2.
    size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    return name;
}
}

void ErrorBox::Show(const wchar_t *text)
{
    HWND owner = ::GetActiveWindow();
    Display shown;
    {
        // The copy lets the display run outside the lock, so it may call Show or Set_Display
        // itself without deadlocking.
        std::lock_guard<std::mutex> guard(lock);
        shown = display;
    }
    if (shown) {
        shown(owner, text ? text : L"");
        return;
    }
    ::MessageBoxW(owner, text ? text : L"", Program_Name().c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void ErrorBox::Set_Display(Display replacement)
{
    std::lock_guard<std::mutex> guard(lock);
    display = std::move(replacement);
}
