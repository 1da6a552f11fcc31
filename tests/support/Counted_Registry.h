#pragma once
// Keys and values named by their count, as any program can make them through the native calls:
// a NUL in such a name is part of it, where the Win32 calls read a name only up to there.

#include <windows.h>
#include <winternl.h>
#include <string>
#include "Registry_Without_Links.h"

namespace Counted_Registry {
template <typename Call> Call Ntdll(const char *name)
{
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

inline UNICODE_STRING Counted(const std::wstring &name)
{
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t *>(name.data());
    text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    return text;
}

// root\parent\name made by its count (parent must be there); the open key, which the caller
// closes, or null.
inline HKEY Make_Key(HKEY root, const std::wstring &parent, const std::wstring &name)
{
    using Create_Key = LONG(NTAPI *)(HANDLE *, ACCESS_MASK, OBJECT_ATTRIBUTES *, ULONG, UNICODE_STRING *, ULONG,
                                     ULONG *);
    HKEY open = nullptr;
    if (RegOpenKeyExW(root, parent.c_str(), 0, KEY_ALL_ACCESS, &open) != ERROR_SUCCESS)
        return nullptr;
    UNICODE_STRING text = Counted(name);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, open, nullptr);
    HANDLE key = nullptr;
    LONG status = Ntdll<Create_Key>("NtCreateKey")(&key, KEY_ALL_ACCESS, &attributes, 0, nullptr, 0, nullptr);
    RegCloseKey(open);
    return status < 0 ? nullptr : static_cast<HKEY>(key);
}

// One value of the open key, named by its count.
inline bool Set_Value(HKEY key, const std::wstring &name, DWORD type, const void *data, DWORD size)
{
    using Set_Value_Key = LONG(NTAPI *)(HANDLE, UNICODE_STRING *, ULONG, ULONG, const void *, ULONG);
    UNICODE_STRING text = Counted(name);
    return Ntdll<Set_Value_Key>("NtSetValueKey")(key, &text, 0, type, data, size) >= 0;
}

inline bool Set_Text(HKEY key, const std::wstring &name, const std::wstring &text)
{
    return Set_Value(key, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// The same for a value of root\path.
inline bool Set_Text(HKEY root, const std::wstring &path, const std::wstring &name, const std::wstring &text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool set = Set_Text(key, name, text);
    RegCloseKey(key);
    return set;
}

// root\parent\name, which has no subkeys, deleted by its count.
inline void Delete_Key(HKEY root, const std::wstring &parent, const std::wstring &name)
{
    using Delete_Key_Call = LONG(NTAPI *)(HANDLE);
    HKEY open = nullptr;
    if (RegOpenKeyExW(root, parent.c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS)
        return;
    Registry_Key key;
    if (Registry_Without_Links::Open_Counted_Level(open, name.data(), name.size(), DELETE, false, key) ==
        ERROR_SUCCESS)
        Ntdll<Delete_Key_Call>("NtDeleteKey")(key.Get());
    key.Close();
    RegCloseKey(open);
}

// One value of root\path deleted by its count.
inline void Delete_Value(HKEY root, const std::wstring &path, const std::wstring &name)
{
    using Delete_Value_Key = LONG(NTAPI *)(HANDLE, UNICODE_STRING *);
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    UNICODE_STRING text = Counted(name);
    Ntdll<Delete_Value_Key>("NtDeleteValueKey")(key, &text);
    RegCloseKey(key);
}
} // namespace Counted_Registry
