#pragma once
// Starts the programs the elevated program runs, every one through here: by its full path, in
// an explicit current folder, and, with this program's token, with an environment made from
// the machine's alone. A child searches its current folder and every PATH folder for a library
// the system lacks, and the elevated program's own folder and PATH are the starter's and the
// user's to choose, and the machine's PATH may name a folder users write or may make: its
// PATH holds only the folders administrators alone write.

#include <windows.h>
#include <string>
#include <vector>

class Protected_Folder;

namespace Child_Start {
// The folders of path (a PATH's, ";" between them) that a program run elevated may search for
// a library it loads by name, each in its full form, in their order: the Windows folder, the
// system folder and the system's Wbem and PowerShell folders; and any other that is there and
// written by administrators alone, as a program's own folder must be
// (lists.Is_Admin_Written_Folder), and lies in no profile (where the system keeps no access
// lists a profile's folder would pass). A folder that is missing, relative, on a share or
// that users may write is left out: any user may make or fill it.
std::wstring Admin_Path(const std::wstring &path, Protected_Folder &lists);
// The machine's environment: the values of HKLM Session Manager\Environment, expanded against
// the system's own folders and names (and one another), PATH cut to its Admin_Path by the
// system's access lists, the profile's names of this process (USERPROFILE, APPDATA and the
// like, which name places and are searched by nothing), and TEMP and TMP set to temp_folder,
// or to the machine's TEMP when none is given. Nothing of this process's PATH, current
// folders or other values goes in.
std::vector<wchar_t> Machine_Environment(const std::wstring &temp_folder);
// The folder a program starts in: its own for a full path on a drive, the system folder for
// any other.
std::wstring Start_Folder(const std::wstring &program);

// CreateProcessW of program (a full path, never looked for) with the command line, in its
// start folder, with the machine's environment. False, with GetLastError telling why, when it
// did not start.
bool Start(const std::wstring &program, const std::wstring &command_line, DWORD flags,
           const std::wstring &temp_folder, STARTUPINFOW &startup, PROCESS_INFORMATION &process);
// CreateProcessWithTokenW for another token (the user's own): in the start folder, with the
// environment the system makes from that token's profile, as the user's own programs get.
bool Start_As(HANDLE token, const std::wstring &program, const std::wstring &command_line, DWORD flags,
              STARTUPINFOW &startup, PROCESS_INFORMATION &process);

// Under Wine a start can fail before any code of the new program runs (its loader ends when
// the address of the shared user data is taken by chance, "failed to map the shared user
// data"): create (a process creation, answering as CreateProcessW does) is tried again a few
// times. A start that failed made no process, so none runs twice; one that fails every time
// is still told. The tests' starts go through here too.
template <typename Create>
bool Tried(Create create)
{
    BOOL started = FALSE;
    for (int i = 0; i < 3 && !started; ++i)
        started = create();
    return started != FALSE;
}
}
