#pragma once
// Turns a registered uninstall command into the program to start and its arguments, so
// that an unquoted path with blanks never lets Windows try a shorter path first.

#include <string>
#include "Kernel_Handle.h"
#include "Protected_Folder.h"

namespace Uninstall_Command {
// The program as a full path and the text after it. A quoted program is taken as it
// stands; an unquoted one is the longest blank-separated start of the command that names
// an existing file (then the same with ".exe" added); a bare file name is looked up in
// the system folder and then the Windows folder only. A short (8.3) name is given in its long
// form, the one the checks compare and the one started. False when nothing fits.
bool Resolve(const std::wstring &command, std::wstring &program, std::wstring &arguments);
// For a program that runs what its arguments name (rundll32, regsvr32, msiexec with /i,
// /package or /x and a path, cmd /c, wscript, cscript, powershell -File, mshta): true, with
// that file's long full path in file, or file empty when the arguments name none by a full
// path on a drive that is there. False for any other program, and for msiexec with a product
// code.
bool Hosted_File(const std::wstring &program, const std::wstring &arguments, std::wstring &file);
// What an elevated start of program with arguments runs, opened through lists'
// Open_Admin_Written_File and held until the handles go: the program, and for a host program
// the file it is given as well. False, with the reason in why and nothing held, when one
// fails the rule or a host's file is not found.
bool Hold_Admin_Written(Protected_Folder &lists, const std::wstring &program, const std::wstring &arguments,
                        Kernel_Handle &held_program, Kernel_Handle &held_file, std::wstring &why);
// "\"program\"" and the arguments after one blank, as the command line of the process.
std::wstring Command_Line(const std::wstring &program, const std::wstring &arguments);
// True for a well-formed product code: "{" 8-4-4-4-12 hexadecimal digits "}".
bool Is_Product_Code(const std::wstring &text);
// The system folder's Windows Installer program; empty when that folder is unknown.
std::wstring Installer_Program();
// The file name of a path, lower-cased.
std::wstring Lower_File_Name(const std::wstring &path);
}
