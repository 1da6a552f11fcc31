#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>
#include "Error_Text.h"

// A code is told in the words of the module it comes from: the system's own, and WinINet's
// for its codes, which the system's table does not hold; none is told as a bare number here.
TEST(Error_Text, ACodeIsToldByTheModuleItComesFrom)
{
    for (DWORD code : {static_cast<DWORD>(ERROR_FILE_NOT_FOUND), static_cast<DWORD>(ERROR_ACCESS_DENIED),
                       static_cast<DWORD>(ERROR_INTERNET_TIMEOUT),
                       static_cast<DWORD>(ERROR_INTERNET_NAME_NOT_RESOLVED)}) {
        const std::wstring text = Error_Text::Of(code);
        EXPECT_FALSE(text.empty()) << code;
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.back(), L'\n') << code;
        EXPECT_NE(text.back(), L'\r') << code;
        EXPECT_NE(text.back(), L' ') << code;
    }
    EXPECT_NE(Error_Text::Of(ERROR_INTERNET_TIMEOUT), Error_Text::Of(ERROR_INTERNET_NAME_NOT_RESOLVED));
}

TEST(Error_Text, ACodeNoModuleKnowsHasNoText)
{
    EXPECT_EQ(Error_Text::Of(0x2FFFFFFFu), L"");
}
