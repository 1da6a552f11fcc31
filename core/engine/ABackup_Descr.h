#pragma once
// One registry backup of the Backups list: its kind, scope, moment and folder, with the
// texts the backup page shows for it.

#include <windows.h>
#include "ADate_Time.h"
#include "AString.h"

class AsLanguage_Manager;

enum ABackup_Kind {
    BACKUP_KIND_UNKNOWN = 0,
    BACKUP_KIND_SCHEDULED = 1,
    BACKUP_KIND_MANUAL = 2,
    BACKUP_KIND_AUTOMATIC = 3
};

enum ABackup_Scope {
    BACKUP_SCOPE_UNKNOWN = 0,
    BACKUP_SCOPE_FULL = 1,
    BACKUP_SCOPE_CUSTOM = 2
};

class ABackup_Descr {
public:
    // From the stored values of a Backups entry: params = kind x 65,536 + scope; an
    // unknown kind or scope reads as 0.
    ABackup_Descr(const AString &path, DWORD date, DWORD params, AsLanguage_Manager *language);
    ABackup_Descr(int kind, int scope, const ADate_Time &date, const AString &path);

    // "Scheduled", "Manual", "Automatic" or "Unknown" (the last three in the current language)
    AString Get_Kind_Name() const;
    // "Full", "Custom" or "Unknown"
    AString Get_Scope_Name() const;
    // MM.DD.YYYY in English, DD.MM.YYYY in the other languages
    AString Get_Date_Text() const;
    // HH:MM:SS
    AString Get_Time_Text() const;
    // MM.DD.YYYY,HH:MM:SS
    AString Get_Name() const;
    const AString &Get_Path() const { return path; }
    DWORD Get_Params() const { return static_cast<DWORD>(kind) * 65536u + static_cast<DWORD>(scope); }

    int Get_Kind() const { return kind; }
    int Get_Scope() const { return scope; }
    const ADate_Time &Get_Date() const { return date; }
    bool Is_Valid() const { return valid; }

    // The name of the registry entry it was read from (MM.DD.YYYY,HH:MM, or with the
    // seconds when two backups fell in the same minute); empty for one built from parts.
    AString entry_name;

private:
    const wchar_t *Text(int id, const wchar_t *english) const;

    int kind;
    int scope;
    ADate_Time date;
    AString path;
    bool valid;
    AsLanguage_Manager *language;
};
