#include "AExtensionExplorer.h"

#include "AKey_Descr.h"

AExtensionExplorer::AExtensionExplorer(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_EXTENSION_EXPLORER, DESCR_TEXT_EXTENSION_EXPLORER, enumerated)
{
}

AExtensionExplorer::AExtensionExplorer(HKEY hive, const AString &key_path, const wchar_t *name,
                                       const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_EXTENSION_EXPLORER, DESCR_TEXT_EXTENSION_EXPLORER, hive, key_path, name, value_data,
                 value_type, list_number)
{
}

bool AExtensionExplorer::Check()
{
    // one open serves the access test, the names and every subkey below it
    HKEY key = Open_Full_Access();
    if (!key)
        return true;
    DWORD count = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
        count = 0;
    for (DWORD index = 0; index < count; ++index) {
        wchar_t subkey[260];
        DWORD length = 260;
        LONG result = RegEnumKeyExW(key, index, subkey, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS)
            break;
        subkey_names.push_back(std::wstring(subkey, length));
    }
    bool open_with = false;
    bool all_empty = true;
    for (const std::wstring &subkey : subkey_names) {
        if (subkey == L"OpenWithList" || subkey == L"OpenWithProgids")
            open_with = true;
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, subkey.c_str(), 0, KEY_ALL_ACCESS, &child) != ERROR_SUCCESS) {
            all_empty = false;
            continue;
        }
        DWORD subkeys = 0;
        DWORD values = 0;
        if (RegQueryInfoKeyW(child, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS ||
            subkeys != 0 || values != 0)
            all_empty = false;
        RegCloseKey(child);
    }
    RegCloseKey(key);
    if (!open_with || !all_empty)
        return true;
    for (size_t i = 0; i < subkey_names.size(); ++i) {
        if (i > 0)
            value_data = value_data + L"\r\n";
        value_data = value_data + subkey_names[i].c_str();
    }
    return false;
}

AKey_Descr *AExtensionExplorer::Clone()
{
    AExtensionExplorer *copy = new AExtensionExplorer(static_cast<const AKey_Descr &>(*this));
    copy->subkey_names = subkey_names;
    return copy;
}

bool AExtensionExplorer::Fix()
{
    bool removed = true;
    for (const std::wstring &subkey : subkey_names) {
        // an empty name would name the extension's key itself
        if (subkey.empty())
            continue;
        if (!Delete_Key_Tree(hive, (key_path + L"\\" + subkey.c_str()).c_str()))
            removed = false;
    }
    return removed;
}
