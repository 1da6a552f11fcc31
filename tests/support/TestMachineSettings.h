#pragma once
// Values of the product key under HKLM (64-bit view), where the installer writes the
// settings the elevated program trusts; and the same names under HKCU, which it must not.

#include <windows.h>
#include <string>
#include "ProgramIdentity.h"

namespace TestMachineSettings {
inline void Set(HKEY root, const wchar_t *name, const std::wstring &text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, ProgramIdentity::Product_Key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
}
inline void Set(const wchar_t *name, const std::wstring &text) { Set(HKEY_LOCAL_MACHINE, name, text); }

inline void Remove(HKEY root, const wchar_t *name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, ProgramIdentity::Product_Key, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, name);
        RegCloseKey(key);
    }
}
// from both roots, so that no test leaves a setting behind
inline void Remove(const wchar_t *name)
{
    Remove(HKEY_LOCAL_MACHINE, name);
    Remove(HKEY_CURRENT_USER, name);
}
}
