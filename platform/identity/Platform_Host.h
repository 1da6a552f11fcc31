#pragma once
// What the system under the program is: Windows itself or Wine. Wine keeps no access list on
// a file, has no shell token of another user and no separation between users, so the rules
// that rest on Windows users are met there by what it gives. This is the one place that
// tells the two apart.

#include <windows.h>

namespace Platform_Host {
// Wine's ntdll exports wine_get_version; Windows' own never does, and ntdll is loaded before
// any code of ours, so no planted file can answer for it.
inline bool Is_Wine()
{
    static const bool wine = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

// The rules of Windows users the platform cannot give, for the log: one line each, or ""
// on Windows.
inline const wchar_t *Rules_Not_Given()
{
    if (!Is_Wine())
        return L"";
    return L"Wine keeps no access list on files: a backups folder is checked as a plain folder reached without "
           L"a link, and its backups by their digests.\r\n"
           L"Wine sets TEMP to the profile's Temp folder: it counts as a place for temporary files.\r\n"
           L"Wine has no shell token of another user: what the user registered alone starts with this "
           L"program's own token.\r\n"
           L"Wine has no elevation: a scheduled scan runs with every right the user has, at any run level.";
}
}
