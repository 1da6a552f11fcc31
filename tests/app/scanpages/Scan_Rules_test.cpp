// The scan pages' tables and the results page's counts: the scan choice mask, where found
// records are listed and how serious they are, summary and counter texts, the report
// cells, the history written after a repair and the report date in every language.

#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include "ARegistry.h"
#include "AReport_History.h"
#include "AKey_Uninstall_Entries.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "RegistryFixture.h"
#include "Scan_Categories.h"
#include "Scan_Report.h"
#include "TestPaths.h"

using namespace Scan_Categories;

// Each box is checked alone first, then all the boxes together, so a wrong mask is reported with
// the id of its box.
TEST(Scan_Choice, EachBoxSelectsItsCategoriesAndAllOfThemTheQuickMask)
{
    const struct {
        int box;
        // Box 318 is the one box here that selects more than one bit: 0x0C01 is bits 0, 10 and 11.
        // The other boxes select one bit each.
        unsigned mask;
    } boxes[] = {{318, 0x0C01}, {320, 0x0002}, {322, 0x0004}, {324, 0x0008}, {326, 0x0010},
                 {1763, 0x0020}, {330, 0x0040}, {332, 0x0080}, {334, 0x0100}, {866, 0x0200},
                 {870, 0x1000}, {876, 0x4000}, {1131, 0x8000}};
    std::vector<int> all;
    for (const auto &box : boxes) {
        EXPECT_EQ(box.mask, Mask_Of({box.box})) << box.box;
        all.push_back(box.box);
    }
    EXPECT_EQ(13u, Choices().size());
    // The thirteen masks leave out one bit of the low sixteen: 0xFFFF without 0x2000 is 0xDFFF, so
    // no box selects bit 13.
    EXPECT_EQ(0xDFFFu, Mask_Of(all));
    EXPECT_EQ(static_cast<unsigned>(SCAN_QUICK_MASK), Mask_Of(all));
    EXPECT_EQ(0u, Mask_Of({}));
    EXPECT_EQ(0u, Mask_Of({868, 872, 874})); // the hidden boxes select nothing
}

TEST(Scan_Choice, ALabelDescribesItsCategoryAndAnythingElseNothing)
{
    EXPECT_EQ(112, Description_Of(319));
    EXPECT_EQ(113, Description_Of(321));
    EXPECT_EQ(127, Description_Of(1130));
    EXPECT_EQ(0, Description_Of(0));
    // 973 is the text of type 11, which is listed under row 319; it is no row label itself and so
    // has no description.
    EXPECT_EQ(0, Description_Of(973));
}

TEST(Found_Items, EveryTypeIsListedUnderItsRowWithItsImportance)
{
    // Several types can share a row: 1, 11 and 12 go under 319, and 5 and 7 under 327. Type 14 has
    // the text 982 but row 0, which means it is not listed under any row.
    const struct {
        int type, text_id, row;
        bool serious;
    } cases[] = {{1, 319, 319, true},   {2, 321, 321, false},  {3, 323, 323, true},   {4, 325, 325, false},
                 {5, 327, 327, false},  {6, 331, 331, true},   {7, 327, 327, false},  {8, 333, 333, true},
                 {9, 336, 336, false},  {10, 972, 972, false}, {11, 973, 319, true},  {12, 979, 319, true},
                 {13, 975, 975, false}, {14, 982, 0, false},   {15, 977, 977, true},  {16, 1130, 1130, false},
                 {17, 1762, 1762, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.row, Row_Of_Text_Id(c.text_id)) << c.type;
        EXPECT_EQ(c.serious, Is_Serious_Type(c.type)) << c.type;
    }
    // Seventeen types give thirteen rows: two are saved by sharing 319, one by sharing 327, and
    // type 14 has none.
    EXPECT_EQ(13u, Detail_Rows().size());
}

TEST(Found_Items, CountsAndSummaryLinesReadAsThePageShowsThem)
{
    EXPECT_EQ(L"0 problem", Count_Text(0, L"problem", L"problems"));
    EXPECT_EQ(L"1 problem", Count_Text(1, L"problem", L"problems"));
    EXPECT_EQ(L"2 problems", Count_Text(2, L"problem", L"problems"));
    // The text, a colour letter and the count are joined by '#'. A count of zero gives G; with
    // something found, the serious flag chooses R, otherwise Y.
    EXPECT_EQ(L"Fonts#G#0 problem", Line_Text(L"Fonts", false, 0, L"problem", L"problems"));
    EXPECT_EQ(L"Paths#R#3 problems", Line_Text(L"Paths", true, 3, L"problem", L"problems"));
    EXPECT_EQ(L"Help#Y#1 problem", Line_Text(L"Help", false, 1, L"problem", L"problems"));

    int lines_of_quick_scan = 0;
    // A line counts once if it shares at least one bit with the quick mask, however many bits its
    // own mask has.
    for (const Summary_Line &line : Summary_Lines())
        lines_of_quick_scan += (line.mask & SCAN_QUICK_MASK) != 0;
    EXPECT_EQ(13, lines_of_quick_scan);
    EXPECT_TRUE(Summary_Lines()[0].mask & SCAN_INTERFACES); // the ActiveX line shows for interfaces alone
    // The indexes start at zero, so 0, 10 and 11 stand for the types 1, 11 and 12, the same three
    // that are listed under row 319.
    EXPECT_EQ((std::vector<int>{0, 10, 11}), Summary_Lines()[0].indexes);
}

TEST(Found_Items, AnUninstallEntryShowsItsBadValuesUnnamedFirst)
{
    AKey_Uninstall_Entries entry(HKEY_LOCAL_MACHINE, AString(L"SOFTWARE\\X"), L"X", AString(L"data"), REG_SZ, 0);
    EXPECT_EQ(L"", Path_Text(entry));
    // The named value is put in before the unnamed one, so the expected order cannot come from the
    // order of insertion. The empty name is shown as (Default), and no line break follows the last
    // value.
    entry.bad_values[L"DisplayName"] = L"C:\\gone\\a.exe";
    entry.bad_values[L""] = L"C:\\gone\\b.exe";
    EXPECT_EQ(L"(Default)=C:\\gone\\b.exe\r\nDisplayName=C:\\gone\\a.exe", Path_Text(entry));
}

namespace {
class Report : public testing::Test {
protected:
    void SetUp() override
    {
        folder = TestPaths::Make_Scratch_Folder(L"hk_scan_report");
        // the product key as the program's first start leaves it: "LastScan" is written only
        // into a key that is there, and a sandbox of its own has none before
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, 0, nullptr, 0, KEY_WRITE,
                                                 nullptr, &key, nullptr));
        RegCloseKey(key);
    }
    void TearDown() override { TestPaths::Remove_Tree(folder); }
    std::wstring folder;
    // As a member this is constructed before SetUp runs, so it sees the product key as it was
    // before SetUp creates it.
    RegistryFixture::Saved_Tree product{HKEY_CURRENT_USER, PRODUCT_KEY_PATH};
    Scan_Report report;
};

// Finds a report row by its label. A label that is not in the table gives the first row, so
// callers must pass one that is there.
const Scan_Report::Row &Row_Of(int label)
{
    int count = 0;
    const Scan_Report::Row *rows = Scan_Report::Rows(count);
    for (int i = 0; i < count; ++i)
        if (rows[i].label == label)
            return rows[i];
    return rows[0];
}

DWORD Last_Scan()
{
    // The start value remains when LastScan is missing, and it differs from every count the tests
    // expect.
    DWORD value = 0xFFFFFFFF, size = sizeof value;
    RegGetValueW(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, L"LastScan", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}
}

TEST_F(Report, TypeCountsFillTheirCellsAndTheActiveXRowSumsThreeTypes)
{
    report.Set_Type_Count(1, 2);
    report.Set_Type_Count(12, 1);
    report.Set_Type_Count(11, 4);
    // Types 1, 12 and 11 add up in one cell: 2 + 1 + 4 = 7. Column 0 holds the found counts and
    // column 1 the cleaned ones.
    EXPECT_EQ(7u, Scan_Report::Cell(report.counts, Row_Of(550), 0));
    report.Add_Type_Removed(17, 3);
    report.Add_Type_Removed(17, 2);
    // Removed counts accumulate over calls, 3 + 2 = 5, as a repair may report a type more than
    // once.
    EXPECT_EQ(5u, Scan_Report::Cell(report.counts, Row_Of(598), 1));
    // the typed URLs and type 7 have no cleaned or ignored count of their own
    report.Set_Type_Count(7, 9);
    report.Add_Type_Removed(14, 9);
    report.Add_Type_Ignored(14, 9);
    report.Add_Type_Ignored(7, 9);
    report.Add_Type_Removed(99, 9);
    report.Set_Type_Count(14, 6);
    // The 9 set for type 7 is dropped: it reaches neither its slot nor the total checked below.
    EXPECT_EQ(0u, report.counts.found[6]);
    EXPECT_EQ(6u, report.counts.found[AScan_Counts::URL_SLOT]);
    EXPECT_EQ(0u, AScan_Counts::Sum(report.counts.ignored, true));
    // the TOTAL leaves the typed URLs out, for the current and a stored report alike
    EXPECT_EQ(7u, Scan_Report::Total(report.counts, 0));
    // Only the 5 of type 17 remain; the 9 given for type 99, which is out of range, is not
    // counted.
    EXPECT_EQ(5u, Scan_Report::Total(report.counts, 1));
    report.Clear_Counts();
    EXPECT_EQ(0u, Scan_Report::Total(report.counts, 0));
}

TEST_F(Report, AHistoryPaneEntryFillsTheSlotsOfItsCategories)
{
    // Sixteen categories with three numbers each: category * 3 is found, + 1 cleaned and + 2
    // ignored. The categories have an order of their own, so category 4 lands in slot index 1, 2
    // in 7 and 15 in 16.
    int numbers[48] = {0};
    numbers[0] = 1;       // ActiveX_COM_OLE found
    numbers[4 * 3] = 5;   // Font_Entries found
    numbers[2 * 3 + 1] = 8; // Empty_Registry_Keys cleaned: the File Extension slot
    numbers[15 * 3 + 2] = 3; // Start_Menu ignored
    report.counts.found[6] = 42; // slot 7 stays as it was
    report.Open_History_Entry(new AHistory_Counts(numbers));
    EXPECT_EQ(1u, report.counts.found[0]);
    EXPECT_EQ(5u, report.counts.found[1]);
    EXPECT_EQ(8u, report.counts.removed[7]);
    EXPECT_EQ(3u, report.counts.ignored[16]);
    EXPECT_EQ(42u, report.counts.found[6]);
}

TEST_F(Report, SavingWritesTheHistoryFileAndLastScan)
{
    // The test does not create this nested folder itself, so saving has to cope with a path that
    // is not there yet.
    const std::wstring history = folder + L"\\data\\History";
    report.Set_Type_Count(2, 4);
    report.Set_Type_Count(7, 1);
    report.counts.found[6] = 2;   // slot 7 counts in LastScan
    report.Set_Type_Count(14, 50); // the typed URLs do not
    ASSERT_TRUE(report.Save_History(0, false, nullptr, history));
    // 4 of type 2 and the 2 put straight into slot 7 make 6; the 1 set for type 7 and the 50 typed
    // URLs are left out.
    EXPECT_EQ(6u, Last_Scan());
    std::vector<History_Item> listed = AReport_History::List(history);
    ASSERT_EQ(1u, listed.size());
    EXPECT_EQ(HISTORY_KIND_REGISTRY, listed[0].kind);
    AScan_Counts back;
    ASSERT_TRUE(AReport_History::Load_Registry_Report(AReport_History::Path_Of(history, listed[0]), back));
    EXPECT_EQ(4u, back.found[1]);
    EXPECT_EQ(50u, back.found[AScan_Counts::URL_SLOT]);

    // The earlier report must go first, or the empty list below would not show that this call
    // wrote no file. With true as the second argument, LastScan takes the first argument instead
    // of the sum of the counts.
    TestPaths::Remove_Tree(history);
    EXPECT_TRUE(report.Save_History(1, true, nullptr, history));
    EXPECT_EQ(1u, Last_Scan());
    EXPECT_TRUE(AReport_History::List(history).empty());
    report.Save_History(5, true, nullptr, history);
    EXPECT_EQ(5u, Last_Scan());
}

TEST_F(Report, TheReportDateFollowsTheLanguage)
{
    Test_Language language(AsLanguage_Manager::LANGUAGE_ENGLISH);
    // The name holds day, month, year and time, so 04.03.2027 is March 4. Day and hour lose their
    // leading zero, minutes keep it and seconds are dropped. Month 00 gives an empty month name
    // while the separators around it stay.
    const struct {
        int language;
        const wchar_t *name;
        std::wstring expected;
    } cases[] = {
        {1, L"14.12.2026 02-05-33", L"December 14, 2026 2:05"},
        {1, L"04.03.2027 09-07-00", std::wstring(L"March 4, 2027 9:07")},
        {2, L"14.12.2026 02-05-33", std::wstring(L"14 d\u00e9cembre 2026. 2h05")},
        {2, L"14.12.2026 09-07-33", std::wstring(L"14 d\u00e9cembre 2026. 9h07")},
        {3, L"14.12.2026 02-05-33", std::wstring(L"14. Dezember 2026 2:05")},
        {4, L"14.12.2026 02-05-33", std::wstring(L"14. ") + language.Get_String(152, 4) + L" 2026 2:05"},
        {1, L"14.00.2026 02-05-33", L" 14, 2026 2:05"},
        {3, L"14.00.2026 02-05-33", L"14.  2026 2:05"},
    };
    for (const auto &c : cases) {
        // The language is set for each case because the table goes back to 1 and 3 at its end.
        language.Set_Language(c.language);
        EXPECT_EQ(c.expected, Scan_Report::Format_Report_Date(c.name, language)) << c.language << " " << c.name;
    }
}
