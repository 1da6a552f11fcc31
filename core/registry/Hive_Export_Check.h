#pragma once
// Whether a hive file the registry editor wrote holds the whole hive. The editor walks keys
// in the order the registry lists them and may end with success on a full volume, leaving a
// cut file: a whole one ends after the complete block of the hive's last key, with at least
// as many values as that key holds.

#include <windows.h>
#include <string>

namespace Hive_Export_Check {
enum class Verdict { Whole, Cut, Unreadable };

// The hive's last key in the editor's order (empty: the hive itself, which has no subkey
// that opens) and the number of its values; false when the hive cannot be read.
bool Last_Key(HKEY root, std::wstring &path, DWORD &values);

// file: open for reading; hive_name as the file names the hive ("HKEY_CURRENT_USER").
Verdict Check(HANDLE file, HKEY root, const wchar_t *hive_name);
}
