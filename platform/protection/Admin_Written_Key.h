#pragma once
// Whether a registry key holds only what administrators wrote: what the elevated program reads
// there and acts on with their rights is theirs only when nobody else could have written it.

#include <windows.h>
#include <string>

namespace Admin_Written_Key {
// True when the key at path below root (in the view given, KEY_WOW64_64KEY or KEY_WOW64_32KEY)
// and every key above it up to root are owned by SYSTEM, the Administrators or TrustedInstaller
// and let nobody else write them (Protected_Folder::Is_Admin_Written, Place::Key). A key that
// is not there, cannot be opened or whose security cannot be read counts as written by others.
// why: the level that failed and its reason, for the log.
bool Check(HKEY root, const std::wstring &path, REGSAM view, std::wstring &why);
}
