#include "OpimizeHKeyDescriptor.h"

#include <cstring>
#include <cwchar>

OpimizeHKeyDescriptor::OpimizeHKeyDescriptor()
{
    std::memset(&record, 0, sizeof(record));
}

OpimizeHKeyDescriptor::OpimizeHKeyDescriptor(HKEY root, const wchar_t *key_path, const wchar_t *value_name,
                                             int group, DWORD expected_type)
    : OpimizeHKeyDescriptor()
{
    wcsncpy(record.key_path, key_path, 499);
    wcsncpy(record.value_name, value_name, 99);
    record.group = static_cast<uint32_t>(group);
    record.root = static_cast<uint64_t>(static_cast<int64_t>(static_cast<LONG>(reinterpret_cast<LONG_PTR>(root))));
    record.existed = ABSENT;
    HKEY key;
    LONG opened = RegOpenKeyExW(root, key_path, 0, KEY_QUERY_VALUE, &key);
    if (opened != ERROR_SUCCESS) {
        // a key that is not there has no value; one we may not read may have one
        if (opened != ERROR_FILE_NOT_FOUND)
            record.existed = NOT_RECORDABLE;
        return;
    }
    DWORD type = 0, size = sizeof(record.data);
    LONG result = RegQueryValueExW(key, value_name, nullptr, &type, record.data, &size);
    RegCloseKey(key);
    if (result == ERROR_FILE_NOT_FOUND)
        return;
    if (result != ERROR_SUCCESS || type != expected_type || (type == REG_DWORD && size != sizeof(DWORD))) {
        std::memset(record.data, 0, sizeof(record.data));
        record.existed = NOT_RECORDABLE;
        return;
    }
    record.type = type;
    record.existed = RECORDED;
}

bool OpimizeHKeyDescriptor::Restore(DWORD type) const
{
    if (record.existed == NOT_RECORDABLE)
        return true;
    HKEY root = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<int64_t>(record.root)));
    wchar_t key_path[500], value_name[100];
    std::memcpy(key_path, record.key_path, sizeof(key_path));
    std::memcpy(value_name, record.value_name, sizeof(value_name));
    key_path[499] = 0;
    value_name[99] = 0;
    HKEY key;
    if (RegOpenKeyExW(root, key_path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    LONG result;
    if (record.existed == ABSENT) {
        result = RegDeleteValueW(key, value_name);
    } else if (type == REG_DWORD) {
        result = RegSetValueExW(key, value_name, 0, REG_DWORD, record.data, sizeof(DWORD));
    } else {
        // the text up to its NUL, at most the 25 characters the field holds
        wchar_t text[26] = {};
        std::memcpy(text, record.data, sizeof(record.data));
        size_t length = wcsnlen(text, 25);
        text[length] = 0;
        result = RegSetValueExW(key, value_name, 0, type, reinterpret_cast<const BYTE *>(text),
                                static_cast<DWORD>((length + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}
