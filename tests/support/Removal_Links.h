#pragma once
// The links tests/support/plant_removal_links.sh plants in the sandbox user's TEMP before the
// removal tests start, and the victim folder they lead to, which no removal may touch.

#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "TestPaths.h"

namespace Removal_Links {
// through -> the victim, file_link.txt -> its keep.txt, windows -> the Windows folder, plain
// a plain folder; holder, for the one test that removes it: through, file_link.txt, plain.txt,
// plain\inner.txt
inline std::wstring Folder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"hk_removal_links";
}

// keep.txt and inner\keep.txt, each holding "keep"
const wchar_t *const Victim = L"C:\\hk-removal-victim";

inline void Expect_Victim_Whole()
{
    const std::wstring victim = Victim;
    EXPECT_EQ("keep", TestPaths::Read_File(victim + L"\\keep.txt")) << "removed or written through a link";
    EXPECT_EQ("keep", TestPaths::Read_File(victim + L"\\inner\\keep.txt")) << "removed or written through a link";
}

// Fails the test when the links were not planted.
inline void Expect_Planted()
{
    ASSERT_EQ("keep", TestPaths::Read_File(Folder() + L"\\file_link.txt")) << "no link was planted";
}
}
