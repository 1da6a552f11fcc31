#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Child_Test.h"
#include "Counted_Registry.h"
#include "RegistryFixture.h"
#include "Registry_Key.h"
#include "Registry_Names.h"

namespace {
const std::wstring Root = L"Software\\HivekeeperTest\\Names";

std::vector<std::wstring> told;
void Keep_Told(const std::wstring &text)
{
    told.push_back(text);
}

LONG Count_Query(HKEY key)
{
    DWORD subkeys = 0, values = 0;
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr);
}

class Names : public ::testing::Test {
protected:
    void SetUp() override { TearDown(); }
    void TearDown() override
    {
        Registry_Names::Tell_To(nullptr);
        Counted_Registry::Delete_Key(HKEY_CURRENT_USER, Root, Cut_Name);
        RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Root);
    }
    const std::wstring Cut_Name = std::wstring(L"b\0x", 3);
};
}

// Keys that cannot tell how many names they hold, as the registry hands them out: one deleted
// while it was open, and the performance root, which opens but answers no count. Passing over
// unreadable names ends there at once, the count's error told, however often it is asked.
// Run in a child, so a listing that never ends fails by its time rather than holding the suite.
TEST_F(Names, AKeyThatCannotTellItsCountEndsAListingThatPassesOverUnreadableNames)
{
    if (Child_Test::Ran_In_Child(60000))
        return;
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Root + L"\\gone\\below", L"v", L"x"));
    Registry_Key gone;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExW(HKEY_CURRENT_USER, (Root + L"\\gone").c_str(), 0, KEY_READ, gone.Receive()));
    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, Root + L"\\gone");
    Registry_Key performance;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_PERFORMANCE_DATA, L"", 0, KEY_READ, performance.Receive()));
    const struct Row {
        const char *what;
        HKEY key;
    } rows[] = {{"deleted while open", gone.Get()}, {"the performance root", performance.Get()}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const LONG count_error = Count_Query(row.key);
        ASSERT_NE(ERROR_SUCCESS, count_error) << "the key tells its count";
        for (Registry_Names::Kind kind : {Registry_Names::Subkeys, Registry_Names::Values}) {
            Registry_Names names(row.key, kind, kind == Registry_Names::Values);
            for (int call = 0; call < 3; ++call) {
                EXPECT_FALSE(names.Next_Readable());
                EXPECT_EQ(count_error, names.Error());
            }
        }
    }
}

// Passing over unreadable names still lists every readable whole one, and leaves out, counts
// and tells a name cut by a NUL as Next does; the end is no error.
TEST_F(Names, PassingOverUnreadableNamesListsEveryWholeOneAndLeavesOutACutOne)
{
    for (const wchar_t *name : {L"a", L"c"})
        ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_CURRENT_USER, Root + L"\\" + name, L"v", L"x"));
    Registry_Key made(Counted_Registry::Make_Key(HKEY_CURRENT_USER, Root, Cut_Name));
    ASSERT_TRUE(made);
    made.Close();
    Registry_Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, Root.c_str(), 0, KEY_READ, key.Receive()));
    told.clear();
    Registry_Names::Tell_To(&Keep_Told);
    Registry_Names names(key.Get(), Registry_Names::Subkeys);
    std::vector<std::wstring> listed;
    while (names.Next_Readable() && listed.size() < 10)
        listed.push_back(names.Name());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"c"}), listed);
    EXPECT_EQ(1u, names.Cut());
    ASSERT_EQ(1u, told.size());
    EXPECT_NE(std::wstring::npos, told[0].find(L"\\Names\\b\\0x")) << std::string(told[0].begin(), told[0].end());
    EXPECT_EQ(ERROR_SUCCESS, names.Error());
}
