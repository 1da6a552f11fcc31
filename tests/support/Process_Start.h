#pragma once
// A start a test counts on is tried again as the program's own starts are (Child_Start::Tried):
// under Wine the new program's loader can end before any of its code runs.

#include "Child_Start.h"

#include <windows.h>

#include <string>

namespace Process_Start {
using Child_Start::Tried;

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
