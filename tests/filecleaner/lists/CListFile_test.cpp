/*
 * Runs CListFile::Save and CListFile::Load on real files and compares both the rows and the raw
 * bytes. Most tests save two columns or write hand-built archive text, load it back, then check
 * the result, the program log and the files left beside the list. The failure tests hold one rule:
 * a save that cannot finish returns false and leaves the old file as it was, with no temporary
 * file. The damage tests build their input from the small text helpers, whose row numbers match
 * those of the expected lists. The tests share one folder and one growing log, so each uses its
 * own file names and log checks count entries before and after.
 */
#include "CListFile.h"
#include "CProgramLog.h"
#include "Full_Volume.h"

#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "TestPaths.h"

namespace {

// Creating the folder when it already exists merely fails, so each call can do it again and a test
// needs no set-up of its own.
std::wstring Folder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"hk_lists_test";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

std::wstring Beside_Module(const wchar_t *name)
{
    wchar_t module[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path = module;
    // The + 1 keeps the backslash, so the name can be appended directly.
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// A file that is missing or cannot be opened gives an empty string, the same as a file of zero
// bytes. Where that difference matters, a test must also check that the file exists.
std::string Read_Bytes(const std::wstring &path)
{
    std::ifstream stream(std::filesystem::path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// Binary mode keeps the \r\n pairs as given, and the stream closes on return, so a Load that
// follows sees all the bytes.
void Write_Bytes(const std::wstring &path, const std::string &bytes)
{
    std::ofstream stream(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    stream << bytes;
}

} // namespace

TEST(CListFile, KeepsXmlSpecialAndNonAsciiTextsThroughARoundTrip)
{
    const std::wstring path = Folder() + L"round.xml";
    const std::list<std::wstring> column0 = {L"*.log", L"a<b&c>\"d'", L"C:\\Données\\日本", L""};
    const std::list<std::wstring> column1 = {L"Log files", L"", L"Dossier ü ß", L"  spaced  "};
    ASSERT_TRUE(CListFile::Save(path, column0, column1));
    EXPECT_FALSE(TestPaths::Exists(path + L".new"));

    const std::string bytes = Read_Bytes(path);
    // With a start position of 0, rfind can match only at the very beginning, so this checks that
    // the file starts with the declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", 0), 0u);
    EXPECT_NE(bytes.find("<!DOCTYPE boost_serialization>"), std::string::npos);
    EXPECT_NE(bytes.find("signature=\"serialization::archive\""), std::string::npos);
    // The archive writes the class attributes only where a type first appears. Both columns are
    // the same type, so col0 carries them and col1 is a bare tag.
    EXPECT_NE(bytes.find("<col0 class_id=\"0\" tracking_level=\"0\" version=\"0\">"), std::string::npos);
    EXPECT_NE(bytes.find("<col1>"), std::string::npos);
    EXPECT_NE(bytes.find("<item>a&lt;b&amp;c&gt;&quot;d&apos;</item>"), std::string::npos);
    // UTF-8 on disk
    EXPECT_NE(bytes.find("Donn\xc3\xa9" "es"), std::string::npos);

    std::list<std::wstring> loaded0, loaded1;
    CListFile::Load(path, loaded0, loaded1);
    EXPECT_EQ(loaded0, column0);
    EXPECT_EQ(loaded1, column1);
    DeleteFileW(path.c_str());
}

TEST(CListFile, LoadsAFileOfTheOlderArchiveVersion)
{
    std::list<std::wstring> column0, column1;
    CListFile::Load(Beside_Module(L"Mask_version8.xml"), column0, column1);
    EXPECT_EQ(column0, (std::list<std::wstring>{L"*.log", L"*.b&k", L"*.café"}));
    EXPECT_EQ(column1, (std::list<std::wstring>{L"Log files", L"<backup>", L"Fichiers déjà vus"}));
}

TEST(CListFile, AnEmptyListDeletesItsFile)
{
    const std::wstring path = Folder() + L"empty.xml";
    ASSERT_TRUE(CListFile::Save(path, {L"x"}, {L"y"}));
    ASSERT_TRUE(TestPaths::Exists(path));
    // Saving no rows counts as a success although no file remains.
    EXPECT_TRUE(CListFile::Save(path, {}, {}));
    EXPECT_FALSE(TestPaths::Exists(path));

    // The stale row shows that Load empties the caller's list even when there is no file to read.
    std::list<std::wstring> column0 = {L"stale"}, column1;
    CListFile::Load(path, column0, column1);
    EXPECT_TRUE(column0.empty());
}

TEST(CListFile, AShorterSecondColumnAndABrokenFileKeepWhatWasRead)
{
    const std::wstring path = Folder() + L"short.xml";
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
                             "<!DOCTYPE boost_serialization>\r\n"
                             "<boost_serialization signature=\"serialization::archive\" version=\"18\">\r\n"
                             "<col0 class_id=\"0\" tracking_level=\"0\" version=\"0\">\r\n"
                             "\t<count>2</count>\r\n\t<item_version>0</item_version>\r\n"
                             "\t<item>*.one</item>\r\n\t<item>*.two</item>\r\n</col0>\r\n";
    // One description for two masks is still a sound file: Load returns the columns as stored, 2
    // and 1 long, and does not pad the second.
    Write_Bytes(path, head + "<col1>\r\n\t<count>1</count>\r\n\t<item_version>0</item_version>\r\n"
                             "\t<item>first</item>\r\n</col1>\r\n</boost_serialization>\r\n");
    std::list<std::wstring> column0, column1;
    CListFile::Load(path, column0, column1);
    EXPECT_EQ(column0.size(), 2u);
    EXPECT_EQ(column1, (std::list<std::wstring>{L"first"}));

    // column 1 missing: the first column stays and the failure is logged
    Write_Bytes(path, head + "<col2>\r\n");
    // The lists still hold the rows of the load before, so the empty column1 below also proves
    // that Load clears it before it meets the wrong tag.
    CListFile::Load(path, column0, column1);
    EXPECT_EQ(column0, (std::list<std::wstring>{L"*.one", L"*.two"}));
    EXPECT_TRUE(column1.empty());
    const AString log = GetProgramLog()->ReadAll();
    EXPECT_NE(std::wstring(log.c_str()).find(L"CListCtrl::Load"), std::wstring::npos);
    DeleteFileW(path.c_str());
}

// A volume that runs full while the list is written, as the file's bytes go out: the save
// says so without throwing, the old file stays byte for byte, and no temporary file is left.
TEST(CListFile, ASaveOntoAFullVolumeFailsCleanly)
{
    const std::wstring path = Folder() + L"Exclusion.xml";
    ASSERT_TRUE(CListFile::Save(path, {L"C:\\Windows", L"C:\\Program Files"}, {L"", L""}));
    const std::string before = Read_Bytes(path);
    std::list<std::wstring> rows, texts;
    // The texts hold characters of two and three UTF-8 bytes, so the file's size is not its number
    // of characters. That is why the size is measured from a saved file.
    for (int row = 0; row < 1000; ++row) {
        rows.push_back(L"C:\\Folder " + std::to_wstring(row) + L" \u00fc\u65e5");
        texts.push_back(L"Folder");
    }
    // what the rows take on a volume with room
    const std::wstring sized = Folder() + L"sized.xml";
    ASSERT_TRUE(CListFile::Save(sized, rows, texts));
    const long long whole = static_cast<long long>(Read_Bytes(sized).size());
    DeleteFileW(sized.c_str());
    // The case with room for 20000 bytes must run out of room. A smaller list would fit there and
    // its save would rightly succeed.
    ASSERT_GT(whole, 20000) << "the list fits in the first chunks";
    struct Case {
        const char *what;
        long long room;
    } cases[] = {{"no room at all", 0}, {"cut in the header", 100}, {"cut past the first chunk", 20000},
                 {"cut at half", whole / 2}, {"one byte short", whole - 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as true so that a Save that throws, and so assigns nothing, also fails the check
        // for false below.
        bool saved = true;
        {
            Full_Volume volume(c.room);
            EXPECT_NO_THROW(saved = CListFile::Save(path, rows, texts));
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(before, Read_Bytes(path)) << "the old list changed";
        EXPECT_FALSE(TestPaths::Exists(path + L".new")) << "the temporary file was left";
    }
    // Exactly enough room must succeed. Together with the case of whole - 1 this pins the limit to
    // a single byte.
    Full_Volume volume(whole);
    EXPECT_TRUE(CListFile::Save(path, rows, texts));
    std::list<std::wstring> back0, back1;
    EXPECT_EQ(CListFile::Loaded::Whole, CListFile::Load(path, back0, back1));
    EXPECT_EQ(rows, back0);
    DeleteFileW(path.c_str());
}

TEST(CListFile, AFailedSaveLeavesTheOldListWhole)
{
    const std::wstring path = Folder() + L"kept.xml";
    ASSERT_TRUE(CListFile::Save(path, {L"C:\\Windows", L"C:\\Program Files"}, {L"", L""}));
    const std::string before = Read_Bytes(path);

    // the old file held open without sharing: the new list cannot take its place
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Without this check a failed open would leave the file free, and the save below would succeed
    // for a reason the test does not show.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CListFile::Save(path, {L"only"}, {L""}));
    // The handle shares nothing, so it has to be closed before the bytes are read. Otherwise
    // Read_Bytes could not open the file and would return an empty string.
    CloseHandle(held);
    EXPECT_EQ(Read_Bytes(path), before);
    EXPECT_FALSE(TestPaths::Exists(path + L".new"));

    // the temporary file cannot be made: the old list stays as it was
    CreateDirectoryW((path + L".new").c_str(), nullptr);
    // A folder already has the temporary file's name, so the save fails before it can touch the
    // old list.
    EXPECT_FALSE(CListFile::Save(path, {L"only"}, {L""}));
    RemoveDirectoryW((path + L".new").c_str());
    EXPECT_EQ(Read_Bytes(path), before);
    DeleteFileW(path.c_str());
}

namespace {

// Everything that comes before the first column in a list file. The byte for byte test below
// checks that a real archive starts with this same text, which keeps the hand-built files true to
// the format.
const std::string Head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
                         "<!DOCTYPE boost_serialization>\r\n"
                         "<boost_serialization signature=\"serialization::archive\" version=\"18\">\r\n";

// Items(10, 3) gives the entries "row 10", "row 11" and "row 12", the same texts that Rows(10, 3)
// gives as the expected list.
std::string Items(int first, int count)
{
    std::string items;
    for (int i = first; i < first + count; ++i)
        items += "\t<item>row " + std::to_string(i) + "</item>\r\n";
    return items;
}

// The count is passed as text and is not derived from the items, so a file can claim 2147483648
// rows, -1 or "many" over two or three real ones. class_info is true for the first column only, as
// in a real archive.
std::string Column(const char *name, const std::string &count, const std::string &items, bool class_info)
{
    return std::string("<") + name + (class_info ? " class_id=\"0\" tracking_level=\"0\" version=\"0\"" : "") +
           ">\r\n\t<count>" + count + "</count>\r\n\t<item_version>0</item_version>\r\n" + items + "</" + name +
           ">\r\n";
}

std::list<std::wstring> Rows(int first, int count)
{
    std::list<std::wstring> rows;
    for (int i = first; i < first + count; ++i)
        rows.push_back(L"row " + std::to_wstring(i));
    return rows;
}

// The log keeps the entries of earlier tests and cases, so a caller compares two counts and does
// not look for a single entry.
size_t Log_Count(const std::wstring &text)
{
    const std::wstring log = GetProgramLog()->ReadAll().c_str();
    size_t count = 0;
    for (size_t at = log.find(text); at != std::wstring::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// The peak is the highest value since the process started and never falls, so memory that was
// taken and given back between two calls still shows.
size_t Peak_Memory()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

} // namespace

// Each damaged file gives the rows it really holds before the damage and never one more,
// is logged, stays as it was, and is kept beside under its new name with the same bytes.
TEST(CListFile, DamagedFilesKeepTheRowsReadAndAreKeptAside)
{
    std::string random;
    // Looks random but is the same on each run: 13, 252, 235 and so on. The step is odd, so any
    // 256 bytes in a row hold each byte value once, zero included.
    for (int i = 0; i < 700; ++i)
        random += static_cast<char>((i * 7919 + 13) % 256);
    const std::string good1 = Column("col1", "3", Items(10, 3), false) + "</boost_serialization>\r\n";
    // Only rows read before the damage are expected. A count too large yields the real rows, then
    // reading stops at the closing tag, so the sound second column in good1 must not appear.
    // Counts of -1 and 2^64 - 1 behave the same way, while letters yield nothing. The cut at 90
    // bytes falls in the second column's second item: its opening lines take 60 bytes and "row 10"
    // another 22, which leaves a tab, the tag and one letter, so one row counts.
    struct Case {
        const char *what;
        std::string bytes;
        std::list<std::wstring> column0, column1;
    } cases[] = {
        {"zero bytes", "", {}, {}},
        {"random bytes", random, {}, {}},
        {"truncated inside the first column",
         Head + "<col0 class_id=\"0\" tracking_level=\"0\" version=\"0\">\r\n\t<count>5</count>\r\n"
                "\t<item_version>0</item_version>\r\n" + Items(0, 2) + "\t<item>ro",
         Rows(0, 2), {}},
        {"truncated inside the second column",
         Head + Column("col0", "3", Items(0, 3), true) + Column("col1", "3", Items(10, 3), false).substr(0, 90),
         Rows(0, 3), Rows(10, 1)},
        {"count 2^31 over three rows", Head + Column("col0", "2147483648", Items(0, 3), true) + good1, Rows(0, 3), {}},
        {"count 100000 over ten rows", Head + Column("col0", "100000", Items(0, 10), true) + good1, Rows(0, 10), {}},
        {"count of the largest size", Head + Column("col0", "18446744073709551615", Items(0, 2), true) + good1,
         Rows(0, 2), {}},
        {"second count too large",
         Head + Column("col0", "3", Items(0, 3), true) + Column("col1", "4000000000", Items(10, 2), false) +
             "</boost_serialization>\r\n",
         Rows(0, 3), Rows(10, 2)},
        {"negative count", Head + Column("col0", "-1", Items(0, 2), true) + good1, Rows(0, 2), {}},
        {"count of letters", Head + Column("col0", "many", Items(0, 2), true) + good1, {}, {}},
        {"another archive signature",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<!DOCTYPE boost_serialization>\r\n"
         "<boost_serialization signature=\"something else\" version=\"18\">\r\n" +
             Column("col0", "1", Items(0, 1), true) + good1,
         {}, {}},
    };
    const std::wstring path = Folder() + L"damaged.xml";
    const std::wstring kept = Folder() + L"damaged.damaged.xml";
    // Taken before the first load, so that the check after the loop covers all the cases. Making
    // room for even the 2^31 claimed rows would go far past the 64 MB allowed there.
    const size_t peak = Peak_Memory();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a copy, so the one found afterwards comes from its own load and
        // not from the case before.
        DeleteFileW(kept.c_str());
        Write_Bytes(path, c.bytes);
        const size_t logged = Log_Count(L"CListCtrl::Load");
        std::list<std::wstring> column0 = {L"stale"}, column1 = {L"stale"};
        std::wstring copy;
        EXPECT_EQ(CListFile::Loaded::Damaged, CListFile::Load(path, column0, column1, &copy));
        EXPECT_EQ(c.column0, column0);
        EXPECT_EQ(c.column1, column1);
        // At least one new entry is required; a load may log more than one.
        EXPECT_LE(logged + 1, Log_Count(L"CListCtrl::Load"));
        EXPECT_EQ(c.bytes, Read_Bytes(path)) << "the damaged file was changed";
        EXPECT_EQ(kept, copy);
        // Needed for the case of zero bytes, where a missing copy would also read as an empty
        // string and pass the comparison that follows.
        EXPECT_TRUE(TestPaths::Exists(kept));
        EXPECT_EQ(c.bytes, Read_Bytes(kept));
        EXPECT_FALSE(TestPaths::Exists(kept + L".new"));

        // one copy: the next start finds the same damage and makes none
        copy.clear();
        // The name was cleared first, so an empty one here shows that this load reported no new
        // copy, though the damage is still found.
        EXPECT_EQ(CListFile::Loaded::Damaged, CListFile::Load(path, column0, column1, &copy));
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(c.bytes, Read_Bytes(kept));

        // the page then saves what it shows over the damaged file: allowed, the copy is kept
        EXPECT_TRUE(CListFile::Save(path, {L"saved"}, {L""}));
        EXPECT_EQ(c.bytes, Read_Bytes(kept));
    }
    // no count was ever allocated
    EXPECT_LT(Peak_Memory(), peak + 64 * 1024 * 1024);
    DeleteFileW(path.c_str());
    DeleteFileW(kept.c_str());
}

// A damaged file whose copy cannot be made is never saved over.
TEST(CListFile, ADamagedFileThatCannotBeKeptIsNotSavedOver)
{
    const std::wstring path = Folder() + L"held.xml";
    const std::wstring kept = Folder() + L"held.damaged.xml";
    // The column claims nine rows and holds two, and the file ends right after it, so Load finds
    // it damaged with two rows read.
    const std::string bytes = Head + Column("col0", "9", Items(0, 2), true);
    Write_Bytes(path, bytes);
    // a folder where the copy would go
    RemoveDirectoryW(kept.c_str());
    // The name may be left over as a folder or as a file. One of the two removals fails without
    // harm, and the name is then free for the folder.
    DeleteFileW(kept.c_str());
    ASSERT_TRUE(CreateDirectoryW(kept.c_str(), nullptr));
    std::list<std::wstring> column0, column1;
    std::wstring copy;
    EXPECT_EQ(CListFile::Loaded::Damaged, CListFile::Load(path, column0, column1, &copy));
    EXPECT_EQ(Rows(0, 2), column0);
    EXPECT_TRUE(copy.empty());
    EXPECT_FALSE(CListFile::Save(path, {L"over"}, {L""}));
    // Saving no rows normally deletes the file, which would lose the damaged list just as surely
    // as writing over it, so this must be refused too.
    EXPECT_FALSE(CListFile::Save(path, {}, {}));
    EXPECT_EQ(bytes, Read_Bytes(path));
    RemoveDirectoryW(kept.c_str());
}

// The list file as a plain wide file stream and the archive write it, the form the list
// files have always had.
static std::string Stream_Form(const std::wstring &path, std::list<std::wstring> column0, std::list<std::wstring> column1)
{
    {
        std::wofstream stream(std::filesystem::path(path), std::ios::out | std::ios::trunc);
        // Declared after the stream, so it is destroyed first: its destructor writes the closing
        // tag, which needs the stream still open. The inner block ends both before the file is
        // read back.
        boost::archive::xml_woarchive archive(stream);
        archive << boost::serialization::make_nvp("col0", column0);
        archive << boost::serialization::make_nvp("col1", column1);
    }
    return Read_Bytes(path);
}

// A good file is read whole and written back byte for byte, in that same form.
TEST(CListFile, AGoodFileRoundTripsByteForByte)
{
    const std::wstring path = Folder() + L"good.xml";
    // The last row lies outside the 16-bit range, so it is two wchar_t units in memory but one
    // four-byte character in the file.
    const std::list<std::wstring> column0 = {L"*.log", L"C:\\Donn\u00e9es & \u65e5 <x>", L"", L"\U0001F600"};
    const std::list<std::wstring> column1 = {L"Log files", L"", L"  spaced  ", L"\u00fc"};
    // Leaves the file in place as well as returning its bytes, so the first load below reads a
    // file that Save did not make.
    const std::string expected = Stream_Form(path, column0, column1);
    EXPECT_EQ(0u, expected.find(Head));
    // The literal is split after \xa9 because the hex escape would otherwise take in the "e" that
    // follows.
    EXPECT_NE(std::string::npos, expected.find("\t<item>C:\\Donn\xc3\xa9" "es &amp; \xe6\x97\xa5 &lt;x&gt;</item>\r\n"));
    std::list<std::wstring> loaded0, loaded1;
    EXPECT_EQ(CListFile::Loaded::Whole, CListFile::Load(path, loaded0, loaded1));
    EXPECT_EQ(column0, loaded0);
    EXPECT_EQ(column1, loaded1);
    ASSERT_TRUE(CListFile::Save(path, loaded0, loaded1));
    EXPECT_EQ(expected, Read_Bytes(path));
    EXPECT_FALSE(TestPaths::Exists(Folder() + L"good.damaged.xml"));
    DeleteFileW(path.c_str());

    std::list<std::wstring> none0, none1;
    // A file that is not there is told apart from a damaged one, so a caller can treat the two
    // differently.
    EXPECT_EQ(CListFile::Loaded::Missing, CListFile::Load(path, none0, none1));
}
