#pragma once
// A Backups entry as the program writes one ("Date", "Params" and "Path" in a key of the
// product key's Backups key), planted through the test's Planted_Registry, which removes it
// again.

#include <windows.h>
#include <string>
#include "Planted_Registry.h"

namespace Planted_Backup {
// the product key's Backups key, below HKEY_CURRENT_USER
std::wstring Backups_Key();
// the key of the entry of that name
std::wstring Entry_Key(const std::wstring &entry);
// The entry's three values in key (an entry's key, or the key a link in an entry's place
// leads to); false when one could not be set.
bool Entry(Planted_Registry &planted, const std::wstring &key, DWORD date, DWORD params, const std::wstring &path);
}
