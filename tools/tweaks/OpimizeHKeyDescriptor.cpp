#include "OpimizeHKeyDescriptor.h"

#include <cstring>
#include <cwchar>
#include "Registry_Key.h"
#include "Registry_Without_Links.h"

OpimizeHKeyDescriptor::OpimizeHKeyDescriptor()
{
    std::memset(&record, 0, sizeof(record));
}

OpimizeHKeyDescriptor::OpimizeHKeyDescriptor(HKEY root, const wchar_t *key_path, const wchar_t *value_name,
                                             int group, DWORD expected_type, const std::wstring &below)
    : OpimizeHKeyDescriptor()
{
    wcsncpy(record.key_path, key_path, 499);
    wcsncpy(record.value_name, value_name, 99);
    record.group = static_cast<uint32_t>(group);
    record.root = static_cast<uint64_t>(static_cast<int64_t>(static_cast<LONG>(reinterpret_cast<LONG_PTR>(root))));
    record.existed = ABSENT;
    Registry_Key key;
    // a link leads elsewhere, into a key of the machine's for one: what is there is not ours
    LONG opened = Registry_Without_Links::Open(root, Place(below, key_path).c_str(), KEY_QUERY_VALUE, key);
    if (opened != ERROR_SUCCESS) {
        // a key that is not there has no value; one we may not read, or may not take as
        // itself, may have one
        if (opened != ERROR_FILE_NOT_FOUND)
            record.existed = NOT_RECORDABLE;
        return;
    }
    DWORD type = 0, size = sizeof(record.data);
    LONG result = RegQueryValueExW(key.Get(), value_name, nullptr, &type, record.data, &size);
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

std::wstring OpimizeHKeyDescriptor::Place(const std::wstring &below, const wchar_t *key_path)
{
    return below.empty() ? std::wstring(key_path) : below + L"\\" + key_path;
}

bool OpimizeHKeyDescriptor::Restore(DWORD type, const std::wstring &below) const
{
    if (record.existed == NOT_RECORDABLE)
        return true;
    HKEY root = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<int64_t>(record.root)));
    wchar_t key_path[500], value_name[100];
    std::memcpy(key_path, record.key_path, sizeof(key_path));
    std::memcpy(value_name, record.value_name, sizeof(value_name));
    key_path[499] = 0;
    value_name[99] = 0;
    // the key as itself: through a link the value would land in, or go from, another key
    const std::wstring place = Place(below, key_path);
    LONG result;
    if (record.existed == ABSENT) {
        // a value, or its key, that is not there is as it was
        result = Registry_Without_Links::Delete_Value(root, place.c_str(), value_name);
        if (result == ERROR_FILE_NOT_FOUND)
            result = ERROR_SUCCESS;
    } else if (type == REG_DWORD) {
        result = Registry_Without_Links::Set_Value(root, place.c_str(), value_name, REG_DWORD, record.data,
                                                   sizeof(DWORD));
    } else {
        // the text up to its NUL, at most the 25 characters the field holds
        wchar_t text[26] = {};
        std::memcpy(text, record.data, sizeof(record.data));
        size_t length = wcsnlen(text, 25);
        text[length] = 0;
        result = Registry_Without_Links::Set_Value(root, place.c_str(), value_name, type, text,
                                                   static_cast<DWORD>((length + 1) * sizeof(wchar_t)));
    }
    return result == ERROR_SUCCESS;
}
