/*
 * Stores problem records as numbered subkeys under HKEY_CURRENT_USER, so that a list outlives the
 * run. A caller takes a number from Next_Number, saves the record under it, and later deletes by
 * that same number: the number is the subkey's name and ties a record to its entry. Loading turns
 * each complete entry back into a record. Nothing here locks or keeps state, so a caller that
 * shares a list between threads has to guard it.
 */
#include "Problem_List_Store.h"

#include "Registry_Without_Links.h"

#include <string>
#include "AKey_Descr_Common.h"
#include "ARegistry.h"
#include "CProgramLog.h"
#include "Product_Settings.h"
#include "Registry_Key.h"

namespace {

void Log_Failure(const wchar_t *title, const std::wstring &text)
{
    if (CProgramLog *log = GetProgramLog())
        log->WriteEntry(title, text.c_str());
}

std::wstring List_Path(const wchar_t *list_key)
{
    return Product_Settings::Subkey_Path(list_key);
}

} // namespace

namespace Problem_List_Store {

bool Save_Entry(const wchar_t *list_key, const AKey_Descr *record, bool with_value_name)
{
    // The number becomes the last part of the path: a record numbered 7 goes to the subkey "7" of
    // the list key. Saving again under the same number writes over that entry.
    std::wstring entry = List_Path(list_key) + L"\\" + std::to_wstring(record->list_number);
    // every level as itself, the lists' keys made where missing: a link the user put in the
    // entry's place or on the way would lead the elevated write into a key of the machine's
    Registry_Key key;
    bool ok =
        Registry_Without_Links::Create(HKEY_CURRENT_USER, entry.c_str(), KEY_WRITE, key) == ERROR_SUCCESS;
    if (ok) {
        // in the order of the layout, up to the first value that cannot be set
        ok = WriteDwordValue(key.Get(), L"Descr_Type", static_cast<DWORD>(record->Descr_Type)) &&
             WriteDwordValue(key.Get(), L"Hive", AKey_Descr::Hive_To_Number(record->hive)) &&
             WriteTextValue(key.Get(), L"Path", record->key_path) && WriteTextValue(key.Get(), L"Name", record->name) &&
             WriteTextValue(key.Get(), L"Value", record->value_data) &&
             WriteDwordValue(key.Get(), L"Value_Type", static_cast<DWORD>(record->value_type));
        // Value_Name is written just for this type, and a record without a stored name still
        // counts as saved. A failure at any step leaves the key with the values set so far, so a
        // caller that wants no partial entry deletes it.
        if (ok && with_value_name && record->Descr_Type == DESCR_TYPE_APLICATION_EVENTS) {
            if (const AString *value_name = record->Get_Stored_Value_Name())
                ok = WriteTextValue(key.Get(), L"Value_Name", *value_name);
        }
        key.Close();
    }
    if (!ok)
        Log_Failure(L"Can't save list entry", entry);
    return ok;
}

void Load_Entries(ARegistry *registry, const wchar_t *list_key, bool with_value_name, AList<AKey_Descr *> &into)
{
    std::wstring path = List_Path(list_key);
    // Without a registry object from the caller a temporary one does the enumeration. It can go
    // before the loop, which opens each entry by its path; when the caller passed one, the delete
    // acts on null and does nothing.
    ARegistry *own = registry ? nullptr : new ARegistry(nullptr);
    ARegistry *store = registry ? registry : own;
    AList<AKey_Descr_Common *> entries(16);
    store->Enum_Subkeys(HKEY_CURRENT_USER, path.c_str(), entries);
    delete own;
    for (int i = 0; i < entries.count; ++i) {
        AKey_Descr_Common *entry = entries.items[i];
        Registry_Key key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, entry->key_path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) ==
            ERROR_SUCCESS) {
            DWORD type_code = 0, hive = 0, value_type = 0;
            AString key_path, name, value;
            // Saving sets these six values in the same order and stops at the first failure, so a
            // new entry cut short lacks at least Value_Type and makes no record here.
            if (ReadDwordValue(key.Get(), L"Descr_Type", type_code) && ReadDwordValue(key.Get(), L"Hive", hive) &&
                ReadTextValue(key.Get(), L"Path", key_path) && ReadTextValue(key.Get(), L"Name", name) &&
                ReadTextValue(key.Get(), L"Value", value) && ReadDwordValue(key.Get(), L"Value_Type", value_type)) {
                // For this type the value's name takes the place of its data, because the
                // constructor of AKey_Descr_Aplication_Events takes its value data argument as the
                // name of the value to read. An entry without Value_Name keeps what Value held.
                if (with_value_name && static_cast<int>(type_code) == DESCR_TYPE_APLICATION_EVENTS) {
                    AString value_name;
                    if (ReadTextValue(key.Get(), L"Value_Name", value_name))
                        value = value_name;
                }
                // The list number comes from the subkey's name, so that deleting the loaded record
                // later finds the same key.
                AKey_Descr *record = AKey_Descr::Create(static_cast<int>(type_code), AKey_Descr::Hive_From_Number(hive),
                                                        key_path, name.c_str(), value, static_cast<int>(value_type),
                                                        entry->name.To_Int());
                if (record)
                    into.Append(record);
            }
            key.Close();
        }
        delete entry;
    }
}

bool Delete_Entry(const wchar_t *list_key, int list_number)
{
    std::wstring path = List_Path(list_key) + L"\\" + std::to_wstring(list_number);
    // the entry as itself: a link a user put in its place goes, never the key it points to
    LONG deleted = Registry_Without_Links::Delete_Key(HKEY_CURRENT_USER, path.c_str());
    if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) {
        Log_Failure(L"Can't delete list entry", path);
        return false;
    }
    return true;
}

// Takes the maximum because records may stand in any order and removals leave gaps: 3, 7 and 5
// give 8, where a count would give 4. Only the records passed in are considered.
int Next_Number(const AList<AKey_Descr *> &records)
{
    if (records.count == 0)
        return 1;
    int largest = records.items[0]->list_number;
    for (int i = 1; i < records.count; ++i)
        if (records.items[i]->list_number > largest)
            largest = records.items[i]->list_number;
    return largest + 1;
}

} // namespace Problem_List_Store
