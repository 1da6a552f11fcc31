// The report record of the file cleaner, the registry scan counts and their history files:
// exact file content, round trips, damaged and foreign files, names and listing.

#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <cwchar>
#include <set>
#include <string>
#include <vector>
#include "AReport_Archive.h"
#include "AReport_History.h"
#include "AScan_Counts.h"
#include "CFileReportData.h"
#include "CProgramLog.h"
#include "Checked_Removal.h"
#include "Full_Volume.h"
#include "TestPaths.h"

namespace {
// Runs each test in a scratch folder of its own, so the files it counts or lists are the ones it
// wrote. Write puts files directly in that folder, while Only_File looks in its History subfolder.
class History_Files : public testing::Test {
protected:
    void SetUp() override { folder = TestPaths::Make_Scratch_Folder(L"hk_history_files"); }
    void TearDown() override { TestPaths::Remove_Tree(folder); }

    // the only file of the folder with the extension, empty when there is none or several
    std::wstring Only_File(const wchar_t *extension) const
    {
        std::wstring found;
        int count = 0;
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileW((folder + L"\\History\\*" + extension).c_str(), &data);
        if (search == INVALID_HANDLE_VALUE)
            return found;
        do {
            found = folder + L"\\History\\" + data.cFileName;
            ++count;
        } while (FindNextFileW(search, &data));
        FindClose(search);
        // With several matches found holds just the last name, so the count decides whether it may
        // be returned.
        return count == 1 ? found : std::wstring();
    }
    std::wstring Write(const wchar_t *name, const std::string &bytes)
    {
        std::wstring path = folder + L"\\" + name;
        EXPECT_TRUE(TestPaths::Write_File(path, bytes));
        return path;
    }
    // Counts how often the title occurs in the whole program log. Other tests of the same process
    // may have logged it too, so callers take the count before a step and expect it to be one
    // higher afterwards.
    static size_t Log_Count(const wchar_t *title)
    {
        std::wstring log = GetProgramLog()->ReadAll().c_str();
        size_t count = 0;
        for (size_t at = log.find(title); at != std::wstring::npos; at = log.find(title, at + 1))
            ++count;
        return count;
    }

    std::wstring folder;
};
}

TEST_F(History_Files, AFileReportIsOneArchiveLineInAHistoryFolderMadeWithEveryLevel)
{
    CFileReportData report;
    report.c0 = 12;
    report.c1 = 4096;
    // the data folder itself is missing too, as on a fresh profile
    TestPaths::Remove_Tree(folder);
    report.Save_In(folder + L"\\History");
    std::wstring path = Only_File(L".dhr");
    ASSERT_FALSE(path.empty());
    // 22 is the length of "serialization::archive", 18 the archive version, and the last twelve
    // numbers are c0 to c11. The line ends in CR LF.
    EXPECT_EQ("22 serialization::archive 18 0 0 12 4096 0 0 0 0 0 0 0 0 0 0\r\n", TestPaths::Read_File(path));
    History_Item item;
    // The name comes from the time of saving, so the test can only ask whether the parser accepts
    // it. The parser takes a bare name, hence the cut after the last backslash.
    EXPECT_TRUE(AReport_History::Parse_File_Name(path.substr(path.rfind(L'\\') + 1), item));
}

TEST_F(History_Files, AFileReportOfAnEarlierArchiveVersionReadsBack)
{
    // The counts after 4096 run from c2 = 1 to c10 = 9, so a shifted field shows at once. The last
    // one is the largest 32-bit value.
    std::wstring path = Write(L"old.dhr", "22 serialization::archive 8 0 0 12 4096 1 2 3 4 5 6 7 8 9 4294967295\r\n");
    CFileReportData report;
    report.Load(path);
    EXPECT_EQ(12u, report.c0);
    EXPECT_EQ(4096u, report.c1);
    EXPECT_EQ(1u, report.c2);
    EXPECT_EQ(9u, report.c10);
    EXPECT_EQ(4294967295u, report.c11);
}

TEST_F(History_Files, ADamagedFileReportKeepsWhatCameBeforeTheDamageAndIsLogged)
{
    CFileReportData report;
    // The file below ends after three counts, which fill c0 to c2. c5 lies behind the cut, so its
    // 77 must survive the load.
    report.c5 = 77;
    size_t logged = Log_Count(L"CFileReportData::Load");
    report.Load(Write(L"short.dhr", "22 serialization::archive 18 0 0 3 4 5"));
    EXPECT_EQ(3u, report.c0);
    EXPECT_EQ(5u, report.c2);
    EXPECT_EQ(77u, report.c5);
    EXPECT_EQ(logged + 1, Log_Count(L"CFileReportData::Load"));

    CFileReportData other;
    other.c0 = 9;
    // The name after the length is not the expected one, so the load must stop before it stores a
    // count.
    other.Load(Write(L"foreign.dhr", "22 something::else 18 0 0 1 2 3"));
    EXPECT_EQ(9u, other.c0);
    other.Load(folder + L"\\missing.dhr");
    EXPECT_EQ(9u, other.c0);
}

TEST_F(History_Files, TheFileReportSums)
{
    // The size is the sum of c1, c4, c7 and c10 in 32 bits, divided by 1024 and rounded down. In
    // the third row 0xFFFFFC00 + 0x800 wraps to 0x400, which gives 1 KB. The last row needs the
    // sum before the division: four times 512 is 2 KB, while dividing each field first would give
    // 0.
    struct Case {
        unsigned c1, c4, c7, c10, kb;
    } cases[] = {{1023, 0, 0, 0, 0}, {1024, 0, 1024, 0, 2}, {0xFFFFFC00u, 0, 0x800u, 0, 1}, {512, 512, 512, 512, 2}};
    for (const Case &c : cases) {
        CFileReportData report;
        report.c1 = c.c1;
        report.c4 = c.c4;
        report.c7 = c.c7;
        report.c10 = c.c10;
        EXPECT_EQ(c.kb, report.Get_Size_KB()) << c.c1;
    }
    CFileReportData report;
    // The twelve fields form four groups of three: items, bytes, and what was not removed. The
    // items here add up to 1 + 2 + 3 + 4 = 10 and the rest to 10 + 20 + 30 + 40 = 100.
    report.c0 = 1, report.c3 = 2, report.c6 = 3, report.c9 = 4;
    report.c2 = 10, report.c5 = 20, report.c8 = 30, report.c11 = 40;
    EXPECT_EQ(10u, report.Get_Item_Count());
    EXPECT_EQ(100u, report.Get_Not_Removed_Count());
    report.Clear();
    EXPECT_EQ(0u, report.Get_Item_Count() + report.Get_Not_Removed_Count());
}

TEST_F(History_Files, ARegistryReportHoldsTheFiftyOneCountsInSlotOrderAndReadsBack)
{
    AScan_Counts counts;
    // The bases 100, 200 and 300 keep the three arrays apart: with 17 slots found holds 100 to
    // 116, removed 200 to 216 and ignored 300 to 316. A swapped array or slot therefore changes
    // the file text.
    for (int slot = 0; slot < AScan_Counts::SLOT_COUNT; ++slot) {
        counts.found[slot] = 100 + slot;
        counts.removed[slot] = 200 + slot;
        counts.ignored[slot] = 300 + slot;
    }
    ASSERT_TRUE(AReport_History::Save_Registry_Report(folder + L"\\History", counts));
    std::wstring path = Only_File(L".rhr");
    ASSERT_FALSE(path.empty());
    std::string expected = "22 serialization::archive 18 0 0";
    // The file holds the whole found array first, then removed, then ignored.
    for (int base : {100, 200, 300})
        for (int slot = 0; slot < AScan_Counts::SLOT_COUNT; ++slot)
            expected += " " + std::to_string(base + slot);
    EXPECT_EQ(expected + "\r\n", TestPaths::Read_File(path));

    AScan_Counts back;
    ASSERT_TRUE(AReport_History::Load_Registry_Report(path, back));
    for (int slot = 0; slot < AScan_Counts::SLOT_COUNT; ++slot) {
        EXPECT_EQ(counts.found[slot], back.found[slot]);
        EXPECT_EQ(counts.removed[slot], back.removed[slot]);
        EXPECT_EQ(counts.ignored[slot], back.ignored[slot]);
    }
}

TEST_F(History_Files, ADamagedRegistryReportShowsZerosBehindTheDamage)
{
    AScan_Counts counts;
    // Values set before the load must not survive it. This differs from CFileReportData, which
    // keeps its old values behind the damage.
    counts.found[3] = counts.ignored[16] = 55;
    size_t logged = Log_Count(L"CDialogScanResults::LoadRegHistory");
    EXPECT_FALSE(AReport_History::Load_Registry_Report(Write(L"bad.rhr", "22 serialization::archive 8 0 0 4 5 x"),
                                                       counts));
    // The bytes give 4 and 5 and then a letter, so slots 0 and 1 are filled and everything from
    // found[2] on is zero.
    EXPECT_EQ(4u, counts.found[0]);
    EXPECT_EQ(5u, counts.found[1]);
    EXPECT_EQ(0u, counts.found[3]);
    EXPECT_EQ(0u, counts.ignored[16]);
    EXPECT_EQ(logged + 1, Log_Count(L"CDialogScanResults::LoadRegHistory"));
    EXPECT_FALSE(AReport_History::Load_Registry_Report(folder + L"\\none.rhr", counts));
}

namespace {
// One damaged file, loaded both as a registry report and as a file report. kept may hold two
// counts at most, because the file report check compares only c0 and c1 with it.
struct Damaged {
    const char *what;
    std::string bytes;
    // the counts read before the damage: the first ones of the file, the rest stay as they were
    std::vector<unsigned> kept;
};

// The length and version are passed as text so that a row can give values such as "-22". No blank
// follows the header; whatever is appended has to bring its own.
std::string Header(const char *length = "22", const char *version = "18")
{
    return std::string(length) + " serialization::archive " + version + " 0 0";
}

// Each count has a blank in front, so the result can be appended straight to Header. 51 is three
// arrays of 17 slots, which also covers the twelve counts of a file report.
std::string Fifty_One_Counts()
{
    std::string counts;
    for (int i = 0; i < 51; ++i)
        counts += " " + std::to_string(i + 1);
    return counts;
}

std::vector<Damaged> Damaged_Files()
{
    std::string random;
    // A fixed sequence, so a failure repeats in the next run. It starts with the bytes 13 and 252,
    // and since 7919 is odd each 256 steps pass through all byte values, zero included.
    for (int i = 0; i < 600; ++i)
        random += static_cast<char>((i * 7919 + 13) % 256);
    // Most rows spoil a single part of an otherwise valid line. In "header length one short" the
    // length 21 does fit its 21 characters, so only the comparison of the signature can refuse it.
    // 4294967296 is the first value that no longer fits in 32 bits. A count that is refused ends
    // the reading, so the 7 behind it never appears in kept.
    return {
        {"zero bytes", "", {}},
        {"header only, cut", "22 serialization::arch", {}},
        {"truncated", Header() + " 3 4", {3, 4}},
        {"random bytes", random, {}},
        {"huge header length", Header("2000000000") + " 1 2 3", {}},
        {"header length one short", "21 serialization::archiv 18 0 0 1 2", {}},
        {"other signature", "22 serialization::archivf 18 0 0 1 2", {}},
        {"negative header length", Header("-22") + " 1 2", {}},
        {"archive version too new", Header("22", "19") + " 1 2", {}},
        {"archive version 0", Header("22", "0") + " 1 2", {}},
        {"count -1", Header() + " 5 -1 7", {5}},
        {"count past 32 bits", Header() + " 5 99999999999 7", {5}},
        {"count one past 32 bits", Header() + " 5 4294967296 7", {5}},
        {"count with a sign", Header() + " +5 6", {}},
        {"count with letters", Header() + " 5 6x", {5}},
        // whole counts, but blanks no report holds
        {"far larger than a report", Header() + std::string(70 * 1024, ' ') + Fifty_One_Counts(), {}},
    };
}

// The peak does not fall when memory is released, so the difference of two readings also shows a
// buffer that was filled and freed in between.
size_t Peak_Memory()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}
}

// Each damaged file is refused with one log entry, keeps the numbers before the damage and
// the defaults behind it, never claims what it does not hold, and is left as it was.
TEST_F(History_Files, DamagedReportFilesAreRefusedAndLeftAsTheyAre)
{
    // Read before the first load. One row claims a header of 2000000000 bytes, and a reader that
    // filled a buffer of that size would go far past the 64 MB allowed at the end.
    const size_t peak = Peak_Memory();
    for (const Damaged &c : Damaged_Files()) {
        SCOPED_TRACE(c.what);
        const std::wstring registry_file = Write(L"damaged.rhr", c.bytes);
        AScan_Counts counts;
        // Slot 5 lies behind the kept counts of every row, so it must come back as zero.
        counts.found[5] = 55;
        size_t logged = Log_Count(L"CDialogScanResults::LoadRegHistory");
        EXPECT_FALSE(AReport_History::Load_Registry_Report(registry_file, counts));
        EXPECT_EQ(logged + 1, Log_Count(L"CDialogScanResults::LoadRegHistory"));
        for (int slot = 0; slot < AScan_Counts::SLOT_COUNT; ++slot) {
            // For the "truncated" row slots 0 and 1 expect 3 and 4, and slot 2 onwards expects 0.
            unsigned expected = static_cast<size_t>(slot) < c.kept.size() ? c.kept[slot] : 0;
            EXPECT_EQ(expected, counts.found[slot]) << slot;
            EXPECT_EQ(0u, counts.removed[slot]) << slot;
        }
        EXPECT_EQ(c.bytes, TestPaths::Read_File(registry_file));

        const std::wstring files_file = Write(L"damaged.dhr", c.bytes);
        CFileReportData report;
        // Here the values behind the damage stay as they were, unlike the registry counts above.
        // For "count -1" c0 becomes 5, while c1 and c11 keep 77.
        report.c0 = report.c1 = report.c11 = 77;
        logged = Log_Count(L"CFileReportData::Load");
        EXPECT_FALSE(report.Load(files_file));
        EXPECT_EQ(logged + 1, Log_Count(L"CFileReportData::Load"));
        EXPECT_EQ(c.kept.size() > 0 ? c.kept[0] : 77u, report.c0);
        EXPECT_EQ(c.kept.size() > 1 ? c.kept[1] : 77u, report.c1);
        EXPECT_EQ(77u, report.c11);
        EXPECT_EQ(c.bytes, TestPaths::Read_File(files_file));
    }
    // a header's claim is never allocated
    EXPECT_LT(Peak_Memory(), peak + 64 * 1024 * 1024);
}

// Files written by this and earlier versions still load, and a loaded report saves back
// byte for byte.
TEST_F(History_Files, GoodReportFilesOfEveryVersionLoadAndRoundTrip)
{
    std::string old_counts;
    // Position 50 is the last count, ignored[16], and gets the largest 32-bit value. The others
    // are 1000 plus their position, so removed[0], at position 17, reads as 1017.
    for (int i = 0; i < 51; ++i)
        old_counts += " " + std::to_string(i == 50 ? 4294967295u : 1000u + i);
    // 18 is the newest version accepted; the damaged files above cover 19 and 0, which are
    // refused.
    for (const char *version : {"3", "8", "17", "18"}) {
        SCOPED_TRACE(version);
        AScan_Counts counts;
        EXPECT_TRUE(AReport_History::Load_Registry_Report(
            Write(L"old.rhr", Header("22", version) + old_counts + "\r\n"), counts));
        EXPECT_EQ(1000u, counts.found[0]);
        EXPECT_EQ(1000u + 17, counts.removed[0]);
        EXPECT_EQ(4294967295u, counts.ignored[16]);
        // no line end at all, or blanks of any kind between the numbers
        EXPECT_TRUE(AReport_History::Load_Registry_Report(
            Write(L"bare.rhr", "22\tserialization::archive\n" + std::string(version) + " 0  0" + old_counts), counts));
        EXPECT_EQ(4294967295u, counts.ignored[16]);
    }
    AScan_Counts counts;
    // Each array gets its own pattern: found counts down from the 32-bit maximum, removed equals
    // the slot, and ignored is a single bit, up to 65536 in slot 16.
    for (int slot = 0; slot < AScan_Counts::SLOT_COUNT; ++slot)
        counts.found[slot] = 4294967295u - slot, counts.removed[slot] = slot, counts.ignored[slot] = 1u << slot;
    const std::wstring first = folder + L"\\first.rhr", second = folder + L"\\second.rhr";
    ASSERT_TRUE(AReport_History::Write_Registry_Report(first, counts));
    AScan_Counts back;
    ASSERT_TRUE(AReport_History::Load_Registry_Report(first, back));
    ASSERT_TRUE(AReport_History::Write_Registry_Report(second, back));
    // Comparing the two files covers all the counts at once: a value lost or moved by the load
    // would change the second file.
    EXPECT_EQ(TestPaths::Read_File(first), TestPaths::Read_File(second));

    CFileReportData report;
    report.c0 = 4294967295u, report.c5 = 12, report.c11 = 1;
    report.Save_In(folder + L"\\History");
    const std::wstring saved = Only_File(L".dhr");
    ASSERT_FALSE(saved.empty());
    CFileReportData loaded;
    // The file stores 0 for c3, so the 99 must be overwritten; a reader that skipped zeros would
    // leave it.
    loaded.c3 = 99;
    ASSERT_TRUE(loaded.Load(saved));
    EXPECT_EQ(4294967295u, loaded.c0);
    EXPECT_EQ(12u, loaded.c5);
    EXPECT_EQ(0u, loaded.c3);
    EXPECT_EQ(1u, loaded.c11);
}

TEST_F(History_Files, ReportFileNamesThatFitThePatternAreListed)
{
    // Rows that are not listed leave date, time and kind out. Those become null and zero and are
    // read only when listed is true.
    struct Case {
        const wchar_t *name;
        bool listed;
        const wchar_t *date, *time;
        int kind;
    } cases[] = {
        {L"14.12.2026 02-23-26.rhr", true, L"14.12.2026", L"02:23:26", HISTORY_KIND_REGISTRY},
        {L"01.02.2027 23-59-00.dhr", true, L"01.02.2027", L"23:59:00", HISTORY_KIND_FILES},
        {L"14.12.2026 02-23-26.RHR", false},
        {L"14.12.2026 02-23-26.DHR", false},
        {L"a.rhr", false},
        {L".rhr", false},
        {L"x.txt", false},
        {L"14.12.2026 02-23-2x.rhr", false},
        {L"14.12.2026 02-23-26 copy.rhr", false},
        {L"14-12-2026 02-23-26.rhr", false},
    };
    for (const Case &c : cases) {
        History_Item item{};
        EXPECT_EQ(c.listed, AReport_History::Parse_File_Name(c.name, item));
        if (c.listed) {
            EXPECT_EQ(c.date, item.date);
            EXPECT_EQ(c.time, item.time);
            EXPECT_EQ(c.kind, item.kind);
            // Path_Of has to undo the parsing: the item holds 02:23:26 with colons, which must
            // turn back into the dashes of the file name.
            EXPECT_EQ(folder + L"\\" + c.name, AReport_History::Path_Of(folder, item));
        }
    }

    EXPECT_TRUE(AReport_History::List(folder + L"\\missing").empty());
    EXPECT_TRUE(AReport_History::List(folder).empty());
    // Windows file names normally ignore case, so the first row and its .RHR twin name the same
    // file. The lower-case row has to come first, as a file keeps the spelling it was created
    // with.
    for (const Case &c : cases)
        Write(c.name, "");
    // A folder whose name starts like a report and goes on after the extension; it must not add to
    // the two reports expected.
    CreateDirectoryW((folder + L"\\15.12.2026 02-23-26.rhr.d").c_str(), nullptr);
    std::vector<History_Item> listed = AReport_History::List(folder);
    ASSERT_EQ(2u, listed.size());
    int registry = 0;
    // The comparison adds 1 for a registry report and 0 otherwise. A sum of 1 out of two items
    // leaves one file report.
    for (const History_Item &item : listed)
        registry += item.kind == HISTORY_KIND_REGISTRY;
    EXPECT_EQ(1, registry);
}

TEST_F(History_Files, NamesFollowTheLocalTimeWithoutColons)
{
    SYSTEMTIME time{};
    // Day, hour, minute and second have one digit each, so the expected text shows that they are
    // padded with a zero.
    time.wYear = 2026, time.wMonth = 12, time.wDay = 4, time.wHour = 2, time.wMinute = 5, time.wSecond = 9;
    EXPECT_EQ(L"04.12.2026 02-05-09", AReport_History::File_Base_Name(time));
    EXPECT_EQ(folder + L"\\History", AReport_History::Folder_In(folder));
}

TEST(Scan_Counts, SlotsFollowTheStoredOrderOfTypeCodes)
{
    // Code 17 sits in slot 7, between 7 and 8. Codes 1 to 7 are therefore one slot below their
    // number, and codes 8 to 16 fall on the slot of the same number, such as 14 in slot 14.
    const int types[] = {1, 2, 3, 4, 5, 6, 7, 17, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int slot = 0; slot < AScan_Counts::SLOT_COUNT; ++slot) {
        EXPECT_EQ(types[slot], AScan_Counts::Type_Of(slot));
        EXPECT_EQ(slot, AScan_Counts::Slot_Of(types[slot]));
    }
    // 0 and 18 lie just outside the known codes 1 to 17 and have no slot.
    EXPECT_EQ(-1, AScan_Counts::Slot_Of(0));
    EXPECT_EQ(-1, AScan_Counts::Slot_Of(18));
    EXPECT_EQ(14, AScan_Counts::Slot_Of(14));
    AScan_Counts counts;
    // With 1, 2 and 4 each sum tells which slots went into it: 3 is the total without the URL
    // slot, 7 the total with it.
    counts.found[0] = 1, counts.found[6] = 2, counts.found[AScan_Counts::URL_SLOT] = 4;
    EXPECT_EQ(3u, AScan_Counts::Sum(counts.found, false));
    EXPECT_EQ(7u, AScan_Counts::Sum(counts.found, true));
}

// Every way the write of a report can fail: nothing is stored, nothing is left to be listed
// as an empty or cut report, and the writer says so.
TEST_F(History_Files, AReportThatCannotBeWrittenWholeLeavesNoFile)
{
    AScan_Counts counts;
    counts.found[3] = 7;
    CFileReportData report;
    report.c0 = 12;
    // The limits come from the real length of each text, so "one byte short" stays right if the
    // format grows.
    const size_t registry_bytes = AReport_Archive::Text(counts).size();
    const size_t file_bytes = AReport_Archive::Text(report).size();
    struct Case {
        const char *what;
        long long registry_room, file_room;
    } cases[] = {
        {"no room at all", 0, 0},
        {"cut in the header", 10, 10},
        {"cut at half", static_cast<long long>(registry_bytes / 2), static_cast<long long>(file_bytes / 2)},
        {"one byte short", static_cast<long long>(registry_bytes) - 1, static_cast<long long>(file_bytes) - 1},
    };
    const std::wstring history = folder + L"\\History";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The block ends this volume before the next one is made, so each report is tried
            // against its own room.
            Full_Volume volume(c.registry_room);
            EXPECT_FALSE(AReport_History::Save_Registry_Report(history, counts));
        }
        {
            Full_Volume volume(c.file_room);
            EXPECT_FALSE(report.Save_In(history));
        }
        EXPECT_TRUE(AReport_History::List(history).empty());
        WIN32_FIND_DATAW data;
        // Wider than List on purpose of the check: the pattern also matches names that go on after
        // the extension, such as .rhr.new, which List would pass over.
        HANDLE search = FindFirstFileW((history + L"\\*.*r*").c_str(), &data);
        EXPECT_EQ(INVALID_HANDLE_VALUE, search) << "a file was left";
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
    }
    // room enough: both are stored
    Full_Volume volume(static_cast<long long>(registry_bytes + file_bytes));
    // The room is exactly the sum of both texts, so a writer that needed one byte more than its
    // text would fail here.
    EXPECT_TRUE(AReport_History::Save_Registry_Report(history, counts));
    EXPECT_TRUE(report.Save_In(history));
    EXPECT_EQ(2u, AReport_History::List(history).size());
}

// Reports of one kind in one second: each keeps its own file, listed and read as itself.
TEST_F(History_Files, ReportsOfOneSecondNeverShareAName)
{
    const std::wstring history = folder + L"\\History";
    const std::wstring base = L"14.12.2026 02-23-26";
    std::vector<std::wstring> stored;
    // Three stores with the same base must each find a free name. Each report carries its own
    // number in found[0], which later tells whose content a file holds.
    for (unsigned n = 1; n <= 3; ++n) {
        AScan_Counts counts;
        counts.found[0] = n;
        stored.push_back(AReport_History::Store(history, base, L".rhr", AReport_Archive::Text(counts), L"test"));
    }
    CFileReportData report;
    report.c0 = 9;
    stored.push_back(AReport_History::Store(history, base, L".dhr", AReport_Archive::Text(report), L"test"));
    // The first report gets the plain name and numbering starts at (2). The .dhr report keeps the
    // plain name, because only a file with the same extension takes it.
    EXPECT_EQ((std::vector<std::wstring>{history + L"\\" + base + L".rhr", history + L"\\" + base + L" (2).rhr",
                                         history + L"\\" + base + L" (3).rhr", history + L"\\" + base + L".dhr"}),
              stored);
    std::vector<History_Item> listed = AReport_History::List(history);
    ASSERT_EQ(4u, listed.size());
    // Collected in a set so that the check does not depend on the order in which List returns the
    // items.
    std::set<std::wstring> times;
    for (const History_Item &item : listed) {
        EXPECT_EQ(L"14.12.2026", item.date);
        if (item.kind == HISTORY_KIND_FILES) {
            EXPECT_EQ(L"02:23:26", item.time);
            continue;
        }
        times.insert(item.time);
        AScan_Counts back;
        ASSERT_TRUE(AReport_History::Load_Registry_Report(AReport_History::Path_Of(history, item), back));
        // The number in the time must match the content: "02:23:26 (2)" has to hold the report
        // stored second, with found[0] = 2.
        const unsigned expected = item.time == L"02:23:26" ? 1u : item.time == L"02:23:26 (2)" ? 2u : 3u;
        EXPECT_EQ(expected, back.found[0]) << std::string(item.time.begin(), item.time.end());
    }
    EXPECT_EQ((std::set<std::wstring>{L"02:23:26", L"02:23:26 (2)", L"02:23:26 (3)"}), times);

    // A number is accepted only in the form the writer uses: from 2 upwards, without a leading
    // zero, and with a blank before the bracket. (1) is refused because the first report has no
    // number.
    struct Case {
        const wchar_t *name;
        bool listed;
    } names[] = {{L"14.12.2026 02-23-26 (2).rhr", true}, {L"14.12.2026 02-23-26 (10).dhr", true},
                 {L"14.12.2026 02-23-26 (1).rhr", false}, {L"14.12.2026 02-23-26 (02).rhr", false},
                 {L"14.12.2026 02-23-26 ().rhr", false},  {L"14.12.2026 02-23-26 (2x).rhr", false},
                 {L"14.12.2026 02-23-26(2).rhr", false},  {L"14.12.2026 02-23-26 (2).rhr.new", false}};
    for (const Case &c : names) {
        History_Item item{};
        EXPECT_EQ(c.listed, AReport_History::Parse_File_Name(c.name, item)) << std::string(c.name, c.name + wcslen(c.name));
        if (c.listed)
            EXPECT_EQ(folder + L"\\" + c.name, AReport_History::Path_Of(folder, item));
    }
}

namespace {
// GetTempPathW returns the path with a closing backslash, so the folder name is appended directly.
std::wstring Data_Links()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"hk_data_links";
}
}

// The links are planted by the test run before this program starts: a History folder, or a
// data folder, that is a link, and report names that are links to another file.
TEST_F(History_Files, NoReportOrFolderIsWrittenThroughALink)
{
    const std::wstring victim = L"C:\\hk-data-victim";
    // Stops the test if the target is not there. Without it the refusals below could come from
    // missing folders and would prove nothing about links.
    ASSERT_EQ("keep", TestPaths::Read_File(victim + L"\\keep.txt")) << "no link was planted";
    AScan_Counts counts;
    counts.found[1] = 5;
    CFileReportData report;
    // The first path leads through the linked folder to a History below it, and the second ends at
    // the linked folder itself.
    for (const wchar_t *through : {L"\\linked\\History", L"\\linked", L"\\dangling\\History"}) {
        const std::wstring history = Data_Links() + through;
        SCOPED_TRACE(std::string(history.begin(), history.end()));
        EXPECT_FALSE(AReport_History::Save_Registry_Report(history, counts));
        EXPECT_FALSE(report.Save_In(history));
        EXPECT_FALSE(AReport_History::Create_Folder(history));
    }
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((victim + L"\\*").c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    std::set<std::wstring> names;
    // The search also returns the entries "." and "..", so they belong to the expected set beside
    // keep.txt.
    do
        names.insert(data.cFileName);
    while (FindNextFileW(search, &data));
    FindClose(search);
    EXPECT_EQ((std::set<std::wstring>{L".", L"..", L"keep.txt"}), names) << "made through the link";

    // a report's name, or its temporary file's, taken by a link: the link is never written through
    const std::wstring history = Data_Links() + L"\\History";
    for (const wchar_t *base : {L"01.01.2030 00-00-00", L"01.01.2030 00-00-01"}) {
        const std::wstring stored =
            AReport_History::Store(history, base, L".rhr", AReport_Archive::Text(counts), L"test");
        EXPECT_EQ("keep", TestPaths::Read_File(victim + L"\\keep.txt")) << "written through the link";
        // Store may give up and return an empty path, or settle on another name. Both are
        // accepted, but a path it does return must hold the complete report.
        if (!stored.empty()) {
            AScan_Counts back;
            EXPECT_TRUE(AReport_History::Load_Registry_Report(stored, back));
            EXPECT_EQ(5u, back.found[1]);
            // This folder lies outside the scratch folder, so TearDown does not clear it. A report
            // left here would occupy a name in the next run.
            Checked_Removal::Remove(stored, Checked_Removal::Kind::File, false);
        }
    }
}
