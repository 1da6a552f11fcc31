#include <gtest/gtest.h>
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "Allowed_Skips.h"

namespace {
// the exit code CTest takes for "skipped" (cmake/HivekeeperTest.cmake)
const int Skipped_Exit_Code = 77;
// the closing line, "hk-test-end TOKEN: N tests ran", and where its token comes from
const char End_Line_Start[] = "hk-test-end";
const char End_Token_Variable[] = "HK_TEST_END";

// the crashed thread's calls, innermost first, as module and offset: addr2line reads them
void Print_Calls(const CONTEXT &crashed)
{
    CONTEXT context = crashed;
    for (int depth = 0; depth < 32 && context.Rip; ++depth) {
        HMODULE module = nullptr;
        wchar_t name[MAX_PATH] = L"?";
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCWSTR>(context.Rip), &module))
            GetModuleFileNameW(module, name, MAX_PATH);
        const wchar_t *base = wcsrchr(name, L'\\');
        fprintf(stderr, "  at %p  %ls+0x%llx\n", reinterpret_cast<void *>(context.Rip), base ? base + 1 : name,
                static_cast<unsigned long long>(context.Rip - reinterpret_cast<DWORD64>(module)));
        DWORD64 image = 0;
        RUNTIME_FUNCTION *function = RtlLookupFunctionEntry(context.Rip, &image, nullptr);
        if (!function) {
            // a leaf function: its caller's address is on top of the stack
            context.Rip = *reinterpret_cast<DWORD64 *>(context.Rsp);
            context.Rsp += 8;
            continue;
        }
        void *handler_data = nullptr;
        DWORD64 frame = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, image, context.Rip, function, &context, &handler_data, &frame, nullptr);
    }
}

// A crash ends the test program with a line saying so and where, never in a debugger.
LONG WINAPI Report_Crash(EXCEPTION_POINTERS *info)
{
    fprintf(stderr, "\ncrashed: exception 0x%08lx at %p\n",
            static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode), info->ExceptionRecord->ExceptionAddress);
    Print_Calls(*info->ContextRecord);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

bool Is_Allowed_Skip(const std::string &name)
{
    for (const Allowed_Skip &allowed : Allowed_Skips()) {
        if (name == allowed.test)
            return true;
    }
    return false;
}

// the skipped tests that may not skip, each named on the error output
int Unallowed_Skips(const testing::UnitTest &unit)
{
    int unallowed = 0;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite *suite = unit.GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const testing::TestInfo *test = suite->GetTestInfo(j);
            if (!test->should_run() || !test->result()->Skipped())
                continue;
            std::string name = std::string(suite->name()) + "." + test->name();
            if (Is_Allowed_Skip(name))
                continue;
            fprintf(stderr, "skipped, and not among the allowed skips (tests/support/Allowed_Skips.h): %s\n",
                    name.c_str());
            ++unallowed;
        }
    }
    return unallowed;
}

// The token of this program's closing line (scripts/ran-to-end), taken out of the environment
// at once: a child this program starts must never print its parent's line.
std::string Take_End_Token()
{
    char token[128] = {};
    const DWORD length = GetEnvironmentVariableA(End_Token_Variable, token, sizeof(token));
    _putenv((std::string(End_Token_Variable) + "=").c_str());
    SetEnvironmentVariableA(End_Token_Variable, nullptr);
    return length > 0 && length < sizeof(token) ? std::string(token, length) : std::string();
}

int Run_Tests(int &argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    int failed = RUN_ALL_TESTS();
    if (failed != 0)
        return failed;
    const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    // A program that ran no test proves nothing: CTest starts every program without a
    // filter, so none may come out empty. A filter given on purpose (a parent test that
    // starts one test of its own program, a developer) or a listing may select nothing.
    const bool chosen = GTEST_FLAG_GET(filter) != "*" || GTEST_FLAG_GET(list_tests);
    if (!chosen && unit.test_to_run_count() == 0) {
        fprintf(stderr, "no test ran\n");
        return 1;
    }
    if (unit.skipped_test_count() > 0) {
        if (Unallowed_Skips(unit) > 0)
            return 1;
        // an allowed skip says so by its exit code, which CTest shows as "Skipped"
        return Skipped_Exit_Code;
    }
    return 0;
}
}

int main(int argc, char **argv)
{
    SetUnhandledExceptionFilter(Report_Crash);
    // no message box may ever block an unattended run
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    const std::string token = Take_End_Token();
    const int result = Run_Tests(argc, argv);
    // The closing line says the program came back here with every test run: a program that
    // died on the way (a stack overflow under Wine can end it with 0) or was ended by an
    // exit() inside a test never prints it, and the runner fails it.
    if (result == 0 || result == Skipped_Exit_Code) {
        printf("%s %s: %d tests ran\n", End_Line_Start, token.c_str(),
               testing::UnitTest::GetInstance()->test_to_run_count());
        fflush(stdout);
    }
    return result;
}
