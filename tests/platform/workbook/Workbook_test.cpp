/*
 * Checks the .xls writer at two levels: the bytes it builds in memory, and the file it saves. The
 * in-memory stream is cut into records by a small parser, and their types, sizes and counts are
 * compared with the cells put in. Saved files are opened again through OLE structured storage, and
 * their "Workbook" stream must equal what Build_Stream returns, so building twice from the same
 * cells has to give the same bytes. The main save test also enters its cells in an Expected_Cells
 * list, which is written beside the workbook.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <climits>
#include <string>
#include <vector>
#include "Expected_Cells.h"
#include "TestPaths.h"
#include "Workbook.h"

using YExcel::Workbook;
using YExcel::Worksheet;

namespace {
// start is the offset of the four-byte header and size counts the body alone, so the body begins
// at start + 4 and the next record at start + 4 + size.
struct Record {
    uint16_t type;
    size_t start;
    size_t size;
};

// Reads little-endian: bytes 09 08 give 0x0809. at() throws past the end, so a truncated stream
// fails the test instead of reading stray memory.
uint16_t U16(const std::vector<uint8_t> &bytes, size_t at)
{
    return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

uint32_t U32(const std::vector<uint8_t> &bytes, size_t at)
{
    // The upper half is widened before the shift; as a plain int, a value of 0x8000 or more would
    // overflow.
    return U16(bytes, at) | (static_cast<uint32_t>(U16(bytes, at + 2)) << 16);
}

std::vector<Record> Records(const std::vector<uint8_t> &bytes)
{
    std::vector<Record> records;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        Record record{U16(bytes, at), at, U16(bytes, at + 2)};
        records.push_back(record);
        at += 4 + record.size;
    }
    // The loop checks only that a header fits. A body that is too long leaves at beyond the end,
    // and one to three stray bytes leave it short, so equality catches both.
    EXPECT_EQ(at, bytes.size()) << "the stream ends inside a record";
    return records;
}

// Gives the same text for the same length: letters U+0410 to U+042F with a space at every seventh
// place (i = 6, 13 and so on). The letters do not fit in one byte, so 20000 characters take about
// 40000 bytes.
std::wstring Long_Text(size_t length)
{
    std::wstring text;
    for (size_t i = 0; i < length; ++i)
        text += static_cast<wchar_t>(i % 7 == 6 ? L' ' : 0x0410 + i % 32);  // Cyrillic, past one record
    return text;
}

// Returns an empty vector when the file or stream cannot be opened, which then fails the
// comparison with a built stream.
std::vector<uint8_t> Read_Stream(const std::wstring &path, const wchar_t *name)
{
    std::vector<uint8_t> bytes;
    IStorage *storage = nullptr;
    if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage)))
        return bytes;
    IStream *stream = nullptr;
    if (SUCCEEDED(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
        uint8_t chunk[4096];
        ULONG count = 0;
        // The end of the stream shows as a count of zero, not as a failure code, so both are
        // tested.
        while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &count)) && count > 0)
            bytes.insert(bytes.end(), chunk, chunk + count);
        stream->Release();
    }
    storage->Release();
    return bytes;
}

}

TEST(Workbook, NewMakesNamedSheets)
{
    Workbook book;
    EXPECT_EQ(book.Sheet_Count(), 0);
    EXPECT_EQ(book.Get_Worksheet(L"Sheet1"), nullptr);
    book.New(2);
    ASSERT_EQ(book.Sheet_Count(), 2);
    ASSERT_NE(book.Get_Worksheet(L"Sheet1"), nullptr);
    ASSERT_NE(book.Get_Worksheet(L"Sheet2"), nullptr);
    EXPECT_EQ(book.Get_Worksheet(L"Sheet2")->Name(), L"Sheet2");
    EXPECT_EQ(book.Get_Worksheet(L"Sheet3"), nullptr);
    // Sheet names are matched with regard to case.
    EXPECT_EQ(book.Get_Worksheet(L"sheet1"), nullptr);
    EXPECT_EQ(book.Get_Worksheet(nullptr), nullptr);
    book.New(1);
    // New starts afresh instead of adding: two sheets followed by New(1) leave one, not three.
    EXPECT_EQ(book.Sheet_Count(), 1);
    EXPECT_EQ(book.Get_Worksheet(L"Sheet2"), nullptr);
}

TEST(Workbook, CellsOutsideTheSheetOrTooLongAreRefused)
{
    Worksheet sheet(L"Sheet1");
    // A sheet has 65536 rows and 256 columns, so (65535, 255) is the last cell inside, and one
    // step further either way is refused.
    struct Case {
        int row, column;
        bool inside;
    } cases[] = {
        {0, 0, true},      {65535, 255, true}, {65536, 0, false}, {0, 256, false},
        {-1, 0, false},    {0, -1, false},     {INT_MAX, 0, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sheet.Set_Integer(c.row, c.column, 1), c.inside) << c.row << "," << c.column;
        EXPECT_EQ(sheet.Set_Text(c.row, c.column, L"x"), c.inside) << c.row << "," << c.column;
    }
    // Max_Text itself is still allowed; one character more is not.
    EXPECT_TRUE(sheet.Set_Text(1, 1, Long_Text(Worksheet::Max_Text).c_str()));
    EXPECT_FALSE(sheet.Set_Text(1, 1, Long_Text(Worksheet::Max_Text + 1).c_str()));
}

TEST(Workbook, StreamRecordsAreWellFormed)
{
    Workbook book;
    book.New(2);
    Worksheet *first = book.Get_Worksheet(L"Sheet1");
    // enough distinct text for the shared strings to run over several records
    for (int row = 0; row < 3000; ++row)
        first->Set_Text(row, 1, (L"text number " + std::to_wstring(row)).c_str());
    first->Set_Text(3000, 1, Long_Text(20000).c_str());
    first->Set_Text(3001, 1, L"text number 7");  // shared with row 7
    book.Get_Worksheet(L"Sheet2")->Set_Integer(4, 2, 42);

    std::vector<uint8_t> bytes = book.Build_Stream();
    std::vector<Record> records = Records(bytes);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().type, 0x0809);
    EXPECT_EQ(U16(bytes, records.front().start + 6), 0x0005);  // workbook globals

    std::vector<uint32_t> sheet_offsets;
    int continues = 0;
    bool sst_seen = false;
    for (const Record &record : records) {
        // 8224 bytes is the largest record body the format allows; longer data must go on in
        // continue records.
        EXPECT_LE(record.size, 8224u);
        // A sheet's entry in the globals begins with the stream offset of that sheet's own first
        // record, which is followed further down.
        if (record.type == 0x0085)
            sheet_offsets.push_back(U32(bytes, record.start + 4));
        if (record.type == 0x00FC) {
            sst_seen = true;
            // Rows 0 to 2999 give 3000 texts, and the long one makes 3001 distinct. The repeat of
            // "text number 7" adds a reference but no new text, hence 3002 here.
            EXPECT_EQ(U32(bytes, record.start + 4), 3002u);  // references
            EXPECT_EQ(U32(bytes, record.start + 8), 3001u);  // distinct texts
        }
        if (record.type == 0x003C)
            ++continues;
    }
    EXPECT_TRUE(sst_seen);
    // The long text alone fills more than four records and the 3000 short ones need several more,
    // so eight is a cautious lower bound.
    EXPECT_GE(continues, 8);
    ASSERT_EQ(sheet_offsets.size(), 2u);
    for (uint32_t offset : sheet_offsets) {
        // Stops the test before the reads below could run off the end of the stream.
        ASSERT_LT(offset + 8u, bytes.size());
        EXPECT_EQ(U16(bytes, offset), 0x0809);
        EXPECT_EQ(U16(bytes, offset + 6), 0x0010);  // worksheet
    }
    EXPECT_EQ(records.back().type, 0x000A);
}

TEST(Workbook, SavedFileHoldsTheStreamAndIsReadBack)
{
    Workbook book;
    book.New(3);
    Worksheet *first = book.Get_Worksheet(L"Sheet1");
    Worksheet *second = book.Get_Worksheet(L"Sheet2");
    Expected_Cells expected;
    // Cells are later added by sheet index, so this order must match the workbook's: 0 is Sheet1,
    // 1 is Sheet2. Sheet3 stays empty.
    expected.Add_Sheet(L"Sheet1");
    expected.Add_Sheet(L"Sheet2");
    expected.Add_Sheet(L"Sheet3");

    // 536870911 and -536870912 are the limits of a signed 30-bit integer, the compact number form
    // of .xls cells; their neighbours just outside must survive as well.
    const int numbers[] = {0, 1, -1, 536870911, -536870912, 536870912, -536870913, INT_MAX, INT_MIN};
    for (int i = 0; i < static_cast<int>(sizeof numbers / sizeof numbers[0]); ++i) {
        ASSERT_TRUE(first->Set_Integer(i, 0, numbers[i]));
        expected.Add_Number(0, i, 0, numbers[i]);
    }
    // Kept in a named variable because texts holds a pointer into it.
    const std::wstring long_text = Long_Text(20000);
    const wchar_t *texts[] = {
        L"ID", L"Fran\u00E7ais", L"line one\r\nline two\nthree", L"tab\there", L"quote \" and back\\slash",
        L"\u201CContinue\u201D \u2026", L"\u65E5\u672C\u8A9E", L"  spaces around  ", long_text.c_str(),
    };
    for (int i = 0; i < static_cast<int>(sizeof texts / sizeof texts[0]); ++i) {
        ASSERT_TRUE(first->Set_Text(i, 1, texts[i]));
        expected.Add_Text(0, i, 1, texts[i]);
    }
    // enough distinct texts for strings to be cut at record ends
    for (int row = 0; row < 2500; ++row) {
        // The multiplier keeps the texts distinct and varies their length, from "0" to "19789581",
        // so record ends fall at different places within a string.
        std::wstring text = L"entry \u00E9 " + std::to_wstring(row * 7919);
        ASSERT_TRUE(first->Set_Text(row, 3, text.c_str()));
        expected.Add_Text(0, row, 3, text.c_str());
    }
    // an empty text leaves the cell empty, also where there was one
    first->Set_Text(20, 2, L"gone");
    // Clearing counts as success, and nothing goes into the expected list for rows 20 and 21.
    EXPECT_TRUE(first->Set_Text(20, 2, L""));
    EXPECT_TRUE(first->Set_Text(21, 2, nullptr));
    first->Set_Integer(22, 2, 5);
    first->Set_Text(22, 2, L"replaced");
    expected.Add_Text(0, 22, 2, L"replaced");

    second->Set_Text(0, 0, L"second sheet");
    second->Set_Integer(65535, 255, 7);
    expected.Add_Text(1, 0, 0, L"second sheet");
    expected.Add_Number(1, 65535, 255, 7);

    const std::wstring folder = TestPaths::Executable_Folder();
    const std::wstring path = folder + L"\\workbook_cases.xls";
    // Removes what an earlier run left, so the first save has to create the file. The result is
    // ignored, as there may be none.
    DeleteFileW(path.c_str());
    ASSERT_TRUE(book.Save(path.c_str()));
    ASSERT_TRUE(expected.Save(path + L".expected.txt"));
    EXPECT_EQ(Read_Stream(path, L"Workbook"), book.Build_Stream());

    // saving again replaces the file
    second->Set_Text(1, 0, L"again");
    expected.Add_Text(1, 1, 0, L"again");
    ASSERT_TRUE(book.Save(path.c_str()));
    ASSERT_TRUE(expected.Save(path + L".expected.txt"));
    // Leftovers of the first save would show here, since the stream now holds one more text.
    EXPECT_EQ(Read_Stream(path, L"Workbook"), book.Build_Stream());
}

TEST(Workbook, NarrowNameIsTheAnsiName)
{
    Workbook book;
    book.New(2);
    book.Get_Worksheet(L"Sheet1")->Set_Integer(0, 0, 1);
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"workbook-narrow");
    int size = WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    // The size from WideCharToMultiByte includes the closing null. Left in, it would end the
    // joined path at the folder name.
    narrow.resize(static_cast<size_t>(size - 1));

    EXPECT_TRUE(book.Save((narrow + "\\narrow.xls").c_str()));
    // Reading through the wide path proves that the narrow overload wrote to the same place.
    EXPECT_EQ(Read_Stream(folder + L"\\narrow.xls", L"Workbook"), book.Build_Stream());
    TestPaths::Remove_Tree(folder);
}

TEST(Workbook, FailedSaveIsReportedAndLeavesNoFile)
{
    Workbook book;
    book.New(2);
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"workbook-fail");
    const std::wstring missing_folder = folder + L"\\no such folder\\out.xls";
    EXPECT_FALSE(book.Save(missing_folder.c_str()));
    EXPECT_FALSE(TestPaths::Exists(missing_folder));
    // The casts pick the overload; a bare nullptr would fit both the wide and the narrow one.
    EXPECT_FALSE(book.Save(static_cast<const wchar_t *>(nullptr)));
    EXPECT_FALSE(book.Save(L""));
    EXPECT_FALSE(book.Save(static_cast<const char *>(nullptr)));
    EXPECT_FALSE(book.Save(""));

    // no sheet, no workbook
    const std::wstring sheetless = folder + L"\\sheetless.xls";
    // A workbook on which New was not called has no sheets, and Save must refuse it before leaving
    // a file behind.
    EXPECT_FALSE(Workbook().Save(sheetless.c_str()));
    EXPECT_FALSE(TestPaths::Exists(sheetless));

    // a folder in the way of the file
    const std::wstring blocked = folder + L"\\blocked.xls";
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    EXPECT_FALSE(book.Save(blocked.c_str()));
    TestPaths::Remove_Tree(folder);
}
