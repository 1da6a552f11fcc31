/*
 * Checks registry values that hold a command and reports a problem when the command's file does
 * not exist. A record starts with a value's name in value_data; Check reads that value and puts
 * its text there, while value_name_to_read keeps the name for later reads. List_Values makes such
 * records from a key's string values.
 */
#include "AKey_Descr_Aplication_Events.h"
#include "Registry_Key.h"
#include "Registry_Names.h"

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
    // A key that cannot be opened, or a value that cannot be read, returns true and so is no
    // problem.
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
    // The constructor took value_data as the name, but after a check that holds the value's text,
    // so the real name is put back.
    copy->value_name_to_read = value_name_to_read;
    return copy;
}

bool AKey_Descr_Aplication_Events::Fix()
{
    return Delete_Value_Lenient(L"");
}

// Appends one unchecked record per string value, which the caller then owns; false means the key
// could not be opened or listed.
bool AKey_Descr_Aplication_Events::List_Values(AList<AKey_Descr_Aplication_Events *> &list)
{
    Registry_Key key;
    if (RegOpenKeyExW(hive, key_path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    Registry_Names values(key.Get(), Registry_Names::Values);
    if (values.Error() != ERROR_SUCCESS)
        return false;
    while (values.Next()) {
        const DWORD type = values.Type();
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            continue;
        AString found(values.Name().data(), 0, static_cast<int>(values.Name().size()));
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
    // Set even when the answer turns out false, so the caller can compare the text just read.
    record.value_data = text;
    return (type == REG_SZ || type == REG_EXPAND_SZ) && record.value_name_to_read.length == 0 &&
           Is_File_Reference(text);
}

bool AKey_Descr_Aplication_Events::Still_A_Problem()
{
    AKey_Descr_Aplication_Events fresh(hive, key_path, name.c_str(), value_name_to_read, value_type, 0);
    // Text that differs from what the record holds means the value has changed since, and the old
    // finding no longer applies.
    if (!Is_Sound_Entry(fresh) || fresh.value_data != value_data)
        return false;
    // Check reads the value again, so the text is compared once more in case it changed between
    // the two reads.
    return !fresh.Check() && fresh.value_data == value_data;
}
