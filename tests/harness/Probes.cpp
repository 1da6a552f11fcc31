// Test programs that end the wrong way on purpose, each run by the harness's own check
// (judge_probes.sh) through the real test runner and never an entry of the run itself: the
// runner must fail every one of them, and must hand the next test a clean sandbox.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "Child_Test.h"
#include "Process_Start.h"

namespace {
const wchar_t Left_Key[] = L"Software\\HkHarnessLeftover";

// a frame per call that the compiler cannot fold away, until the stack is gone
int Deeper(volatile int level)
{
    if (level < 0)
        return 0;
    volatile char frame[4096];
    frame[0] = static_cast<char>(level);
    return Deeper(level + 1) + frame[0];
}
}

TEST(Probe, OverflowsItsStack)
{
    EXPECT_NE(0, Deeper(0));
}

// a library that ends the program halfway: gtest never reaches the tests after it
TEST(Probe, EndsTheProgramWithExitZero)
{
    exit(0);
}

TEST(Probe, RunsAfterTheExit)
{
    SUCCEED();
}

// every test passes and the closing line is printed; the program still ends with 3
TEST(Probe, EndsNonZeroAfterItsLine)
{
    atexit([]() { _exit(3); });
}

TEST(Probe, Passes)
{
    SUCCEED();
}

namespace {
// this program again for the tests of filter, sharing this one's output
bool Start_Self(const std::wstring &filter, PROCESS_INFORMATION &child)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) +
                        L"\" --gtest_color=no --gtest_also_run_disabled_tests --gtest_filter=" + filter;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    fflush(stdout);
    return Process_Start::Tried([&] {
               return CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
           }) != FALSE;
}
}

// a child of this program ends with its closing line; this program then ends halfway
TEST(Probe, ItsChildEndsThenItStops)
{
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(Start_Self(L"Probe.Passes", child));
    WaitForSingleObject(child.hProcess, 60000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    exit(0);
}

// a child that outlives this program and holds its output: the runner must end the test when
// this program ends, not when the child lets the output go
TEST(Probe, LeavesAChildHoldingItsOutput)
{
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(Start_Self(L"Probe.DISABLED_Lingers", child));
    // running for sure before this program ends
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(child.hProcess, 2000));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

// the main thread ends while another thread waits for ever: the runner must end such a
// program soon, not at its time-out
TEST(Probe, ItsMainThreadEndsBesideAWaitingOne)
{
    HANDLE waiting = CreateThread(nullptr, 0, [](void *) -> DWORD { Sleep(INFINITE); return 0; }, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, waiting);
    fflush(stdout);
    ExitThread(0);
}

// every test passes and the closing line is printed; then, on its way out, the main thread
// ends while another waits for ever, as Wine leaves a program at its end now and then
TEST(Probe, ItsMainThreadEndsBesideAWaitingOneAfterItsLine)
{
    atexit([]() {
        CreateThread(nullptr, 0, [](void *) -> DWORD { Sleep(INFINITE); return 0; }, nullptr, 0, nullptr);
        fflush(stdout);
        ExitThread(0);
    });
}

TEST(Probe, DISABLED_Lingers)
{
    Sleep(3600 * 1000);
}

// An unchanged test that must pass in any clean sandbox: it finds no key of an earlier run,
// plants one and removes it again, unless HK_PROBE_LEAVE_KEY asks it to fail and leave it.
TEST(Probe, FindsNoKeyOfAnEarlierTest)
{
    HKEY key = nullptr;
    const bool left = RegOpenKeyExW(HKEY_CURRENT_USER, Left_Key, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (left)
        RegCloseKey(key);
    EXPECT_FALSE(left) << "a key an earlier test left behind";
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, Left_Key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                             nullptr));
    RegCloseKey(key);
    RegFlushKey(HKEY_CURRENT_USER);
    if (GetEnvironmentVariableW(L"HK_PROBE_LEAVE_KEY", nullptr, 0) > 0)
        FAIL() << "failed on purpose, the key left behind";
    RegDeleteKeyW(HKEY_CURRENT_USER, Left_Key);
}

// the helper a crash test uses judges a child that overflowed its stack, or ended halfway
// with 0, as not run to its end, and one that passed as run to it
TEST(Probe, AChildThatOverflowsIsJudgedNotRunToItsEnd)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_color=no --gtest_filter=";
    const Child_Test::End overflowed = Child_Test::Run(line + L"Probe.OverflowsItsStack", 120000);
    EXPECT_TRUE(overflowed.started);
    EXPECT_TRUE(overflowed.ended);
    EXPECT_FALSE(overflowed.closing_line) << overflowed.output;
    EXPECT_FALSE(overflowed.Ran_To_End());
    const Child_Test::End exited = Child_Test::Run(line + L"Probe.EndsTheProgramWithExitZero", 120000);
    EXPECT_TRUE(exited.ended);
    EXPECT_EQ(0u, exited.exit_code);
    EXPECT_FALSE(exited.Ran_To_End()) << exited.output;
    const Child_Test::End passed = Child_Test::Run(line + L"Probe.Passes", 120000);
    EXPECT_TRUE(passed.Ran_To_End()) << passed.exit_code << "\n" << passed.output;
}
