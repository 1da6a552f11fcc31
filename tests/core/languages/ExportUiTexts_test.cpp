#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "ALang_Entry.h"
#include "Expected_Cells.h"
#include "ExportUiTexts.h"
#include "TestPaths.h"

namespace {
std::string Narrow(const std::wstring &text)
{
    int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(size - 1));
    return narrow;
}
}

// Writes the export beside the test program, with the cells it must hold, for the
// host-side reader check.
TEST(ExportUiTexts, WritesEveryTableEntryInItsRow)
{
    const std::wstring path = TestPaths::Executable_Folder() + L"\\ui_texts.xls";
    DeleteFileW(path.c_str());
    ASSERT_TRUE(ExportUiTexts(Narrow(path).c_str()));

    Expected_Cells expected;
    expected.Add_Sheet(L"Sheet1");
    expected.Add_Sheet(L"Sheet2");
    const wchar_t *headers[] = {L"ID", L"English", L"German", L"French", L"Italian", L"Spanish"};
    for (int c = 0; c < 6; ++c)
        expected.Add_Text(0, 0, c, headers[c]);
    const ALang_Entry *tables[] = {Lang_English, Lang_German, Lang_French, Lang_Italian, Lang_Spanish};
    int last_row = 0;
    for (int n = 1; n < Lang_Table_Size; ++n) {
        expected.Add_Number(0, n, 0, Lang_English[n].id);
        for (int c = 0; c < 5; ++c) {
            const wchar_t *text = tables[c][n].text;
            if (text && *text)
                expected.Add_Text(0, n, c + 1, text);
        }
        last_row = n;
        if (!Lang_English[n].text)
            break;
    }
    EXPECT_EQ(last_row, Lang_Table_Size - 2);
    ASSERT_TRUE(expected.Save(path + L".expected.txt"));
}

TEST(ExportUiTexts, FailedSaveIsReported)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"export-fail");
    EXPECT_FALSE(ExportUiTexts(Narrow(folder + L"\\missing\\ui_texts.xls").c_str()));
    EXPECT_EQ(GetFileAttributesW((folder + L"\\missing\\ui_texts.xls").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(ExportUiTexts(""));
    EXPECT_FALSE(ExportUiTexts(static_cast<const char *>(nullptr)));
    EXPECT_FALSE(ExportUiTexts(L""));
    EXPECT_FALSE(ExportUiTexts(static_cast<const wchar_t *>(nullptr)));
    TestPaths::Remove_Tree(folder);
}

// Names outside the ANSI code page (Greek, Japanese, in a folder of such a name too) get the
// same workbook as a plain name, in exactly that file.
TEST(ExportUiTexts, WideNamesAreWrittenWhereTheySay)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"export-wide");
    const std::wstring plain = folder + L"\\plain.xls";
    ASSERT_TRUE(ExportUiTexts(plain.c_str()));
    const std::string expected = TestPaths::Read_File(plain);
    ASSERT_GE(expected.size(), 512u);
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\\u65e5\u672c").c_str(), nullptr));
    for (const wchar_t *name : {L"\\\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.xls", L"\\\u65e5\u672c\\\u6587\u5b57.xls"}) {
        const std::wstring path = folder + name;
        EXPECT_TRUE(ExportUiTexts(path.c_str()));
        EXPECT_EQ(expected, TestPaths::Read_File(path));
    }
    TestPaths::Remove_Tree(folder);
}

// Only a new file is written: a file that is there stays as it was, byte for byte, and a
// relative name, which the current folder would decide, is refused.
TEST(ExportUiTexts, AFileThatIsThereStaysAsItWas)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"export-taken");
    const std::wstring taken = folder + L"\\keep.txt";
    ASSERT_TRUE(TestPaths::Write_File(taken, "keep this!"));
    EXPECT_FALSE(ExportUiTexts(taken.c_str()));
    EXPECT_FALSE(ExportUiTexts(Narrow(taken).c_str()));
    EXPECT_EQ("keep this!", TestPaths::Read_File(taken));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    EXPECT_FALSE(ExportUiTexts(L"relative.xls"));
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\relative.xls").c_str()));
    TestPaths::Remove_Tree(folder);
}
