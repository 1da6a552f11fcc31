/*
 * Switches Startup shortcuts off and on through Set_Item and checks the three places that must
 * agree: the Startup folder, the pss folder and the record under HKEY_LOCAL_MACHINE. The tests
 * work on the real folders and registry, so they need rights to write there. Most follow one path:
 * plant a uniquely named shortcut, switch it off, inspect the stored copy and its record, switch
 * it on, and check that the file is back and the record gone. The fixture notes each path a test
 * may leave behind before the switching starts, so cleanup also works after an assertion ends the
 * test early. Separate tests cover the naming rules and moves that meet a directory link or a
 * taken name.
 */
#include <gtest/gtest.h>
#include "AStartup_Folder_Items.h"
#include "Checked_Removal.h"
#include "Registry_Link.h"
#include "TestPaths.h"

#include <objbase.h>
#include <shlobj.h>
#include <string>
#include <vector>

namespace {
// StringFromGUID2 writes 38 characters, braces included; copying from index 1 up to 37 drops the
// braces and leaves 36. A fresh id per call keeps planted names from meeting a real startup item
// or leftovers of an earlier run.
std::wstring New_Id()
{
    GUID guid;
    CoCreateGuid(&guid);
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    return std::wstring(text + 1, text + 37);
}

// Creates the folder if it is missing, and returns an empty string on failure, so a caller should
// check before building a path on it.
std::wstring Startup_Path(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

const std::wstring Record_Root = AStartup_Folder_Items::STARTUP_FOLDER_KEY;

// The value's bytes exactly as stored: text without a terminating NUL.
bool Read_Raw(const std::wstring &record, const wchar_t *name, std::wstring &text, DWORD &type)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (Record_Root + L"\\" + record).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // A value larger than this buffer makes the query fail, and the function then returns false
    // rather than cut text.
    BYTE data[4096] = {};
    DWORD size = sizeof(data);
    LONG status = RegQueryValueExW(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return false;
    // The size comes back in bytes. "Startup" stored bare is 14 bytes and gives 7 characters;
    // stored with its NUL it would be 16 bytes and give 8, so a plain string comparison in the
    // tests notices the difference.
    text.assign(reinterpret_cast<wchar_t *>(data), size / sizeof(wchar_t));
    return true;
}

// Opens without asking for the link itself, so a record that is a registry link is followed to its
// target here.
bool Record_Exists(const std::wstring &record)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (Record_Root + L"\\" + record).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Shortcuts planted in the Startup folders, their pss copies and records: all removed
// again; the pss folder too when this test made it and left it empty.
class StartupFolder : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        pss = AStartup_Folder_Items::Pss_Folder();
        // Has to be read before the test switches anything off, since that may create the folder
        // and TearDown would then take it for one that was there before.
        pss_existed = TestPaths::Exists(pss);
    }
    void TearDown() override
    {
        // Files go first because RemoveDirectoryW only removes an empty folder. Failed deletions
        // are ignored: many tracked names never came to exist or were already moved away.
        for (const std::wstring &file : files)
            DeleteFileW(file.c_str());
        for (const std::wstring &record : records)
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, (Record_Root + L"\\" + record).c_str());
        if (!pss_existed)
            RemoveDirectoryW(pss.c_str());
        CoUninitialize();
    }
    std::wstring Plant_Shortcut(const std::wstring &folder, const std::wstring &name, const std::string &bytes)
    {
        std::wstring path = folder + L"\\" + name;
        // EXPECT rather than ASSERT, because gtest's fatal assertions can't be used in a function
        // that returns a value.
        EXPECT_TRUE(TestPaths::Write_File(path, bytes));
        // The stored name's ending depends on the all-users flag, so both variants are tracked and
        // the caller need not say which it will use.
        Track(path, false);
        Track(path, true);
        return path;
    }
    // Derives the stored file and record name from the path alone, so it can run before either
    // exists. It doesn't foresee a numbered name given on a collision; a test that expects one
    // adds it to files itself.
    void Track(const std::wstring &path, bool all_users)
    {
        files.push_back(path);
        files.push_back(pss + AStartup_Folder_Items::Stored_Name(path.c_str(), all_users));
        records.push_back(AStartup_Folder_Items::Record_Name(path.c_str()));
    }

    std::wstring pss;
    bool pss_existed = false;
    std::vector<std::wstring> files, records;
};
}

TEST(StartupFolderNames, StoredAndRecordNamesFollowMsconfig)
{
    // The stored name swaps the last extension for .lnk, or adds it where there is none, then
    // appends the location. The record name turns each backslash into ^ and keeps the extension.
    // So C:\S\Foo.lnk and C:\S\Foo.url share the stored name Foo.lnkStartup but have different
    // records.
    struct {
        const wchar_t *path;
        bool all_users;
        const wchar_t *stored;
        const wchar_t *record;
    } cases[] = {
        {L"C:\\Users\\A\\Start Menu\\Programs\\Startup\\Foo.lnk", false, L"Foo.lnkStartup",
         L"C:^Users^A^Start Menu^Programs^Startup^Foo.lnk"},
        {L"C:\\ProgramData\\Start Menu\\Programs\\Startup\\Foo.lnk", true, L"Foo.lnkCommon Startup",
         L"C:^ProgramData^Start Menu^Programs^Startup^Foo.lnk"},
        {L"C:\\S\\My.App.lnk", false, L"My.App.lnkStartup", L"C:^S^My.App.lnk"},
        {L"C:\\S\\Foo.url", false, L"Foo.lnkStartup", L"C:^S^Foo.url"},
        {L"C:\\S\\NoExtension", true, L"NoExtension.lnkCommon Startup", L"C:^S^NoExtension"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(std::wstring(c.stored), AStartup_Folder_Items::Stored_Name(c.path, c.all_users));
        EXPECT_EQ(std::wstring(c.record), AStartup_Folder_Items::Record_Name(c.path));
    }
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    // The trailing backslash is part of the contract: the fixture appends file names to pss
    // without a separator.
    EXPECT_EQ(std::wstring(windows) + L"\\pss\\", AStartup_Folder_Items::Pss_Folder());
}

TEST_F(StartupFolder, AShortcutGoesIntoPssWithItsRecordAndComesBack)
{
    struct {
        int csidl;
        bool all_users;
        const wchar_t *location;
    } cases[] = {
        {CSIDL_STARTUP, false, L"Startup"},
        {CSIDL_COMMON_STARTUP, true, L"Common Startup"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "all users " << c.all_users);
        std::wstring folder = Startup_Path(c.csidl);
        ASSERT_FALSE(folder.empty());
        std::wstring name = L"hk-test-" + New_Id();
        std::wstring path = Plant_Shortcut(folder, name + L".lnk", "shortcut bytes");
        std::wstring stored = pss + name + L".lnk" + c.location;
        std::wstring record = AStartup_Folder_Items::Record_Name(path.c_str());

        // The last argument is the wanted state: false moves the shortcut into pss, true brings it
        // back.
        ASSERT_TRUE(AStartup_Folder_Items::Set_Item(path.c_str(), L"HK Test Item", c.all_users, false));
        EXPECT_FALSE(TestPaths::Exists(path));
        EXPECT_EQ("shortcut bytes", TestPaths::Read_File(stored));
        struct {
            const wchar_t *name;
            std::wstring text;
        } values[] = {
            {L"backup", stored}, {L"command", L" "}, {L"item", L"HK Test Item"},
            {L"location", c.location}, {L"path", path},
        };
        for (auto &value : values) {
            std::wstring text;
            DWORD type = 0;
            ASSERT_TRUE(Read_Raw(record, value.name, text, type));
            EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
            EXPECT_EQ(value.text, text); // no terminating NUL in the data
        }

        ASSERT_TRUE(AStartup_Folder_Items::Set_Item(path.c_str(), L"HK Test Item", c.all_users, true));
        EXPECT_EQ("shortcut bytes", TestPaths::Read_File(path));
        EXPECT_FALSE(TestPaths::Exists(stored));
        EXPECT_FALSE(Record_Exists(record));
    }
    // Putting the last item back leaves the pss folder itself in place.
    EXPECT_TRUE(TestPaths::Exists(pss));
}

TEST_F(StartupFolder, AMissingShortcutIsNotReportedOffAndGetsNoRecord)
{
    std::wstring path = Startup_Path(CSIDL_STARTUP) + L"\\hk-missing-" + New_Id() + L".lnk";
    // Nothing is planted, but the names are tracked in case Set_Item wrongly creates something.
    Track(path, false);
    EXPECT_FALSE(AStartup_Folder_Items::Set_Item(path.c_str(), L"Missing", false, false));
    EXPECT_FALSE(Record_Exists(AStartup_Folder_Items::Record_Name(path.c_str())));
    // With neither a stored copy nor a record, switching on has to fail as well.
    EXPECT_FALSE(AStartup_Folder_Items::Set_Item(path.c_str(), L"Missing", false, true));
    EXPECT_FALSE(AStartup_Folder_Items::Set_Item(L"", L"Nothing", false, false));
}

TEST_F(StartupFolder, ARecordStaysUntilTheShortcutIsReallyBack)
{
    std::wstring path = Plant_Shortcut(Startup_Path(CSIDL_STARTUP), L"hk-blocked-" + New_Id() + L".lnk", "original");
    std::wstring stored = pss + AStartup_Folder_Items::Stored_Name(path.c_str(), false);
    std::wstring record = AStartup_Folder_Items::Record_Name(path.c_str());
    ASSERT_TRUE(AStartup_Folder_Items::Set_Item(path.c_str(), L"Blocked", false, false));

    // something new took the shortcut's place: the move back fails and loses nothing
    ASSERT_TRUE(TestPaths::Write_File(path, "newcomer"));
    EXPECT_FALSE(AStartup_Folder_Items::Set_Item(path.c_str(), L"Blocked", false, true));
    EXPECT_EQ("original", TestPaths::Read_File(stored));
    EXPECT_EQ("newcomer", TestPaths::Read_File(path));
    EXPECT_TRUE(Record_Exists(record));

    // Once the place is free, the same call succeeds, which is possible because the failed attempt
    // kept both the stored copy and the record.
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_TRUE(AStartup_Folder_Items::Set_Item(path.c_str(), L"Blocked", false, true));
    EXPECT_EQ("original", TestPaths::Read_File(path));
    EXPECT_FALSE(Record_Exists(record));
}

TEST_F(StartupFolder, NamesThatDifferOnlyByExtensionKeepTheirOwnFiles)
{
    std::wstring folder = Startup_Path(CSIDL_STARTUP);
    std::wstring name = L"hk-twin-" + New_Id();
    std::wstring link = Plant_Shortcut(folder, name + L".lnk", "the shortcut");
    std::wstring url = Plant_Shortcut(folder, name + L".url", "the address");
    // Both twins map to the same stored name, so the second needs another one, which Track can't
    // derive.
    files.push_back(pss + name + L" (2).lnkStartup");

    ASSERT_TRUE(AStartup_Folder_Items::Set_Item(link.c_str(), L"Link", false, false));
    ASSERT_TRUE(AStartup_Folder_Items::Set_Item(url.c_str(), L"Address", false, false));
    std::wstring link_backup, url_backup;
    DWORD type;
    // The location is read from each record instead of computed, since Stored_Name gives the same
    // answer for both files.
    ASSERT_TRUE(Read_Raw(AStartup_Folder_Items::Record_Name(link.c_str()), L"backup", link_backup, type));
    ASSERT_TRUE(Read_Raw(AStartup_Folder_Items::Record_Name(url.c_str()), L"backup", url_backup, type));
    EXPECT_NE(link_backup, url_backup);
    EXPECT_EQ("the shortcut", TestPaths::Read_File(link_backup));
    EXPECT_EQ("the address", TestPaths::Read_File(url_backup));

    // switched on in the other order, each gets its own file back
    ASSERT_TRUE(AStartup_Folder_Items::Set_Item(url.c_str(), L"Address", false, true));
    ASSERT_TRUE(AStartup_Folder_Items::Set_Item(link.c_str(), L"Link", false, true));
    EXPECT_EQ("the shortcut", TestPaths::Read_File(link));
    EXPECT_EQ("the address", TestPaths::Read_File(url));
    EXPECT_FALSE(TestPaths::Exists(link_backup));
    EXPECT_FALSE(TestPaths::Exists(url_backup));
}

TEST(StartupFolderMoves, AMoveNeverGoesThroughALinkAtEitherEnd)
{
    // move_links: real/a.lnk, target/, through -> real, into -> target
    wchar_t module[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring links = module;
    links = links.substr(0, links.find_last_of(L'\\')) + L"\\move_links";
    const std::wstring source = links + L"\\real\\a.lnk";
    struct Case {
        std::wstring from, to;
    } cases[] = {
        {links + L"\\through\\a.lnk", links + L"\\target\\b.lnk"},
        {source, links + L"\\into\\b.lnk"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(Checked_Removal::Move_File(c.from, c.to)) << c.from << L" -> " << c.to;
        // Checked by its real path, since through\a.lnk names this same file.
        EXPECT_NE(GetFileAttributesW(source.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetFileAttributesW((links + L"\\target\\b.lnk").c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // without a link it moves, and a taken name is not replaced
    ASSERT_TRUE(Checked_Removal::Move_File(source, links + L"\\target\\b.lnk"));
    // CREATE_NEW fails if the name exists, so this also proves that the move vacated the source.
    HANDLE again = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
    EXPECT_FALSE(Checked_Removal::Move_File(source, links + L"\\target\\b.lnk"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The placeholder must go first, as a move doesn't replace a taken name. Moving the file back
    // then restores the tree for the next run.
    ASSERT_TRUE(DeleteFileW(source.c_str()));
    ASSERT_TRUE(Checked_Removal::Move_File(links + L"\\target\\b.lnk", source));
}

// A description that is a link goes as itself when the shortcut is back: the key it points
// to, and what that holds, stay.
TEST_F(StartupFolder, ARecordThatIsALinkGoesAsItselfAndWhatItPointsToStays)
{
    std::wstring path = Plant_Shortcut(Startup_Path(CSIDL_STARTUP), L"hk-linked-" + New_Id() + L".lnk", "linked");
    const std::wstring record = Record_Root + L"\\" + AStartup_Folder_Items::Record_Name(path.c_str());
    const std::wstring victim = L"SOFTWARE\\HkStartupVictim-" + New_Id();
    ASSERT_TRUE(AStartup_Folder_Items::Set_Item(path.c_str(), L"Linked", false, false));
    std::wstring backup;
    DWORD type = 0;
    // Read now because the real record is deleted below, and the link's target needs the same
    // backup path for Set_Item to find the file.
    ASSERT_TRUE(Read_Raw(AStartup_Folder_Items::Record_Name(path.c_str()), L"backup", backup, type));

    // the record's place taken by a link to a key holding the same description
    HKEY key = nullptr;
    // Creating Child creates the victim key above it too. Child is the witness: a recursive delete
    // that followed the link would take it.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (victim + L"\\Child").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, victim.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetValueExW(key, L"backup", 0, REG_SZ, reinterpret_cast<const BYTE *>(backup.c_str()),
                   static_cast<DWORD>((backup.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    // The real record has to go before a link can be planted under its name.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, record.c_str()), ERROR_SUCCESS);
    ASSERT_TRUE(Registry_Link::Plant_In_Machine(record, victim));

    EXPECT_TRUE(AStartup_Folder_Items::Set_Item(path.c_str(), L"Linked", false, true));
    EXPECT_EQ("linked", TestPaths::Read_File(path));
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (victim + L"\\Child").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS)
        << "the link's target was deleted";
    RegCloseKey(key);
    // REG_OPTION_OPEN_LINK opens the link itself. Without it the open would follow the link, and a
    // link left behind with a missing target would look as if it had been removed.
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, record.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &key), ERROR_SUCCESS)
        << "the link stayed";

    // Takes the link away if the expectation above failed, before its target is deleted.
    Registry_Link::Remove(record, HKEY_LOCAL_MACHINE);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, victim.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, victim.c_str());
}
