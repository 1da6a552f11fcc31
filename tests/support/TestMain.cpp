#include <gtest/gtest.h>
#include <windows.h>

int main(int argc, char **argv)
{
    // no message box may ever block an unattended run
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
