#include <gtest/gtest.h>
#include <objbase.h>
#include <algorithm>
#include <functional>
#include "AUninstall_List.h"
#include "Counted_Registry.h"
#include "ResolveShortcut.h"
#include "StartMenuShortcuts.h"
#include "TestPaths.h"
#include "Uninstall_Fixture.h"

using Uninstall_Fixture::Planted_Programs;

namespace {
const wchar_t *const CODE_A = L"{1A2B3C4D-0000-4000-8000-00000000000A}";
const wchar_t *const CODE_B = L"{1A2B3C4D-0000-4000-8000-00000000000B}";
const wchar_t *const CODE_C = L"{1A2B3C4D-0000-4000-8000-00000000000C}";

struct Found {
    int count = 0;
    const AUninstall_Entry *first = nullptr;
};

Found Find(const AUninstall_List &list, const std::function<bool(const AUninstall_Entry &)> &test)
{
    Found found;
    for (const AUninstall_Entry *entry : list.Get_Entries())
        if (test(*entry)) {
            if (!found.count)
                found.first = entry;
            ++found.count;
        }
    return found;
}

Found By_Key(const AUninstall_List &list, const std::wstring &key_name)
{
    return Find(list, [&](const AUninstall_Entry &entry) { return entry.key_name == key_name; });
}
}

class Uninstall_List_Test : public testing::Test {
protected:
    Planted_Programs hklm32{HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY};
    Planted_Programs hklm64{HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY};
    Planted_Programs hkcu{HKEY_CURRENT_USER, 0};
};

// The readers' rules, one planted program per row of the rule table.
TEST_F(Uninstall_List_Test, ReadsBothViewsWithTheirRules)
{
    std::wstring uninstaller = Uninstall_Fixture::Fake_Uninstaller();
    // a product code, then the same code with a suffix: the second is the same product
    hklm64.Text(CODE_A, L"DisplayName", L"HkList Alpha");
    hklm64.Text(std::wstring(CODE_A) + L".KB1", L"DisplayName", L"HkList Alpha again");
    // codes that differ only in their last digit are two products
    hklm64.Text(CODE_B, L"DisplayName", L"HkList Beta");
    hklm64.Text(CODE_C, L"DisplayName", L"HkList Gamma");
    // NoRemove hides a user's entry only
    hkcu.Text(L"HkListNoRemoveUser", L"DisplayName", L"HkList NoRemove user");
    hkcu.Text(L"HkListNoRemoveUser", L"UninstallString", uninstaller);
    hkcu.Dword(L"HkListNoRemoveUser", L"NoRemove", 1);
    hklm32.Text(L"HkListNoRemoveMachine", L"DisplayName", L"HkList NoRemove machine");
    hklm32.Text(L"HkListNoRemoveMachine", L"UninstallString", uninstaller);
    hklm32.Dword(L"HkListNoRemoveMachine", L"NoRemove", 1);
    // the program's own entry is skipped on the machine only
    hklm32.Text(L"HkListOwnMachine", L"DisplayName", L"Quillmark Hivekeeper");
    hkcu.Text(L"HkListOwnUser", L"DisplayName", L"Quillmark Hivekeeper");
    // updates: SystemComponent decides, else a "KB" name
    hklm64.Text(L"KBHkList1", L"DisplayName", L"HkList update");
    hklm64.Text(L"KBHkList2", L"DisplayName", L"HkList not an update");
    hklm64.Dword(L"KBHkList2", L"SystemComponent", 0);
    hklm64.Text(L"HkListHotfix", L"DisplayName", L"HkList Hotfix (KB12345)");
    // without an uninstall command only a product-code entry can be uninstalled
    hklm32.Text(L"HkListNoCommand", L"DisplayName", L"HkList no command");
    // one program in the 32-bit view
    hklm32.Text(L"HkListThirtyTwo", L"DisplayName", L"HkList 32-bit");
    hklm32.Text(L"HkListThirtyTwo", L"UninstallString", uninstaller + L" /S");
    // two long plain names sharing their first 38 characters
    hkcu.Text(L"HkList Redistributable Runtime Package (x64)", L"DisplayName", L"HkList runtime x64");
    hkcu.Text(L"HkList Redistributable Runtime Package (x86)", L"DisplayName", L"HkList runtime x86");

    AUninstall_List list;
    list.Refresh();

    EXPECT_EQ(By_Key(list, CODE_A).count, 1);
    EXPECT_EQ(By_Key(list, std::wstring(CODE_A) + L".KB1").count, 0);
    EXPECT_EQ(By_Key(list, CODE_B).count, 1);
    EXPECT_EQ(By_Key(list, CODE_C).count, 1);
    EXPECT_EQ(By_Key(list, L"HkListNoRemoveUser").count, 0);
    EXPECT_EQ(By_Key(list, L"HkListNoRemoveMachine").count, 1);
    EXPECT_EQ(By_Key(list, L"HkListOwnMachine").count, 0);
    ASSERT_EQ(By_Key(list, L"HkListOwnUser").count, 1);
    EXPECT_FALSE(By_Key(list, L"HkListOwnUser").first->machine_wide);
    ASSERT_EQ(By_Key(list, L"KBHkList1").count, 1);
    EXPECT_EQ(By_Key(list, L"KBHkList1").first->update_or_system, 1);
    EXPECT_EQ(By_Key(list, L"KBHkList2").first->update_or_system, 0);
    EXPECT_EQ(By_Key(list, L"HkListHotfix").first->update_or_system, 1);
    const AUninstall_Entry *code_a = By_Key(list, CODE_A).first;
    EXPECT_TRUE(code_a->product_code_entry);
    EXPECT_TRUE(code_a->uninstallable);
    EXPECT_TRUE(code_a->machine_wide);
    EXPECT_TRUE(code_a->view_64);
    EXPECT_FALSE(By_Key(list, L"HkListNoCommand").first->uninstallable);
    ASSERT_EQ(By_Key(list, L"HkListThirtyTwo").count, 1);
    EXPECT_FALSE(By_Key(list, L"HkListThirtyTwo").first->view_64);
    EXPECT_TRUE(By_Key(list, L"HkListThirtyTwo").first->uninstallable);
    EXPECT_EQ(By_Key(list, L"HkList Redistributable Runtime Package (x64)").count, 1);
    EXPECT_EQ(By_Key(list, L"HkList Redistributable Runtime Package (x86)").count, 1);

    // a second refresh starts its duplicate test afresh
    list.Refresh();
    EXPECT_EQ(By_Key(list, CODE_A).count, 1);
}

// The user's Uninstall key is one key in both views: its programs are listed once.
TEST_F(Uninstall_List_Test, ListsAUserProgramOnce)
{
    hkcu.Text(L"HkListUserOnce", L"DisplayName", L"HkList user once");
    hkcu.Text(L"HkListUserOnce", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    AUninstall_List list;
    list.Refresh();
    EXPECT_EQ(By_Key(list, L"HkListUserOnce").count, 1);
}

TEST_F(Uninstall_List_Test, SortsByNameOrdinal)
{
    hkcu.Text(L"HkSortB", L"DisplayName", L"HkSort b");
    hkcu.Text(L"HkSortA", L"DisplayName", L"HkSort B");
    hkcu.Text(L"HkSortC", L"DisplayName", L"HkSort a");
    AUninstall_List list;
    list.Refresh();
    std::vector<std::wstring> names;
    for (const AUninstall_Entry *entry : list.Get_Entries())
        if (entry->display_name.compare(0, 6, L"HkSort") == 0)
            names.push_back(entry->display_name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"HkSort B", L"HkSort a", L"HkSort b"}));
    for (size_t i = 1; i < list.Get_Entries().size(); ++i)
        EXPECT_LE(list.Get_Entries()[i - 1]->display_name, list.Get_Entries()[i]->display_name);
}

// Texts end at their byte count, whether or not a NUL follows, and long ones come whole.
TEST_F(Uninstall_List_Test, BoundsTextsByTheirByteCount)
{
    const wchar_t unterminated[] = {L'H', L'k', L'U', L'n', L't', L'e', L'r', L'm'};
    hkcu.Raw(L"HkListBounded", L"DisplayName", REG_SZ, unterminated, sizeof(unterminated));
    std::wstring long_text(5000, L'x');
    hkcu.Text(L"HkListBounded", L"Comments", long_text);
    const BYTE odd[] = {'A', 0, 'B'};
    hkcu.Raw(L"HkListBounded", L"Publisher", REG_SZ, odd, sizeof(odd));
    AUninstall_List list;
    list.Refresh();
    ASSERT_EQ(By_Key(list, L"HkListBounded").count, 1);
    const AUninstall_Entry *entry = By_Key(list, L"HkListBounded").first;
    EXPECT_EQ(entry->display_name, L"HkUnterm");
    EXPECT_EQ(entry->comments, long_text);
    EXPECT_EQ(entry->publisher, L"A");
}

// A value of another type or size than the one it must have counts as missing: a DWORD of
// one, two or eight bytes, or as text, is no DWORD, and bytes are no text.
TEST_F(Uninstall_List_Test, AValueOfTheWrongTypeOrSizeCountsAsMissing)
{
    const BYTE one[] = {1};
    const BYTE two[] = {1, 0};
    const BYTE eight[] = {1, 0, 0, 0, 0, 0, 0, 0};
    const wchar_t text_one[] = L"1";
    const struct {
        const wchar_t *key;
        DWORD type;
        const void *data;
        DWORD size;
    } dwords[] = {
        {L"HkWrongOneByte", REG_DWORD, one, sizeof(one)},
        {L"HkWrongTwoBytes", REG_DWORD, two, sizeof(two)},
        {L"HkWrongEightBytes", REG_DWORD, eight, sizeof(eight)},
        {L"HkWrongQword", REG_QWORD, eight, sizeof(eight)},
        {L"HkWrongBinary", REG_BINARY, eight, 4},
        {L"HkWrongText", REG_SZ, text_one, sizeof(text_one)},
    };
    for (const auto &row : dwords) {
        // a user's entry that NoRemove would hide, and an entry that SystemComponent would mark
        hkcu.Text(row.key, L"DisplayName", std::wstring(row.key) + L" listed");
        hkcu.Raw(row.key, L"NoRemove", row.type, row.data, row.size);
        const std::wstring marked = std::wstring(row.key) + L"Component";
        hkcu.Text(marked, L"DisplayName", marked + L" listed");
        hkcu.Raw(marked, L"SystemComponent", row.type, row.data, row.size);
    }
    const BYTE command[] = {'C', 0, ':', 0, '\\', 0, 'x', 0, '.', 0, 'e', 0, 'x', 0, 'e', 0};
    hkcu.Text(L"HkWrongCommand", L"DisplayName", L"HkWrongCommand listed");
    hkcu.Raw(L"HkWrongCommand", L"UninstallString", REG_BINARY, command, sizeof(command));
    hkcu.Raw(L"HkWrongCommand", L"Publisher", REG_MULTI_SZ, command, sizeof(command));
    AUninstall_List list;
    list.Refresh();
    for (const auto &row : dwords) {
        SCOPED_TRACE(testing::Message() << std::string(row.key, row.key + wcslen(row.key)));
        EXPECT_EQ(By_Key(list, row.key).count, 1) << "hidden by a NoRemove that is no DWORD";
        const Found marked = By_Key(list, std::wstring(row.key) + L"Component");
        ASSERT_EQ(marked.count, 1);
        EXPECT_EQ(marked.first->update_or_system, 0) << "marked by a SystemComponent that is no DWORD";
    }
    ASSERT_EQ(By_Key(list, L"HkWrongCommand").count, 1);
    EXPECT_EQ(By_Key(list, L"HkWrongCommand").first->uninstall_command, L"");
    EXPECT_EQ(By_Key(list, L"HkWrongCommand").first->publisher, L"");
}

TEST_F(Uninstall_List_Test, ChoosesTheSmallIcon)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    std::wstring exe = Uninstall_Fixture::Fake_Uninstaller();
    std::wstring folder = TestPaths::Make_Scratch_Folder(L"icon-menu");
    ASSERT_TRUE(Uninstall_Fixture::Make_Shortcut(folder + L"\\HkMenuApp.lnk", exe));
    ASSERT_TRUE(Uninstall_Fixture::Make_Shortcut(folder + L"\\HkMenuArgs.lnk", exe, L"one two"));
    StartMenuShortcuts::Instance().Wait_For_Search();
    StartMenuShortcuts::Instance().Search({folder});

    struct Row {
        const wchar_t *key;
        std::wstring display_icon;
        std::wstring command;
        std::wstring display_name;
        std::wstring source; // expected icon source
    } rows[] = {
        {L"HkIcon1", exe + L",0", L"", L"HkIcon one", exe},
        {L"HkIcon2", L"\"" + exe + L"\"", L"", L"HkIcon two", L""},
        {L"HkIcon3", L"", exe + L" /S", L"HkIcon three", exe},
        {L"HkIcon4", L"", L"\"" + exe + L"\" /S", L"HkIcon four", L""},
        {L"HkIcon5", L"", exe, L"HkIcon five", exe},
        {L"HkIcon6", L"", L"", L"My HkMenuApp Suite", exe},
        {L"HkIcon7", L"", L"", L"HkMenuArgs", L""},
        {L"HkIcon8", L"", L"", L"HkMenu", L""},
    };
    for (const Row &row : rows) {
        hkcu.Text(row.key, L"DisplayName", row.display_name);
        if (!row.display_icon.empty())
            hkcu.Text(row.key, L"DisplayIcon", row.display_icon);
        if (!row.command.empty())
            hkcu.Text(row.key, L"UninstallString", row.command);
    }
    AUninstall_List list;
    list.Refresh();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        ASSERT_EQ(By_Key(list, row.key).count, 1);
        const AUninstall_Entry *entry = By_Key(list, row.key).first;
        EXPECT_EQ(entry->icon_source, row.source);
        if (!row.source.empty())
            EXPECT_NE(entry->small_icon, nullptr);
    }
    TestPaths::Remove_Tree(folder);
    CoUninitialize();
}

// Only a Programs folder and its direct subfolders are searched, for ".lnk" in small
// letters; the user's folder comes first.
TEST(Start_Menu_Shortcuts, CollectsTwoLevelsUserFirst)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    std::wstring user = TestPaths::Make_Scratch_Folder(L"menu-user");
    std::wstring common = TestPaths::Make_Scratch_Folder(L"menu-common");
    CreateDirectoryW((user + L"\\Sub").c_str(), nullptr);
    CreateDirectoryW((user + L"\\Sub\\Deep").c_str(), nullptr);
    std::wstring exe = Uninstall_Fixture::Fake_Uninstaller();
    for (const std::wstring &path : {user + L"\\Top.lnk", user + L"\\Sub\\Level1.lnk",
                                     user + L"\\Sub\\Deep\\Level2.lnk", user + L"\\Capital.LNK", common + L"\\Common.lnk"})
        ASSERT_TRUE(Uninstall_Fixture::Make_Shortcut(path, exe));
    StartMenuShortcuts shortcuts;
    shortcuts.Search({user, common});
    std::vector<std::wstring> found = shortcuts.Snapshot();
    std::vector<std::wstring> expected{user + L"\\Sub\\Level1.lnk", user + L"\\Top.lnk", common + L"\\Common.lnk"};
    std::vector<std::wstring> user_found(found.begin(), found.end() - 1);
    std::sort(user_found.begin(), user_found.end());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(user_found, (std::vector<std::wstring>{expected[0], expected[1]}));
    EXPECT_EQ(found.back(), expected[2]);

    // resolving: ".lnk" appended when missing; no arguments leaves one blank
    EXPECT_EQ(ResolveShortcut(user + L"\\Top"), exe + L" ");
    ASSERT_TRUE(Uninstall_Fixture::Make_Shortcut(user + L"\\Args.lnk", exe, L"/a /b"));
    EXPECT_EQ(ResolveShortcut(user + L"\\Args.lnk"), exe + L" /a /b");
    EXPECT_EQ(ResolveShortcut(user + L"\\Missing.lnk"), L"");
    TestPaths::Remove_Tree(user);
    TestPaths::Remove_Tree(common);
    CoUninitialize();
}

namespace {
// an entry the registry holds by its count: by its text it is HkListFoo
const std::wstring Cut_Entry(L"HkListFoo\0x", 11);

class Uninstall_List_Nul_Test : public Uninstall_List_Test {
protected:
    void TearDown() override
    {
        Counted_Registry::Delete_Key(HKEY_CURRENT_USER, AUninstall_List::UNINSTALL_KEY, Cut_Entry);
    }
};
}

// An entry named "HkListFoo<NUL>x" beside a real HkListFoo: by its text it is HkListFoo, so
// the list shows no entry of it, whose uninstall or removal would reach the real one; the real
// one is listed once, with its own texts.
TEST_F(Uninstall_List_Nul_Test, AnEntryWhoseNameHoldsANulIsNeverListed)
{
    hkcu.Text(L"HkListFoo", L"DisplayName", L"HkList Foo");
    hkcu.Text(L"HkListFoo", L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    HKEY made = Counted_Registry::Make_Key(HKEY_CURRENT_USER, AUninstall_List::UNINSTALL_KEY, Cut_Entry);
    ASSERT_NE(made, nullptr);
    Counted_Registry::Set_Text(made, L"DisplayName", L"HkList Foo cut");
    Counted_Registry::Set_Text(made, L"UninstallString", Uninstall_Fixture::Fake_Uninstaller());
    RegCloseKey(made);
    AUninstall_List list;
    list.Refresh();
    EXPECT_EQ(Find(list, [](const AUninstall_Entry &entry) {
                  return entry.key_name.find(L'\0') != std::wstring::npos ||
                         entry.display_name.find(L"HkList Foo") == 0;
              }).count,
              1);
    const Found real = By_Key(list, L"HkListFoo");
    ASSERT_EQ(real.count, 1);
    EXPECT_EQ(real.first->display_name, L"HkList Foo");
}
