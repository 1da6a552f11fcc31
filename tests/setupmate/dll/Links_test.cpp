#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <string>

#include "SetupmateDll.h"

using namespace SetupmateDll;

namespace {
bool Running_On_Wine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}
}

// The folder link is planted by the test run before this program starts.
TEST(SetupmateLinks, RmregkeyNeverFollowsALinkInTheDataFolder)
{
    ASSERT_NE(Module(), nullptr);
    wchar_t app_data[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, app_data)));
    std::wstring link = std::wstring(app_data) + L"\\Quillmark\\Quillmark Hivekeeper\\linked";
    const wchar_t *kept = L"C:\\hk-link-target\\keep.txt";
    DWORD attributes = GetFileAttributesW(link.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "no link was planted";
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_NE(GetFileAttributesW(kept), INVALID_FILE_ATTRIBUTES);

    EXPECT_EQ(Call(RMREGKEY), 0u);
    EXPECT_NE(GetFileAttributesW(kept), INVALID_FILE_ATTRIBUTES) << "the removal followed the link";
    // Windows removes a junction or folder link with RemoveDirectory; Wine 8 shows a Unix link
    // as one but removes it neither so nor with DeleteFile, so there the link stays
    if (!Running_On_Wine())
        EXPECT_EQ(GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES) << "the link itself stays";
}
