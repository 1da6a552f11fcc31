#pragma once
// A downloaded update package: what kind of installer it is, the command line that runs it
// silently into the install folder, and the installed copy's uninstall command.

#include <windows.h>
#include <string>
#include <vector>
#include "Installed_Entry.h"
#include "ProgramVersion.h"

enum Package_Kind {
    PACKAGE_NSIS = 1,
    PACKAGE_MSI = 2,
    PACKAGE_MSI_WRAPPER = 3
};

// D0 CF at the start is a Windows Installer package; a module with an "MSI" resource 129
// wraps one (no code of the file runs to find out); anything else is a plain installer.
Package_Kind Detect_Package_Kind(const std::wstring &package_path);
// The package path is always quoted, so a temporary folder with blanks names the right file;
// empty when the path or the folder holds a quote or a control character.
std::wstring Package_Command_Line(Package_Kind kind, const std::wstring &package_path,
                                  const std::wstring &install_folder);
// The program that command line starts: the system's Windows Installer or the package itself.
std::wstring Package_Program(Package_Kind kind, const std::wstring &package_path);
// The argument in quotes as CommandLineToArgvW reads it back: backslashes before a quote
// (the closing one too) doubled, a quote escaped.
std::wstring Quoted_Argument(const std::wstring &argument);

// The uninstall command of the entry whose DisplayName is exactly "Quillmark Hivekeeper",
// in the 64-bit or the 32-bit Uninstall list, with its program as a quoted full path and
// the silent switches appended; false when there is none or its program is not found.
bool Find_Installed_Uninstall_Command(std::wstring &command);
// An entry of the product (DisplayName exactly "Quillmark Hivekeeper") in an Uninstall list.
using Installed_Copy = Installed_Entry::Entry;
// Every such entry, the 64-bit list's first.
std::vector<Installed_Copy> Find_Installed_Copies();
// The silent command line of an uninstall string and its program as a full path; false when
// the program is not found. registered: the arguments as the entry gives them, without the
// switches this program adds.
bool Silent_Uninstall_Command(const std::wstring &uninstall_string, std::wstring &program, std::wstring &command,
                              std::wstring *registered = nullptr);
// "InstallLocation" of that entry (64-bit list first); false when there is none.
bool Find_Installed_Location(std::wstring &location);
// The version a package installs: the ProductVersion of its version block, or of its
// database's Property table for a Windows Installer package; 0 when it cannot be read.
PackedVersion Package_Version(Package_Kind kind, const std::wstring &package_path);
