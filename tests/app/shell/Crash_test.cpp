// The crash path in a child process: the child is this test program, started again with
// HK_CRASH_CHILD naming how it should fail.

#include "Crash_Handler.h"
#include "TestPaths.h"
#include "Process_Start.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <vector>
#include <exception>
#include <string>

namespace {
std::wstring Marker_Path()
{
    return TestPaths::Executable_Folder() + L"\\crash_report_shown.txt";
}

void Mark(const char *line)
{
    HANDLE marker = ::CreateFileW(Marker_Path().c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(marker, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
    ::CloseHandle(marker);
}

// one line for each report shown (a second report would add a line), saying whether the
// dump was still being written when it showed; then it waits, as a user for "Send", until
// the dump has ended
void Report_Marks_Itself(Crash_Dump_Progress &progress)
{
    progress.Report_Shown();
    Mark(progress.Finished() ? "shown after the dump\n" : "shown while the dump is written\n");
    for (int waited = 0; !progress.Finished() && waited < 50000; waited += 20)
        ::Sleep(20);
    Mark(progress.Written() && progress.Bytes() == TestPaths::Read_File(progress.Path()).size() ? "dump whole\n"
                                                                                                : "dump not whole\n");
}

// closed at once, as a user may before the dump is whole
void Report_Closes_At_Once(Crash_Dump_Progress &progress)
{
    progress.Report_Shown();
    Mark(progress.Finished() ? "closed after the dump\n" : "closed while the dump is written\n");
}

void Report_Crashes_Too(Crash_Dump_Progress &progress)
{
    Report_Marks_Itself(progress);
    volatile int *nowhere = nullptr;
    *nowhere = 1;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
[[noreturn]] void Throw_Through_Noexcept() noexcept
{
    throw std::runtime_error("escaped");
}
#pragma GCC diagnostic pop

struct Child_Result {
    DWORD exit_code;
    bool ended;
};

Child_Result Run_Child(const wchar_t *kind)
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=CrashChild.DISABLED_Crash "
                                                     L"--gtest_also_run_disabled_tests";
    ::SetEnvironmentVariableW(L"HK_CRASH_CHILD", kind);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    BOOL started = Process_Start::Tried([&] {
        return ::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    });
    ::SetEnvironmentVariableW(L"HK_CRASH_CHILD", nullptr);
    Child_Result result = {0, false};
    if (!started)
        return result;
    // a debugger attached to the child would keep it alive far longer than this
    result.ended = ::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    if (!result.ended)
        ::TerminateProcess(process.hProcess, 99);
    ::GetExitCodeProcess(process.hProcess, &result.exit_code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return result;
}

class CrashPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::DeleteFileW(Crash_Handler::Dump_Path().c_str());
        ::DeleteFileW(Marker_Path().c_str());
    }
    void TearDown() override
    {
        ::DeleteFileW(Crash_Handler::Dump_Path().c_str());
        ::DeleteFileW(Marker_Path().c_str());
    }
    void Expect_Reported_Crash(const wchar_t *kind)
    {
        Child_Result result = Run_Child(kind);
        ASSERT_TRUE(result.ended) << "the crashed child did not end by itself";
        EXPECT_NE(0u, result.exit_code);
        std::string dump = TestPaths::Read_File(Crash_Handler::Dump_Path());
        ASSERT_GE(dump.size(), 4u);
        EXPECT_EQ("MDMP", dump.substr(0, 4));
        // the window comes at once, the dump written behind it
        EXPECT_EQ("shown while the dump is written\ndump whole\n", TestPaths::Read_File(Marker_Path()))
            << "the report is shown once, before the dump is written";
    }
};

TEST_F(CrashPath, AccessViolationWritesTheDumpShowsTheReportAndEndsNonZero)
{
    Expect_Reported_Crash(L"access");
}

TEST_F(CrashPath, TerminateTakesTheSamePath)
{
    Expect_Reported_Crash(L"terminate");
}

TEST_F(CrashPath, ACrashInsideTheReportEndsTheProcessWithoutASecondReport)
{
    Expect_Reported_Crash(L"report-crashes");
}

TEST_F(CrashPath, ACrashOnAnotherThreadIsReportedToo)
{
    Expect_Reported_Crash(L"thread");
}

// A report closed before the dump is whole ends the process and leaves no half dump.
TEST_F(CrashPath, AReportClosedBeforeTheDumpIsWholeLeavesNoHalfDump)
{
    Child_Result result = Run_Child(L"close-at-once");
    ASSERT_TRUE(result.ended) << "the crashed child did not end by itself";
    EXPECT_NE(0u, result.exit_code);
    const std::string marked = TestPaths::Read_File(Marker_Path());
    if (marked == "closed while the dump is written\n")
        EXPECT_FALSE(TestPaths::Exists(Crash_Handler::Dump_Path())) << "a half dump stayed";
    else
        EXPECT_EQ("closed after the dump\n", marked);
}

DWORD WINAPI Crashing_Thread(LPVOID)
{
    volatile int *nowhere = nullptr;
    *nowhere = 2;
    return 0;
}

// The child's body; runs only when started by the tests above.
TEST(CrashChild, DISABLED_Crash)
{
    wchar_t kind[32] = {};
    if (!::GetEnvironmentVariableW(L"HK_CRASH_CHILD", kind, 32))
        GTEST_SKIP();
    std::wstring which = kind;
    Crash_Handler::Install(which == L"report-crashes"  ? Report_Crashes_Too
                           : which == L"close-at-once" ? Report_Closes_At_Once
                                                       : Report_Marks_Itself);
    if (which == L"terminate") {
        Throw_Through_Noexcept();
    } else if (which == L"thread") {
        HANDLE thread = ::CreateThread(nullptr, 0, Crashing_Thread, nullptr, 0, nullptr);
        ::WaitForSingleObject(thread, INFINITE);
    } else {
        volatile int *nowhere = nullptr;
        *nowhere = 3;
    }
    // not reached: the crash path ends the process
    std::_Exit(0);
}
}

namespace {
// The trustees of the file's DACL as SID texts, and whether they were readable.
bool Trustees_Of(const std::wstring &path, std::vector<std::wstring> &trustees)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    trustees.clear();
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE *ace = nullptr;
        if (!::GetAce(dacl, i, reinterpret_cast<void **>(&ace)))
            continue;
        wchar_t *text = nullptr;
        ::ConvertSidToStringSidW(&ace->SidStart, &text);
        trustees.push_back(text ? text : L"?");
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return true;
}

bool Anybody_Else(const std::vector<std::wstring> &trustees)
{
    // Everyone, Users, Authenticated Users, Interactive
    for (const wchar_t *open : {L"S-1-1-0", L"S-1-5-32-545", L"S-1-5-11", L"S-1-5-4"})
        if (std::find(trustees.begin(), trustees.end(), open) != trustees.end())
            return true;
    return false;
}
}

// The dump holds the memory of an elevated process: readable by SYSTEM and the
// Administrators alone, also when an earlier dump with other rights was there.
TEST(CrashDump, TheDumpIsReadableByAdministratorsAlone)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"crash dump rights");
    const std::wstring path = folder + L"\\crash.dmp";
    std::vector<std::wstring> trustees;
    // what a file made without rights gets here, from the folders above it
    HANDLE plain = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, plain);
    ::CloseHandle(plain);
    ASSERT_TRUE(Trustees_Of(path, trustees));
    ASSERT_TRUE(Anybody_Else(trustees)) << "this folder gives a new file to everybody; the test needs that";

    for (bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "over an earlier dump" : "a new dump");
        if (!existed)
            ::DeleteFileW(path.c_str());
        HANDLE file = Crash_Handler::Create_Dump_File(path);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        EXPECT_TRUE(Crash_Handler::Write_Minidump(file, nullptr));
        ::CloseHandle(file);
        ASSERT_TRUE(Trustees_Of(path, trustees));
        EXPECT_FALSE(Anybody_Else(trustees)) << [&] { std::string t; for (auto &s : trustees) t += std::string(s.begin(), s.end()) + " "; return t; }();
        EXPECT_NE(std::find(trustees.begin(), trustees.end(), L"S-1-5-18"), trustees.end());
    }
    TestPaths::Remove_Tree(folder);
}
