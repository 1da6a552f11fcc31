// The program's entry restricts the library search before any global object is built.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include "TestPaths.h"
#include "Process_Start.h"

namespace {
// Runs the program with folder as its current directory and returns its exit code. The programs
// answer 0 or 1, so 99 (not started) and 98 (not ended within a minute) cannot be taken for an
// answer.
DWORD Run_In(const std::wstring &program, const std::wstring &folder)
{
    // CreateProcessW may write to the command line, so it needs a buffer of its own. The quotes
    // keep a path with blanks in one piece.
    std::wstring line = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!Process_Start::Tried([&] {
            return ::CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                    &startup, &process);
        }))
        return 99;
    DWORD code = 98;
    if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}
}

TEST(EarlyStart, AGlobalObjectFindsNoLibraryOfTheCurrentFolder)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"early start");
    const std::wstring library = TestPaths::Executable_Folder() + L"\\..\\..\\..\\setupmate\\dll\\Setupmate.dll";
    ASSERT_TRUE(::CopyFileW(library.c_str(), (folder + L"\\hk_planted.dll").c_str(), FALSE));
    // the same global object without the program's entry finds it: the folder is searched
    EXPECT_EQ(1u, Run_In(TestPaths::Executable_Folder() + L"\\early_start_plain.exe", folder));
    // Same folder and same planted library as the run above, so the differing answer comes from
    // the program's entry.
    EXPECT_EQ(0u, Run_In(TestPaths::Executable_Folder() + L"\\early_start_probe.exe", folder))
        << "a global object loaded a library of the current folder";
    TestPaths::Remove_Tree(folder);
}
