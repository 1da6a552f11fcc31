#pragma once
// Setupmate's registry work on the product key and the maker key. Every read is bounded and
// every text read leaves room for its terminator.

#include <windows.h>
#include <string>
#include "Product_Settings.h"

namespace InstallerRegistry {
// No text the installer carries comes near this; a value past it is refused, not cut.
constexpr DWORD Text_Limit_Bytes = Product_Settings::Carry_Limit_Bytes;

// Reads a value of any type as text, whole, from an open key: its size first, then a buffer
// of that size. The error when it cannot be read (ERROR_FILE_NOT_FOUND when it is not
// there). The text ends at its first zero character.
LSTATUS Read_Text(HKEY key, const wchar_t *name, std::wstring &text);
bool Read_Dword(HKEY key, const wchar_t *name, DWORD &value);

// Writes REG_SZ into the product key (created when missing) with the byte count of
// characters x 2: the caller's terminators are stored as given.
bool WriteProductString(Product_Settings::Setting setting, const wchar_t *text, size_t characters);
// The product key's "GUID"; false when it is missing.
bool ReadInstallGuid(std::wstring &guid);
// Deletes a key with all its subkeys. ERROR_BADKEY for a missing or empty path.
LSTATUS DeleteRegistryTree(HKEY root, const wchar_t *path);
}
