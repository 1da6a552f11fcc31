/*
 * Finds the string values of one registry key whose data names a missing file, and deletes just
 * those. Check collects the values through Read_String_Values, leaves only the bad ones in
 * bad_values and lists them in value_data; its true means nothing to report. Fix deletes what
 * bad_values holds, so it depends on an earlier Check or on a copied map. Still_A_Problem narrows
 * that map against a fresh check, so that a Fix after it spares data changed in the meantime.
 */
#include "AKey_Descr_App_Path.h"

#include "Registry_Without_Links.h"
#include "Registry_Names.h"
#include "Registry_Key.h"

AKey_Descr_App_Path::AKey_Descr_App_Path(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_APP_PATH, DESCR_TEXT_APP_PATH, enumerated)
{
    if (const AKey_Descr_App_Path *other = dynamic_cast<const AKey_Descr_App_Path *>(&enumerated))
        bad_values = other->bad_values;
}

AKey_Descr_App_Path::AKey_Descr_App_Path(HKEY hive, const AString &key_path, const wchar_t *name,
                                         const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_APP_PATH, DESCR_TEXT_APP_PATH, hive, key_path, name, value_data, value_type, list_number)
{
}

void AKey_Descr_App_Path::Read_String_Values(HKEY hive, const AString &key_path, AValue_Map &values)
{
    Registry_Key key;
    if (RegOpenKeyExW(hive, key_path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return;
    Registry_Names names(key.Get(), Registry_Names::Values, true);
    while (names.Next()) {
        const DWORD type = names.Type(), size = names.Size();
        // a text of more than 260 characters is no path these keys hold
        if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > 520)
            continue;
        // the data need not end with a NUL
        const wchar_t *data = reinterpret_cast<const wchar_t *>(names.Data());
        // The size is in bytes: 10 bytes without a NUL give 5 characters, and an earlier NUL ends
        // the text sooner.
        values.emplace(names.Name(), std::wstring(data, wcsnlen(data, size / sizeof(wchar_t))));
    }
}

bool AKey_Descr_App_Path::Delete_Values(HKEY hive, const AString &key_path, const AValue_Map &values)
{
    if (values.empty())
        return true;
    Registry_Key key;
    LONG opened = Registry_Without_Links::Open(hive, key_path.c_str(), KEY_SET_VALUE, key);
    if (opened == ERROR_FILE_NOT_FOUND)
        return true; // the key has gone, and its values with it
    if (opened != ERROR_SUCCESS)
        return false;
    bool removed = true;
    // One refused deletion does not stop the loop, so the other values still go; a value already
    // missing counts as removed.
    for (const auto &value : values) {
        LONG deleted = RegDeleteValueW(key.Get(), value.first.c_str());
        if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND)
            removed = false;
    }
    return removed;
}

bool AKey_Descr_App_Path::Check()
{
    if (!Can_Open())
        return true;
    Read_String_Values(hive, key_path, bad_values);
    for (auto entry = bad_values.begin(); entry != bad_values.end();) {
        const std::wstring &data = entry->second;
        // Data without a backslash, such as "tool.exe", is not judged at all, and neither is the
        // value named RegPath.
        bool bad = !data.empty() && data.find(L'\\') != std::wstring::npos && entry->first != L"RegPath" &&
                   !Command_File_Exists(AString(data.c_str()));
        if (bad)
            ++entry;
        else
            entry = bad_values.erase(entry);
    }
    if (bad_values.empty())
        return true;
    for (const auto &entry : bad_values) {
        // A default value holding C:\Apps\a.exe becomes the line "(Default)=C:\Apps\a.exe".
        AString line =
            AString(entry.first.empty() ? L"(Default)" : entry.first.c_str()) + L"=" + entry.second.c_str() + L"\r\n";
        value_data = value_data + line;
    }
    return false;
}

AKey_Descr *AKey_Descr_App_Path::Clone()
{
    // The cast picks the constructor that takes a base record, whose dynamic_cast finds this class
    // again and copies bad_values.
    return new AKey_Descr_App_Path(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Descr_App_Path::Fix()
{
    return Delete_Values(hive, key_path, bad_values);
}

bool AKey_Descr_App_Path::Still_A_Problem()
{
    AKey_Descr_App_Path fresh(hive, key_path, name.c_str(), AString(), value_type, 0);
    if (fresh.Check())
        return false;
    Keep_Unchanged(bad_values, fresh.bad_values);
    return !bad_values.empty();
}

void AKey_Descr_App_Path::Keep_Unchanged(AValue_Map &found, const AValue_Map &now)
{
    // With A=x and B=y found before and B=y and C=z bad now, only B=y stays; C is not added.
    for (auto entry = found.begin(); entry != found.end();) {
        auto same = now.find(entry->first);
        if (same != now.end() && same->second == entry->second)
            ++entry;
        else
            entry = found.erase(entry);
    }
}
