/*
 * Checks the entries of a most-recently-used list, where each character of the MRUList text is the
 * name of a value holding a file. Read_Mru_Order puts that text into value_data, Check gathers the
 * letters whose files are gone into bad_letters, and Fix deletes the values with those names.
 * Still_A_Problem narrows bad_letters, so what it leaves there is what a following Fix removes.
 */
#include "AKey_Mru_List.h"

#include "Registry_Key.h"
#include "Registry_Without_Links.h"

AKey_Mru_List::AKey_Mru_List(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_MRU_LIST, DESCR_TEXT_MRU_LIST, enumerated)
{
}

AKey_Mru_List::AKey_Mru_List(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                             int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_MRU_LIST, DESCR_TEXT_MRU_LIST, hive, key_path, name, value_data, value_type, list_number)
{
}

bool AKey_Mru_List::Check()
{
    if (!Can_Open())
        return true;
    // For "cab" the values c, a and b are read in turn; if just a's file is gone, bad_letters
    // becomes "a". A letter whose value cannot be read is skipped. Letters are appended, so
    // bad_letters has to be empty at the start.
    for (int i = 0; i < value_data.length; ++i) {
        wchar_t letter[2] = {value_data.text[i], 0};
        AString text;
        DWORD type = 0;
        if (Query_Value_Text(hive, key_path, letter, text, type) && !Command_File_Exists(text))
            bad_letters = bad_letters + letter;
    }
    return bad_letters.length == 0;
}

AKey_Descr *AKey_Mru_List::Clone()
{
    AKey_Mru_List *copy = new AKey_Mru_List(static_cast<const AKey_Descr &>(*this));
    copy->bad_letters = bad_letters;
    return copy;
}

bool AKey_Mru_List::Fix()
{
    // true when what had to go is gone: a key that has gone holds none of the letters
    Registry_Key key;
    LONG opened = Registry_Without_Links::Open(hive, key_path.c_str(), KEY_SET_VALUE, key);
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    bool removed = true;
    for (int i = 0; i < bad_letters.length; ++i) {
        wchar_t letter[2] = {bad_letters.text[i], 0};
        LONG deleted = RegDeleteValueW(key.Get(), letter);
        // A value that is already gone counts as removed, and a failure does not stop the
        // remaining deletions.
        if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND)
            removed = false;
    }
    return removed;
}

bool Read_Mru_Order(AKey_Descr &raw)
{
    AString text;
    DWORD type = 0;
    if (!Query_Value_Text(raw.hive, raw.key_path, L"MRUList", text, type))
        return false;
    // Stored before the type is tested, so the record is filled even when the result is false.
    raw.value_data = text;
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

bool AKey_Mru_List::Still_A_Problem()
{
    AString order;
    DWORD type = 0;
    // A changed order may mean that a letter now stands for another file, so the old findings are
    // dropped.
    if (!Query_Value_Text(hive, key_path, L"MRUList", order, type) || order != value_data)
        return false;
    AKey_Mru_List fresh(hive, key_path, name.c_str(), order, value_type, 0);
    if (fresh.Check())
        return false;
    AString still;
    // Keeps the letters found bad both times: "abd" then and "bde" now leave "bd".
    for (int i = 0; i < bad_letters.length; ++i) {
        for (int j = 0; j < fresh.bad_letters.length; ++j) {
            if (fresh.bad_letters.text[j] == bad_letters.text[i]) {
                wchar_t letter[2] = {bad_letters.text[i], 0};
                still = still + letter;
                break;
            }
        }
    }
    bad_letters = still;
    return bad_letters.length > 0;
}
