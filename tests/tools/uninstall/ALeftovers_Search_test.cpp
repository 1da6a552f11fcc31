#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <algorithm>
#include <memory>
#include "ALeftovers_Search.h"
#include "AUninstall_List.h"
#include "Leftovers_Folder.h"
#include "RegistryFixture.h"
#include "TestPaths.h"
#include "Uninstall_Fixture.h"

namespace {
const wchar_t *const KEY_NAME = L"HkLeftoverApp";

void Make_Key(HKEY root, const std::wstring &path)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

bool Exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring Shell_Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

void Run_Search(ALeftovers_Search &search)
{
    search.Start();
    DWORD start = GetTickCount();
    int last = 0;
    while (search.Get_Progress() < 100 && GetTickCount() - start < 120000) {
        int now = search.Get_Progress();
        EXPECT_GE(now, last);
        last = now;
        Sleep(20);
    }
    ASSERT_EQ(search.Get_Progress(), 100);
    search.Wait();
}

// The registry keys a planted program left, removed again by the fixture.
class Planted_Leftovers : public testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestPaths::Make_Scratch_Folder(L"leftovers");
        for (const std::wstring &path : {L"SOFTWARE\\HkLeftoverApp\\Settings\\Deep", L"SOFTWARE\\HkVendor\\HkLeftoverApp",
                                         L"SOFTWARE\\HkVendor\\Tools\\HkLeftoverApp\\Kept",
                                         L"SOFTWARE\\HkLeftoverApp Paths\\x"})
            Make_Key(HKEY_CURRENT_USER, path);
        for (const std::wstring &path : {L"SOFTWARE\\HkLeftoverApp", L"SOFTWARE\\HkVendor\\HkLeftoverAppX"})
            Make_Key(HKEY_LOCAL_MACHINE, path);
    }
    void TearDown() override
    {
        for (const wchar_t *path : {L"SOFTWARE\\HkLeftoverApp", L"SOFTWARE\\HkVendor", L"SOFTWARE\\HkLeftoverApp Paths"}) {
            RegDeleteTreeW(HKEY_CURRENT_USER, path);
            RegDeleteKeyW(HKEY_CURRENT_USER, path);
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, path);
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, path);
        }
        TestPaths::Remove_Tree(scratch);
    }
    std::wstring scratch;
};
}

TEST(Leftovers_Folder, RefusesSystemAndProfileFolders)
{
    std::vector<std::wstring> kept = Leftovers_Folder::Protected_Folders();
    std::wstring own = TestPaths::Make_Scratch_Folder(L"folder-own");
    CreateDirectoryW((own + L"\\App").c_str(), nullptr);
    std::wstring uninstaller = own + L"\\App\\uninst.exe";
    ASSERT_TRUE(CopyFileW(Uninstall_Fixture::Fake_Uninstaller().c_str(), uninstaller.c_str(), FALSE));
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    std::wstring system = Shell_Folder(CSIDL_SYSTEM);
    struct Row {
        std::wstring location;
        std::wstring command;
        std::wstring chosen;
    } rows[] = {
        {own + L"\\App", L"", own + L"\\App"},
        {own + L"\\App\\", L"", own + L"\\App"},
        {L"\"" + own + L"\\App\"", L"", own + L"\\App"},
        {L"", uninstaller + L" /S", own + L"\\App"},
        {L"", L"\"" + uninstaller + L"\"", own + L"\\App"},
        {L"C:\\", L"", L""},
        {L"C:", L"", L""},
        {L"T:\\", L"", L""},
        {windows, L"", L""},
        {system, L"", L""},
        {std::wstring(windows) + L"\\Fonts", L"", L""},
        {Shell_Folder(CSIDL_PROGRAM_FILES), L"", L""},
        {Shell_Folder(CSIDL_PROGRAM_FILESX86), L"", L""},
        {Shell_Folder(CSIDL_PROGRAM_FILES_COMMON), L"", L""},
        {Shell_Folder(CSIDL_PROFILE), L"", L""},
        {Shell_Folder(CSIDL_PROFILE) + L"\\..", L"", L""},
        {Shell_Folder(CSIDL_APPDATA), L"", L""},
        {Shell_Folder(CSIDL_DESKTOPDIRECTORY), L"", L""},
        {own + L"\\App\\..\\..", L"", L""},
        {L"App", L"", L""},
        {own + L"\\Missing", L"", L""},
        // a refused install location is not replaced by the uninstaller's folder
        {windows, uninstaller, L""},
        {L"", system + L"\\msiexec.exe /x{1A2B3C4D-0000-4000-8000-00000000000A}", L""},
        {L"", L"MsiExec.exe /X{1A2B3C4D-0000-4000-8000-00000000000A}", L""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.location + L" | " + row.command);
        std::wstring chosen = Leftovers_Folder::Choose(row.location, row.command, kept);
        EXPECT_EQ(CompareStringOrdinal(chosen.c_str(), -1, row.chosen.c_str(), -1, TRUE), CSTR_EQUAL) << chosen;
    }
    TestPaths::Remove_Tree(own);
}

TEST(Leftovers_Keys, MatchAWholeComponentOfAMinimumLength)
{
    struct Row {
        const wchar_t *path;
        const wchar_t *name;
        bool matches;
    } rows[] = {
        {L"SOFTWARE\\HkLeftoverApp", L"HkLeftoverApp", true},
        {L"SOFTWARE\\Vendor\\hkleftoverapp\\Sub", L"HkLeftoverApp", true},
        {L"SOFTWARE\\HkLeftoverAppX", L"HkLeftoverApp", false},
        {L"SOFTWARE\\HkLeftoverApp Paths", L"HkLeftoverApp", false},
        {L"SOFTWARE\\XHkLeftoverApp", L"HkLeftoverApp", false},
        {L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\x.exe", L"App", false},
        {L"SOFTWARE\\App", L"App", false},
        {L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{1A2B3C4D-0000-4000-8000-00000000000A}",
         L"{1A2B3C4D-0000-4000-8000-00000000000A}", true},
        {L"SOFTWARE\\A\\B", L"A\\B", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(ALeftovers_Search::Key_Path_Matches(row.path, row.name), row.matches);
    }
}

// A planted program: uninstalled by our stand-in, then searched for, and only the ticked
// leftovers removed, deepest first.
TEST_F(Planted_Leftovers, UninstallSearchAndRemoveTheTicked)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    std::wstring folder = scratch + L"\\HkLeftApp";
    std::wstring sibling = scratch + L"\\HkLeftAppX";
    std::wstring menu = scratch + L"\\Menu";
    for (const std::wstring &path : {folder, folder + L"\\data", folder + L"\\empty", folder + L"\\cache", sibling,
                                     menu, menu + L"\\Sub", scratch + L"\\Outside"})
        CreateDirectoryW(path.c_str(), nullptr);
    std::wstring uninstaller = folder + L"\\uninst.exe";
    ASSERT_TRUE(CopyFileW(Uninstall_Fixture::Fake_Uninstaller().c_str(), uninstaller.c_str(), FALSE));
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\readme.txt", "read me"));
    SetFileAttributesW((folder + L"\\readme.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\data\\settings.ini", "a=1"));
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\data\\keep.ini", "b=2"));
    ASSERT_TRUE(TestPaths::Write_File(sibling + L"\\x.exe", "x"));
    ASSERT_TRUE(TestPaths::Write_File(scratch + L"\\Outside\\precious.txt", "mine"));
    bool linked = CreateSymbolicLinkW((folder + L"\\outside").c_str(), (scratch + L"\\Outside").c_str(),
                                      SYMBOLIC_LINK_FLAG_DIRECTORY) != 0;
    ASSERT_TRUE(Uninstall_Fixture::Make_Shortcut(menu + L"\\HkLeftApp.lnk", uninstaller));
    ASSERT_TRUE(Uninstall_Fixture::Make_Shortcut(menu + L"\\Sub\\HkLeftApp Help.lnk", folder + L"\\readme.txt"));
    ASSERT_TRUE(Uninstall_Fixture::Make_Shortcut(menu + L"\\HkLeftAppX.lnk", sibling + L"\\x.exe"));

    Uninstall_Fixture::Planted_Programs programs(HKEY_CURRENT_USER, 0);
    programs.Text(KEY_NAME, L"DisplayName", L"HkLeftover App");
    programs.Text(KEY_NAME, L"InstallLocation", folder);
    programs.Text(KEY_NAME, L"UninstallString", uninstaller + L" " + scratch + L"\\record.txt 0");

    Uninstall_Fixture::Result_Window window;
    AUninstall_List list(window.Get());
    list.Refresh();
    AUninstall_Entry *entry = nullptr;
    for (AUninstall_Entry *candidate : list.Get_Entries())
        if (candidate->key_name == KEY_NAME)
            entry = candidate;
    ASSERT_NE(entry, nullptr);
    entry->Start_Uninstall();
    ASSERT_TRUE(window.Wait(60000));
    EXPECT_EQ(window.results.back().second, 0);
    EXPECT_TRUE(entry->uninstalled);

    std::wstring chosen = Leftovers_Folder::Choose(entry->install_location, entry->uninstall_command,
                                                   Leftovers_Folder::Protected_Folders());
    ASSERT_EQ(chosen, folder);
    ALeftovers_Search search(entry->key_name, chosen);
    search.Set_Shortcut_Folders({menu});
    Run_Search(search);

    std::vector<std::wstring> keys = search.Get_Keys();
    const std::wstring uninstall_key =
        L"HKEY_CURRENT_USER\\" + std::wstring(AUninstall_List::UNINSTALL_KEY) + L"\\" + KEY_NAME;
    for (const std::wstring &expected :
         {std::wstring(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\HkLeftoverApp"),
          std::wstring(L"HKEY_CURRENT_USER\\SOFTWARE\\HkLeftoverApp"),
          std::wstring(L"HKEY_CURRENT_USER\\SOFTWARE\\HkLeftoverApp\\Settings"),
          std::wstring(L"HKEY_CURRENT_USER\\SOFTWARE\\HkLeftoverApp\\Settings\\Deep"),
          std::wstring(L"HKEY_CURRENT_USER\\SOFTWARE\\HkVendor\\HkLeftoverApp"),
          std::wstring(L"HKEY_CURRENT_USER\\SOFTWARE\\HkVendor\\Tools\\HkLeftoverApp"),
          std::wstring(L"HKEY_CURRENT_USER\\SOFTWARE\\HkVendor\\Tools\\HkLeftoverApp\\Kept"), uninstall_key})
        EXPECT_NE(std::find(keys.begin(), keys.end(), expected), keys.end()) << expected;
    for (const std::wstring &key : keys) {
        EXPECT_EQ(key.find(L"HkLeftoverAppX"), std::wstring::npos) << key;
        EXPECT_EQ(key.find(L"HkLeftoverApp Paths"), std::wstring::npos) << key;
    }
    // machine keys first, each key before its subkeys
    EXPECT_EQ(keys.front(), L"HKEY_LOCAL_MACHINE\\SOFTWARE\\HkLeftoverApp");
    auto at = [&keys](const std::wstring &text) { return std::find(keys.begin(), keys.end(), text) - keys.begin(); };
    EXPECT_LT(at(L"HKEY_CURRENT_USER\\SOFTWARE\\HkLeftoverApp"),
              at(L"HKEY_CURRENT_USER\\SOFTWARE\\HkLeftoverApp\\Settings\\Deep"));

    std::vector<std::wstring> files = search.Get_Files();
    auto lower = [](std::wstring text) {
        std::transform(text.begin(), text.end(), text.begin(), ::towlower);
        return text;
    };
    std::vector<std::wstring> expected_files{
        folder + L"\\uninst.exe", folder + L"\\readme.txt", folder + L"\\data\\", folder + L"\\data\\settings.ini",
        folder + L"\\data\\keep.ini", folder + L"\\empty\\", folder + L"\\cache\\", lower(menu + L"\\HkLeftApp.lnk"),
        lower(menu + L"\\Sub\\HkLeftApp Help.lnk")};
    std::vector<std::wstring> sorted_files = files, sorted_expected = expected_files;
    std::sort(sorted_files.begin(), sorted_files.end());
    std::sort(sorted_expected.begin(), sorted_expected.end());
    EXPECT_EQ(sorted_files, sorted_expected);

    // the user keeps one key below a ticked one, one file and one empty folder
    std::vector<std::wstring> ticked;
    const std::wstring kept_key = L"HKEY_CURRENT_USER\\SOFTWARE\\HkVendor\\Tools\\HkLeftoverApp\\Kept";
    for (const std::wstring &key : keys)
        if (key != kept_key)
            ticked.push_back(key);
    for (const std::wstring &file : files)
        if (file != folder + L"\\data\\keep.ini" && file != folder + L"\\cache\\")
            ticked.push_back(file);
    // and nothing the search did not find is ever removed
    ticked.push_back(L"HKEY_CURRENT_USER\\SOFTWARE\\HkLeftoverApp Paths");
    ticked.push_back(sibling + L"\\x.exe");
    search.Keep_Only(ticked);
    search.Remove_Keys();
    search.Remove_Files();
    std::vector<std::wstring> failed = search.Take_Failed();

    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkLeftoverApp"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"SOFTWARE\\HkLeftoverApp"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"SOFTWARE\\HkVendor\\HkLeftoverApp"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER,
                                             std::wstring(AUninstall_List::UNINSTALL_KEY) + L"\\" + KEY_NAME));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"SOFTWARE\\HkVendor\\Tools\\HkLeftoverApp\\Kept"));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"SOFTWARE\\HkLeftoverApp Paths"));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkVendor\\HkLeftoverAppX"));
    // the kept key keeps its parent, which is reported
    EXPECT_EQ(failed, (std::vector<std::wstring>{L"HKEY_CURRENT_USER\\SOFTWARE\\HkVendor\\Tools\\HkLeftoverApp"}));

    EXPECT_FALSE(Exists(folder + L"\\uninst.exe"));
    EXPECT_FALSE(Exists(folder + L"\\readme.txt"));
    EXPECT_FALSE(Exists(folder + L"\\data\\settings.ini"));
    EXPECT_FALSE(Exists(folder + L"\\empty"));
    EXPECT_FALSE(Exists(menu + L"\\HkLeftApp.lnk"));
    EXPECT_TRUE(Exists(folder + L"\\data\\keep.ini"));
    EXPECT_TRUE(Exists(folder + L"\\data"));
    EXPECT_TRUE(Exists(folder + L"\\cache"));
    EXPECT_TRUE(Exists(folder));
    EXPECT_TRUE(Exists(sibling + L"\\x.exe"));
    EXPECT_TRUE(Exists(menu + L"\\HkLeftAppX.lnk"));
    EXPECT_TRUE(Exists(scratch + L"\\Outside\\precious.txt"));
    if (linked)
        for (const std::wstring &file : files)
            EXPECT_EQ(file.find(L"outside"), std::wstring::npos) << file;
    RemoveDirectoryW((folder + L"\\outside").c_str());
    CoUninitialize();
}

// Without an install folder only registry keys are looked for; a short key name finds none.
TEST_F(Planted_Leftovers, RegistryOnlyAndShortNames)
{
    ALeftovers_Search search(KEY_NAME, L"");
    search.Set_Registry_Places({{HKEY_CURRENT_USER, L"SOFTWARE\\HkVendor"}});
    Run_Search(search);
    EXPECT_TRUE(search.Get_Files().empty());
    EXPECT_EQ(search.Get_Keys().size(), 3u);

    ALeftovers_Search short_name(L"Kept", L"");
    short_name.Set_Registry_Places({{HKEY_CURRENT_USER, L"SOFTWARE\\HkVendor"}});
    Run_Search(short_name);
    EXPECT_TRUE(short_name.Get_Keys().empty());

    // a search stopped early, and one dropped while running, end cleanly
    auto running = std::make_unique<ALeftovers_Search>(KEY_NAME, L"");
    running->Start();
    running.reset();
}

// Below a folder of this program's own name the folders are listed but no file is; a file
// of that name elsewhere is.
TEST(Leftovers_Files, TheProgramsOwnFolderKeepsItsFiles)
{
    std::wstring scratch = TestPaths::Make_Scratch_Folder(L"leftovers-own");
    std::wstring folder = scratch + L"\\HkOwnLeftApp";
    std::wstring own = folder + L"\\Quillmark Hivekeeper";
    for (const std::wstring &path : {folder, own, own + L"\\Logs"})
        CreateDirectoryW(path.c_str(), nullptr);
    const std::wstring named = folder + L"\\Quillmark Hivekeeper.txt";
    for (const std::wstring &path : {folder + L"\\app.exe", named, own + L"\\settings.ini", own + L"\\Logs\\a.log"})
        ASSERT_TRUE(TestPaths::Write_File(path, "x"));

    ALeftovers_Search search(L"HkOwnLeftApp", folder);
    search.Set_Registry_Places({});
    search.Set_Shortcut_Folders({});
    Run_Search(search);
    std::vector<std::wstring> files = search.Get_Files();
    std::sort(files.begin(), files.end());
    std::vector<std::wstring> expected{folder + L"\\app.exe", named, own + L"\\", own + L"\\Logs\\"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    TestPaths::Remove_Tree(scratch);
}
