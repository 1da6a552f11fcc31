#pragma once
// The image file a process runs from, and whether two paths name the same image. A running
// copy is known by its full path: a program of our name elsewhere is not ours.

#include <windows.h>
#include "Folder_Path.h"
#include "Kernel_Handle.h"
#include <string>
#include <vector>

namespace ProcessImage {
// The full path of the process's image; empty when it cannot be read.
inline std::wstring Of_Process(DWORD process_id)
{
    Kernel_Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process)
        return std::wstring();
    std::vector<wchar_t> path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    BOOL done = ::QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size);
    return done ? std::wstring(path.data(), size) : std::wstring();
}

// True when the process runs with an elevated token. The program always does (its manifest
// asks for it); a copy of its image that a user started unelevated (a compatibility layer
// can do that) is not the program and is sent nothing.
inline bool Is_Elevated(DWORD process_id)
{
    Kernel_Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process)
        return false;
    Kernel_Handle token;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    return ::OpenProcessToken(process.Get(), TOKEN_QUERY, token.Receive()) &&
           ::GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof(elevation), &size) &&
           elevation.TokenIsElevated != 0;
}

// The full path of this process's image; empty when it cannot be read.
inline std::wstring Own()
{
    std::vector<wchar_t> path(32768, L'\0');
    DWORD size = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return size == 0 || size >= path.size() ? std::wstring() : std::wstring(path.data(), size);
}

// Both paths made full and long (no "..", no short names) by the path rule, compared
// without letter case as the file system does; a path the rule reads no folder in is
// compared as it stands.
inline bool Same_Path(const std::wstring &a, const std::wstring &b)
{
    if (a.empty() || b.empty())
        return false;
    auto long_form = [](const std::wstring &path) {
        const std::wstring full = Folder_Path::Normalize(path);
        return full.empty() ? path : Folder_Path::Long_Path(full);
    };
    return Folder_Path::Same(long_form(a), long_form(b));
}
}
