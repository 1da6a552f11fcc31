#pragma once
// The SHA-256 of every file a backup wrote, kept where only administrators can write: one
// key per backup folder below the product key of HKLM. A restore imports a backup's files
// only when they still are what was written.

#include <windows.h>
#include <map>
#include <string>
#include <vector>
#include "File_Digest.h"

namespace ABackup_Digests {
using Files = std::map<std::wstring, File_Digest::Digest>;
enum class Found { None, Recorded, Unreadable };

// The Backups entry a record was sealed for: the entry's name (colons) and its "Date", so
// that an entry of the user's that leads to another backup's folder is told from the entry
// the backup was made with. known is false for a record of an earlier version, which names
// no entry.
struct Sealed_For {
    std::wstring entry;
    DWORD date = 0;
    bool known = false;
};
// Whether a record sealed for this may be restored through the entry of that name and
// date: one that names no entry (an earlier version's) may through any entry.
bool Is_For(const Sealed_For &sealed, const std::wstring &entry, bool has_date, DWORD date);

// "SOFTWARE\...\Backup Digests", below HKLM (the 64-bit view)
std::wstring Key_Path();
// The record's key name for a folder: the SHA-256 of its full path in upper case.
std::wstring Name_Of(const std::wstring &folder);
// Replaces the folder's record with these files and the entry it is sealed for (none when
// not known), whole or not at all: written beside its place, flushed, then renamed into it;
// false when it could not be written whole.
bool Record(const std::wstring &folder, const Files &files, const Sealed_For &entry = Sealed_For());
// None: the backup was made without a record (an earlier version). File names compare
// ignoring case. sealed (when given) tells whether the record says it is whole: one that an
// earlier version wrote value by value may have been cut by a kill, and names only some of
// the files its backup wrote. entry (when given) gets the entry it was sealed for.
Found Read(const std::wstring &folder, Files &files, bool *sealed = nullptr, Sealed_For *entry = nullptr);
void Forget(const std::wstring &folder);
// What renames a record's key into its place and aside (RegRenameKey unless a test says
// otherwise; null puts it back).
using Renamer = LONG(WINAPI *)(HKEY parent, LPCWSTR from, LPCWSTR to);
void Set_Renamer(Renamer rename);

// The backups there were before records were kept: written once, at the first start of
// this version, and never again, so that a folder listed later cannot pass for one.
// "SOFTWARE\...\Earlier Backups\<SID of this process's user>", below HKLM (the 64-bit view):
// one list for each user, written by administrators alone
std::wstring Earlier_Key_Path();
// Writes the list when there is none yet, whole or not at all as a record is; false when it
// was there already or cannot be made.
bool Note_Earlier(const std::vector<std::wstring> &folders);
// Whether the folder was on that list.
bool Is_Earlier(const std::wstring &folder);
}
