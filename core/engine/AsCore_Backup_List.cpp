// The Backups list of AsCore: the entries of the product key's Backups key, read, written,
// given back on a cancel, and noted at the first start of this version.

#include "AsCore.h"

#include <shlwapi.h>
#include <string>
#include <vector>
#include "ABackup_Descr.h"
#include "ABackup_Digests.h"
#include "ARegistry.h"
#include "Hive_Table.h"
#include "Registry_Key.h"
#include "Registry_Without_Links.h"
#include "AsCore_Backups_Shared.h"

using namespace Backups_Shared;

namespace {
// MM.DD.YYYY,HH:MM:SS
AString Seconds_Name(const ADate_Time &date)
{
    wchar_t buffer[32];
    date.Date_Time_To_Text(buffer, 32);
    return AString(buffer);
}

// MM.DD.YYYY,HH:MM
AString Minute_Name(const ADate_Time &date)
{
    AString full = Seconds_Name(date);
    return full.Sub_String(0, full.length - 3);
}

// An entry of another backup whose folder is still there: writing over it would lose it.
bool Held_By_Other_Backup(HKEY backups, const AString &name, const AString &path)
{
    Stored_Entry entry;
    if (!Read_Entry(backups, name.c_str(), entry) || !entry.has_path)
        return false;
    return !entry.path.Equals_No_Case(path) && PathFileExistsW(entry.path.c_str());
}

bool Any_Hive_File(const AString &folder)
{
    for (const Hive_Table::Row &hive : Hive_Table::Hives()) {
        if (AString(folder + L"\\" + hive.file).File_Exists())
            return true;
    }
    return false;
}
}

bool AsCore::Load_Backups(AList<ABackup_Descr *> &list)
{
    for (int i = 0; i < list.count; ++i)
        delete list.items[i];
    list.Clear();
    Registry_Key backups;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), 0, KEY_READ, backups.Receive()) != ERROR_SUCCESS)
        return false;
    for (const std::wstring &name : Entry_Names(backups.Get())) {
        Stored_Entry entry;
        if (!Read_Entry(backups.Get(), name.c_str(), entry) || !entry.has_path || !entry.has_date || !entry.has_params)
            continue;
        if (!PathFileExistsW(entry.path.c_str()))
            continue;
        ABackup_Descr *record = new ABackup_Descr(entry.path, entry.date, entry.params, language);
        record->entry_name = name.c_str();
        list.Append(record);
    }
    backups.Close();

    // oldest first; equal dates keep their order
    for (int position = 0; position < list.count; ++position) {
        int earliest = position;
        for (int other = position + 1; other < list.count; ++other) {
            if (list.items[other]->Get_Date().Is_Before(list.items[earliest]->Get_Date()))
                earliest = other;
        }
        if (earliest != position) {
            ABackup_Descr *swap = list.items[position];
            list.items[position] = list.items[earliest];
            list.items[earliest] = swap;
        }
    }
    return true;
}

void AsCore::Forget_Remembered_Backup()
{
    delete remembered_backup;
    remembered_backup = nullptr;
    remembered_params = 0;
}

void AsCore::Remember_Backup_Entry(const AString &entry_name, HKEY backups)
{
    Forget_Remembered_Backup();
    Stored_Entry entry;
    if (!Read_Entry(backups, entry_name.c_str(), entry) || !entry.has_path || !entry.has_date || !entry.has_params)
        return;
    remembered_backup = new ABackup_Descr(entry.path, entry.date, entry.params, language);
    remembered_backup->entry_name = entry_name;
    remembered_params = entry.params;
}

namespace {
// Two backups never share an entry: a minute held by another backup gives the name with the
// seconds. Only when that is held too is the older entry overwritten (and remembered, so that
// a cancel can write it back).
AString Choose_Entry_Name(HKEY backups, const AString &path, const ADate_Time &date)
{
    AString name = Minute_Name(date);
    if (backups && Held_By_Other_Backup(backups, name, path)) {
        AString with_seconds = Seconds_Name(date);
        if (!Held_By_Other_Backup(backups, with_seconds, path))
            name = with_seconds;
    }
    return name;
}
}

AString AsCore::Entry_Name_For(const AString &path, const ADate_Time &date) const
{
    Registry_Key backups;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), 0, KEY_READ, backups.Receive()) != ERROR_SUCCESS)
        return Choose_Entry_Name(nullptr, path, date);
    return Choose_Entry_Name(backups.Get(), path, date);
}

bool AsCore::Add_Backup_Entry(const AString &path, const ADate_Time &date, int kind, int scope, const AString *given)
{
    // every level as itself: a link the user put on the way, or in the entry's place, would
    // lead the elevated write into a key of the machine's
    Registry_Key backups;
    if (Registry_Without_Links::Create(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), KEY_ALL_ACCESS,
                                       backups) != ERROR_SUCCESS)
        return false;

    // the name the backup's record was sealed for, when it was: under any other the restore
    // of its entry is refused
    const AString name = given && given->length ? *given : Choose_Entry_Name(backups.Get(), path, date);
    Remember_Backup_Entry(name, backups.Get());

    bool written = false;
    Registry_Key entry;
    if (Registry_Without_Links::Create(backups.Get(), name.c_str(), KEY_ALL_ACCESS, entry) ==
        ERROR_SUCCESS) {
        // on the disk before a repair relies on it, as the backup's file is
        written =
            WriteDwordValue(entry.Get(), L"Date", date.Get_Value()) &&
            WriteDwordValue(entry.Get(), L"Params", static_cast<DWORD>(kind) * 65536u + static_cast<DWORD>(scope)) &&
            WriteTextValue(entry.Get(), L"Path", path) && RegFlushKey(entry.Get()) == ERROR_SUCCESS;
        entry.Close();
    }
    backups.Close();
    if (written)
        target_path = path;
    return written;
}

bool AsCore::Delete_Backup()
{
    // only the backup of the last job, when it was a backup that did not complete, and
    // never while a job runs
    if (job != 0 || !backup_undoable || cancellable_folder.length == 0)
        return false;
    backup_undoable = false;
    AString folder = cancellable_folder;
    cancellable_folder = L"";
    Discard_Backup(folder, Files_Of_Mask(HIVE_BITS_FULL));

    // the Backups key and its entries as themselves, as when they were written
    Registry_Key backups;
    if (Registry_Without_Links::Open(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), KEY_ALL_ACCESS,
                                     backups) == ERROR_SUCCESS) {
        bool files_left = Any_Hive_File(folder);
        for (const std::wstring &name : Entry_Names(backups.Get())) {
            Stored_Entry entry;
            if (!Read_Entry(backups.Get(), name.c_str(), entry) || !entry.has_path || !Same_Folder(entry.path, folder))
                continue;
            if (remembered_backup && remembered_backup->entry_name == name.c_str() &&
                !Same_Folder(remembered_backup->Get_Path(), folder)) {
                // the entry of the older backup that this one had overwritten
                Registry_Key key;
                if (Registry_Without_Links::Open(backups.Get(), name.c_str(), KEY_SET_VALUE, key) ==
                    ERROR_SUCCESS) {
                    WriteTextValue(key.Get(), L"Path", remembered_backup->Get_Path());
                    WriteDwordValue(key.Get(), L"Params", remembered_params);
                    WriteDwordValue(key.Get(), L"Date", remembered_backup->Get_Date().Get_Value());
                }
            } else if (!files_left) {
                // an entry that is a link goes as itself, never the key it points to
                Registry_Without_Links::Delete_Key(HKEY_CURRENT_USER, (Backups_Key_Path() + L"\\" + name).c_str());
            }
        }
        backups.Close();
    }
    Forget_Remembered_Backup();
    return true;
}

void AsCore::Note_Earlier_Backups() const
{
    std::vector<std::wstring> earlier;
    Registry_Key backups;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), 0, KEY_READ, backups.Receive()) == ERROR_SUCCESS) {
        for (const std::wstring &name : Entry_Names(backups.Get())) {
            Stored_Entry entry;
            AString full;
            ABackup_Digests::Files files;
            if (Read_Entry(backups.Get(), name.c_str(), entry) && entry.has_path &&
                Is_Restorable_Folder(entry.path, full) &&
                ABackup_Digests::Read(full.c_str(), files) == ABackup_Digests::Found::None)
                earlier.push_back(full.c_str());
        }
        backups.Close();
    }
    ABackup_Digests::Note_Earlier(earlier);
}
