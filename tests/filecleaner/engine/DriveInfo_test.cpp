/*
 * Holds the list from EnumerateDrives against what the Windows drive functions report themselves,
 * entry by entry and in the same order.
 */
#include "DriveInfo.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <vector>

TEST(EnumerateDrives, ListsTheSandboxDrivesInTheSystemsOrder)
{
    std::vector<wchar_t> strings(4096, 0);
    DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(strings.size()), strings.data());
    ASSERT_GT(length, 0u);
    std::vector<std::wstring> roots;
    // Each root ends with a null and an empty string ends the list: from "C:\" the step is 3 + 1
    // characters.
    for (const wchar_t *root = strings.data(); *root; root += wcslen(root) + 1)
        roots.push_back(root);

    std::list<DriveInfo> drives = EnumerateDrives();
    ASSERT_EQ(drives.size(), roots.size());
    std::size_t i = 0;
    bool has_c = false;
    for (const DriveInfo &drive : drives) {
        EXPECT_EQ(drive.Root, roots[i++]);
        EXPECT_EQ(drive.DriveType, static_cast<std::int32_t>(GetDriveTypeW(drive.Root.c_str())));
        // A drive whose volume can't be read is still listed, but with its error and without
        // names.
        if (drive.VolumeError != 0) {
            EXPECT_TRUE(drive.VolumeName.empty());
            EXPECT_TRUE(drive.FileSystemName.empty());
        }
        if (drive.Root == L"C:\\") {
            has_c = true;
            EXPECT_EQ(drive.DriveType, DRIVE_FIXED);
            EXPECT_EQ(drive.VolumeError, 0);
            EXPECT_FALSE(drive.FileSystemName.empty());
        }
        // the sandbox has no drive for the host's root
        EXPECT_NE(drive.Root, L"Z:\\");
    }
    EXPECT_TRUE(has_c);
}
