#pragma once
// Turns a registered uninstall command into the program to start and its arguments, so
// that an unquoted path with blanks never lets Windows try a shorter path first.

#include <string>
#include <vector>
#include "Kernel_Handle.h"
#include "Protected_Folder.h"

namespace Uninstall_Command {
// The program as a full path and the text after it. A quoted program is taken as it
// stands; an unquoted one is the longest blank-separated start of the command that names
// an existing file (then the same with ".exe" added); a bare file name is looked up in
// the system folder and then the Windows folder only. A short (8.3) name is given in its long
// form, the one the checks compare and the one started. False when nothing fits.
bool Resolve(const std::wstring &command, std::wstring &program, std::wstring &arguments);
// What an elevated start of program with arguments runs beside the program itself. A host
// of the system's runs what its arguments name (rundll32 and the files its "path,entry" is
// given, a Windows library only with an entry that runs an INF section; regsvr32 /u without
// /i; msiexec installing or removing one package or product with display and restart switches
// and only the properties of restarting (REBOOT, REBOOTPROMPT and the restart manager's, each
// a plain word); cmd /c with one command; wscript, cscript, powershell -File, mshta, regedit
// [/s], control with one item): true, with those files' long full paths in files (none for
// msiexec with a product code). Any other shape of a host's arguments, a cmd line that joins,
// pipes, redirects or expands, a file not named by a full path that is there and spelled
// "X:\name\..." (no "/", "." or ".." level, stream, "\\?\" or share), and any other program
// of the Windows folder: false, with the reason in why. A program of none of these: true, no
// files.
bool Hosted_Files(const std::wstring &program, const std::wstring &arguments, std::vector<std::wstring> &files,
                  std::wstring &why);
// What an elevated start of program with arguments runs, opened through lists'
// Open_Admin_Written_File and held until the handles go: the program, and the files
// Hosted_Files names. False, with the reason in why and nothing held, when one fails the
// rule, the program is not spelled as a judged full path, or Hosted_Files refuses the
// arguments: such a start is never elevated.
bool Hold_Admin_Written(Protected_Folder &lists, const std::wstring &program, const std::wstring &arguments,
                        Kernel_Handle &held_program, std::vector<Kernel_Handle> &held_files, std::wstring &why);
// The arguments an elevated start of program is given: cmd gets "/d" and powershell
// "-NoProfile" first, so that no start-up command of the user's own runs with them.
std::wstring Elevated_Arguments(const std::wstring &program, const std::wstring &arguments);
// "\"program\"" and the arguments after one blank, as the command line of the process.
std::wstring Command_Line(const std::wstring &program, const std::wstring &arguments);
// True for a well-formed product code: "{" 8-4-4-4-12 hexadecimal digits "}".
bool Is_Product_Code(const std::wstring &text);
// The system folder's Windows Installer program; empty when that folder is unknown.
std::wstring Installer_Program();
// The file name of a path, lower-cased.
std::wstring Lower_File_Name(const std::wstring &path);
}
