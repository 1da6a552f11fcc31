/*
 * Judges file association keys by two different rules, chosen by the hive. Under HKEY_CLASSES_ROOT
 * a key is a problem when it is empty; under HKEY_CURRENT_USER it is judged by its two Open-with
 * subkeys and by whether the extension has a class key. The second rule can work on the open key
 * or on a read shared with another record, and both ways must give the same answer. Whatever
 * cannot be opened or queried counts as valid.
 */
#include "AKey_Descr_Extension.h"

#include "AKey_Descr.h"
#include "Registry_Key.h"

AKey_Descr_Extension::AKey_Descr_Extension(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_EXTENSION, DESCR_TEXT_EXTENSION, enumerated), clsid_list(nullptr)
{
}

AKey_Descr_Extension::AKey_Descr_Extension(HKEY hive, const AString &key_path, const wchar_t *name,
                                           const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_EXTENSION, DESCR_TEXT_EXTENSION, hive, key_path, name, value_data, value_type, list_number),
      clsid_list(nullptr)
{
}

AKey_Descr *AKey_Descr_Extension::Clone()
{
    return new AKey_Descr_Extension(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Descr_Extension::Check()
{
    // Moving the pointer out empties the member, so this record lets go of the shared read when
    // Check returns; a second Check reads the key itself.
    std::shared_ptr<Extension_Key_Read> shared = std::move(shared_read);
    bool file_exts = hive == HKEY_CURRENT_USER;
    // the Explorer record read the key already
    if (file_exts && shared && shared->done && shared->whole)
        return Judge_File_Exts_Read(*shared);
    // the key that passed the access test is the one the check reads
    const Registry_Key key = Open_Full_Access();
    if (!key)
        return true;
    bool valid = true;
    if (hive == HKEY_CLASSES_ROOT) {
        valid = Check_Class_Key(key.Get());
    } else if (file_exts) {
        // The first of the two sharing records to get here does the read, and the other can then
        // judge without opening the key.
        if (shared && !shared->done)
            shared->Read(key.Get());
        // A read that is not whole proves nothing, so the subkeys are then opened directly.
        valid = shared && shared->whole ? Judge_File_Exts_Read(*shared) : Check_File_Exts_Key(key.Get());
    }
    return valid;
}

bool AKey_Descr_Extension::Check_Class_Key(HKEY key)
{
    DWORD subkeys = 0;
    DWORD values = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return true;
    if (subkeys != 0 || values != 0)
        return true;
    AString text;
    DWORD type = 0;
    // Only a key with no subkeys and no values gets this far; it passes just when its default
    // value can still be read as REG_SZ.
    return Query_Open_Value_Text(key, L"", text, type) && type == REG_SZ;
}

bool AKey_Descr_Extension::Check_File_Exts_Key(HKEY key)
{
    Registry_Key list, progids;
    // Both subkeys must open: if either is missing or refused, the key is left alone.
    bool opened = RegOpenKeyExW(key, L"OpenWithList", 0, KEY_ALL_ACCESS, list.Receive()) == ERROR_SUCCESS &&
                  RegOpenKeyExW(key, L"OpenWithProgids", 0, KEY_ALL_ACCESS, progids.Receive()) == ERROR_SUCCESS;
    DWORD list_values = 0;
    DWORD progid_values = 0;
    bool queried = opened &&
                   RegQueryInfoKeyW(list.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &list_values,
                                    nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                   RegQueryInfoKeyW(progids.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &progid_values,
                                    nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    list.Close();
    progids.Close();
    if (!queried)
        return true;
    // Two empty subkeys hold no choice worth keeping, so this is a problem even when the class key
    // exists.
    if (list_values == 0 && progid_values == 0)
        return false;
    return Class_Key_May_Exist();
}

bool AKey_Descr_Extension::Judge_File_Exts_Read(const Extension_Key_Read &read)
{
    // the subkeys as opening them by name would find them
    const Extension_Key_Read::Subkey *list = read.Find(L"OpenWithList");
    const Extension_Key_Read::Subkey *progids = read.Find(L"OpenWithProgids");
    // The null tests come first because the later ones read through the pointers.
    if (!list || !progids || !list->opened || !progids->opened || !list->queried || !progids->queried)
        return true;
    if (list->values == 0 && progids->values == 0)
        return false;
    return Class_Key_May_Exist();
}

bool AKey_Descr_Extension::Class_Key_May_Exist()
{
    int slash = -1;
    // A path ending in "\FileExts\.abc" gives ".abc"; a path without a backslash is used whole.
    AString extension = key_path.Find_Last(slash, L'\\') ? AString(key_path.c_str() + slash + 1) : key_path;
    // Reading is all this needs, and only a missing class key counts: a key we may not
    // open must never cost the user the Open-with choices kept here.
    Registry_Key class_key;
    LONG result = RegOpenKeyExW(HKEY_CLASSES_ROOT, extension.c_str(), 0, KEY_READ, class_key.Receive());
    return result != ERROR_FILE_NOT_FOUND;
}

bool AKey_Descr_Extension::Fix()
{
    return Delete_Key_Tree(hive, key_path.c_str());
}

bool Not_Wildcard(const AKey_Descr &raw)
{
    return !(raw.name.length > 0 && raw.name.text[0] == L'*');
}

bool AKey_Descr_Extension::Still_A_Problem()
{
    // The new record has no shared read, so this check looks at the registry as it is now.
    AKey_Descr_Extension fresh(hive, key_path, name.c_str(), value_data, value_type, 0);
    return !fresh.Check();
}
