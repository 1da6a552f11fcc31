// What every program and test executable carries in its resources: the manifest that
// asks for administrator rights and the version 6 common controls, and the version block
// that the bug report and the update check read.
#include <gtest/gtest.h>

#include "Framework.h"

#include <windows.h>
#include <cwctype>

#include <string>

namespace {
std::wstring Own_Path()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring Version_Value(const wchar_t *query)
{
    std::wstring path = Own_Path();
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (!size)
        return L"<no block>";
    std::string block(size, '\0');
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, &block[0]))
        return L"<unreadable>";
    wchar_t *value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), query, reinterpret_cast<void **>(&value), &length) || !value)
        return L"<missing>";
    return std::wstring(value);
}
}

TEST(Resources, TheManifestAsksForAdministratorRightsAndVersion6Controls)
{
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const char *text = static_cast<const char *>(::LockResource(::LoadResource(nullptr, found)));
    std::string manifest(text, ::SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find("level=\"requireAdministrator\" uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

TEST(Resources, TheCommonControlsInUseAreVersion6)
{
    // the manifest redirects comctl32 to the side-by-side assembly of version 6 (Wine's
    // copy of it still calls itself 5.81 in DllGetVersion, so its place is what tells)
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_WIN95_CLASSES};
    ASSERT_TRUE(::InitCommonControlsEx(&classes));
    HMODULE controls = ::GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(controls, path, MAX_PATH);
    std::wstring place = path;
    for (wchar_t &character : place)
        character = static_cast<wchar_t>(towlower(character));
    EXPECT_NE(place.find(L"\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::wstring::npos)
        << path;
}

TEST(Resources, TheVersionBlockCarriesTheProductVersionInTheTableTheProgramReads)
{
    EXPECT_EQ(Version_Value(L"\\StringFileInfo\\040904e4\\ProductName"), L"Quillmark Hivekeeper");
    EXPECT_EQ(Version_Value(L"\\StringFileInfo\\040904e4\\ProductVersion"), L"2, 0, 1");

    std::wstring path = Own_Path();
    DWORD ignored = 0;
    std::string block(::GetFileVersionInfoSizeW(path.c_str(), &ignored), '\0');
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), &block[0]));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 2));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 1));
}
