// A listed backup resolved once for a restore, the questions AsCore answers of it before the
// restore starts, the start itself, and the "Restore Under Way" record that lets the next
// start offer a restore broken off.

#include "AsCore.h"

#include <cwchar>
#include <string>
#include "ABackup_Digests.h"
#include "Hive_Table.h"
#include "Product_Settings.h"
#include "Registry_Key.h"
#include "AsCore_Backups_Shared.h"

using namespace Backups_Shared;

namespace {
const wchar_t Restore_Record_Start[] = L"restore of ";
const wchar_t Restore_Record_Hives[] = L", hives ";
// the name of the backup's digest record (ABackup_Digests::Name_Of its folder)
const wchar_t Restore_Record_Digests[] = L", record ";

// A Backups entry name as the list gives it (hyphens for its colons), at most 255 characters.
AString Restore_Entry_Name(const AString &name)
{
    AString entry_name = name.length > 255 ? name.Sub_String(0, 255) : name;
    entry_name.Replace_Char(L'-', L':');
    return entry_name;
}
}

Restorable_Backup AsCore::Resolve_Backup(const AString &name) const
{
    Restorable_Backup backup;
    backup.entry_name = Restore_Entry_Name(name);
    // the entry name is the one key of a backup
    Registry_Key backups;
    Stored_Entry entry;
    if (backup.entry_name.length == 0 ||
        RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), 0, KEY_READ, backups.Receive()) != ERROR_SUCCESS ||
        !Read_Entry(backups.Get(), backup.entry_name.c_str(), entry) || !entry.has_path)
        return backup;
    backups.Close();
    backup.listed = true;
    backup.folder = entry.path;
    backup.entry_date = entry.date;
    backup.has_entry_date = entry.has_date;
    if (!Is_Restorable_Folder(backup.folder, backup.full))
        return backup;
    backup.record = ABackup_Digests::Read(backup.full.c_str(), backup.files, &backup.sealed, &backup.sealed_for);
    backup.earlier = ABackup_Digests::Is_Earlier(backup.full.c_str());
    return backup;
}

int AsCore::Restore_Refusal(const Restorable_Backup &backup, int mask) const
{
    const wchar_t *words = nullptr;
    return Restore_Refusal(backup, mask, words);
}

int AsCore::Restore_Refusal(const Restorable_Backup &backup, int mask, const wchar_t *&words) const
{
    if (!backup.listed) {
        words = L"No backup entry: ";
        return JOB_STEP_RESTORE_SOURCE;
    }
    // the folder as it stands now: the user's questions came between its reading and this
    AString full;
    if (backup.full.length == 0 || !Is_Restorable_Folder(backup.folder, full)) {
        words = L"Refused backup folder: ";
        // a folder is there, so the user is told it was refused, not that it is gone
        const DWORD attributes = GetFileAttributesW(backup.folder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? JOB_STEP_FOLDER_REFUSED
                   : JOB_STEP_RESTORE_SOURCE;
    }
    // the entry leads to a backup sealed for another entry: never that one told as this one
    if (backup.Of_Another_Entry()) {
        words = L"The backup's record names another entry than the one chosen, nothing imported: ";
        return JOB_STEP_RESTORE_OTHER_ENTRY;
    }
    if (!Holds_Hive_File(backup.full, mask)) {
        words = L"No hive file to restore: ";
        return JOB_STEP_RESTORE_SOURCE;
    }
    return 0;
}

bool AsCore::Start_Restore(const AString &name, int mask, const void *owner, bool unverified_confirmed)
{
    return Start_Restore(Resolve_Backup(name), mask, owner, unverified_confirmed);
}

bool AsCore::Start_Restore(const Restorable_Backup &backup, int mask, const void *owner, bool unverified_confirmed)
{
    if (job != 0)
        return false;
    const wchar_t *words = nullptr;
    if (const int refusal = Restore_Refusal(backup, mask, words)) {
        Log(L"Restore", AString(words) + (backup.folder.length ? backup.folder : backup.entry_name));
        Post(WM_ENGINE_JOB_ABORTED, 0, Job_End_Param(JOB_OUTCOME_FAILED, refusal));
        return false;
    }
    if (!Claim_Job(ENGINE_OP_RESTORE, owner))
        return false;
    // the folder checked, never the entry read again
    target_path = backup.full;
    hive_mask = mask;
    restore_confirmed = unverified_confirmed;
    restore_entry = backup.entry_name;
    restore_entry_date = backup.entry_date;
    restore_has_entry_date = backup.has_entry_date;
    restore_left_out = 0;
    return Start_Worker();
}

bool AsCore::Read_Interrupted_Restore(AString &entry_name, int &mask, Restorable_Backup *backup) const
{
    // any program of the user writes the user's product key: only the machine's one counts
    Registry_Key product;
    std::wstring text;
    if (Product_Settings::Open_Machine(KEY_QUERY_VALUE, Product_Settings::Missing_Key::Leave, product) !=
            ERROR_SUCCESS ||
        !Product_Settings::Read_Text(product.Get(), Product_Settings::Restore_Under_Way, text))
        return false;
    product.Close();
    const std::wstring start = Restore_Record_Start;
    const size_t record = text.rfind(Restore_Record_Digests);
    const size_t hives = text.rfind(Restore_Record_Hives, record);
    if (text.compare(0, start.size(), start) != 0 || record == std::wstring::npos || hives == std::wstring::npos ||
        hives <= start.size())
        return false;
    const size_t digits_at = hives + wcslen(Restore_Record_Hives);
    const std::wstring digits = text.substr(digits_at, record - digits_at);
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    const AString entry = text.substr(start.size(), hives - start.size()).c_str();
    const int read_mask = std::stoi(digits);
    if (read_mask <= 0 || read_mask > HIVE_BITS_ANY)
        return false;
    // tied to the backup it was written for: the entry (the user's) still leads to that
    // folder, and the folder's own record is there
    const Restorable_Backup resolved = Resolve_Backup(entry);
    if (resolved.full.length == 0 ||
        text.substr(record + wcslen(Restore_Record_Digests)) != ABackup_Digests::Name_Of(resolved.full.c_str()) ||
        (resolved.record != ABackup_Digests::Found::Recorded && !resolved.earlier))
        return false;
    if (backup)
        *backup = resolved;
    entry_name = entry;
    mask = read_mask;
    return true;
}

void AsCore::Forget_Interrupted_Restore()
{
    Registry_Key product;
    if (Product_Settings::Open_Machine(KEY_SET_VALUE, Product_Settings::Missing_Key::Leave, product) ==
        ERROR_SUCCESS) {
        Product_Settings::Delete_Value(product.Get(), Product_Settings::Restore_Under_Way);
        RegFlushKey(product.Get());
    }
    // an earlier version's, never offered: it goes with the one that is
    Product_Settings::Delete_Value(Product_Settings::Restore_Under_Way);
}

bool AsCore::Record_Restore_Under_Way()
{
    Registry_Key product;
    restore_record_error =
        Product_Settings::Open_Machine(KEY_SET_VALUE, Product_Settings::Missing_Key::Make, product);
    if (restore_record_error != ERROR_SUCCESS)
        return false;
    // stored without a terminator, as the engine writes its texts
    const std::wstring record = std::wstring(Restore_Record_Start) + restore_entry.c_str() + Restore_Record_Hives +
                                std::to_wstring(hive_mask) + Restore_Record_Digests +
                                ABackup_Digests::Name_Of(target_path.c_str());
    restore_record_error = Product_Settings::Write_Text(product.Get(), Product_Settings::Restore_Under_Way,
                                                        record.c_str(), record.size());
    if (restore_record_error == ERROR_SUCCESS)
        restore_record_error = RegFlushKey(product.Get());
    product.Close();
    if (restore_record_error != ERROR_SUCCESS)
        return false;
    // read back as the next start reads it: only a record that start would find counts
    AString entry;
    int mask = 0;
    if (Read_Interrupted_Restore(entry, mask) && entry == restore_entry && mask == hive_mask)
        return true;
    restore_record_error = ERROR_INVALID_DATA;
    return false;
}

int AsCore::Unrecorded_Hives(const Restorable_Backup &backup, int mask) const
{
    if (backup.full.length == 0 || backup.record != ABackup_Digests::Found::Recorded || backup.sealed)
        return 0;
    int unrecorded = 0;
    for (const Hive_Table::Row &hive : Hive_Table::Files()) {
        if ((mask & hive.bit) && !backup.files.count(Upper(hive.file)) &&
            AString(backup.full + L"\\" + hive.file).File_Exists())
            unrecorded |= hive.bit;
    }
    return unrecorded;
}
