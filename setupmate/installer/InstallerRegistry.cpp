#include "InstallerRegistry.h"

#include <vector>
#include "ProgramIdentity.h"
#include "Registry_Without_Links.h"

namespace InstallerRegistry {

LSTATUS Read_Text(HKEY key, const wchar_t *name, std::wstring &text)
{
    // ask for the size, then read; a value that grows in between is asked for again
    DWORD size = 0;
    LSTATUS result = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size);
    for (int attempt = 0; result == ERROR_SUCCESS || result == ERROR_MORE_DATA; ++attempt) {
        if (attempt >= 4 || size > Text_Limit_Bytes)
            return ERROR_MORE_DATA;
        // room for a terminator the value may lack
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
        DWORD got = size;
        result = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(buffer.data()), &got);
        if (result == ERROR_SUCCESS) {
            text = buffer.data();
            return ERROR_SUCCESS;
        }
        size = got;
    }
    return result;
}

bool Read_Dword(HKEY key, const wchar_t *name, DWORD &value)
{
    DWORD type = 0, data = 0, size = sizeof(data);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&data), &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_DWORD || size != sizeof(data))
        return false;
    value = data;
    return true;
}

LSTATUS Open_Or_Create(const wchar_t *subkey, HKEY &key)
{
    // as itself, every level: a link planted there would lead the write into another key
    return Registry_Without_Links::Create(HKEY_CURRENT_USER, subkey, KEY_WRITE, key);
}

bool WriteProductString(const wchar_t *name, const wchar_t *text, size_t characters)
{
    HKEY key = nullptr;
    if (Open_Or_Create(ProgramIdentity::Product_Key, key) != ERROR_SUCCESS)
        return false;
    LSTATUS result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                                    static_cast<DWORD>(characters * sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool ReadInstallGuid(std::wstring &guid)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> buffer(256);
    DWORD size = static_cast<DWORD>(buffer.size());
    LSTATUS result = RegQueryValueExW(key, L"GUID", nullptr, nullptr, buffer.data(), &size);
    if (result == ERROR_MORE_DATA) {
        buffer.resize(size);
        result = RegQueryValueExW(key, L"GUID", nullptr, nullptr, buffer.data(), &size);
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    size_t characters = size / sizeof(wchar_t);
    const wchar_t *text = reinterpret_cast<const wchar_t *>(buffer.data());
    size_t length = 0;
    while (length < characters && text[length] != L'\0')
        ++length;
    guid.assign(text, length);
    return true;
}

LSTATUS DeleteRegistryTree(HKEY root, const wchar_t *path)
{
    if (!path || !*path)
        return ERROR_BADKEY;
    // every level as itself: a link planted on the way stops it, one inside goes as the link
    return Registry_Without_Links::Delete_Tree(root, path);
}
}
