#pragma once
// What the backup files of AsCore share: the Backups key and its entries, folder and hive
// file tests, and the log; private to the AsCore_Backup*, AsCore_Restore* and
// AsCore_Left_Over* files.

#include <windows.h>
#include <string>
#include <vector>
#include "AString.h"

namespace Backups_Shared {

// the product key's Backups key, below HKCU
std::wstring Backups_Key_Path();

// a Backups entry's values as read, each with whether it was there
struct Stored_Entry {
    AString path;
    DWORD date = 0;
    DWORD params = 0;
    bool has_path = false;
    bool has_date = false;
    bool has_params = false;
};

// false when the entry cannot be opened
bool Read_Entry(HKEY backups, const wchar_t *name, Stored_Entry &entry);

// the names of the entries below the open Backups key
std::vector<std::wstring> Entry_Names(HKEY backups);

// the same folder, with a trailing backslash or without
bool Same_Folder(const AString &a, const AString &b);

// Whether the folder holds the file of at least one hive of the mask.
bool Holds_Hive_File(const AString &folder, int mask);

// The files a restore of the mask imports, in the order it imports them.
std::vector<std::wstring> Files_Of_Mask(int mask);

// a file name as a digest record keeps it
std::wstring Upper(std::wstring text);

// Whether the error says another program holds the file open, not that it is not ours.
bool Held_Elsewhere(DWORD error);

// one entry of the program's log
void Log(const wchar_t *title, const AString &text);

}
