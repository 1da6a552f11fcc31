/*
 * Turns a code into text by trying message tables in order: WinINet's for codes in its range, then
 * the system's, then that of wmiutils.dll. An empty string from one step means that it had no text
 * and leads on to the next.
 */
#include "Error_Text.h"

#include <wininet.h>

namespace Error_Text {
namespace {
std::wstring Formatted(DWORD flags, HMODULE module, DWORD code)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the text and writes its address here,
    // hence the cast below and the LocalFree. Inserts such as %1 stay in the text, because no
    // arguments are passed to fill them.
    wchar_t *buffer = nullptr;
    const DWORD length =
        FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, module, code, 0,
                       reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text;
}

// the module's own message table, loaded as data only: nothing of it runs
std::wstring From_Module(const wchar_t *name, DWORD code)
{
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module)
        return std::wstring();
    std::wstring text = Formatted(FORMAT_MESSAGE_FROM_HMODULE, module, code);
    FreeLibrary(module);
    return text;
}

bool Is_Internet_Code(DWORD code)
{
    return code >= INTERNET_ERROR_BASE && code <= INTERNET_ERROR_LAST;
}
}

std::wstring Of(DWORD code)
{
    if (Is_Internet_Code(code)) {
        std::wstring text = From_Module(L"wininet.dll", code);
        if (!text.empty())
            return text;
    }
    std::wstring text = Formatted(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
    // WMI's own codes have their texts in its utility library
    if (text.empty())
        text = From_Module(L"wmiutils.dll", code);
    return text;
}
}
