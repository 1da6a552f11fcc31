/*
 * Makes protected folders, fills them and removes them, and looks at the disk after each step. The
 * first test works on two folders from Make_Protected_Folder; the second has Removal_Links plant a
 * tree with links in it and afterwards asks it whether the things linked to are whole.
 */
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
    // The attributes are those of a link itself, not of its target, so a link to a folder is
    // turned down by its reparse point flag.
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
        // Compares only the leading part, without regard to case. The backslash at its end keeps a
        // sibling such as Temp2 from matching.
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
    // DeleteFileW refuses a file with this attribute, so the removal has to cope with it.
    ASSERT_TRUE(SetFileAttributesW((first + L"\\read-only.dat").c_str(), FILE_ATTRIBUTE_READONLY));
    for (const std::wstring &folder : {first, second}) {
        EXPECT_TRUE(Remove_Protected_Folder(folder));
        EXPECT_FALSE(TestPaths::Exists(folder));
    }
    // No folder at all counts as removed.
    EXPECT_TRUE(Remove_Protected_Folder(L""));
}

// A folder link inside is never walked into, nor a file link deleted through: what they lead
// to stays.
TEST(PrivateTempFolder, ALinkInsideIsNeverFollowed)
{
    // A fatal failure inside a helper only leaves the helper; this macro ends the test as well.
    ASSERT_NO_FATAL_FAILURE(Removal_Links::Expect_Planted());
    const std::wstring holder = Removal_Links::Folder() + L"\\holder";
    ASSERT_TRUE(TestPaths::Exists(holder + L"\\plain\\inner.txt"));
    ASSERT_EQ("keep", TestPaths::Read_File(holder + L"\\file_link.txt")) << "no file link was planted";
    Remove_Protected_Folder(holder);
    Removal_Links::Expect_Victim_Whole();
    EXPECT_FALSE(TestPaths::Exists(holder + L"\\plain.txt"));
    EXPECT_FALSE(TestPaths::Exists(holder + L"\\plain"));
}
