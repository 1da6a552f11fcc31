// The start's sweep of AsCore: backup folders without an entry listed again when they are
// whole by their record, removed when they are no backup.

#include "AsCore.h"

#include <cwchar>
#include <string>
#include <vector>
#include "ABackup_Descr.h"
#include "ABackup_Digests.h"
#include "File_Digest.h"
#include "Hive_Table.h"
#include "Kernel_Handle.h"
#include "Protected_Folder.h"
#include "Registry_Key.h"
#include "AsCore_Backups_Shared.h"

using namespace Backups_Shared;

namespace {
enum class Recorded_State { Whole, Cut, Partial, No_Hive, Unreadable };

// Whether every file the folder's digest record names is there with the bytes it had when
// the backup was sealed; mask gets the bits of the files.
Recorded_State Check_Recorded_Files(const AString &folder, const ABackup_Digests::Files &files, bool sealed,
                                    int &mask)
{
    const Hive_Table::Rows hives = Hive_Table::Files();
    mask = 0;
    for (const auto &recorded : files) {
        const std::wstring path = std::wstring(folder.c_str()) + L"\\" + recorded.first;
        Kernel_Handle held(Protected_Folder::Open_Held_File(path));
        File_Digest::Digest digest{};
        // a file there that cannot be read now (another program holds it) may well be whole
        if (!held && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return Recorded_State::Unreadable;
        if (!held || !File_Digest::Sha256(held.Get(), digest) || digest != recorded.second)
            return Recorded_State::Partial;
        for (const auto &hive : hives)
            if (_wcsicmp(hive.file, recorded.first.c_str()) == 0)
                mask |= hive.bit;
    }
    if (mask == 0)
        return Recorded_State::No_Hive;
    // a record an earlier version was writing when it was ended: the files it names are
    // whole, those it never came to are the backup's too, only not checked
    if (!sealed) {
        const int recorded = mask;
        for (const auto &hive : hives)
            if (!(mask & hive.bit) && AString(folder + L"\\" + hive.file).File_Exists())
                mask |= hive.bit;
        if (mask != recorded)
            return Recorded_State::Cut;
    }
    return Recorded_State::Whole;
}

// The moment in the folder's name ("MM.DD.YYYY,HH-MM-SS", as Create_Backup_Folder names it),
// else the time its files were last written.
ADate_Time Folder_Date(const WIN32_FIND_DATAW &found)
{
    SYSTEMTIME time = {};
    unsigned month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (swscanf(found.cFileName, L"%2u.%2u.%4u,%2u-%2u-%2u", &month, &day, &year, &hour, &minute, &second) == 6 &&
        month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 2007 && year < 2071 && hour < 24 &&
        minute < 60 && second < 60) {
        time.wYear = static_cast<WORD>(year);
        time.wMonth = static_cast<WORD>(month);
        time.wDay = static_cast<WORD>(day);
        time.wHour = static_cast<WORD>(hour);
        time.wMinute = static_cast<WORD>(minute);
        time.wSecond = static_cast<WORD>(second);
        return ADate_Time(time);
    }
    FILETIME local = {};
    if (FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &time))
        return ADate_Time(time);
    return ADate_Time::Now();
}
}

bool AsCore::List_Again(const AString &folder, const ADate_Time &date, int mask,
                        const ABackup_Digests::Sealed_For &sealed_for)
{
    const bool automatic = (mask & HIVE_BIT_AUTOMATIC) != 0;
    const int kind = automatic ? BACKUP_KIND_AUTOMATIC : BACKUP_KIND_MANUAL;
    const int scope = automatic || (mask & HIVE_BITS_FULL) != HIVE_BITS_FULL ? BACKUP_SCOPE_CUSTOM : BACKUP_SCOPE_FULL;
    if (!sealed_for.known)
        return Add_Backup_Entry(folder, date, kind, scope);
    // under the entry its record was sealed for, and no other (its restore would be refused),
    // never over the entry of another backup that is still there
    const AString name = sealed_for.entry.c_str();
    Registry_Key backups;
    Stored_Entry entry;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), 0, KEY_READ, backups.Receive()) == ERROR_SUCCESS &&
        Read_Entry(backups.Get(), name.c_str(), entry) && entry.has_path && !Same_Folder(entry.path, folder) &&
        GetFileAttributesW(entry.path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        Log(L"Backup", AString(L"The entry a backup was made with leads to another folder, it is kept unlisted (") +
                           name + L"): " + folder);
        return false;
    }
    backups.Close();
    return Add_Backup_Entry(folder, ADate_Time(sealed_for.date), kind, scope, &name);
}

void AsCore::List_Earlier_Again(const AString &folder, const ADate_Time &date)
{
    // no record tells its hives: the files there do, each checked again by the user's yes
    int mask = 0;
    for (const Hive_Table::Row &hive : Hive_Table::Files())
        if (Holds_Hive_File(folder, hive.bit))
            mask |= hive.bit;
    if (mask != 0 && List_Again(folder, date, mask))
        Log(L"Backup", AString(L"An earlier version's backup that was not listed is listed again: ") + folder);
    else
        Log(L"Backup", AString(L"An earlier version's backup that is not listed is kept: ") + folder);
}

int AsCore::Remove_Left_Over_Backups()
{
    if (job != 0)
        return 0;
    std::vector<AString> listed;
    Registry_Key backups;
    LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, Backups_Key_Path().c_str(), 0, KEY_READ, backups.Receive());
    if (opened == ERROR_SUCCESS) {
        for (const std::wstring &name : Entry_Names(backups.Get())) {
            Stored_Entry entry;
            if (Read_Entry(backups.Get(), name.c_str(), entry) && entry.has_path)
                listed.push_back(entry.path);
        }
        backups.Close();
    } else if (opened != ERROR_FILE_NOT_FOUND) {
        return 0; // without the list nothing can be told left over
    }
    const AString root = Get_Backups_Folder();
    std::vector<AString> left_over;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((std::wstring(root.c_str()) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || wcscmp(found.cFileName, L".") == 0 ||
            wcscmp(found.cFileName, L"..") == 0)
            continue;
        AString folder = root + L"\\" + found.cFileName;
        bool kept = false;
        for (const AString &path : listed)
            kept = kept || Same_Folder(path, folder);
        if (kept)
            continue;
        ABackup_Digests::Files files;
        bool sealed = false;
        ABackup_Digests::Sealed_For sealed_for;
        const ABackup_Digests::Found record = ABackup_Digests::Read(folder.c_str(), files, &sealed, &sealed_for);
        if (record == ABackup_Digests::Found::None) {
            // an earlier version's backup has no record by nature: the machine's list keeps it
            if (ABackup_Digests::Is_Earlier(folder.c_str()))
                List_Earlier_Again(folder, Folder_Date(found));
            else
                left_over.push_back(folder);
            continue;
        }
        if (record != ABackup_Digests::Found::Recorded)
            continue;
        // The registry went back (a lost flush, a rollback, a restored profile) or the
        // program ended between the record and the entry: a backup whole by its record is
        // the user's and is listed again; one that is not is no backup.
        int mask = 0;
        const Recorded_State state = Check_Recorded_Files(folder, files, sealed, mask);
        switch (state) {
        case Recorded_State::Cut:
        case Recorded_State::Whole: {
            if (List_Again(folder, Folder_Date(found), mask, sealed_for)) {
                // one whose record was cut restores what the record holds, and asks for the rest
                Log(L"Backup", AString(state == Recorded_State::Cut
                                           ? L"A backup whose record was cut is listed again, to check: "
                                           : L"A whole backup that was not listed is listed again: ") +
                                   folder);
            } else {
                Log(L"Backup", AString(L"A whole backup that was not listed could not be listed again: ") + folder);
            }
            break;
        }
        case Recorded_State::Partial:
            Log(L"Backup", AString(L"A backup whose files are not the ones it recorded is removed: ") + folder);
            left_over.push_back(folder);
            break;
        case Recorded_State::Unreadable:
            Log(L"Backup", AString(L"A backup that is not listed could not be read, it is kept: ") + folder);
            break;
        default:
            break;
        }
    } while (FindNextFileW(search, &found));
    Forget_Remembered_Backup();
    FindClose(search);
    const std::vector<std::wstring> names = Files_Of_Mask(HIVE_BITS_ANY);
    for (const AString &folder : left_over) {
        Log(L"Backup", AString(L"A backup that was never listed is removed: ") + folder);
        Discard_Backup(folder, names);
    }
    return static_cast<int>(left_over.size());
}
