/*
 * Judges a key by the class identifier in the default value of its CLSID subkey.
 * Read_Clsid_Reference puts that identifier into value_data, Check looks for the class in two
 * places under HKEY_CLASSES_ROOT, and Fix deletes the whole key that holds the reference, not the
 * class.
 */
#include "AKey_Descr_CLSID_Ext.h"

#include "AKey_Descr.h"
#include "AKey_Descr_Common.h"
#include "Registry_Key.h"

namespace {
LONG Open_For_Reading(const AString &path)
{
    Registry_Key key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Receive());
}
} // namespace

AKey_Descr_CLSID_Ext::AKey_Descr_CLSID_Ext(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_CLSID, DESCR_TEXT_CLSID, enumerated), clsid_list(nullptr)
{
}

AKey_Descr_CLSID_Ext::AKey_Descr_CLSID_Ext(HKEY hive, const AString &key_path, const wchar_t *name,
                                           const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_CLSID, DESCR_TEXT_CLSID, hive, key_path, name, value_data, value_type, list_number),
      clsid_list(nullptr)
{
}

bool AKey_Descr_CLSID_Ext::Check()
{
    if (!Can_Open())
        return true;
    // Only "not found" in both places makes a problem; a class key that exists but refuses access
    // counts as registered.
    if (Open_For_Reading(AString(L"CLSID\\") + value_data) != ERROR_FILE_NOT_FOUND)
        return true;
    // a 32-bit class is registered only in the 32-bit view
    return Open_For_Reading(AString(L"Wow6432Node\\CLSID\\") + value_data) != ERROR_FILE_NOT_FOUND;
}

AKey_Descr *AKey_Descr_CLSID_Ext::Clone()
{
    // Going through the base type selects the constructor that resets clsid_list to null; a plain
    // copy would carry the pointer over.
    return new AKey_Descr_CLSID_Ext(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Descr_CLSID_Ext::Fix()
{
    return Delete_Key_Tree(hive, key_path.c_str());
}

bool Read_Clsid_Reference(AKey_Descr &raw)
{
    if (raw.name.length > 0 && raw.name.text[0] == L'.')
        return false;
    if (raw.name == L"CLSID" || raw.name == L"AppID")
        return false;
    AString text;
    DWORD type = 0;
    if (!Query_Value_Text(raw.hive, raw.key_path + L"\\CLSID", L"", text, type))
        return false;
    raw.value_data = text;
    raw.value_type = static_cast<int>(type);
    return true;
}

bool AKey_Descr_CLSID_Ext::Still_A_Problem()
{
    AKey_Descr_Common raw(hive, key_path, name.c_str(), AString(), 0, 0);
    // A reference that is gone or names another class is no longer the recorded problem, so Fix
    // should not act on this record.
    if (!Read_Clsid_Reference(raw) || raw.value_data != value_data)
        return false;
    AKey_Descr_CLSID_Ext fresh(hive, key_path, name.c_str(), raw.value_data, raw.value_type, 0);
    return !fresh.Check();
}
