// What a scan's memo of file tests may answer without asking the file system, and that
// it never answers other than the file system would.

#include <gtest/gtest.h>
#include <windows.h>
#include <cwctype>
#include <string>
#include <vector>
#include "AKey_Descr_Common.h"
#include "File_Presence.h"
#include "Scan_Memo.h"
#include "TestPaths.h"

namespace {

// A new record is built for each command, so an answer carried over from one call to the next
// cannot come from the record. Its key and value name are fillers that no test here looks at.
bool Command_Exists(const std::wstring &command)
{
    AKey_Descr_Common record(HKEY_CURRENT_USER, AString(L"k"), L"n", AString(), 0, 0);
    return record.Command_File_Exists(AString(command.c_str()));
}

// Each test gets a scratch tree with app.exe, notes.txt, gone2\tool.exe and Long Folder
// Name\tool.exe. No folder called gone is made: the tests rely on it missing, and on gone2
// beginning with the same letters.
class Scan_Memo_Test : public testing::Test {
protected:
    void SetUp() override
    {
        folder = TestPaths::Make_Scratch_Folder(L"scanmemo");
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(CreateDirectoryW((folder + L"\\gone2").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((folder + L"\\Long Folder Name").c_str(), nullptr));
        ASSERT_TRUE(TestPaths::Write_File(folder + L"\\app.exe", "MZ"));
        ASSERT_TRUE(TestPaths::Write_File(folder + L"\\notes.txt", "text"));
        ASSERT_TRUE(TestPaths::Write_File(folder + L"\\gone2\\tool.exe", "MZ"));
        ASSERT_TRUE(TestPaths::Write_File(folder + L"\\Long Folder Name\\tool.exe", "MZ"));
    }
    void TearDown() override { TestPaths::Remove_Tree(folder); }

    // the folder's short name when the file system gives one, else empty
    std::wstring Short_Long_Folder() const
    {
        wchar_t buffer[MAX_PATH] = {};
        DWORD length = GetShortPathNameW((folder + L"\\Long Folder Name").c_str(), buffer, MAX_PATH);
        // GetShortPathNameW returns 0 on failure and the size it needs, which is above MAX_PATH,
        // when the buffer is too small. Both cases become an empty string, so the buffer is read
        // only when it holds a complete name.
        std::wstring short_name(buffer, length < MAX_PATH ? length : 0);
        // A volume without short names hands the long name back, and that counts as having none.
        return short_name.find(L"Long Folder Name") == std::wstring::npos ? short_name : std::wstring();
    }

    std::wstring folder;
};

struct Row {
    std::wstring command;
    bool exists;
    const char *why;
};

} // namespace

// Each row is judged after the rows above it in the same scan, so a memo that draws too
// much from an earlier miss turns a later verdict. Every verdict must also be what the
// file system says without a memo.
TEST_F(Scan_Memo_Test, VerdictsInOneScanAreTheFileSystemsWhateverWasTestedBefore)
{
    const std::wstring f = folder;
    // The order of the rows is part of the test. The first row leaves a miss below gone, and
    // gone2\tool.exe then has to be found although its path begins with the same text. Win32
    // resolves dots in the path text before the file system is asked, so gone\..\app.exe names
    // app.exe even though gone does not exist.
    std::vector<Row> table = {
        {f + L"\\gone\\x.exe", false, "a folder that is not there"},
        {f + L"\\gone\\x.exe /start", false, "below the missing folder"},
        {f + L"\\app.exe", true, "a file beside the missing folder"},
        {f + L"\\gone2\\tool.exe", true, "a folder whose name starts with the missing one"},
        {f + L"\\gone\\..\\app.exe", true, "out of the missing folder again"},
        {f + L"\\gone/../gone2/tool.exe", true, "out of it with forward slashes"},
        {f + L"\\APP.EXE", true, "the file in other letter case"},
        {f + L"\\GONE2\\Tool.exe", true, "the folder in other letter case"},
        {f + L"\\notes.txt\\inner.exe", false, "below a file"},
        {f + L"\\notes.txt", true, "the file that another test went below"},
        {f + L"\\app.exe /start", true, "the file with an argument"},
        {f + L"\\Long Folder Name\\gone\\x.exe", false, "a missing folder in a folder with a long name"},
        {f + L"\\Long Folder Name\\tool.exe", true, "the file beside it"},
        {f + L"\\missing.exe", false, "a missing file"},
        {f + L"\\missing.exe", false, "the same missing file again"},
        {f + L"\\gone\\.\\x.exe", false, "a dot inside the missing folder"},
        {f + L"\\.\\app.exe", true, "the file through a dot"},
        {f + L"\\gone\\.\\..\\app.exe", true, "out of the missing folder through a dot"},
        {f + L"\\gone\\\\..\\app.exe", true, "out of it after a doubled backslash"},
        {f + L"\\gone/y.exe", false, "below the missing folder after a forward slash"},
        {f + L"\\gone2\\TOOL.EXE", true, "a file beside the folder that a forward slash went below"},
    };
    // Drive letters ignore case, so the c: spelling must get the same verdicts as C:. A path that
    // does not begin with an upper-case drive letter, such as a network path, gets no such rows.
    if (f.size() > 2 && f[1] == L':' && iswupper(f[0])) {
        std::wstring lower = f;
        lower[0] = static_cast<wchar_t>(towlower(lower[0]));
        table.push_back({lower + L"\\gone\\z.exe", false, "lower-case drive: below the missing folder"});
        table.push_back({lower + L"\\app.exe", true, "lower-case drive: the file"});
    }
    std::wstring short_folder = Short_Long_Folder();
    if (!short_folder.empty()) {
        table.push_back({short_folder + L"\\gone\\y.exe", false, "short name: the missing folder"});
        table.push_back({short_folder + L"\\tool.exe", true, "short name: the file"});
        table.push_back({f + L"\\Long Folder Name\\tool.exe", true, "long name after the short one"});
    }
    // Collected before the scope opens, because the scan lasts to the end of the test and nothing
    // asked after that point is without a memo.
    std::vector<bool> without_memo;
    for (const Row &row : table)
        without_memo.push_back(Command_Exists(row.command));
    Scan_Memo::Scope scan;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].exists, without_memo[i]) << table[i].why;
        EXPECT_EQ(table[i].exists, Command_Exists(table[i].command)) << table[i].why;
    }
    // Checked last and without stopping, so the other rows are still judged where the short name
    // rows had to be left out.
    EXPECT_FALSE(short_folder.empty()) << "the file system gave no short name to test";
}

TEST_F(Scan_Memo_Test, AFileMadeAfterAScanIsFoundByTheNextAndOutsideAScan)
{
    std::wstring later = folder + L"\\later\\prog.exe";
    {
        // The enclosing block ends this scan before the file is made, so its two misses must not
        // outlive it.
        Scan_Memo::Scope scan;
        EXPECT_FALSE(Command_Exists(later + L" /start"));
        EXPECT_FALSE(Command_Exists(later));
    }
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\later").c_str(), nullptr));
    ASSERT_TRUE(TestPaths::Write_File(later, "MZ"));
    EXPECT_TRUE(Command_Exists(later + L" /start")) << "outside a scan";
    Scan_Memo::Scope next;
    EXPECT_TRUE(Command_Exists(later + L" /start")) << "in the next scan";
    EXPECT_TRUE(Command_Exists(later));
}

// The memo is what keeps thousands of entries under one missing folder from costing
// thousands of file tests.
TEST_F(Scan_Memo_Test, EntriesBelowOneMissingFolderCostAFewFileTests)
{
    const int entries = 1000;
    auto command = [this](int i) { return folder + L"\\gone\\program" + std::to_wstring(i) + L".exe /start"; };
    long before = File_Presence::Calls();
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(Command_Exists(command(i)));
    // Calls() keeps counting, so the cost is a difference. Ten misses give the mean number of file
    // tests for one entry without a memo.
    long per_entry = (File_Presence::Calls() - before) / 10;
    EXPECT_GE(per_entry, 2) << "outside a scan every candidate is tested";
    Scan_Memo::Scope scan;
    before = File_Presence::Calls();
    for (int i = 0; i < entries; ++i)
        EXPECT_FALSE(Command_Exists(command(i)));
    // Twice the cost of one entry is allowed for the whole thousand: if an entry takes 4 tests
    // outside a scan, 1000 entries may take 8 here instead of 4000.
    EXPECT_LE(File_Presence::Calls() - before, 2 * per_entry);
}

TEST_F(Scan_Memo_Test, KeyAccessIsAskedAfreshOutsideAScan)
{
    const wchar_t *key_path = L"Software\\HkScanMemoTest";
    HKEY key = nullptr;
    // This opens the key if an earlier run left it behind, so the test starts the same way in both
    // cases.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    RegCloseKey(key);
    // One record is asked throughout, so an answer kept in the record itself would show as a wrong
    // verdict too.
    AKey_Descr_Common record(HKEY_CURRENT_USER, AString(key_path), L"n", AString(), 0, 0);
    {
        Scan_Memo::Scope scan;
        EXPECT_TRUE(record.Can_Open());
    }
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_CURRENT_USER, key_path));
    EXPECT_FALSE(record.Can_Open()) << "outside a scan";
    Scan_Memo::Scope next;
    EXPECT_FALSE(record.Can_Open()) << "in the next scan";
}
