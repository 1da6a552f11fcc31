#pragma once
// Starts a program of the machine's by its full path, as itself. The desktop shell would
// choose what runs for a file through the file associations, App Paths and the search path,
// which the user's own programs may change (HKCU\Software\Classes merges into HKCR), and it
// would run with this program's administrator rights.

#include <windows.h>
#include <string>

namespace Full_Path_Start {
// Whether program names a file by an absolute path (a drive's root or a \\server\share)
// without quotes or control characters: nothing is then looked for anywhere.
bool Is_Full_Path(const std::wstring &program);

// Starts program with arguments (as they stand on its command line) and show as its first
// window's state. The process handle goes to process when one is asked for (the caller
// closes it). False, with the reason in error, when program is not a full path or the
// system could not start it; nothing is then started. It starts as Child_Start starts every
// program: in its own folder, with the machine's environment and TEMP the temp_folder given
// (none: the machine's TEMP).
bool Start(const std::wstring &program, const std::wstring &arguments, WORD show, HANDLE *process, DWORD &error,
           const std::wstring &temp_folder = std::wstring());
}
