#pragma once
// Under Wine a process start can fail before any code of the new program runs: its loader
// ends at once when the address of the shared user data is taken by chance ("failed to map
// the shared user data"), and the start is told failed. A start a test counts on is tried
// again a few times; one that fails every time is still told (the program's own starts:
// platform/elevation/Child_Start).

#include <windows.h>

#include <string>

namespace Process_Start {
const int Tries = 3;

// start: makes the process, as CreateProcessW answers
template <typename Start>
BOOL Tried(Start start)
{
    BOOL started = FALSE;
    for (int i = 0; i < Tries && !started; ++i)
        started = start();
    return started;
}

// image with its command line, tried as above; unelevated: with the limited token linked to
// this process's own, as a copy of the image a user started without elevation runs
inline BOOL Image(const std::wstring &image, std::wstring &line, bool unelevated, STARTUPINFOW &startup,
                  PROCESS_INFORMATION &process)
{
    if (!unelevated)
        return Tried([&] {
            return CreateProcessW(image.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process);
        });
    BOOL started = FALSE;
    HANDLE own = nullptr, limited = nullptr;
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own) &&
        GetTokenInformation(own, TokenLinkedToken, &linked, sizeof(linked), &size) &&
        DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &limited))
        started = Tried([&] {
            return CreateProcessAsUserW(limited, image.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process);
        });
    for (HANDLE handle : {own, linked.LinkedToken, limited})
        if (handle)
            CloseHandle(handle);
    return started;
}
}
