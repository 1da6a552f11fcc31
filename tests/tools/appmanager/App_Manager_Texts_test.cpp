#include <gtest/gtest.h>
#include "AUninstall_Entry.h"
#include "App_Manager_Texts.h"

using namespace App_Manager_Texts;

TEST(App_Manager_Texts, ProgramDetails)
{
    AUninstall_Texts texts;
    texts.display_name = L"HkDetails";
    AUninstall_Entry empty(true, true, texts, 0, nullptr);
    EXPECT_EQ(Program_Details(empty), L"");
    texts.version = L"1.2";
    AUninstall_Entry version(true, true, texts, 0, nullptr);
    EXPECT_EQ(Program_Details(version), L"Version: 1.2");
    texts.publisher = L"Quillmark";
    texts.comments = L"Fine  \r\n";
    texts.help_link = L"http://127.0.0.1/help";
    AUninstall_Entry several(true, true, texts, 0, nullptr);
    EXPECT_EQ(Program_Details(several), L"Publisher: Quillmark\nHelp Link: http://127.0.0.1/help\nVersion: 1.2\nComments: Fine");
}

TEST(App_Manager_Texts, Questions)
{
    const std::wstring text_176 = L"(have) has already been optimized. Do you wish to continue?";
    const std::wstring text_177 = L"(have) has never been optimized. Do you wish to continue?";
    EXPECT_EQ(Optimize_Question({}, text_176), L"");
    EXPECT_EQ(Optimize_Question({L"General optimization", L"Disk performance"}, text_176),
              L"General optimization, Disk performance" + text_176);
    EXPECT_EQ(Restore_Question({L"Kernel optimization"}, text_177), L"Kernel optimization is " + text_177);
    EXPECT_EQ(Restore_Question({L"Kernel optimization", L"Disk performance"}, text_177),
              L"Kernel optimization, Disk performance are " + text_177);
    EXPECT_EQ(Optimized_Caption(L"Disk performance", L"Optimized"), L"Disk performance (Optimized)");
}

TEST(App_Manager_Texts, RemovalPercentAndFailedList)
{
    EXPECT_EQ(Removal_Percent(0, 3), 33);
    EXPECT_EQ(Removal_Percent(1, 3), 66);
    EXPECT_EQ(Removal_Percent(2, 3), 100);
    EXPECT_EQ(Removal_Percent(0, 1), 100);
    EXPECT_EQ(Failed_List_Text({L"HKEY_CURRENT_USER\\SOFTWARE\\A", L"C:\\a.txt"}),
              L"HKEY_CURRENT_USER\\SOFTWARE\\A\r\nC:\\a.txt\r\n");
    int groups = 0;
    for (const Tweak_Box &box : TWEAK_BOXES)
        groups |= box.group;
    EXPECT_EQ(groups, 0x7F7);
}
