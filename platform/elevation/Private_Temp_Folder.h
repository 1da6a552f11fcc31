#pragma once
// A fresh folder that only SYSTEM and the Administrators can write, for what an elevated
// installer or uninstaller unpacks: the user's TEMP is writable by every unelevated program
// of the user, who could replace what runs from there with admin rights.

#include <string>
#include "Protected_Folder.h"

// The one descriptor of every folder the program keeps for administrators.
constexpr const wchar_t *Protected_Folder_Dacl = Protected_Folder::Admin_Only_Sddl;

// A new folder below the Windows folder's Temp with that DACL; false when none could be made.
bool Make_Protected_Folder(std::wstring &folder);
// Deletes the folder and everything in it; a link inside is removed, never followed. False
// when something stayed (a file still in use).
bool Remove_Protected_Folder(const std::wstring &folder);
