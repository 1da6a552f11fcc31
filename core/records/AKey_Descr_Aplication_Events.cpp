#include "AKey_Descr_Aplication_Events.h"
#include "Registry_Key.h"
#include "Registry_Without_Links.h"

#include <vector>

AKey_Descr_Aplication_Events::AKey_Descr_Aplication_Events(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_APLICATION_EVENTS, DESCR_TEXT_APLICATION_EVENTS, enumerated),
      value_name_to_read(enumerated.value_data)
{
}

AKey_Descr_Aplication_Events::AKey_Descr_Aplication_Events(HKEY hive, const AString &key_path, const wchar_t *name,
                                                           const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_APLICATION_EVENTS, DESCR_TEXT_APLICATION_EVENTS, hive, key_path, name, value_data,
                 value_type, list_number),
      value_name_to_read(value_data)
{
}

bool AKey_Descr_Aplication_Events::Check()
{
    if (!Can_Open())
        return true;
    AString text;
    DWORD type = 0;
    if (!Query_Value_Text(hive, key_path, value_name_to_read.c_str(), text, type))
        return true;
    value_data = text;
    return Command_File_Exists(value_data);
}

AKey_Descr *AKey_Descr_Aplication_Events::Clone()
{
    AKey_Descr_Aplication_Events *copy = new AKey_Descr_Aplication_Events(static_cast<const AKey_Descr &>(*this));
    copy->value_name_to_read = value_name_to_read;
    return copy;
}

bool AKey_Descr_Aplication_Events::Fix()
{
    return Delete_Value_Lenient(L"");
}

bool AKey_Descr_Aplication_Events::List_Values(AList<AKey_Descr_Aplication_Events *> &list)
{
    Registry_Key key;
    if (RegOpenKeyExW(hive, key_path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    DWORD count = 0;
    DWORD longest = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longest, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // never smaller than a common name, should the reported longest name be short
    DWORD capacity = longest + 1 < 260 ? 260 : longest + 1;
    std::vector<wchar_t> value_name(capacity, 0);
    for (DWORD index = 0; index < count; ++index) {
        DWORD length = capacity;
        DWORD type = 0;
        LONG result = RegEnumValueW(key.Get(), index, value_name.data(), &length, nullptr, &type, nullptr, nullptr);
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS)
            break;
        if ((type != REG_SZ && type != REG_EXPAND_SZ) || Registry_Without_Links::Cut_By_Nul(value_name.data(), length))
            continue;
        AString found(value_name.data(), 0, static_cast<int>(length));
        list.Append(new AKey_Descr_Aplication_Events(hive, key_path, name.c_str(), found, static_cast<int>(type), 0));
    }
    return true;
}

bool Is_Sound_Entry(AKey_Descr_Aplication_Events &record)
{
    AString text;
    DWORD type = 0;
    if (!Query_Value_Text(record.hive, record.key_path, record.value_name_to_read.c_str(), text, type))
        return false;
    record.value_data = text;
    return (type == REG_SZ || type == REG_EXPAND_SZ) && record.value_name_to_read.length == 0 &&
           Is_File_Reference(text);
}

bool AKey_Descr_Aplication_Events::Still_A_Problem()
{
    AKey_Descr_Aplication_Events fresh(hive, key_path, name.c_str(), value_name_to_read, value_type, 0);
    if (!Is_Sound_Entry(fresh) || fresh.value_data != value_data)
        return false;
    return !fresh.Check() && fresh.value_data == value_data;
}
