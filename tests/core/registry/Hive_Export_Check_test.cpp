// The check that a hive file the registry editor wrote holds the whole hive: a real export
// passes, and the same file cut where a full volume or a kill can cut it does not.

#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <string>
#include <vector>
#include "ARegistry.h"
#include "Hive_Export_Check.h"
#include "Planted_Registry.h"
#include "TestPaths.h"

namespace {
// sorts after every other key of the user's hive, so it is the one the editor writes last
const std::wstring Last = L"~HkExportCheck";

class Hive_Export : public testing::Test {
protected:
    void SetUp() override
    {
        folder = TestPaths::Make_Scratch_Folder(L"hive-export-check");
        ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Last));
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Last, L"a", L"first"));
        ASSERT_TRUE(planted.Dword(HKEY_CURRENT_USER, Last, L"b", 7));
        // Written as hex at three characters a byte, this makes about 900 characters, so the
        // editor continues it over several lines ending in a backslash, which one of the cuts
        // below needs.
        std::vector<BYTE> bulk(300, 0xab);
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, Last.c_str(), L"c", REG_BINARY, bulk.data(),
                                                 static_cast<DWORD>(bulk.size())));
    }
    void TearDown() override
    {
        planted.Remove_All();
        TestPaths::Remove_Tree(folder);
    }
    // Checks the bytes against the hive as it stands at the time of the call, so the same bytes
    // can get another verdict once a key is added.
    Hive_Export_Check::Verdict Check_Bytes(const std::string &bytes)
    {
        const std::wstring path = folder + L"\\cut.reg";
        EXPECT_TRUE(TestPaths::Write_File(path, bytes));
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // An ASSERT can't be used in a function that returns a value, so a failed open is only
        // recorded here and the check still runs.
        EXPECT_NE(INVALID_HANDLE_VALUE, file);
        Hive_Export_Check::Verdict verdict = Hive_Export_Check::Check(file, HKEY_CURRENT_USER, L"HKEY_CURRENT_USER");
        CloseHandle(file);
        return verdict;
    }
    // The text's memory as it lies, two bytes a character on Windows, as the UTF-16 file holds it,
    // without a closing NUL.
    static std::string Bytes(const std::wstring &text)
    {
        return std::string(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
    }
    // the byte offset just after the first occurrence of text at or after from
    static size_t After(const std::string &bytes, const std::wstring &text, size_t from = 0)
    {
        size_t at = bytes.find(Bytes(text), from);
        EXPECT_NE(std::string::npos, at) << std::string(text.begin(), text.end());
        // Without a match the end of the bytes is returned, so a substr up to it stays in range
        // while the EXPECT above fails the test.
        return at == std::string::npos ? bytes.size() : at + text.size() * sizeof(wchar_t);
    }

    Planted_Registry planted;
    std::wstring folder;
};
}

TEST_F(Hive_Export, TheLastKeyIsTheOneTheEditorWritesLast)
{
    std::wstring path;
    DWORD values = 0;
    ASSERT_TRUE(Hive_Export_Check::Last_Key(HKEY_CURRENT_USER, path, values));
    EXPECT_EQ(Last, path);
    EXPECT_EQ(3u, values);
    // a subkey below it comes after it
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Last + L"\\Below", nullptr, L"d"));
    ASSERT_TRUE(Hive_Export_Check::Last_Key(HKEY_CURRENT_USER, path, values));
    EXPECT_EQ(Last + L"\\Below", path);
    // The one value is the key's unnamed default, written by the null name.
    EXPECT_EQ(1u, values);
}

TEST_F(Hive_Export, AWholeExportPassesAndEveryCutOneFails)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ARegistry registry;
    std::atomic<bool> run(true);
    ASSERT_EQ(0, registry.Export_Hives(window, HIVE_BIT_CURRENT_USER, folder.c_str(), &run));
    EXPECT_EQ(HIVE_FAILURE_NONE, registry.Export_Failure(HIVE_BIT_CURRENT_USER));
    DestroyWindow(window);
    const std::string whole = TestPaths::Read_File(folder + L"\\HKEY_CURRENT_USER.reg");
    // Ends the test on an empty or short read, where size() - 4 below could wrap around and cut
    // nothing.
    ASSERT_GT(whole.size(), 1000u);

    // The line break in front and the closing bracket make this match the key's own header line,
    // not that of a subkey.
    const std::wstring header = L"\r\n[HKEY_CURRENT_USER\\" + Last + L"]\r\n";
    const size_t last_header = After(whole, header) - header.size() * sizeof(wchar_t);
    // Searched from the last header on, since an earlier key may hold a value of the same name.
    const size_t hex_start = After(whole, L"\"c\"=hex:", last_header);
    // The offsets count bytes, two to a character: taking 4 off drops the final line break, + 20
    // keeps ten characters of the header, and + 10 keeps "ab,ab" of the hex data. Masking the
    // lowest bit keeps the half even (1002 / 2 = 501 becomes 500), so that case fails for its
    // missing keys and not for an odd length. The cut after the first value leaves one of the
    // key's three.
    struct Case {
        const char *name;
        std::string bytes;
        Hive_Export_Check::Verdict verdict;
    } cases[] = {
        {"whole", whole, Hive_Export_Check::Verdict::Whole},
        {"without the closing blank line", whole.substr(0, whole.size() - 4), Hive_Export_Check::Verdict::Whole},
        {"cut at half", whole.substr(0, whole.size() / 2 & ~size_t(1)), Hive_Export_Check::Verdict::Cut},
        {"cut inside the last key's name", whole.substr(0, last_header + 20), Hive_Export_Check::Verdict::Cut},
        {"cut after the last key's name", whole.substr(0, last_header + header.size() * 2),
         Hive_Export_Check::Verdict::Cut},
        {"cut after its first value", whole.substr(0, After(whole, L"\r\n", last_header + header.size() * 2)),
         Hive_Export_Check::Verdict::Cut},
        {"cut after a line the data goes on from", whole.substr(0, After(whole, L"\\\r\n", hex_start)),
         Hive_Export_Check::Verdict::Cut},
        {"cut inside a line", whole.substr(0, hex_start + 10), Hive_Export_Check::Verdict::Cut},
        {"a key the hive does not hold after it", whole + Bytes(L"[HKEY_CURRENT_USER\\~Zz]\r\n\r\n"),
         Hive_Export_Check::Verdict::Cut},
        {"an odd length", whole.substr(0, whole.size() - 1), Hive_Export_Check::Verdict::Cut},
        {"only the mark", whole.substr(0, 2), Hive_Export_Check::Verdict::Cut},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.verdict, Check_Bytes(c.bytes)) << c.name;

    // a key the hive gained after the export is not in the file
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Last + L"\\Later"));
    // These bytes passed as the first case above; only the hive has changed, and its last key is
    // now Later.
    EXPECT_EQ(Hive_Export_Check::Verdict::Cut, Check_Bytes(whole));
}
