#pragma once
// Setupmate's registry work on the product key and the maker key. Every read is bounded and
// every text read leaves room for its terminator.

#include <windows.h>
#include <string>

namespace InstallerRegistry {
// Text values are read into this many bytes at most.
constexpr DWORD Text_Buffer_Bytes = 10000;

// Reads a value of any type as text, at most Text_Buffer_Bytes - 2 bytes, from an open key;
// false when it cannot be read. The text ends at its first zero character.
bool Read_Text(HKEY key, const wchar_t *name, std::wstring &text);
bool Read_Dword(HKEY key, const wchar_t *name, DWORD &value);
// Opens HKEY_CURRENT_USER\subkey for writing, or creates it.
LSTATUS Open_Or_Create(const wchar_t *subkey, HKEY &key);

// Writes REG_SZ into the product key (created when missing) with the byte count of
// characters x 2: the caller's terminators are stored as given.
bool WriteProductString(const wchar_t *name, const wchar_t *text, size_t characters);
// The product key's "GUID"; false when it is missing.
bool ReadInstallGuid(std::wstring &guid);
// Deletes a key with all its subkeys. ERROR_BADKEY for a missing or empty path.
LSTATUS DeleteRegistryTree(HKEY root, const wchar_t *path);
}
