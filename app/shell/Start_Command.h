#pragma once
// What the command line asks of a start. Each switch is the whole argument, letter case
// and all, with exactly its own number of arguments; anything else is a normal start.

#include <string>
#include <vector>

enum Start_Kind {
    START_NORMAL = 0,
    START_EXPORT,    // -export <file>
    START_DETECT,    // -detect
    START_UPDATE,    // -update <address> <install folder>
    START_SCAN,      // -scan: the scheduled scan with the window shown
    START_SCAN_WAIT  // -scanwait: the scheduled scan with the window hidden
};

struct Start_Command {
    Start_Kind kind = START_NORMAL;
    std::wstring file;    // -export
    std::wstring address; // -update
    std::wstring folder;  // -update

    // args as CommandLineToArgvW gives them, the program first
    static Start_Command Parse(const std::vector<std::wstring> &args);
    // from GetCommandLineW; a line that cannot be split is a normal start
    static Start_Command From_Process();
};
