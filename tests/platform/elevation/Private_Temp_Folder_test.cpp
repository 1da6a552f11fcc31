#include <gtest/gtest.h>
#include <windows.h>
#include <cwchar>
#include <string>
#include <vector>
#include "Private_Temp_Folder.h"
#include "Removal_Links.h"
#include "TestPaths.h"

namespace {
bool Is_Plain_Folder(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
}

// Every folder is new, below the Windows folder's Temp, and goes again with all it holds.
TEST(PrivateTempFolder, EachFolderIsMadeFreshAndRemovedWithWhatItHolds)
{
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::wstring below = std::wstring(windows) + L"\\Temp\\";
    std::wstring first, second;
    ASSERT_TRUE(Make_Protected_Folder(first));
    ASSERT_TRUE(Make_Protected_Folder(second));
    EXPECT_NE(first, second);
    for (const std::wstring &folder : {first, second}) {
        EXPECT_EQ(CSTR_EQUAL, CompareStringOrdinal(folder.c_str(), static_cast<int>(below.size()), below.c_str(),
                                                   static_cast<int>(below.size()), TRUE))
            << std::string(folder.begin(), folder.end());
        EXPECT_TRUE(Is_Plain_Folder(folder));
    }
    // what an installer leaves: folders, a read-only file
    ASSERT_TRUE(CreateDirectoryW((first + L"\\sub").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((first + L"\\sub\\deeper").c_str(), nullptr));
    ASSERT_TRUE(TestPaths::Write_File(first + L"\\sub\\deeper\\setup.exe", "x"));
    ASSERT_TRUE(TestPaths::Write_File(first + L"\\read-only.dat", "x"));
    ASSERT_TRUE(SetFileAttributesW((first + L"\\read-only.dat").c_str(), FILE_ATTRIBUTE_READONLY));
    for (const std::wstring &folder : {first, second}) {
        EXPECT_TRUE(Remove_Protected_Folder(folder));
        EXPECT_FALSE(TestPaths::Exists(folder));
    }
    EXPECT_TRUE(Remove_Protected_Folder(L""));
}

// A folder link inside is never walked into, nor a file link deleted through: what they lead
// to stays.
TEST(PrivateTempFolder, ALinkInsideIsNeverFollowed)
{
    ASSERT_NO_FATAL_FAILURE(Removal_Links::Expect_Planted());
    const std::wstring holder = Removal_Links::Folder() + L"\\holder";
    ASSERT_TRUE(TestPaths::Exists(holder + L"\\plain\\inner.txt"));
    ASSERT_EQ("keep", TestPaths::Read_File(holder + L"\\file_link.txt")) << "no file link was planted";
    Remove_Protected_Folder(holder);
    Removal_Links::Expect_Victim_Whole();
    EXPECT_FALSE(TestPaths::Exists(holder + L"\\plain.txt"));
    EXPECT_FALSE(TestPaths::Exists(holder + L"\\plain"));
}

// The program that gets the environment finds its TEMP and TMP in the folder, once each,
// and everything else as it was.
TEST(PrivateTempFolder, TheEnvironmentNamesTheFolderAsTempAndTmp)
{
    wchar_t tmp[MAX_PATH + 1] = {};
    const DWORD had_tmp = GetEnvironmentVariableW(L"TMP", tmp, MAX_PATH);
    ASSERT_TRUE(SetEnvironmentVariableW(L"Tmp", L"C:\\elsewhere"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"HK_KEPT", L"kept"));
    const std::wstring folder = L"C:\\windows\\Temp\\HKUPtest";
    const std::vector<wchar_t> block = Environment_With_Temp(folder);
    SetEnvironmentVariableW(L"HK_KEPT", nullptr);
    SetEnvironmentVariableW(L"TMP", had_tmp ? tmp : nullptr);
    ASSERT_GE(block.size(), 2u);
    EXPECT_EQ(block[block.size() - 1], L'\0');
    EXPECT_EQ(block[block.size() - 2], L'\0');
    int temps = 0, tmps = 0, kept = 0;
    for (const wchar_t *entry = block.data(); *entry; entry += wcslen(entry) + 1) {
        const std::wstring text = entry;
        const size_t equals = text.find(L'=', 1);
        const std::wstring name = text.substr(0, equals), value = text.substr(equals + 1);
        if (CompareStringOrdinal(name.c_str(), -1, L"TEMP", -1, TRUE) == CSTR_EQUAL) {
            ++temps;
            EXPECT_EQ(value, folder);
        }
        if (CompareStringOrdinal(name.c_str(), -1, L"TMP", -1, TRUE) == CSTR_EQUAL) {
            ++tmps;
            EXPECT_EQ(value, folder);
        }
        kept += text == L"HK_KEPT=kept";
    }
    EXPECT_EQ(temps, 1);
    EXPECT_EQ(tmps, 1);
    EXPECT_EQ(kept, 1);
}
