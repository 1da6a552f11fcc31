/*
 * Checks what the scan results count and show, and which entries reach the removal lists. The file
 * tests plant real files, pass each path to Add_Found_File with the location that found it, and
 * read the totals back through Fill_Report. One results object gathers found and kept entries
 * across calls, so Keep_Chosen changes what later reports say. The last test works on plain lists
 * and touches no file.
 */
#include "CFileCleanJob.h"
#include "CFileScanResults.h"
#include "Job_Folder.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <climits>

// Sizes are cut, not rounded: 1048575 is one byte short of 1 MB and still shows 1023 KB. 5 << 30
// needs more than 32 bits; cut to 32 it would show 1024 MB.
TEST(CFileScanResults, SizeTextsComeFromTheWholeSize)
{
    struct Case {
        std::uint64_t size;
        const wchar_t *text;
    } cases[] = {
        {0, L"0 b"},           {1023, L"1023 b"}, {1024, L"1 KB"}, {1048575, L"1023 KB"},
        {1048576, L"1 MB"},    {5ull << 30, L"5120 MB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CFileScanResults::Get_Size_Text(c.size), c.text) << c.size;
}

TEST(CFileScanResults, ALongPathAndANameWin32WouldAlterShowTheirOwnSize)
{
    Job_Folder folder(L"hk_results_literal_test");
    std::wstring deep = L"\\\\?\\" + folder.root.wstring();
    // Each round adds 61 characters and creates that level at once, because CreateDirectoryW makes
    // only the last folder of a path.
    while (deep.size() < 320) {
        deep += L"\\" + std::wstring(60, L'd');
        CreateDirectoryW(deep.c_str(), nullptr);
    }
    auto plant = [](const std::wstring &literal, DWORD bytes) {
        HANDLE file = CreateFileW(literal.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        std::string content(bytes, 'x');
        DWORD written = 0;
        WriteFile(file, content.data(), bytes, &written, nullptr);
        CloseHandle(file);
    };
    // Without the prefix Win32 drops the final dot and opens v.txt, whose 2000 bytes would show as
    // 1 KB instead of 3 b.
    const std::wstring distant = deep + L"\\distant.tmp", dotted = L"\\\\?\\" + folder.Path(L"v.txt.");
    plant(distant, 7);
    plant(L"\\\\?\\" + folder.Path(L"v.txt"), 2000);
    plant(dotted, 3);
    CFileScanResults results;
    // The results get the paths without the prefix and with forward slashes, which a prefixed path
    // does not accept as separators.
    std::wstring distant_form = distant.substr(4), dotted_form = dotted.substr(4);
    std::replace(distant_form.begin(), distant_form.end(), L'\\', L'/');
    std::replace(dotted_form.begin(), dotted_form.end(), L'\\', L'/');
    EXPECT_EQ(results.Add_Found_File(distant_form, LOCATION_DRIVE), L"7 b");
    EXPECT_EQ(results.Add_Found_File(dotted_form, LOCATION_DRIVE), L"3 b");
    // the library's removal of the folder would not manage these
    DeleteFileW(distant.c_str());
    DeleteFileW(dotted.c_str());
    // Removes the innermost folder first, as only empty ones can go, and stops at the root; the 4
    // is the prefix's length.
    for (; deep.size() > folder.root.wstring().size() + 4; deep.erase(deep.find_last_of(L'\\')))
        RemoveDirectoryW(deep.c_str());
}

// The text starts after the first @ and loses its final slash; a URL without @ is shown whole.
TEST(CFileScanResults, CookieTextsAreTheHostAndPath)
{
    struct Case {
        const wchar_t *url, *text;
    } cases[] = {
        {L"Cookie:u@host/", L"host"},
        {L"Cookie:u@host/a/b/", L"host/a/b"},
        {L"Cookie:nohost", L"Cookie:nohost"},
        {L"Cookie:a@b@c/", L"b@c"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CFileScanResults::Get_Cookie_Text(c.url), c.text);
}

TEST(CFileScanResults, FilesCountInTheGroupOfTheirLocationAndTheCountersSaturate)
{
    Job_Folder folder(L"hk_results_test");
    // the cache folder's name is no clue: the location that found a file decides
    const std::wstring cached = folder.Plant(L"INetCache\\page.htm", 2048);
    const std::wstring temp = folder.Plant(L"Templates\\t.tmp", 100);
    const std::wstring drive = folder.Plant(L"Temp\\d.log", 5);
    const std::wstring big1 = folder.Plant(L"big1.dmp"), big2 = folder.Plant(L"big2.dmp");
    for (const std::wstring &big : {big1, big2}) {
        HANDLE file = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER size;
        size.QuadPart = 3ll << 30;
        DWORD ignored;
        // Set before the size, so that the two 3 GB files need not take up 6 GB of disk.
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file));
        CloseHandle(file);
    }

    CFileScanResults results;
    EXPECT_EQ(results.Add_Found_File(cached, LOCATION_INTERNET_CACHE), L"2 KB");
    EXPECT_EQ(results.Add_Found_File(temp, LOCATION_TEMP), L"100 b");
    EXPECT_EQ(results.Add_Found_File(drive, LOCATION_DRIVE), L"5 b");
    // found again by another task: counted where it was found first
    results.Add_Found_File(drive, LOCATION_TEMP);
    EXPECT_EQ(results.Add_Found_File(big1, LOCATION_DRIVE), L"3072 MB");
    results.Add_Found_File(big2, LOCATION_DRIVE);
    EXPECT_EQ(results.Add_Found_File(folder.Path(L"missing.log"), LOCATION_DRIVE), L"access error");
    results.Add_Kept_File(temp);
    results.Add_Kept_File(temp);
    results.Add_Kept_File(drive);
    results.Add_Kept_Cookie(L"Cookie:u@a/");

    CFileReportData report;
    results.Fill_Report(LOCATION_DRIVE | LOCATION_COOKIES | LOCATION_TEMP | LOCATION_INTERNET_CACHE, 3, report);
    // d.log and the two big files; missing.log has no readable size and is not counted.
    EXPECT_EQ(report.c0, 3u);
    // 5 + 2 * 3221225472 is 6442450949, which would wrap to 2147483653 in 32 bits; the counter
    // stays at its maximum instead.
    EXPECT_EQ(report.c1, UINT_MAX);
    EXPECT_EQ(report.c2, 1u);
    EXPECT_EQ(report.c3, 3u);
    EXPECT_EQ(report.c4, 0u);
    EXPECT_EQ(report.c5, 1u);
    EXPECT_EQ(report.c6, 2u); // the temporary task found t.tmp and d.log
    // 100 + 5: d.log adds to this group as well as to the drive's.
    EXPECT_EQ(report.c7, 105u);
    // t.tmp was kept twice but counts once, and the kept d.log counts only in c2.
    EXPECT_EQ(report.c8, 1u);
    EXPECT_EQ(report.c9, 1u);
    EXPECT_EQ(report.c10, 2048u);
    EXPECT_EQ(report.c11, 0u);

    // locations not scanned stay 0
    results.Fill_Report(LOCATION_TEMP, 3, report);
    EXPECT_EQ(report.c0 + report.c1 + report.c2 + report.c3 + report.c5 + report.c9 + report.c10, 0u);
    EXPECT_EQ(report.c6, 2u);

    // the clean's choice: what the user left unticked is neither found nor not removed
    results.Keep_Chosen({cached, drive});
    results.Fill_Report(LOCATION_DRIVE | LOCATION_COOKIES | LOCATION_TEMP | LOCATION_INTERNET_CACHE, 3, report);
    EXPECT_EQ(report.c0, 1u);
    // Only d.log is left of the drive's files, so the total comes down from its maximum to 5.
    EXPECT_EQ(report.c1, 5u);
    EXPECT_EQ(report.c2, 1u);
    EXPECT_EQ(report.c6, 1u);
    EXPECT_EQ(report.c7, 5u);
    EXPECT_EQ(report.c9, 1u);
    EXPECT_EQ(report.c10, 2048u);
}

TEST(CFileCleanJob, OnlyWhatTickedRowsShowReachesTheRemovalLists)
{
    // "C:\\a.log" has a ticked and an unticked row, "C:\\no row.log" and "third" none at all
    std::list<std::wstring> files = {L"C:\\a.log", L"C:\\b.log", L"C:\\a.log", L"C:\\A.LOG", L"C:\\no row.log"};
    std::list<IECache> cookies = {{L"Cookie:u@host/", L"c1"},
                                  {L"Cookie:v@host/", L"c2"},
                                  {L"Cookie:u@other/", L"c3"},
                                  {L"Cookie:u@third/", L"c4"}};
    // An entry stays if the first list holds its text and the second does not. Case matters for
    // files: both a.log entries go, A.LOG stays. Cookies are matched by their shown text, so the
    // one unticked "host" takes out c1 and c2.
    CFileCleanJob::Keep_Ticked({L"C:\\a.log", L"C:\\b.log", L"C:\\A.LOG", L"host", L"other"}, {L"C:\\a.log", L"host"},
                               files, cookies);
    EXPECT_EQ(files, (std::list<std::wstring>{L"C:\\b.log", L"C:\\A.LOG"}));
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies.front().LocalFileName, L"c3");
}
