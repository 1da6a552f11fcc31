/*
 * Helpers for working with stored backups: they read the entries below the Backups key and test
 * folders, hive files and error codes. They keep no state; a caller passes in the open key, takes
 * names from Entry_Names and hands each to Read_Entry.
 */
#include "AsCore_Backups_Shared.h"

#include <cwctype>
#include <string>
#include <vector>
#include "ARegistry.h"
#include "CProgramLog.h"
#include "Hive_Table.h"
#include "Folder_Path.h"
#include "Product_Settings.h"
#include "Registry_Key.h"
#include "Registry_Names.h"

namespace Backups_Shared {

std::wstring Backups_Key_Path()
{
    return Product_Settings::Subkey_Path(Product_Settings::Backups);
}

bool Read_Entry(HKEY backups, const wchar_t *name, Stored_Entry &entry)
{
    Registry_Key key;
    if (RegOpenKeyExW(backups, name, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    // A Path of another type, such as REG_EXPAND_SZ, counts as absent, so check has_path before
    // using path.
    entry.has_path = ReadTextValue(key.Get(), L"Path", entry.path, &type) && type == REG_SZ;
    entry.has_date = ReadDwordValue(key.Get(), L"Date", entry.date);
    entry.has_params = ReadDwordValue(key.Get(), L"Params", entry.params);
    return true;
}

std::vector<std::wstring> Entry_Names(HKEY backups)
{
    std::vector<std::wstring> names;
    // an entry that cannot be read is passed over, the next one follows
    Registry_Names entries(backups, Registry_Names::Subkeys);
    while (entries.Next_Readable())
        names.push_back(entries.Name());
    return names;
}

bool Same_Folder(const AString &a, const AString &b)
{
    std::wstring left = a.c_str(), right = b.c_str();
    // "C:\Data\" and "C:\Data" both end as "C:\Data"; a root "C:\" becomes "C:".
    while (!left.empty() && left.back() == L'\\')
        left.pop_back();
    while (!right.empty() && right.back() == L'\\')
        right.pop_back();
    // An empty left path, or one of backslashes alone, matches nothing, not even another empty
    // one.
    return !left.empty() && Folder_Path::Same(left, right);
}

bool Holds_Hive_File(const AString &folder, int mask)
{
    for (const Hive_Table::Row &hive : Hive_Table::Files()) {
        // The mask is tested first, so a mask of 0 gives false without touching the disk.
        if ((mask & hive.bit) && AString(folder + L"\\" + hive.file).File_Exists())
            return true;
    }
    return false;
}

std::vector<std::wstring> Files_Of_Mask(int mask)
{
    std::vector<std::wstring> names;
    for (const Hive_Table::Row &hive : Hive_Table::Files()) {
        if (mask & hive.bit)
            names.push_back(hive.file);
    }
    return names;
}

std::wstring Upper(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

bool Held_Elsewhere(DWORD error)
{
    // ERROR_ACCESS_DENIED gives false here: it speaks of rights, not of a file in use.
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

void Log(const wchar_t *title, const AString &text)
{
    GetProgramLog()->WriteEntry(title, text.c_str());
}

}
