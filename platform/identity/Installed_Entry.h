#pragma once
// The installed program's entry in the machine's uninstall list: the one whose DisplayName
// is exactly the product's name, in the 64-bit list first, then in the 32-bit one. Only
// administrators write there, so the folder it names is where the program was installed.
// Setupmate and the update both read it, and link nothing of each other.

#include <windows.h>
#include "Registry_Key.h"
#include "Registry_Names.h"
#include <string>
#include <vector>

namespace Installed_Entry {
constexpr const wchar_t *Display_Name = L"Quillmark Hivekeeper";
constexpr const wchar_t *Uninstall_List = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// A text value of at most 4 KiB, REG_EXPAND_SZ expanded; false for any other type or size.
inline bool Read_Text(HKEY key, const wchar_t *name, std::wstring &text)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > 4096)
        return false;
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()), &size) != ERROR_SUCCESS)
        return false;
    text.assign(buffer.data(), wcsnlen(buffer.data(), size / sizeof(wchar_t)));
    if (type == REG_EXPAND_SZ) {
        wchar_t expanded[4096];
        DWORD length = ExpandEnvironmentStringsW(text.c_str(), expanded, 4096);
        if (length == 0 || length > 4096)
            return false;
        text = expanded;
    }
    return true;
}

// One such entry of a list: its view, key name, UninstallString and InstallLocation (empty
// when missing).
struct Entry {
    REGSAM view = 0;
    std::wstring key;
    std::wstring uninstall_string;
    std::wstring location;
};

// Every such entry in the list of the view (KEY_WOW64_64KEY or KEY_WOW64_32KEY), in its order.
inline std::vector<Entry> All_In_View(REGSAM view)
{
    std::vector<Entry> entries;
    Registry_Key list;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Uninstall_List, 0, KEY_READ | view, list.Receive()) != ERROR_SUCCESS)
        return entries;
    Registry_Names names(list.Get(), Registry_Names::Subkeys);
    while (names.Next()) {
        const std::wstring &name = names.Name();
        Registry_Key key;
        if (RegOpenKeyExW(list.Get(), name.c_str(), 0, KEY_READ | view, key.Receive()) != ERROR_SUCCESS)
            continue;
        std::wstring display_name;
        if (Read_Text(key.Get(), L"DisplayName", display_name) && display_name == Display_Name) {
            Entry entry;
            entry.view = view;
            entry.key = name;
            if (!Read_Text(key.Get(), L"UninstallString", entry.uninstall_string))
                entry.uninstall_string.clear();
            if (!Read_Text(key.Get(), L"InstallLocation", entry.location))
                entry.location.clear();
            entries.push_back(entry);
        }
    }
    return entries;
}

// The first such entry's UninstallString and InstallLocation; false when the list holds none.
inline bool Find_In_View(REGSAM view, std::wstring &uninstall_string, std::wstring &location)
{
    const std::vector<Entry> entries = All_In_View(view);
    if (entries.empty())
        return false;
    uninstall_string = entries.front().uninstall_string;
    location = entries.front().location;
    return true;
}

// The entry's InstallLocation, 64-bit list first; empty when there is no entry or it names
// no folder.
inline std::wstring Location()
{
    std::wstring command, location;
    if (!Find_In_View(KEY_WOW64_64KEY, command, location) && !Find_In_View(KEY_WOW64_32KEY, command, location))
        return std::wstring();
    return location;
}
}
