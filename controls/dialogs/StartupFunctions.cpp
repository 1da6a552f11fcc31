#include "StartupFunctions.h"

#include "ProgramIdentity.h"
#include "Registry_Without_Links.h"

#include <cstring>

namespace {
const wchar_t Value_Name[] = L"update_auto_check";
}

bool ReadUpdateAutoCheck()
{
    HKEY key = nullptr;
    // reading needs no more than read access, so a locked-down key still reads
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD value = 0, size = sizeof(value), type = 0;
    LONG result = ::RegQueryValueExW(key, Value_Name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size);
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value == 1;
}

LONG WriteUpdateAutoCheck(BYTE flag)
{
    HKEY key = nullptr;
    // the product key as itself: a link the user put in its place or on the way would lead
    // the elevated write into a key of the machine's
    LONG result = Registry_Without_Links::Open(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, KEY_SET_VALUE, key);
    if (result != ERROR_SUCCESS)
        return result;
    DWORD value = flag;
    // a failed write is reported, never hidden behind a closed key
    result = ::RegSetValueExW(key, Value_Name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    LONG closed = ::RegCloseKey(key);
    return result != ERROR_SUCCESS ? result : closed;
}

void RegisterAppRestart()
{
    HMODULE kernel = ::LoadLibraryExW(L"Kernel32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!kernel)
        return;
    typedef HRESULT(WINAPI * Register)(PCWSTR, DWORD);
    FARPROC found = ::GetProcAddress(kernel, "RegisterApplicationRestart");
    Register registerRestart = nullptr;
    static_assert(sizeof(found) == sizeof(registerRestart), "function pointers of one size");
    memcpy(&registerRestart, &found, sizeof(found));
    if (registerRestart)
        registerRestart(L"Restart", 0);
    ::FreeLibrary(kernel);
}
