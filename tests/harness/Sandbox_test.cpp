#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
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

namespace {
std::string Variable(const char *name)
{
    char value[512] = {};
    DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

bool Ends_With(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}

// Tests run at once only in different sandboxes: the one CTest handed this test ("id:3,slots:1"),
// with its own prefix and its own display, or the build's own one when it handed none.
TEST(Harness, RunsInTheSandboxItWasGiven)
{
    const std::string given = Variable("CTEST_RESOURCE_GROUP_0_SANDBOX");
    std::string folder = "wine";
    if (!given.empty()) {
        ASSERT_EQ(0u, given.rfind("id:", 0)) << given;
        folder = "wine-" + given.substr(3, given.find(',') - 3);
    }
    const std::string prefix = Variable("WINEPREFIX");
    EXPECT_TRUE(Ends_With(prefix, "/" + folder + "/prefix")) << prefix << " for " << given;

    // the private Xvfb of that sandbox, as its start wrote it down in the build folder (T:)
    std::string display;
    FILE *file = _wfopen((L"T:\\" + std::wstring(folder.begin(), folder.end()) + L"\\display").c_str(), L"rb");
    ASSERT_NE(nullptr, file) << folder << " has no display of its own";
    char number[32] = {};
    display = ":" + std::string(number, fread(number, 1, sizeof(number) - 1, file));
    fclose(file);
    while (!display.empty() && (display.back() == '\n' || display.back() == '\r'))
        display.pop_back();
    EXPECT_EQ(display, Variable("DISPLAY"));
}
