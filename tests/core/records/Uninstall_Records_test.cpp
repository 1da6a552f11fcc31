// Uninstall entries, cached entries and Windows Installer commands, planted under the
// real Uninstall, ARPCache and Installer keys with fresh names.

#include "Record_Fixture.h"

#include <msi.h>
#include <cwctype>
#include <memory>
#include <string>
#include "AKey_Descr_Common.h"
#include "AKey_Uninstall_Entries.h"
#include "CProgramLog.h"
#include "RegistryFixture.h"
#include "TestPaths.h"

namespace {
const std::wstring UNINSTALL = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// A 64-bit process reaches the 32-bit list by this explicit Wow6432Node path, without asking for
// the 32-bit registry view.
const std::wstring UNINSTALL_32 = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring ARP_CACHE = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache";

// Windows Installer's packed form of a product code
std::wstring Squashed(const std::wstring &code)
{
    // Dropping the braces and hyphens must leave exactly 32 digits, because the fixed offsets
    // below count from the end of the text.
    std::wstring hex;
    for (wchar_t c : code)
        if (c != L'{' && c != L'}' && c != L'-')
            hex += c;
    std::wstring out;
    // Reading backwards from offset 24 starts at the eighth digit, so a code that begins 12345678
    // gives 87654321.
    out += std::wstring(hex.rbegin() + 24, hex.rend());        // 8 digits reversed
    out += std::wstring(hex.rbegin() + 20, hex.rbegin() + 24); // 4 reversed
    out += std::wstring(hex.rbegin() + 16, hex.rbegin() + 20); // 4 reversed
    // The last sixteen digits are swapped two by two, not reversed as a group: 89AB becomes 98BA.
    for (size_t i = 16; i < 32; i += 2) {
        out += hex[i + 1];
        out += hex[i];
    }
    return out;
}
} // namespace

// Adds a program that exists, and helpers that build records as a scan does and make a product
// known to Windows Installer.
class Uninstall_Test : public Record_Fixture {
protected:
    void SetUp() override
    {
        Record_Fixture::SetUp();
        notepad = Windows_Folder() + L"\\notepad.exe";
    }

    // an Uninstall entry as the scanner collects it
    std::unique_ptr<AKey_Uninstall_Entries> Collect(HKEY hive, const std::wstring &list, const std::wstring &name)
    {
        // The raw record starts with the key path and the entry's name but no command.
        // Read_Uninstall_Command fills value_data, so it has to run before the uninstall record is
        // built from the raw one.
        AKey_Descr_Common raw(hive, AString((list + L"\\" + name).c_str()), name.c_str(), AString(), 0, 0);
        EXPECT_TRUE(Read_Uninstall_Command(raw));
        return std::unique_ptr<AKey_Uninstall_Entries>(new AKey_Uninstall_Entries(raw));
    }

    // a product that Windows Installer reports installed for the machine
    void Register_Product(const std::wstring &code)
    {
        std::wstring packed = Squashed(code);
        // The product goes under its packed code in two places: the machine's list of products,
        // and the installer's own data for S-1-5-18, the local system account that holds
        // per-machine installs.
        Plant_Key(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Installer\\Products\\" + packed);
        Plant_Dword(HKEY_LOCAL_MACHINE,
                    L"Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\" +
                        packed + L"\\InstallProperties",
                    L"WindowsInstaller", 1);
        // Asks Windows Installer itself, so that a wrong packed code fails here and not later as a
        // puzzling verdict on a command.
        ASSERT_EQ(MsiQueryProductStateW(code.c_str()), INSTALLSTATE_DEFAULT);
    }

    void Plant_Cached_Folder(const std::wstring &code)
    {
        std::wstring installer = Windows_Folder() + L"\\Installer";
        if (!TestPaths::Exists(installer))
            Plant_Folder(installer);
        Plant_Folder(installer + L"\\" + code);
    }

    std::wstring notepad;
};

TEST_F(Uninstall_Test, InstallerCommandKeepsItsProductWhileInstallerKnowsIt)
{
    // Three codes for three states: one has just a folder under Installer, one is registered as a
    // product, and one was planted nowhere.
    std::wstring cached = New_Guid();
    std::wstring installed = New_Guid();
    std::wstring gone = New_Guid();
    Plant_Cached_Folder(cached);
    Register_Product(installed);
    // For the unknown code the blank decides: joined to /X it passes, after a blank it fails. With
    // /I it passes too. The cut-off code {0123 fails, and msiexe, one letter short, is no
    // installer command.
    const struct {
        std::wstring command;
        bool is_msi;
        bool valid;
    } cases[] = {
        {L"MsiExec.exe /X" + gone, true, true},
        {L"msiexec /x " + cached, true, true},
        {L"MsiExec.exe /X " + cached + L" /qn", true, true},
        {L"MSIEXEC.EXE /package " + cached, true, true},
        {L"MsiExec.exe /X " + gone, true, false},
        {L"msiexec /package " + gone, true, false},
        // a package file rather than a product code is not judged
        {L"msiexec /package C:\\Setup\\product-of-some-vendor.msi", true, true},
        {L"MsiExec.exe /X " + installed, true, true},
        {L"MsiExec.exe /I " + gone, true, true},
        {L"msiexec /x {0123", true, false},
        {notepad + L" /uninstall", false, true},
        {L"msiexe", false, true},
    };
    AKey_Uninstall_Entries record(HKEY_LOCAL_MACHINE, AString(UNINSTALL.c_str()), L"x", AString(), 0, 0);
    for (const auto &c : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves the output
        // untouched fails the row.
        bool is_msi = !c.is_msi;
        EXPECT_EQ(record.Check_Msi_Command(AString(c.command.c_str()), is_msi), c.valid) << c.command.c_str();
        EXPECT_EQ(is_msi, c.is_msi) << c.command.c_str();
    }
}

TEST_F(Uninstall_Test, EntryWithAMissingUninstallerLosesItsBadTextsAndKeepsItsKey)
{
    std::wstring name = L"HivekeeperTest_" + New_Guid();
    std::wstring path = UNINSTALL + L"\\" + name;
    Plant_Text(HKEY_LOCAL_MACHINE, path, L"UninstallString", L"\"C:\\hk_missing\\uninst.exe\" /S");
    Plant_Text(HKEY_LOCAL_MACHINE, path, L"DisplayName", L"Hivekeeper Test");
    Plant_Text(HKEY_LOCAL_MACHINE, path, L"DisplayVersion", L"1.0");
    Plant_Text(HKEY_LOCAL_MACHINE, path, L"InstallLocation", Windows_Folder());
    Plant_Text(HKEY_LOCAL_MACHINE, path, L"DisplayIcon", L"%SystemRoot%\\notepad.exe", REG_EXPAND_SZ);
    Plant_Dword(HKEY_LOCAL_MACHINE, path, L"EstimatedSize", 12);
    std::unique_ptr<AKey_Uninstall_Entries> record = Collect(HKEY_LOCAL_MACHINE, UNINSTALL, name);
    EXPECT_STREQ(record->value_data.c_str(), L"\"C:\\hk_missing\\uninst.exe\" /S");
    EXPECT_FALSE(record->Check());
    // The two display texts are listed with the dead command although they name no file. The
    // location and the icon lead to something that exists and stay out of the map.
    AValue_Map expected = {{L"DisplayName", L"Hivekeeper Test"},
                           {L"DisplayVersion", L"1.0"},
                           {L"UninstallString", L"\"C:\\hk_missing\\uninst.exe\" /S"}};
    EXPECT_EQ(record->bad_values, expected);
    // The copy must carry the findings, because it is repaired without a check of its own. Clone
    // returns the base type, hence the cast, and the caller owns the result.
    std::unique_ptr<AKey_Uninstall_Entries> copy(static_cast<AKey_Uninstall_Entries *>(record->Clone()));
    EXPECT_EQ(copy->bad_values, expected);
    EXPECT_TRUE(copy->Fix());
    for (const wchar_t *removed : {L"UninstallString", L"DisplayName", L"DisplayVersion"})
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, path, removed)) << removed;
    for (const wchar_t *kept : {L"InstallLocation", L"DisplayIcon", L"EstimatedSize"})
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, path, kept)) << kept;
}

TEST_F(Uninstall_Test, EntriesThatCanStillBeUninstalledAreValid)
{
    std::wstring installed = New_Guid();
    Register_Product(installed);
    // the installer's own uninstall form: rundll32 with a DLL path that holds blanks
    std::wstring engine_folder = Scratch_Folder() + L"\\Install Engine (x86)";
    Plant_Folder(engine_folder);
    std::wstring engine_dll = engine_folder + L"\\Ctor.dll";
    Plant_File(engine_dll);
    // The DLL path is unquoted and holds blanks, so a reading that stopped at the first blank
    // would look for a file that is not there. The path ends at the comma before LaunchSetup.
    std::wstring installer_form = L"RunDll32 " + engine_dll + L",LaunchSetup \"" + notepad + L"\" -l0x9 -removeonly";
    // The empty command means that no UninstallString is written at all; DisplayName alone then
    // makes the key.
    std::wstring commands[] = {L"", notepad + L" /remove", L"MsiExec.exe /X " + installed, installer_form};
    for (const std::wstring &command : commands) {
        std::wstring name = L"HivekeeperTest_" + New_Guid();
        std::wstring path = UNINSTALL + L"\\" + name;
        Plant_Text(HKEY_LOCAL_MACHINE, path, L"DisplayName", L"Hivekeeper Test");
        if (!command.empty())
            Plant_Text(HKEY_LOCAL_MACHINE, path, L"UninstallString", command);
        std::unique_ptr<AKey_Uninstall_Entries> record = Collect(HKEY_LOCAL_MACHINE, UNINSTALL, name);
        EXPECT_TRUE(record->Check()) << command.c_str();
    }
}

TEST_F(Uninstall_Test, CachedEntryFollowsTheUninstallEntryOfItsName)
{
    enum Entry { ABSENT, GOOD, BAD };
    // The user's entry outweighs the machine's: a good machine entry with a bad user entry is
    // invalid, and the reverse is valid. Without a user entry the machine's decides, whether it
    // stands in the 64-bit or the 32-bit list. No entry at all makes the cache an orphan.
    const struct {
        Entry machine, machine_32, user;
        bool valid;
    } cases[] = {
        {GOOD, ABSENT, ABSENT, true}, {GOOD, ABSENT, BAD, false},   {BAD, ABSENT, GOOD, true},
        {ABSENT, GOOD, ABSENT, true}, {BAD, ABSENT, ABSENT, false}, {ABSENT, ABSENT, ABSENT, false},
    };
    for (const auto &c : cases) {
        std::wstring name = L"HivekeeperTest_" + New_Guid();
        const struct {
            HKEY hive;
            const std::wstring &list;
            Entry entry;
        } lists[] = {{HKEY_LOCAL_MACHINE, UNINSTALL, c.machine},
                     {HKEY_LOCAL_MACHINE, UNINSTALL_32, c.machine_32},
                     {HKEY_CURRENT_USER, UNINSTALL, c.user}};
        for (const auto &list : lists) {
            if (list.entry == ABSENT)
                continue;
            Plant_Text(list.hive, list.list + L"\\" + name, L"UninstallString",
                       list.entry == GOOD ? notepad : std::wstring(L"C:\\hk_missing\\uninst.exe"));
        }
        std::wstring cache = ARP_CACHE + L"\\" + name;
        // The cache key gets a value but no uninstall command, so its verdict has to come from the
        // lists planted above.
        Plant_Dword(HKEY_LOCAL_MACHINE, cache, L"SlowInfoCache", 0);
        std::unique_ptr<AKey_Uninstall_Entries> record = Collect(HKEY_LOCAL_MACHINE, ARP_CACHE, name);
        EXPECT_EQ(record->value_data.length, 0);
        EXPECT_TRUE(record->Is_Cached_Entry());
        // The states print as digits, 0 absent, 1 good, 2 bad: a failure marked 102 is the row
        // with a good machine entry and a bad user entry.
        EXPECT_EQ(record->Check(), c.valid) << c.machine << c.machine_32 << c.user;
        if (!c.valid) {
            // the orphaned cache entry goes, and nothing of the Uninstall lists
            std::unique_ptr<AKey_Descr> copy(record->Clone());
            EXPECT_TRUE(copy->Fix());
            EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, cache));
            for (const auto &list : lists)
                EXPECT_EQ(RegistryFixture::Key_Exists(list.hive, list.list + L"\\" + name), list.entry != ABSENT);
        }
    }
}

TEST_F(Uninstall_Test, CachedEntryOfA32BitProgramIsJudgedAsThatProgramSeesItsUninstaller)
{
    // a 32-bit installer's "%ProgramFiles%" is the x86 program folder
    wchar_t x86[MAX_PATH];
    ASSERT_GT(ExpandEnvironmentStringsW(L"%ProgramFiles(x86)%", x86, MAX_PATH), 0u);
    std::wstring name = L"HivekeeperTest_" + New_Guid();
    std::wstring folder = std::wstring(x86) + L"\\" + name;
    Plant_Folder(folder);
    Plant_File(folder + L"\\uninst.exe");
    // In a 64-bit process %ProgramFiles% expands to the other program folder, where this test
    // plants nothing, so the entry passes only if the variable is read as a 32-bit program reads
    // it.
    Plant_Text(HKEY_LOCAL_MACHINE, UNINSTALL_32 + L"\\" + name, L"UninstallString",
               L"%ProgramFiles%\\" + name + L"\\uninst.exe", REG_EXPAND_SZ);
    std::unique_ptr<AKey_Uninstall_Entries> entry = Collect(HKEY_LOCAL_MACHINE, UNINSTALL_32, name);
    EXPECT_TRUE(entry->Check());
    // The cache path lies outside Wow6432Node, so the 32-bit reading has to come from the entry of
    // the same name.
    std::wstring cache = ARP_CACHE + L"\\" + name;
    Plant_Dword(HKEY_LOCAL_MACHINE, cache, L"SlowInfoCache", 0);
    std::unique_ptr<AKey_Uninstall_Entries> cached = Collect(HKEY_LOCAL_MACHINE, ARP_CACHE, name);
    EXPECT_TRUE(cached->Check());
}

TEST_F(Uninstall_Test, OnlyKeysBelowTheCacheAreCachedEntries)
{
    AKey_Uninstall_Entries cache_itself(HKEY_LOCAL_MACHINE, AString(ARP_CACHE.c_str()), L"ARPCache", AString(), 0, 0);
    // Pins the length of the path: 57 characters up to and including the last backslash, and 8 for
    // ARPCache.
    EXPECT_EQ(ARP_CACHE.size(), 65u);
    EXPECT_FALSE(cache_itself.Is_Cached_Entry());
    std::wstring lower = ARP_CACHE + L"\\x";
    for (wchar_t &c : lower)
        c = static_cast<wchar_t>(towlower(c));
    AKey_Uninstall_Entries lower_case(HKEY_LOCAL_MACHINE, AString(lower.c_str()), L"x", AString(), 0, 0);
    EXPECT_TRUE(lower_case.Is_Cached_Entry());

    // In the installer's folder list the value name is itself the path, and the call is expected
    // to put that name into value_data.
    AKey_Descr_Common folders(HKEY_LOCAL_MACHINE,
                              AString(L"Software\\Microsoft\\Windows\\CurrentVersion\\installer\\folders"),
                              L"C:\\hk_missing\\", AString(), 0, 0);
    EXPECT_TRUE(Read_Uninstall_Command(folders));
    EXPECT_STREQ(folders.value_data.c_str(), L"C:\\hk_missing\\");
}

TEST_F(Uninstall_Test, StoredEntryHasNothingToRemoveAndSaysSo)
{
    std::wstring name = L"HivekeeperTest_" + New_Guid();
    std::wstring path = UNINSTALL + L"\\" + name;
    Plant_Text(HKEY_LOCAL_MACHINE, path, L"DisplayName", L"Hivekeeper Test");
    // Built from stored fields with type code 10 and list number 2. No check has run on it, so it
    // carries no findings to act on.
    std::unique_ptr<AKey_Descr> stored(
        AKey_Descr::Create(10, HKEY_LOCAL_MACHINE, AString(path.c_str()), name.c_str(), AString(), 0, 2));
    // nothing was repaired, so the clean must not count it as repaired
    EXPECT_FALSE(stored->Fix());
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_LOCAL_MACHINE, path, L"DisplayName"));
    std::wstring log = GetProgramLog()->ReadAll().c_str();
    EXPECT_NE(log.find(L"Remove Uninstall Key"), std::wstring::npos);
    EXPECT_NE(log.find(L"Error: No Remove Action"), std::wstring::npos);
}

TEST_F(Uninstall_Test, FixFailsWhenTheEntryCannotBeChanged)
{
    std::wstring name = L"HivekeeperTest_" + New_Guid();
    std::wstring path = UNINSTALL + L"\\" + name;
    Plant_Text(HKEY_LOCAL_MACHINE, path, L"UninstallString", L"C:\\hk_missing\\uninst.exe");
    std::unique_ptr<AKey_Uninstall_Entries> record = Collect(HKEY_LOCAL_MACHINE, UNINSTALL, name);
    ASSERT_FALSE(record->Check());
    // The rule denies everyone all access to the key. It has to come after Collect and Check,
    // which still need to read the entry.
    Protect_Key(HKEY_LOCAL_MACHINE, path, L"D:(D;;KA;;;WD)");
    EXPECT_FALSE(record->Fix());
}
