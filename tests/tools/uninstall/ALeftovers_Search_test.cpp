#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <knownfolders.h>
#include <userenv.h>
#include <sddl.h>
#include <algorithm>
#include <memory>
#include "ALeftovers_Search.h"
#include "Checked_Removal.h"
#include "Child_Test.h"
#include "AUninstall_List.h"
#include "Leftovers_Folder.h"
#include "RegistryFixture.h"
#include "Counted_Registry.h"
#include "Registry_Link.h"
#include "Shell_Token.h"
#include "TestPaths.h"
#include "Uninstall_Fixture.h"

namespace {
const wchar_t *const KEY_NAME = L"HkLeftoverApp";
// beside SOFTWARE\HkVendor\Tools, a key the registry holds by its count: by its text it is Tools
const std::wstring Cut_Tools(L"Tools\0x", 7);

void Make_Key(HKEY root, const std::wstring &path)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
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
        // a delete of the tree by the names' text would never reach it
        Counted_Registry::Delete_Key(HKEY_CURRENT_USER, L"SOFTWARE\\HkVendor", Cut_Tools);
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

// A key named "Tools<NUL>x" beside the real Tools: by its text it is Tools, so the walk never
// enters it, and no leftover is listed below it (whose removal by its text would take the
// user's whole Tools key); the leftovers inside the real Tools are listed once.
TEST_F(Planted_Leftovers, AKeyWhoseNameHoldsANulIsNeverWalked)
{
    HKEY made = Counted_Registry::Make_Key(HKEY_CURRENT_USER, L"SOFTWARE\\HkVendor", Cut_Tools);
    ASSERT_NE(made, nullptr);
    RegCloseKey(made);
    ALeftovers_Search search(KEY_NAME, L"");
    search.Set_Registry_Places({{HKEY_CURRENT_USER, L"SOFTWARE\\HkVendor"}});
    Run_Search(search);
    EXPECT_EQ(search.Get_Keys().size(), 3u);
    for (const std::wstring &key : search.Get_Keys())
        EXPECT_EQ(key.find(L'\0'), std::wstring::npos);
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"SOFTWARE\\HkVendor\\Tools\\HkLeftoverApp\\Kept"));
}

namespace {
// Folders a test made, removed again deepest first.
class Made_Folders {
public:
    void Make(const std::wstring &path)
    {
        if (CreateDirectoryW(path.c_str(), nullptr))
            made.insert(made.begin(), path);
    }
    ~Made_Folders()
    {
        for (const std::wstring &path : made)
            RemoveDirectoryW(path.c_str());
    }

private:
    std::vector<std::wstring> made;
};

std::wstring Short_Path(const std::wstring &path)
{
    wchar_t buffer[MAX_PATH] = {};
    DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : path;
}

std::wstring Profiles_Root()
{
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    GetProfilesDirectoryW(path, &size);
    return path;
}

std::wstring Known_Folder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)) && path)
        result = path;
    CoTaskMemFree(path);
    return result;
}

// The links the build made beside this test: install\through and spare_link lead to victim,
// install\file_link.txt to victim\keep.txt, reached to install.
std::wstring Links_Folder()
{
    return TestPaths::Executable_Folder() + L"\\leftover_links";
}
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
    // an install folder spelt with short names is taken in its long form
    std::wstring spelt_long = own + L"\\Long Application Folder";
    CreateDirectoryW(spelt_long.c_str(), nullptr);
    // places that exist on every Windows, made here where the prefix lacks them
    Made_Folders made;
    std::wstring other_user = Profiles_Root() + L"\\hkotheruser";
    std::wstring program_data_microsoft = Shell_Folder(CSIDL_COMMON_APPDATA) + L"\\Microsoft";
    std::wstring bin = windows[0] + std::wstring(L":\\$Recycle.Bin");
    for (const std::wstring &path : {other_user, other_user + L"\\Documents", other_user + L"\\AppData",
                                     other_user + L"\\AppData\\Local", program_data_microsoft,
                                     program_data_microsoft + L"\\Crypto", bin, bin + L"\\S-1-5-21-1"})
        made.Make(path);
    kept = Leftovers_Folder::Protected_Folders();
    std::wstring links = Links_Folder();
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
        {Short_Path(spelt_long), L"", spelt_long},
        // the same protected folders in other spellings, and other users' and shared places
        {Short_Path(Shell_Folder(CSIDL_PROGRAM_FILES)), L"", L""},
        {Short_Path(Shell_Folder(CSIDL_PROGRAM_FILES_COMMON)), L"", L""},
        {Short_Path(Shell_Folder(CSIDL_COMMON_APPDATA)), L"", L""},
        {Shell_Folder(CSIDL_PROGRAM_FILES_COMMONX86), L"", L""},
        {Shell_Folder(CSIDL_COMMON_APPDATA), L"", L""},
        {program_data_microsoft, L"", L""},
        {program_data_microsoft + L"\\Crypto", L"", L""},
        {Profiles_Root(), L"", L""},
        {other_user, L"", L""},
        {other_user + L"\\Documents", L"", L""},
        {other_user + L"\\AppData\\Local", L"", L""},
        {Shell_Folder(CSIDL_MYPICTURES), L"", L""},
        {Known_Folder(FOLDERID_Downloads), L"", L""},
        {bin, L"", L""},
        {bin + L"\\S-1-5-21-1", L"", L""},
        {TestPaths::Executable_Folder(), L"", L""},
        // a link to a folder, and a folder reached through one
        {links + L"\\reached", L"", L""},
        {links + L"\\install\\through", L"", L""},
        {links + L"\\install", L"", links + L"\\install"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.location + L" | " + row.command);
        std::wstring chosen = Leftovers_Folder::Choose(row.location, row.command, kept);
        EXPECT_EQ(CompareStringOrdinal(chosen.c_str(), -1, row.chosen.c_str(), -1, TRUE), CSTR_EQUAL) << chosen;
    }
    TestPaths::Remove_Tree(own);
}

TEST(Leftovers_Folder, AFolderHoldingAnInstalledProgramIsNotTaken)
{
    // a vendor's folder: the uninstalled program lived in it, and another of the vendor's
    // programs still does, in a folder of its own or the vendor folder itself
    std::wstring vendor = TestPaths::Make_Scratch_Folder(L"folder-vendor");
    for (const wchar_t *below : {L"\\Suite", L"\\Suite\\Tool", L"\\Other", L"\\Gone"})
        CreateDirectoryW((vendor + below).c_str(), nullptr);
    const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\HkVendorOther";
    HKEY entry;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry, nullptr),
              ERROR_SUCCESS);
    const std::wstring other = vendor + L"\\Suite\\Tool";
    RegSetValueExW(entry, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE *>(other.c_str()),
                   static_cast<DWORD>((other.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(entry);
    const std::vector<std::wstring> installed = Leftovers_Folder::Installed_Folders(L"HkVendorGone");
    const std::vector<std::wstring> kept = Leftovers_Folder::Protected_Folders();
    struct Row {
        std::wstring location;
        std::wstring chosen;
    } rows[] = {
        {vendor, L""},
        {vendor + L"\\Suite", L""},
        {Short_Path(vendor + L"\\Suite"), L""},
        {other, L""},
        {vendor + L"\\Other", vendor + L"\\Other"},
        {vendor + L"\\Gone", vendor + L"\\Gone"},
    };
    for (const Row &row : rows) {
        std::wstring chosen = Leftovers_Folder::Choose(row.location, L"", kept, installed);
        EXPECT_EQ(CompareStringOrdinal(chosen.c_str(), -1, row.chosen.c_str(), -1, TRUE), CSTR_EQUAL)
            << row.location << L" gave " << chosen;
    }
    // the program being uninstalled is not among the installed ones
    const std::vector<std::wstring> without_other = Leftovers_Folder::Installed_Folders(L"HkVendorOther");
    const std::wstring own = Leftovers_Folder::Choose(vendor + L"\\Suite", L"", kept, without_other);
    const std::wstring suite = vendor + L"\\Suite";
    EXPECT_EQ(CompareStringOrdinal(own.c_str(), -1, suite.c_str(), -1, TRUE), CSTR_EQUAL) << own;
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    TestPaths::Remove_Tree(vendor);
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
        // names that many programs share never make a key a leftover
        {L"SOFTWARE\\Classes\\HkLeftoverApp.Document", L"Classes", false},
        {L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"Microsoft", false},
        {L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"windows", false},
        {L"SOFTWARE\\Wow6432Node\\HkVendor", L"Wow6432Node", false},
        {L"SOFTWARE\\Policies\\HkVendor", L"Policies", false},
        {L"SOFTWARE\\Clients\\Mail", L"Clients", false},
        {L"SOFTWARE\\HkVendor", L"SOFTWARE", false},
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

    AUninstall_List list;
    list.Refresh();
    AUninstall_Entry *entry = nullptr;
    for (AUninstall_Entry *candidate : list.Get_Entries())
        if (candidate->key_name == KEY_NAME)
            entry = candidate;
    ASSERT_NE(entry, nullptr);
    // a per-user entry runs with the token the platform gives for the user's own programs
    const Uninstall_Result end = entry->Run_Uninstaller();
    ASSERT_TRUE(end.ran);
    EXPECT_EQ(end.code, 0u);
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
    // the kept key keeps its parent, and the kept file its folder: both are reported
    EXPECT_EQ(failed, (std::vector<std::wstring>{L"HKEY_CURRENT_USER\\SOFTWARE\\HkVendor\\Tools\\HkLeftoverApp",
                                                 folder + L"\\data\\"}));

    EXPECT_FALSE(TestPaths::Exists(folder + L"\\uninst.exe"));
    EXPECT_FALSE(TestPaths::Exists(folder + L"\\readme.txt"));
    EXPECT_FALSE(TestPaths::Exists(folder + L"\\data\\settings.ini"));
    EXPECT_FALSE(TestPaths::Exists(folder + L"\\empty"));
    EXPECT_FALSE(TestPaths::Exists(menu + L"\\HkLeftApp.lnk"));
    EXPECT_TRUE(TestPaths::Exists(folder + L"\\data\\keep.ini"));
    EXPECT_TRUE(TestPaths::Exists(folder + L"\\data"));
    EXPECT_TRUE(TestPaths::Exists(folder + L"\\cache"));
    EXPECT_TRUE(TestPaths::Exists(folder));
    EXPECT_TRUE(TestPaths::Exists(sibling + L"\\x.exe"));
    EXPECT_TRUE(TestPaths::Exists(menu + L"\\HkLeftAppX.lnk"));
    EXPECT_TRUE(TestPaths::Exists(scratch + L"\\Outside\\precious.txt"));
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

namespace {
std::wstring Literal(const std::wstring &path)
{
    return L"\\\\?\\" + path;
}

bool Exists_As_Is(const std::wstring &path)
{
    return TestPaths::Exists(Literal(path));
}

// A file held mapped: no delete can take it while the mapping lives.
class Mapped_File {
public:
    explicit Mapped_File(const std::wstring &path)
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        CloseHandle(file);
        if (mapping)
            view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    }
    ~Mapped_File()
    {
        if (view)
            UnmapViewOfFile(view);
        if (mapping)
            CloseHandle(mapping);
    }
    bool Held() const { return view != nullptr; }

private:
    HANDLE mapping = nullptr;
    void *view = nullptr;
};
}

// Each removal goes through a handle checked to be the listed entry: names the system would
// alter, long paths, links met at the end or on the way, and deletes that fail after the
// attributes were cleared.
TEST(Leftovers_Removal, DeletesOnlyTheListedEntryThroughItsOwnHandle)
{
    const std::wstring links = Links_Folder();
    const std::wstring install = links + L"\\install";
    const std::wstring victim = links + L"\\victim";
    ASSERT_NE(GetFileAttributesW((install + L"\\through").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the build made no links";
    for (const std::wstring &path : {victim, install + L"\\sub", install + L"\\kept"})
        CreateDirectoryW(path.c_str(), nullptr);
    std::wstring deep = install;
    for (wchar_t letter = L'a'; letter < L'f'; ++letter) {
        deep += L"\\" + std::wstring(60, letter);
        CreateDirectoryW(Literal(deep).c_str(), nullptr);
    }
    const std::wstring long_file = deep + L"\\long.txt";
    ASSERT_GT(long_file.size(), 300u);
    for (const std::wstring &path : {install + L"\\plain.txt", install + L"\\readonly.txt", install + L"\\mapped.txt",
                                     install + L"\\victim.txt", install + L"\\victim.txt.", install + L"\\sub\\a.txt",
                                     install + L"\\kept\\unticked.txt", victim + L"\\a.txt", victim + L"\\keep.txt",
                                     long_file})
        ASSERT_TRUE(TestPaths::Write_File(Literal(path), "x")) << path;
    for (const wchar_t *name : {L"\\readonly.txt", L"\\mapped.txt"})
        SetFileAttributesW((install + name).c_str(), FILE_ATTRIBUTE_READONLY);

    ALeftovers_Search search(L"HkLinkedLeftApp", install);
    search.Set_Registry_Places({});
    search.Set_Shortcut_Folders({});
    Run_Search(search);
    std::vector<std::wstring> files = search.Get_Files();
    auto listed = [&files](const std::wstring &path) { return std::find(files.begin(), files.end(), path) != files.end(); };
    for (const std::wstring &path : {long_file, install + L"\\victim.txt.", install + L"\\file_link.txt"})
        EXPECT_TRUE(listed(path)) << path;
    EXPECT_FALSE(listed(install + L"\\through\\keep.txt"));

    // the install folder became a link since it was chosen: what the search listed through it stays
    ALeftovers_Search reached(L"HkLinkedLeftApp", links + L"\\reached");
    reached.Set_Registry_Places({});
    reached.Set_Shortcut_Folders({});
    Run_Search(reached);
    const std::wstring on_the_way = links + L"\\reached\\sub\\a.txt";
    std::vector<std::wstring> through = reached.Get_Files();
    ASSERT_NE(std::find(through.begin(), through.end(), on_the_way), through.end());
    reached.Keep_Only({on_the_way});
    reached.Remove_Files();
    EXPECT_EQ(reached.Take_Failed(), std::vector<std::wstring>{on_the_way});
    EXPECT_TRUE(Exists_As_Is(install + L"\\sub\\a.txt"));

    struct Row {
        std::wstring ticked;
        bool gone;     // the entry no longer exists
        bool reported; // it is in the failed list
    } rows[] = {
        {install + L"\\plain.txt", true, false},
        {install + L"\\readonly.txt", true, false},
        {long_file, true, false},
        {install + L"\\mapped.txt", false, true},
        {install + L"\\kept\\", false, true},
    };
    std::vector<std::wstring> ticked;
    for (const Row &row : rows)
        ticked.push_back(row.ticked);
    ticked.push_back(install + L"\\victim.txt.");
    ticked.push_back(install + L"\\file_link.txt");
    search.Keep_Only(ticked);
    std::vector<std::wstring> failed;
    {
        Mapped_File mapped(install + L"\\mapped.txt");
        ASSERT_TRUE(mapped.Held());
        search.Remove_Files();
        failed = search.Take_Failed();
    }
    auto reported = [&failed](const std::wstring &path) {
        return std::find(failed.begin(), failed.end(), path) != failed.end();
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ticked);
        std::wstring entry = row.ticked.back() == L'\\' ? row.ticked.substr(0, row.ticked.size() - 1) : row.ticked;
        EXPECT_EQ(!Exists_As_Is(entry), row.gone);
        EXPECT_EQ(reported(row.ticked), row.reported);
    }
    // the file that could not go keeps the read-only mark its retry took away
    EXPECT_EQ(GetFileAttributesW((install + L"\\mapped.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // "victim.txt." is removed as itself or reported, never taken for "victim.txt"
    EXPECT_TRUE(Exists_As_Is(install + L"\\victim.txt"));
    EXPECT_NE(Exists_As_Is(install + L"\\victim.txt."), !reported(install + L"\\victim.txt."));
    // nothing a link leads to is deleted
    EXPECT_TRUE(Exists_As_Is(victim + L"\\a.txt"));
    EXPECT_TRUE(Exists_As_Is(victim + L"\\keep.txt"));
    EXPECT_TRUE(reported(install + L"\\file_link.txt"));

    TestPaths::Remove_Tree(install + L"\\sub");
    SetFileAttributesW((install + L"\\mapped.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    for (const wchar_t *name : {L"\\mapped.txt", L"\\victim.txt", L"\\victim.txt.", L"\\kept\\unticked.txt"})
        DeleteFileW(Literal(install + name).c_str());
    RemoveDirectoryW((install + L"\\kept").c_str());
    TestPaths::Remove_Tree(install + L"\\" + std::wstring(60, L'a'));
}

// A key found by the search whose parent became a registry link since: the key the link
// leads to stays, and the listed key is reported.
TEST_F(Planted_Leftovers, AKeyReachedThroughARegistryLinkIsNotDeleted)
{
    const wchar_t *vendor = L"SOFTWARE\\HkLinkVendor";
    Make_Key(HKEY_CURRENT_USER, std::wstring(vendor) + L"\\HkLeftoverApp");
    Make_Key(HKEY_CURRENT_USER, L"SOFTWARE\\HkLinkVictim\\HkLeftoverApp");
    ALeftovers_Search search(KEY_NAME, L"");
    search.Set_Registry_Places({{HKEY_CURRENT_USER, vendor}});
    Run_Search(search);
    const std::wstring listed = L"HKEY_CURRENT_USER\\SOFTWARE\\HkLinkVendor\\HkLeftoverApp";
    ASSERT_EQ(search.Get_Keys(), std::vector<std::wstring>{listed});

    RegDeleteTreeW(HKEY_CURRENT_USER, vendor);
    RegDeleteKeyW(HKEY_CURRENT_USER, vendor);
    ASSERT_TRUE(Registry_Link::Plant(vendor, L"SOFTWARE\\HkLinkVictim"));
    ASSERT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, std::wstring(vendor) + L"\\HkLeftoverApp"))
        << "the link does not lead to the victim";

    search.Remove_Keys();
    EXPECT_EQ(search.Take_Failed(), std::vector<std::wstring>{listed});
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"SOFTWARE\\HkLinkVictim\\HkLeftoverApp"));

    Registry_Link::Remove(vendor);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\HkLinkVictim");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\HkLinkVictim");
}

// A key found by the search that became a registry link itself since: the link key goes,
// as a link named as the key to delete always does, and the key it leads to stays.
TEST_F(Planted_Leftovers, AKeyThatBecameALinkGoesAsItselfAndItsTargetStays)
{
    const std::wstring vendor = L"SOFTWARE\\HkLinkVendor", app = vendor + L"\\HkLeftoverApp";
    Make_Key(HKEY_CURRENT_USER, app);
    Make_Key(HKEY_CURRENT_USER, L"SOFTWARE\\HkLinkVictim\\Inside");
    ALeftovers_Search search(KEY_NAME, L"");
    search.Set_Registry_Places({{HKEY_CURRENT_USER, vendor}});
    Run_Search(search);
    ASSERT_EQ(search.Get_Keys(), std::vector<std::wstring>{L"HKEY_CURRENT_USER\\" + app});

    RegDeleteKeyW(HKEY_CURRENT_USER, app.c_str());
    ASSERT_TRUE(Registry_Link::Plant(app, L"SOFTWARE\\HkLinkVictim"));
    search.Remove_Keys();
    EXPECT_TRUE(search.Take_Failed().empty());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, app, REG_OPTION_OPEN_LINK));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"SOFTWARE\\HkLinkVictim\\Inside"));

    Registry_Link::Remove(app);
    for (const wchar_t *key : {L"SOFTWARE\\HkLinkVictim", L"SOFTWARE\\HkLinkVendor"}) {
        RegDeleteTreeW(HKEY_CURRENT_USER, key);
        RegDeleteKeyW(HKEY_CURRENT_USER, key);
    }
}

// A key anyone gave a REG_LINK "SymbolicLinkValue" is no link the registry follows: what
// lies below it is searched as below any key.
TEST_F(Planted_Leftovers, AKeyThatOnlyClaimsToBeALinkIsSearched)
{
    const std::wstring vendor = L"SOFTWARE\\HkFakeLinkVendor";
    Make_Key(HKEY_CURRENT_USER, vendor + L"\\HkLeftoverApp");
    const std::wstring target = Registry_Link::Native_User_Path(L"SOFTWARE\\HkLinkVictim");
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, vendor.c_str(), L"SymbolicLinkValue", REG_LINK,
                                             target.c_str(), static_cast<DWORD>(target.size() * sizeof(wchar_t))));
    ALeftovers_Search search(KEY_NAME, L"");
    search.Set_Registry_Places({{HKEY_CURRENT_USER, vendor}});
    Run_Search(search);
    EXPECT_EQ(search.Get_Keys(), std::vector<std::wstring>{L"HKEY_CURRENT_USER\\" + vendor + L"\\HkLeftoverApp"});
    RegDeleteTreeW(HKEY_CURRENT_USER, vendor.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, vendor.c_str());
}

namespace {
size_t Levels(const std::wstring &path)
{
    return static_cast<size_t>(std::count(path.begin(), path.end(), L'\\'));
}
}

// A standard user can make a key chain in HKCU as deep as the registry lets them, deeper
// than a recursion's frames fit on the thread's stack: the search walks it with a stack of
// its own down to its bound and ends normally, listing nothing deeper. In a child of its
// own: an overflowed stack can end a program with 0 and no word.
TEST_F(Planted_Leftovers, AKeyChainDeeperThanTheStackEndsTheSearchNormally)
{
    if (Child_Test::Ran_In_Child())
        return;
    const std::wstring top = L"SOFTWARE\\HkVendor\\HkLeftoverApp";
    HKEY parent = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, top.c_str(), 0, KEY_CREATE_SUB_KEY, &parent));
    const size_t chain = Checked_Removal::Walk_Depth_Limit + 40;
    for (size_t level = 0; level < chain; ++level) {
        HKEY child = nullptr;
        LONG made = RegCreateKeyExW(parent, L"k", 0, nullptr, 0, KEY_CREATE_SUB_KEY, nullptr, &child, nullptr);
        RegCloseKey(parent);
        ASSERT_EQ(ERROR_SUCCESS, made) << level;
        parent = child;
    }
    RegCloseKey(parent);

    ALeftovers_Search search(KEY_NAME, L"");
    search.Set_Registry_Places({{HKEY_CURRENT_USER, L"SOFTWARE\\HkVendor"}});
    Run_Search(search);
    size_t deepest = 0;
    for (const std::wstring &key : search.Get_Keys())
        deepest = std::max(deepest, Levels(key));
    // "HKEY_CURRENT_USER\SOFTWARE\HkVendor\..." : the place itself is two levels down
    EXPECT_GT(deepest, 300u) << "the chain was walked past where the recursion ended";
    EXPECT_LE(deepest, Checked_Removal::Walk_Depth_Limit + 1);
}

// A folder tree the user made deeper than the bound is listed down to it, and no deeper.
TEST(Leftovers_Files, AFolderChainIsWalkedNoDeeperThanTheBound)
{
    std::wstring scratch = TestPaths::Make_Scratch_Folder(L"leftovers-deep");
    const std::wstring folder = scratch + L"\\HkDeepApp";
    std::wstring deep = folder;
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    for (size_t level = 0; level < Checked_Removal::Walk_Depth_Limit + 20; ++level) {
        deep += L"\\d";
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr)) << level;
    }
    ALeftovers_Search search(KEY_NAME, folder);
    search.Set_Registry_Places({});
    search.Set_Shortcut_Folders({});
    Run_Search(search);
    const std::vector<std::wstring> files = search.Get_Files();
    size_t deepest = 0;
    for (const std::wstring &file : files)
        deepest = std::max(deepest, Levels(file) - Levels(folder));
    EXPECT_GT(deepest, 300u);
    // each folder listed ends in a backslash: one more than the levels below the folder
    EXPECT_LE(deepest, Checked_Removal::Walk_Depth_Limit + 1);
    // deepest first, in the literal form: the paths are longer than the plain calls take
    for (; deep.size() > folder.size(); deep.resize(deep.rfind(L'\\')))
        RemoveDirectoryW((L"\\\\?\\" + deep).c_str());
    TestPaths::Remove_Tree(scratch);
}

namespace {
// Wine keeps no access lists: the stand-in says what Windows would, that the user may delete
// no key of the machine's and no file named "locked.txt".
bool Stand_In_Delete_Right(const std::wstring &entry)
{
    return entry.compare(0, 19, L"HKEY_LOCAL_MACHINE\\") != 0 && entry.find(L"locked.txt") == std::wstring::npos;
}
}

// A per-user entry's key name and folder are the user's choice: its search offers, and its
// removal deletes, only what the user's own token may delete, running as the user; without
// that token nothing is offered.
TEST_F(Planted_Leftovers, APerUserEntryOffersOnlyWhatTheUserMayDelete)
{
    const std::wstring folder = scratch + L"\\HkUserLeftApp";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\mine.txt", "mine"));
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\locked.txt", "not the user's"));
    const std::vector<std::pair<HKEY, std::wstring>> places = {{HKEY_CURRENT_USER, L"SOFTWARE\\HkLeftoverApp"},
                                                              {HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkLeftoverApp"}};
    ALeftovers_Search search(KEY_NAME, folder);
    search.Set_Registry_Places(places);
    search.Set_Shortcut_Folders({});
    DWORD error = ERROR_SUCCESS;
    HANDLE token = Shell_Token::Own(error);
    ASSERT_NE(nullptr, token);
    search.Limit_To_User(token);
    search.Set_Delete_Right(&Stand_In_Delete_Right);
    Run_Search(search);
    const std::vector<std::wstring> keys = search.Get_Keys(), files = search.Get_Files();
    EXPECT_EQ(3u, keys.size());
    for (const std::wstring &key : keys)
        EXPECT_EQ(0u, key.find(L"HKEY_CURRENT_USER\\")) << std::string(key.begin(), key.end());
    EXPECT_EQ(std::vector<std::wstring>{folder + L"\\mine.txt"}, files);

    // what was not offered is not removed, were it chosen
    std::vector<std::wstring> chosen = keys;
    chosen.insert(chosen.end(), files.begin(), files.end());
    chosen.push_back(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\HkLeftoverApp");
    chosen.push_back(folder + L"\\locked.txt");
    search.Keep_Only(chosen);
    search.Remove_Keys();
    search.Remove_Files();
    EXPECT_TRUE(search.Take_Failed().empty());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"SOFTWARE\\HkLeftoverApp"));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HkLeftoverApp"));
    EXPECT_FALSE(TestPaths::Exists(folder + L"\\mine.txt"));
    EXPECT_TRUE(TestPaths::Exists(folder + L"\\locked.txt"));

    // no token of the user's: nothing is offered
    ALeftovers_Search without(KEY_NAME, folder);
    without.Set_Registry_Places(places);
    without.Set_Shortcut_Folders({});
    without.Limit_To_User(nullptr);
    Run_Search(without);
    EXPECT_TRUE(without.Get_Keys().empty());
    EXPECT_TRUE(without.Get_Files().empty());
}
