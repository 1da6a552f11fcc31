#pragma once
// The benches' run of the registry editor ("/E file key", "/S file"), against which the
// program's own writer and importer are measured: true when it ended with 0.

#include <windows.h>
#include <string>
#include "ARegistry.h"

inline bool Run_Registry_Editor(const std::wstring &arguments)
{
    std::wstring command = L"\"" + ARegistry::Registry_Editor_Path() + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}
