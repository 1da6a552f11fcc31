/*
 * Turns the command line into a Start_Command: From_Process splits it and hands the list to Parse,
 * which chooses by the number of arguments first and by the exact name second. A known switch with
 * the wrong count therefore stays START_NORMAL.
 */
#include "Start_Command.h"

#include <windows.h>
#include <shellapi.h>

Start_Command Start_Command::Parse(const std::vector<std::wstring> &args)
{
    Start_Command command;
    if (args.size() < 2)
        return command;
    const std::wstring &name = args[1];
    switch (args.size()) {
    case 2:
        if (name == L"-detect")
            command.kind = START_DETECT;
        else if (name == L"-scan")
            command.kind = START_SCAN;
        else if (name == L"-scanwait")
            command.kind = START_SCAN_WAIT;
        break;
    case 3:
        if (name == L"-export") {
            command.kind = START_EXPORT;
            command.file = args[2];
        }
        break;
    case 4:
        if (name == L"-update") {
            command.kind = START_UPDATE;
            command.address = args[2];
            command.folder = args[3];
        }
        break;
    default:
        break;
    }
    return command;
}

Start_Command Start_Command::From_Process()
{
    int count = 0;
    wchar_t **argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!argv)
        return Start_Command();
    // Copied before LocalFree, which releases the pointers and their text in one block.
    std::vector<std::wstring> args(argv, argv + count);
    ::LocalFree(argv);
    return Parse(args);
}
