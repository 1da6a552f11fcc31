// The crash path in a child process: the child is this test program, started again with
// HK_CRASH_CHILD naming how it should fail.

#include "Crash_Handler.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <exception>
#include <string>

namespace {
std::wstring Marker_Path()
{
    return TestPaths::Executable_Folder() + L"\\crash_report_shown.txt";
}

// one line for each report shown: a second report would add a line
void Report_Marks_Itself()
{
    HANDLE marker = ::CreateFileW(Marker_Path().c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(marker, "shown\n", 6, &written, nullptr);
    ::CloseHandle(marker);
}

void Report_Crashes_Too()
{
    Report_Marks_Itself();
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
    BOOL started =
        ::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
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
        EXPECT_EQ("shown\n", TestPaths::Read_File(Marker_Path())) << "the report is shown once";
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
    Crash_Handler::Install(which == L"report-crashes" ? Report_Crashes_Too : Report_Marks_Itself);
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
