#pragma once
// Turns a registered uninstall command into the program to start and its arguments, so
// that an unquoted path with blanks never lets Windows try a shorter path first.

#include <string>

namespace Uninstall_Command {
// The program as a full path and the text after it. A quoted program is taken as it
// stands; an unquoted one is the longest blank-separated start of the command that names
// an existing file (then the same with ".exe" added); a bare file name is looked up in
// the system folder and then the Windows folder only. False when nothing fits.
bool Resolve(const std::wstring &command, std::wstring &program, std::wstring &arguments);
// "\"program\"" and the arguments after one blank, as the command line of the process.
std::wstring Command_Line(const std::wstring &program, const std::wstring &arguments);
// True for a well-formed product code: "{" 8-4-4-4-12 hexadecimal digits "}".
bool Is_Product_Code(const std::wstring &text);
// The system folder's Windows Installer program; empty when that folder is unknown.
std::wstring Installer_Program();
// The file name of a path, lower-cased.
std::wstring Lower_File_Name(const std::wstring &path);
}
