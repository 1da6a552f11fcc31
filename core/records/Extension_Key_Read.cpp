#include "Extension_Key_Read.h"
#include "Registry_Without_Links.h"

void Extension_Key_Read::Read(HKEY key)
{
    done = true;
    subkeys.clear();
    DWORD count = 0;
    bool complete = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    if (!complete)
        count = 0;
    for (DWORD index = 0; index < count; ++index) {
        wchar_t name[260];
        DWORD length = 260;
        LONG result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA) {
            complete = false;
            continue;
        }
        if (result != ERROR_SUCCESS) {
            complete = false;
            break;
        }
        if (Registry_Without_Links::Cut_By_Nul(name, length))
            continue;
        Subkey subkey;
        subkey.name.assign(name, length);
        subkeys.push_back(subkey);
    }
    for (Subkey &subkey : subkeys) {
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, subkey.name.c_str(), 0, KEY_ALL_ACCESS, &child) != ERROR_SUCCESS)
            continue;
        subkey.opened = true;
        subkey.queried = RegQueryInfoKeyW(child, nullptr, nullptr, nullptr, &subkey.subkeys, nullptr, nullptr,
                                          &subkey.values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(child);
    }
    whole = complete;
}

const Extension_Key_Read::Subkey *Extension_Key_Read::Find(const wchar_t *name) const
{
    for (const Subkey &subkey : subkeys) {
        if (CompareStringOrdinal(subkey.name.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL)
            return &subkey;
    }
    return nullptr;
}
