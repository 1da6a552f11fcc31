// Fonts, help files, startup commands, shared DLLs, startup shortcuts, application paths
// and service image paths: values planted below the scratch key, files in the prefix.

#include "Record_Fixture.h"

#include <memory>
#include "AKey_Descr_App_Path.h"
#include "AKey_Descr_Common.h"
#include "AKey_Descr_File.h"
#include "AKey_Descr_Font.h"
#include "AKey_Descr_Help.h"
#include "AKey_Descr_Shared_DLL.h"
#include "AKey_Descr_Startup.h"
#include "AKey_Win_Services.h"
#include "File_Presence.h"
#include "TestPaths.h"
#include "RegistryFixture.h"

// These tests plant registry values and files, build a record from the same text, and compare what
// its Check, Fix and Clone do with what is expected. Check gives true when the record is no
// problem; for a startup shortcut that means the file is gone, for the other types that nothing
// missing was found. Fixes often run on a clone, which shows that the copy carries enough to do
// the repair alone. The planted value and the text given to the record are separate, so a changed
// case has to keep both the same.
class File_Records_Test : public Record_Fixture {
protected:
    // The leaf may hold several levels, as in "App Paths\\hktest.exe". This only builds the path;
    // the key comes into being when a value is planted in it.
    std::wstring Key(const wchar_t *leaf) const { return std::wstring(Scratch_Path()) + L"\\" + leaf; }

    // a raw record of one value, as the value enumeration gives it
    static AKey_Descr_Common Value(const std::wstring &path, const wchar_t *name, const std::wstring &data)
    {
        // The type is REG_SZ whatever the text holds, so cases with a %variable% expect it to be
        // expanded without REG_EXPAND_SZ.
        return AKey_Descr_Common(HKEY_CURRENT_USER, AString(path.c_str()), name, AString(data.c_str()), REG_SZ, 0);
    }
};

// Each way of writing a font path appears with a file that exists and with one that does not, so a
// form that is simply accepted, or simply refused, fails one of its cases.
TEST_F(File_Records_Test, FontIsLookedForWhereItsValuePoints)
{
    // The file goes into the real Fonts folder, so eight characters of a new GUID keep its name
    // from meeting an installed font. The substring starts at 1 and leaves out the first
    // character.
    std::wstring font_name = L"hktest_" + New_Guid().substr(1, 8) + L".ttf";
    std::wstring in_fonts = Windows_Folder() + L"\\Fonts\\" + font_name;
    Plant_File(in_fonts);
    // This second font lies outside the Fonts folder, so only a path that leads to the scratch
    // folder can find it.
    std::wstring elsewhere = Scratch_Folder() + L"\\elsewhere.ttf";
    Plant_File(elsewhere);
    // With this set, "%HKTEST_FONTS%\\elsewhere.ttf" expands to the font planted just above, while
    // "%HKTEST_FONTS%\\hk_missing.ttf" expands to a file that was never made.
    SetEnvironmentVariableW(L"HKTEST_FONTS", Scratch_Folder().c_str());
    const struct {
        std::wstring data;
        bool valid;
    } cases[] = {
        {font_name, true},
        {L"hk_missing_font.ttf", false},
        {in_fonts, true},
        {Windows_Folder() + L"\\Fonts\\hk_missing_font.ttf", false},
        {L"%HKTEST_FONTS%\\elsewhere.ttf", true},
        {L"%HKTEST_FONTS%\\hk_missing.ttf", false},
        {L"\\??\\" + elsewhere, true},
        {L"\\??\\C:\\hk_missing\\font.ttf", false},
        {L"\\\\?\\" + elsewhere, true},
        {L"abc", false},
    };
    std::wstring path = Key(L"Fonts");
    for (const auto &c : cases) {
        Plant_Text(HKEY_CURRENT_USER, path, L"Font", c.data);
        AKey_Descr_Common raw = Value(path, L"Font", c.data);
        // A value without data would give the record nothing to judge, so a failure here ends the
        // test, while a wrong verdict below lets the remaining cases run.
        ASSERT_TRUE(Has_Value_Data(raw));
        AKey_Descr_Font record(raw);
        EXPECT_EQ(record.Check(), c.valid) << c.data.c_str();
    }
    // Empty data is turned away by Has_Value_Data, before a record would be built from it.
    AKey_Descr_Common empty = Value(path, L"Font", L"");
    EXPECT_FALSE(Has_Value_Data(empty));
}

TEST_F(File_Records_Test, FontsRegisteredByNtPathsAreNotMissing)
{
    // Wine registers the host's fonts as "\??\unix\usr\share\...": plant one the same way
    typedef char *(CDECL * Unix_Name_Function)(const wchar_t *);
    // GetProcAddress returns a general function pointer; the step through void (*)() avoids the
    // warning that GCC gives for a direct cast between unlike function types. The export exists
    // only in Wine's kernel32, so elsewhere the pointer is null and the next check ends the test.
    Unix_Name_Function unix_name = reinterpret_cast<Unix_Name_Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    ASSERT_NE(unix_name, nullptr) << "not running under Wine";
    std::wstring font = Scratch_Folder() + L"\\hk_nt_font.ttf";
    Plant_File(font);
    // The returned string is allocated on the process heap and belongs to the caller.
    char *unix_path = unix_name(font.c_str());
    ASSERT_NE(unix_path, nullptr);
    std::wstring nt_path = L"\\??\\unix";
    for (const char *c = unix_path; *c; ++c)
        nt_path += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
    // Freed before the next ASSERT, which would leave the test and leak the string.
    HeapFree(GetProcessHeap(), 0, unix_path);
    // Shows that the path built here really leads to the planted file, so a failed Check below is
    // down to the record.
    ASSERT_TRUE(TestPaths::Exists(nt_path)) << nt_path.c_str();
    std::wstring path = Key(L"Fonts");
    Plant_Text(HKEY_CURRENT_USER, path, L"HK NT Font (TrueType)", nt_path);
    AKey_Descr_Font record(Value(path, L"HK NT Font (TrueType)", nt_path));
    EXPECT_TRUE(record.Check());
    // Cutting the last four characters turns hk_nt_font.ttf into hk_nt_font_gone.ttf in the same
    // folder. The record has to find this one missing, which shows that NT paths are looked up and
    // not just let through.
    std::wstring gone = nt_path.substr(0, nt_path.size() - 4) + L"_gone.ttf";
    AKey_Descr_Font missing(Value(path, L"HK NT Font (TrueType)", gone));
    EXPECT_FALSE(missing.Check());

    // and every font of the real Fonts key that Wine registered so is present
    const std::wstring fonts = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, fonts.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD count = 0;
    // Only the number of values is wanted; it bounds the enumeration below.
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
    for (DWORD index = 0; index < count; ++index) {
        wchar_t name[300];
        // RegEnumValueW overwrites both lengths with what it returned, so they are set anew for
        // each value. The name length counts characters, the data size bytes.
        DWORD name_length = 300;
        wchar_t data[600] = {};
        // Registry text need not end in a null. The buffer is zeroed and its last character held
        // back, 1198 of 1200 bytes, so the data can be used as a string.
        DWORD size = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        // A value that does not fit the buffers gives an error too and is passed over.
        if (RegEnumValueW(key, index, name, &name_length, nullptr, &type, reinterpret_cast<BYTE *>(data), &size) !=
            ERROR_SUCCESS)
            continue;
        // Fonts registered in another form, or whose file is absent, say nothing about NT paths
        // and are left out.
        if (wcsncmp(data, L"\\??\\", 4) != 0 || !TestPaths::Exists(data))
            continue;
        // This record carries the real hive and the type as read, unlike the ones made by Value.
        AKey_Descr_Font registered(HKEY_LOCAL_MACHINE, AString(fonts.c_str()), name, AString(data), type, 0);
        EXPECT_TRUE(registered.Check()) << name;
    }
    RegCloseKey(key);
}

TEST_F(File_Records_Test, ValueFixesRemoveTheirValueOnly)
{
    std::wstring path = Key(L"Values");
    // This value names a missing file as well, so it survives only if a fix goes by the value's
    // name and not by what the data points to.
    Plant_Text(HKEY_CURRENT_USER, path, L"Other", L"C:\\hk_missing\\other");
    const std::wstring missing_dll = L"C:\\hk_missing\\shared.dll";
    // Shared DLL values are the other way round: the name is the path of the DLL and the data is a
    // number.
    Plant_Dword(HKEY_CURRENT_USER, path, missing_dll.c_str(), 1);
    Plant_Text(HKEY_CURRENT_USER, path, L"Help", L"C:\\hk_missing\\help");
    Plant_Text(HKEY_CURRENT_USER, path, L"Run", L"C:\\hk_missing\\run.exe /q");
    Plant_Text(HKEY_CURRENT_USER, path, L"Font", L"hk_missing.ttf");
    AKey_Descr_Common dll_raw(HKEY_CURRENT_USER, AString(path.c_str()), missing_dll.c_str(), AString(L"1"), REG_DWORD,
                              0);
    std::unique_ptr<AKey_Descr> records[] = {
        std::unique_ptr<AKey_Descr>(new AKey_Descr_Shared_DLL(dll_raw)),
        std::unique_ptr<AKey_Descr>(new AKey_Descr_Help(Value(path, L"Help", L"C:\\hk_missing\\help"))),
        std::unique_ptr<AKey_Descr>(new AKey_Descr_Startup(Value(path, L"Run", L"C:\\hk_missing\\run.exe /q"))),
        std::unique_ptr<AKey_Descr>(new AKey_Descr_Font(Value(path, L"Font", L"hk_missing.ttf"))),
    };
    // The original is checked and its clone repaired, through the base class, so the clone must
    // bring along the key and the value name. A second Fix still gives true, because success means
    // that the value is absent, not that this call removed it.
    for (auto &record : records) {
        EXPECT_FALSE(record->Check()) << record->name.c_str();
        std::unique_ptr<AKey_Descr> copy(record->Clone());
        EXPECT_TRUE(copy->Fix()) << record->name.c_str();
        EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, record->name.c_str())) << record->name.c_str();
        // the value has gone already: nothing left to remove
        EXPECT_TRUE(copy->Fix()) << record->name.c_str();
    }
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"Other"));
}

TEST_F(File_Records_Test, SharedDllShowsItsPathAndIsValidWhileTheDllExists)
{
    std::wstring dll = Scratch_Folder() + L"\\present.dll";
    Plant_File(dll);
    std::wstring path = Key(L"SharedDlls");
    Plant_Dword(HKEY_CURRENT_USER, path, dll.c_str(), 2);
    // The raw record holds the number as its data; the record built from it is expected to show
    // the path, which is the value's name.
    AKey_Descr_Common raw(HKEY_CURRENT_USER, AString(path.c_str()), dll.c_str(), AString(L"2"), REG_DWORD, 0);
    AKey_Descr_Shared_DLL record(raw);
    EXPECT_STREQ(record.value_data.c_str(), dll.c_str());
    EXPECT_TRUE(record.Check());
    // A clone shows the path again and does not take over text that was changed in value_data.
    record.value_data = L"changed";
    std::unique_ptr<AKey_Descr> copy(record.Clone());
    EXPECT_STREQ(copy->value_data.c_str(), dll.c_str());
}

TEST_F(File_Records_Test, StartupCommandSwitchedOffByRemIsJudgedByTheRest)
{
    const std::wstring notepad = Windows_Folder() + L"\\notepad.exe";
    // A lowercase "rem " is skipped and the command after it judged, so "rem
    // C:\\hk_missing\\run.exe" is still a problem. "REM " is not recognised, so that command
    // counts as missing although notepad.exe exists. Arguments such as /p are not part of the
    // path, and a quoted path may hold spaces.
    const struct {
        std::wstring command;
        bool valid;
    } cases[] = {
        {notepad + L" /p", true},
        {L"rem " + notepad, true},
        {L"rem C:\\hk_missing\\run.exe", false},
        {L"REM " + notepad, false},
        {L"\"C:\\Program Files\\hk_missing\\run.exe\" -start", false},
    };
    std::wstring path = Key(L"Run");
    for (const auto &c : cases) {
        Plant_Text(HKEY_CURRENT_USER, path, L"Entry", c.command);
        AKey_Descr_Startup record(Value(path, L"Entry", c.command));
        EXPECT_EQ(record.Check(), c.valid) << c.command.c_str();
    }
}

// What a share, a device or a drive linked to a share names is never judged: the record
// is no problem and no file call is made for it.
TEST_F(File_Records_Test, NetworkPathsAreNotJudgedAndNeverTested)
{
    // Both variables hold a share, one in the plain form and one in the long form, so a command
    // reveals its share only once it is expanded.
    SetEnvironmentVariableW(L"HKTEST_SHARE", L"\\\\hk-nowhere\\share");
    SetEnvironmentVariableW(L"HKTEST_LONG_SHARE", L"\\\\?\\UNC\\hk-nowhere\\share");
    // a drive letter that the object manager links to a share, as a mapped drive is
    wchar_t letter = 0;
    // QueryDosDeviceW gives 0 for a letter that is not in use, so no existing drive is touched.
    // The raw flag stores the target as the NT path it already is. The search ends at the first
    // letter that could be linked.
    for (wchar_t candidate = L'Q'; candidate <= L'Y' && !letter; ++candidate) {
        wchar_t drive[3] = {candidate, L':', 0}, target[MAX_PATH];
        if (!QueryDosDeviceW(drive, target, MAX_PATH) &&
            DefineDosDeviceW(DDD_RAW_TARGET_PATH, drive, L"\\??\\UNC\\hk-nowhere\\share"))
            letter = candidate;
    }
    ASSERT_NE(0, letter) << "no drive letter could be linked to a share";
    const std::wstring mapped = std::wstring(1, letter) + L":";
    // The share may hide behind forward slashes, a long or NT prefix, a variable, quotes, a device
    // name or the linked drive. In the rundll32 commands the program is local and the share is in
    // the DLL argument, which has to be noticed before any file call is made.
    const std::wstring commands[] = {
        L"\\\\hk-nowhere\\share\\run.exe",
        L"\\\\hk-nowhere\\share\\run.exe /background",
        L"\"\\\\hk-nowhere\\share\\dir with space\\run.exe\" /background",
        L"//hk-nowhere/share/run.exe",
        L"\\\\?\\UNC\\hk-nowhere\\share\\run.exe",
        L"\\??\\UNC\\hk-nowhere\\share\\run.exe",
        L"%HKTEST_SHARE%\\run.exe",
        L"%HKTEST_SHARE%\\run",
        L"\"%HKTEST_SHARE%\\run.exe\" -start",
        L"%HKTEST_LONG_SHARE%\\run.exe",
        L"rundll32 \\\\hk-nowhere\\share\\x.dll,Entry",
        L"rundll32.exe \"\\\\hk-nowhere\\share\\x.dll\",Entry",
        L"\"C:\\Windows\\system32\\rundll32.exe\" %HKTEST_SHARE%\\x.dll,Entry",
        L"\\\\.\\pipe\\hk-nowhere",
        L"\\\\?\\GLOBALROOT\\Device\\Mup\\hk-nowhere\\share\\run.exe",
        mapped + L"\\tools\\run.exe",
        L"\\\\?\\" + mapped + L"\\tools\\run.exe",
    };
    std::wstring path = Key(L"Run");
    for (const std::wstring &command : commands) {
        Plant_Text(HKEY_CURRENT_USER, path, L"Entry", command);
        AKey_Descr_Startup record(Value(path, L"Entry", command));
        // The counter is read after the record is built, so the comparison covers just the calls
        // made by Check.
        long calls = File_Presence::Calls();
        EXPECT_TRUE(record.Check()) << command.c_str();
        EXPECT_EQ(calls, File_Presence::Calls()) << "a file call for " << testing::PrintToString(command);
    }
    // the records that test a path of their own
    const std::wstring files[] = {L"\\\\hk-nowhere\\share\\x.dll", L"\\\\?\\UNC\\hk-nowhere\\share\\x.dll",
                                  mapped + L"\\x.dll"};
    // A shared DLL has the path as its value name, a font as its value data; both are judged for
    // each form of the share.
    for (const std::wstring &file : files) {
        std::wstring dlls = Key(L"SharedDlls");
        Plant_Dword(HKEY_CURRENT_USER, dlls, file.c_str(), 1);
        AKey_Descr_Shared_DLL dll(
            AKey_Descr_Common(HKEY_CURRENT_USER, AString(dlls.c_str()), file.c_str(), AString(L"1"), REG_DWORD, 0));
        std::wstring fonts = Key(L"Fonts");
        Plant_Text(HKEY_CURRENT_USER, fonts, L"HK Share Font (TrueType)", file);
        AKey_Descr_Font font(Value(fonts, L"HK Share Font (TrueType)", file));
        // One reading serves both checks, so a file call by either of them breaks the equality.
        long calls = File_Presence::Calls();
        EXPECT_TRUE(dll.Check()) << file.c_str();
        EXPECT_TRUE(font.Check()) << file.c_str();
        EXPECT_EQ(calls, File_Presence::Calls()) << testing::PrintToString(file);
    }
    // a local path is still tested, and a missing one still found
    long calls = File_Presence::Calls();
    AKey_Descr_Startup local(Value(path, L"Entry", L"C:\\hk_missing\\run.exe"));
    EXPECT_FALSE(local.Check());
    AKey_Descr_Shared_DLL local_dll(AKey_Descr_Common(HKEY_CURRENT_USER, AString(Key(L"SharedDlls").c_str()),
                                                      L"\\\\?\\C:\\hk_missing\\x.dll", AString(L"1"), REG_DWORD, 0));
    Plant_Dword(HKEY_CURRENT_USER, Key(L"SharedDlls"), L"\\\\?\\C:\\hk_missing\\x.dll", 1);
    EXPECT_FALSE(local_dll.Check());
    EXPECT_LT(calls, File_Presence::Calls());
    // Removal needs the raw flag and the very target used for the definition, so that just this
    // link goes. Failed EXPECTs do not leave the test, so this line is still reached; an ASSERT
    // placed between the linking and here could leave the drive behind.
    DefineDosDeviceW(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, mapped.c_str(),
                     L"\\??\\UNC\\hk-nowhere\\share");
    // A null value deletes the variable from the process environment.
    SetEnvironmentVariableW(L"HKTEST_SHARE", nullptr);
    SetEnvironmentVariableW(L"HKTEST_LONG_SHARE", nullptr);
}

TEST_F(File_Records_Test, HelpFolderThatExistsIsValid)
{
    std::wstring path = Key(L"Help");
    // The data names a folder, and no x.hlp is planted in it: the folder alone is enough.
    Plant_Text(HKEY_CURRENT_USER, path, L"x.hlp", Scratch_Folder());
    AKey_Descr_Help record(Value(path, L"x.hlp", Scratch_Folder()));
    EXPECT_TRUE(record.Check());
}

TEST_F(File_Records_Test, StartupShortcutIsAProblemWhileItsFileExists)
{
    std::wstring shortcut = Scratch_Folder() + L"\\Foo.lnk";
    Plant_File(shortcut);
    // The number 7 selects the record type, which the dynamic_cast confirms. Name, data, type and
    // list number are all filled so that the clone can be seen to drop them.
    std::unique_ptr<AKey_Descr> stored(
        AKey_Descr::Create(7, HKEY_CURRENT_USER, AString(shortcut.c_str()), L"Foo", AString(L"v"), REG_SZ, 5));
    AKey_Descr_File *record = dynamic_cast<AKey_Descr_File *>(stored.get());
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->all_users);
    // Set on the original just to show that Clone does not copy it.
    record->all_users = true;
    EXPECT_FALSE(record->Check());
    // The clone keeps only key_path, which for this type holds the path of the file and not a
    // registry key. That is enough for its Fix to delete the shortcut.
    std::unique_ptr<AKey_Descr_File> copy(static_cast<AKey_Descr_File *>(record->Clone()));
    EXPECT_STREQ(copy->key_path.c_str(), shortcut.c_str());
    EXPECT_EQ(copy->hive, nullptr);
    EXPECT_EQ(copy->name.length, 0);
    EXPECT_EQ(copy->value_data.length, 0);
    EXPECT_EQ(copy->value_type, 0);
    EXPECT_EQ(copy->list_number, 0);
    EXPECT_FALSE(copy->all_users);
    EXPECT_TRUE(copy->Fix());
    EXPECT_FALSE(TestPaths::Exists(shortcut));
    // Check looks at the disk again on each call, so the original sees what the clone's Fix did.
    // Fixing once more succeeds, as the file is already absent.
    EXPECT_TRUE(record->Check());
    EXPECT_TRUE(copy->Fix());

    // a shortcut that cannot be deleted is reported as such
    std::wstring kept = Scratch_Folder() + L"\\Kept.lnk";
    Plant_File(kept);
    // The handle shares reading but not deletion, so Windows refuses to delete the file while it
    // is open.
    HANDLE open = CreateFileW(kept.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    AKey_Descr_File locked(HKEY_CURRENT_USER, AString(kept.c_str()), L"Kept", AString(), 0, 0);
    EXPECT_FALSE(locked.Fix());
    // Closed once Fix has failed, so that nothing holds the file when the scratch folder is
    // cleared.
    CloseHandle(open);
    EXPECT_TRUE(TestPaths::Exists(kept));
}

TEST_F(File_Records_Test, AppPathReportsAndRemovesExactlyItsMissingFiles)
{
    std::wstring path = Key(L"App Paths\\hktest.exe");
    // A null name plants the key's default value, which the report below shows as "(Default)".
    Plant_Text(HKEY_CURRENT_USER, path, nullptr, L"C:\\hk_missing\\hktest.exe");
    Plant_Text(HKEY_CURRENT_USER, path, L"Path", Windows_Folder());
    // RegPath points to a missing folder and is still expected to stay. So are a bare file name,
    // an empty value and a number; besides the default value, only Lib is reported.
    Plant_Text(HKEY_CURRENT_USER, path, L"RegPath", L"C:\\hk_missing\\reg");
    Plant_Text(HKEY_CURRENT_USER, path, L"NoFolder", L"hk_missing.exe");
    Plant_Text(HKEY_CURRENT_USER, path, L"Empty", L"");
    Plant_Text(HKEY_CURRENT_USER, path, L"Lib", L"C:\\hk_missing\\lib", REG_EXPAND_SZ);
    Plant_Dword(HKEY_CURRENT_USER, path, L"Number", 3);
    AKey_Descr_Common raw(HKEY_CURRENT_USER, AString(path.c_str()), L"hktest.exe", AString(), 0, 0);
    AKey_Descr_App_Path record(raw);
    EXPECT_FALSE(record.Check());
    // Check writes one line for each bad value, name=data with a line break after it, into
    // value_data.
    EXPECT_STREQ(record.value_data.c_str(), L"(Default)=C:\\hk_missing\\hktest.exe\r\nLib=C:\\hk_missing\\lib\r\n");
    // Fix works from bad_values, which Check filled, so the clone has to carry them.
    std::unique_ptr<AKey_Descr_App_Path> copy(static_cast<AKey_Descr_App_Path *>(record.Clone()));
    EXPECT_EQ(copy->bad_values, record.bad_values);
    EXPECT_TRUE(copy->Fix());
    // An empty name stands for the default value.
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L""));
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"Lib"));
    for (const wchar_t *kept : {L"Path", L"RegPath", L"NoFolder", L"Empty", L"Number"})
        EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, kept)) << kept;

    // a stored record has no bad values: its fix removes nothing
    std::unique_ptr<AKey_Descr> stored(
        AKey_Descr::Create(3, HKEY_CURRENT_USER, AString(path.c_str()), L"hktest.exe", AString(), 0, 1));
    EXPECT_TRUE(stored->Fix());
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"Path"));
}

TEST_F(File_Records_Test, AppPathFixTellsWhetherTheValuesAreGone)
{
    std::wstring path = Key(L"App Paths\\hkdenied.exe");
    Plant_Text(HKEY_CURRENT_USER, path, nullptr, L"C:\\hk_missing\\hkdenied.exe");
    AKey_Descr_App_Path record(
        AKey_Descr_Common(HKEY_CURRENT_USER, AString(path.c_str()), L"hkdenied.exe", AString(), 0, 0));
    // Check must come before the key is protected, as it has to read the values to fill
    // bad_values.
    ASSERT_FALSE(record.Check());
    // The descriptor has a single entry, which denies Everyone full access to the key, so the
    // value cannot be deleted and Fix has to say so.
    Protect_Key(HKEY_CURRENT_USER, path, L"D:(D;;KA;;;WD)");
    EXPECT_FALSE(record.Fix());

    // This key is never planted. The bad value is entered by hand, and Fix gives true because a
    // value that is not there counts as gone.
    AKey_Descr_App_Path gone(HKEY_CURRENT_USER, AString(Key(L"App Paths\\hkgone.exe").c_str()), L"hkgone.exe",
                             AString(), 0, 0);
    gone.bad_values[L""] = L"C:\\hk_missing\\hkgone.exe";
    EXPECT_TRUE(gone.Fix());
}

TEST_F(File_Records_Test, ImagePathsOfServicesAreCollectedAndJudged)
{
    std::wstring services = Key(L"Services");
    const struct {
        const wchar_t *service;
        const wchar_t *image;
        DWORD type;
        bool collected;
        bool valid;
        const wchar_t *shown; // value data after the check
    } cases[] = {
        {L"HkHost", L"%SystemRoot%\\System32\\svchost.exe -k netsvcs", REG_EXPAND_SZ, false, true, nullptr},
        {L"HkBinary", L"C:\\hk_missing\\x.sys", REG_BINARY, false, true, nullptr},
        {L"HkMissing", L"\"C:\\Program Files\\hk_missing\\svc.exe\" -service", REG_SZ, true, false,
         L"\"C:\\Program Files\\hk_missing\\svc.exe\" -service"},
        {L"HkNt", L"\\??\\C:\\hk_missing\\drv.sys", REG_SZ, true, false, L"\\??\\C:\\hk_missing\\drv.sys"},
        {L"HkRoot", L"\\SystemRoot\\System32\\drivers\\hk_missing.sys", REG_EXPAND_SZ, true, false,
         L"\\SystemRoot\\System32\\drivers\\hk_missing.sys"},
        {L"HkRootPresent", L"\\SystemRoot\\notepad.exe", REG_EXPAND_SZ, true, true, L"\\SystemRoot\\notepad.exe"},
        {L"HkLower", L"C:\\hk_missing\\system\\svc.exe", REG_SZ, true, true, L"C:\\hk_missing\\system\\svc.exe"},
        {L"HkBare", L"hk_missing_service.exe", REG_SZ, true, true, L"hk_missing_service.exe"},
        {L"I8042PRT", L"C:\\hk_missing\\i8042.sys", REG_SZ, true, true, L"C:\\hk_missing\\i8042.sys"},
        {L"mouclass", L"C:\\hk_missing\\mouclass.sys", REG_SZ, true, true, L"C:\\hk_missing\\mouclass.sys"},
    };
    for (const auto &c : cases) {
        std::wstring path = services + L"\\" + c.service;
        Plant_Text(HKEY_CURRENT_USER, path, L"ImagePath", c.image, c.type);
        // The raw record starts without data, so Read_Image_Path has to run before the service
        // record is built from it.
        AKey_Descr_Common raw(HKEY_CURRENT_USER, AString(path.c_str()), c.service, AString(), 0, 0);
        EXPECT_EQ(Read_Image_Path(raw), c.collected) << c.service;
        // A service that is not collected gets no record; its last two fields are never compared.
        if (!c.collected)
            continue;
        AKey_Win_Services record(raw);
        EXPECT_EQ(record.Check(), c.valid) << c.service;
        EXPECT_STREQ(record.value_data.c_str(), c.shown) << c.service;
    }
}

// A second Fix gives false here, unlike that of the font, help, startup and shared DLL records,
// for which an absent value is a success.
TEST_F(File_Records_Test, ServiceFixRemovesOnlyTheImagePathAndReportsIt)
{
    std::wstring path = Key(L"Services\\HkMissing");
    Plant_Text(HKEY_CURRENT_USER, path, L"ImagePath", L"C:\\hk_missing\\svc.exe");
    // The Start value stands for the rest of the service key, which the repair has to leave alone.
    Plant_Dword(HKEY_CURRENT_USER, path, L"Start", 2);
    AKey_Descr_Common raw(HKEY_CURRENT_USER, AString(path.c_str()), L"HkMissing", AString(), 0, 0);
    ASSERT_TRUE(Read_Image_Path(raw));
    AKey_Win_Services record(raw);
    ASSERT_FALSE(record.Check());
    std::unique_ptr<AKey_Descr> copy(record.Clone());
    EXPECT_TRUE(copy->Fix());
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"ImagePath"));
    EXPECT_TRUE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, path, L"Start"));
    // nothing was removed this time
    EXPECT_FALSE(copy->Fix());
}
