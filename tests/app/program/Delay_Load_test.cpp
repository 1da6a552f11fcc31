// The program's delay-loaded libraries load from the system folder alone, and one that is
// missing, or lacks a function, ends the program with the loader's code and says which.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include "TestPaths.h"
#include "Process_Start.h"

namespace {
const DWORD Wait_Ms = 60000;

// the exit code, and what the probe wrote to its error output
DWORD Run_Probe(const std::wstring &program, const std::wstring &argument, std::string &told)
{
    const std::wstring output_path = TestPaths::Executable_Folder() + L"\\delay_load_told.txt";
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE output = ::CreateFileW(output_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return 97;
    std::wstring line = L"\"" + program + L"\" " + argument;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = output;
    startup.hStdOutput = output;
    PROCESS_INFORMATION process = {};
    DWORD code = 99;
    if (Process_Start::Tried([&] {
            return ::CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                    &process);
        })) {
        code = 98;
        if (::WaitForSingleObject(process.hProcess, Wait_Ms) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(process.hProcess, &code);
        else
            ::TerminateProcess(process.hProcess, 98);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(output);
    told = TestPaths::Read_File(output_path);
    ::DeleteFileW(output_path.c_str());
    return code;
}
}

// A copy of a library named as a system one beside the program would be taken by a plain
// LoadLibrary, which searches the program's folder first.
TEST(DelayLoad, ALibraryBesideTheProgramIsNeverTaken)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"delay load");
    const std::wstring probe = folder + L"\\delay_load_probe.exe";
    const std::wstring library = TestPaths::Executable_Folder() + L"\\..\\..\\..\\setupmate\\dll\\Setupmate.dll";
    ASSERT_TRUE(::CopyFileW((TestPaths::Executable_Folder() + L"\\delay_load_probe.exe").c_str(), probe.c_str(),
                            FALSE));
    ASSERT_TRUE(::CopyFileW(library.c_str(), (folder + L"\\wininet.dll").c_str(), FALSE));
    std::string told;
    EXPECT_EQ(0u, Run_Probe(probe, L"", told)) << told;
    TestPaths::Remove_Tree(folder);
}

TEST(DelayLoad, AMissingLibraryOrFunctionEndsTheProgramAndSaysWhich)
{
    struct Case {
        const wchar_t *argument;
        DWORD code;
        const char *named;
    } const cases[] = {
        {L"missing", STATUS_DLL_NOT_FOUND, "hk_missing.dll:"},
        {L"absent", STATUS_ENTRYPOINT_NOT_FOUND, "version.dll (Hk_Absent_Function):"},
    };
    for (const Case &test : cases) {
        std::string told;
        EXPECT_EQ(test.code, Run_Probe(TestPaths::Executable_Folder() + L"\\delay_load_probe.exe", test.argument,
                                       told))
            << test.argument;
        EXPECT_NE(std::string::npos, told.find(test.named)) << told;
    }
}
