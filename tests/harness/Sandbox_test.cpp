#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>

// Nothing the tests do may reach the host's files: the prefix maps no drive to the host.
TEST(Harness, PrefixIsSealedFromTheHost)
{
    DWORD drives = GetLogicalDrives();
    EXPECT_TRUE(drives & (1u << ('C' - 'A')));
    EXPECT_TRUE(drives & (1u << ('T' - 'A')));
    EXPECT_FALSE(drives & (1u << ('Z' - 'A')));
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        if (letter != 'T') {
            EXPECT_FALSE(drives & (1u << (letter - 'A'))) << letter;
        }
    }

    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    EXPECT_EQ(std::wstring(module).substr(0, 3), L"T:\\");

    wchar_t desktop[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop)));
    EXPECT_EQ(std::wstring(desktop).substr(0, 3), L"C:\\");
}
