#include "Delayed_Library.h"

// a program that names the hooks gets its own, not the runtime's empty ones: this file is
// linked into the program itself, never through a library
// (delayimp.h declares both with C linkage)
PfnDliHook __pfnDliNotifyHook2 = Delayed_Library::On_Notice;
PfnDliHook __pfnDliFailureHook2 = Delayed_Library::On_Failure;

namespace Delayed_Library {
namespace {
std::wstring Widened(const char *text)
{
    std::wstring wide;
    for (; text && *text; ++text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return wide;
}

std::wstring System_Words(DWORD error)
{
    wchar_t *buffer = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring words = length && buffer ? std::wstring(buffer, length) : L"error " + std::to_wstring(error);
    if (buffer)
        ::LocalFree(buffer);
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' '))
        words.pop_back();
    return words;
}

// A start from a console or a script reads it there; a user gets the system's box. Then the
// process ends at once, as the loader ends a program whose library is missing: no job goes on
// without the library, and nothing runs that might call it again.
[[noreturn]] void Fail(const char *library, const char *function, DWORD error, DWORD exit_code)
{
    const std::wstring text = Failure_Text(library, function, error);
    HANDLE output = ::GetStdHandle(STD_ERROR_HANDLE);
    if (output && output != INVALID_HANDLE_VALUE && ::GetFileType(output) != FILE_TYPE_UNKNOWN) {
        std::string line;
        for (wchar_t letter : text)
            line += letter < 0x80 ? static_cast<char>(letter) : '?';
        line += "\r\n";
        DWORD written = 0;
        ::WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    } else {
        ::MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    }
    ::TerminateProcess(::GetCurrentProcess(), exit_code);
    ::ExitProcess(exit_code);
}

const char *Function_Of(const DelayLoadInfo &info)
{
    return info.dlp.fImportByName ? info.dlp.szProcName : nullptr;
}
}

std::wstring Failure_Text(const char *library, const char *function, DWORD error)
{
    std::wstring text = Widened(library);
    if (function)
        text += L" (" + Widened(function) + L")";
    return text + L": " + System_Words(error);
}

FARPROC WINAPI On_Notice(unsigned notice, PDelayLoadInfo info)
{
    if (notice != dliNotePreLoadLibrary || !info)
        return nullptr;
    // the helper's own LoadLibraryA would search the program's folder first
    HMODULE library = ::LoadLibraryExA(info->szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library)
        Fail(info->szDll, nullptr, ::GetLastError(), STATUS_DLL_NOT_FOUND);
    // the helper takes the module handle in the function's place
    return reinterpret_cast<FARPROC>(reinterpret_cast<INT_PTR>(library));
}

FARPROC WINAPI On_Failure(unsigned notice, PDelayLoadInfo info)
{
    if (!info)
        return nullptr;
    if (notice == dliFailLoadLib)
        Fail(info->szDll, nullptr, info->dwLastError, STATUS_DLL_NOT_FOUND);
    if (notice == dliFailGetProc)
        Fail(info->szDll, Function_Of(*info), info->dwLastError, STATUS_ENTRYPOINT_NOT_FOUND);
    return nullptr;
}
}
