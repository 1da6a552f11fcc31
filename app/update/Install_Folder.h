#pragma once
// The folder an update installs into and starts the new program from. The folder comes on
// the command line, so it is taken only when it is this program's own folder, the one the
// installation registered under HKLM, no link, and writable by administrators alone:
// the elevated installer would otherwise put, and the update start, what a user chose.

#include <string>

namespace Install_Folder {
// What the check looks at, as Read finds it on this machine.
struct Facts {
    // the folder of the running program's image
    std::wstring own_folder;
    // "InstallLocation" of the product's entry in HKLM's Uninstall list; empty when none
    std::wstring registered_location;
    // the folder, or a folder above it, is a link (a reparse point), or it is no folder
    bool link_or_missing = true;
    // the owner and DACL of the folder and of the folder above it (empty for a root), as
    // SDDL; the folder's is empty when it could not be read
    std::wstring security;
    std::wstring parent_security;
};

using Reader = Facts (*)(const std::wstring &folder);
Facts Read(const std::wstring &folder);

// The folder without trailing backslashes when every rule holds; else empty, with the UI
// text id of the reason for the user in why.
std::wstring Check(const std::wstring &folder, const Facts &facts, int &why);

// A quote or a control character (C0, DEL, C1) in the text.
bool Has_Unsafe_Characters(const std::wstring &text);
// Whether anybody but SYSTEM, the Administrators or TrustedInstaller may write, delete or
// change the rights of what the descriptor (SDDL) guards. One that cannot be read counts
// as writable.
bool Is_Writable_By_Users(const std::wstring &sddl);
// Whether anybody but those may delete or rename what a folder holds (the parent's part:
// an install folder taken away could be replaced). One that cannot be read counts as yes.
bool Can_Users_Remove_Entries(const std::wstring &sddl);
}
