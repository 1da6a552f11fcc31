#include <gtest/gtest.h>
#include <windows.h>
#include <cstdio>

namespace {
// the exit code CTest takes for "skipped" (cmake/HivekeeperTest.cmake)
const int Skipped_Exit_Code = 77;

// A crash ends the test program with a line saying so, never in a debugger.
LONG WINAPI Report_Crash(EXCEPTION_POINTERS *info)
{
    fprintf(stderr, "\ncrashed: exception 0x%08lx at %p\n",
            static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode), info->ExceptionRecord->ExceptionAddress);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}
}

int main(int argc, char **argv)
{
    SetUnhandledExceptionFilter(Report_Crash);
    // no message box may ever block an unattended run
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    int failed = RUN_ALL_TESTS();
    // a run that skipped a test says so by its exit code, which CTest shows as "Skipped";
    // a failure still wins over any skip
    if (failed == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return Skipped_Exit_Code;
    return failed;
}
