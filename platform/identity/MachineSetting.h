#pragma once
// Settings the elevated program trusts (where it sends reports, what it downloads, whose
// signature it accepts) come only from the product key under HKLM, which only
// administrators write; HKCU is writable by every unelevated program of the user.

#include <windows.h>
#include <string>
#include <vector>
#include "ProgramIdentity.h"

namespace MachineSetting {
// The REG_SZ value of HKLM's product key (the 64-bit view); the fallback when it is
// missing, empty, of another type or longer than 4096 characters.
inline std::wstring Read(const wchar_t *name, const wchar_t *fallback)
{
    std::wstring value;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, ProgramIdentity::Product_Key, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                        &key) == ERROR_SUCCESS) {
        std::vector<wchar_t> buffer(4097, L'\0');
        DWORD size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        if (::RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, buffer.data(), &size) == ERROR_SUCCESS)
            value = buffer.data();
        ::RegCloseKey(key);
    }
    return value.empty() && fallback ? fallback : value;
}
}
