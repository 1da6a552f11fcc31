#pragma once
// Whether a registered uninstall command runs elevated, as a value made before anything
// starts: the program and its arguments, the answer and why, and the files the answer rests
// on, held until the start.

#include <windows.h>
#include <string>
#include <vector>
#include "Kernel_Handle.h"

class Protected_Folder;

struct Uninstall_Plan {
    // what kept a run from being elevated
    enum Held_Back { NOT_HELD_BACK, PER_USER_ENTRY, KEY_OTHERS_WRITE, PROGRAM_OTHERS_WRITE };

    // Elevated only a command line the administrators alone could have registered (the
    // machine's entry whose key, at root\key in view, passes Admin_Written_Key::Check), naming
    // a program nobody but them can replace, or put a DLL beside (Hold_Admin_Written through
    // lists), held so until it has started; any other runs with the user's own rights. A host
    // of the system's (rundll32, cmd /c, msiexec /i...) counts with the files it runs, and
    // only in the shapes of its arguments that are known to run nothing else. Nothing is
    // started.
    static Uninstall_Plan Of(const std::wstring &command, bool machine_wide, HKEY root, const std::wstring &key,
                             REGSAM view, Protected_Folder &lists);

    // false: the command names no program that is there (Uninstall_Command::Resolve)
    bool found = false;
    std::wstring program;
    std::wstring arguments;
    bool elevated = false;
    Held_Back held_back = PER_USER_ENTRY;
    // the check's own words when it held the run back
    std::wstring why;
    // while elevated: the program and the files it runs, open so that nobody replaces them
    Kernel_Handle held_program;
    std::vector<Kernel_Handle> held_files;

    // Lets the held files go: once the program has started, or when it will not be.
    void Release()
    {
        held_program.Close();
        held_files.clear();
    }
};
