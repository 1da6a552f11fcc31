/*
 * Starts a program only when it is named by a full path on a drive or a share, quoting that path
 * into the command line and passing the start itself to Child_Start.
 */
#include "Full_Path_Start.h"

#include <cwctype>
#include "Child_Start.h"

namespace Full_Path_Start {
bool Is_Full_Path(const std::wstring &program)
{
    for (wchar_t c : program)
        if (c < L' ' || c == L'"' || c == 0x7F)
            return false;
    const bool drive = program.size() > 3 && std::iswalpha(program[0]) && program[1] == L':' && program[2] == L'\\';
    const bool share = program.size() > 2 && program[0] == L'\\' && program[1] == L'\\' && program[2] != L'?' &&
                       program[2] != L'.' && program[2] != L'\\';
    return drive || share;
}

bool Start(const std::wstring &program, const std::wstring &arguments, WORD show, HANDLE *process, DWORD &error,
           const std::wstring &temp_folder)
{
    // Cleared first, so a caller finds null here after every failed start.
    if (process)
        *process = nullptr;
    if (!Is_Full_Path(program)) {
        error = ERROR_BAD_PATHNAME;
        return false;
    }
    std::wstring command = L"\"" + program + L"\"";
    if (!arguments.empty())
        command += L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    PROCESS_INFORMATION started = {};
    // the program's name given apart: the command line's first word is never searched for
    if (!Child_Start::Start(program, command, 0, temp_folder, startup, started)) {
        error = GetLastError();
        return false;
    }
    error = ERROR_SUCCESS;
    // The thread handle is of no use here. The process handle passes to a caller that asked for
    // it, who must close it.
    CloseHandle(started.hThread);
    if (process)
        *process = started.hProcess;
    else
        CloseHandle(started.hProcess);
    return true;
}
}
