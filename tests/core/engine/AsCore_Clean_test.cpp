// The clean job: the automatic backup before any repair, its round trip through the
// registry editor, a backup that cannot be written, and fixes that fail.

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "ABackup_Descr.h"
#include "AKey_Descr_App_Path.h"
#include "AKey_Descr_CLSID_Ext.h"
#include "AKey_Descr_Font.h"
#include "AException.h"
#include "ARegistry.h"
#include "AsCore.h"
#include "Backup_Fixture.h"
#include "CProgramLog.h"
#include "RegistryFixture.h"
#include "Registry_Link.h"
#include "TestPaths.h"

namespace {
// A path under this folder stands for a file that is not there, which makes a planted value a
// problem. The closing backslash lets a test append a file name directly.
const std::wstring Missing = L"C:\\hk_clean_missing\\";
const std::wstring Present = L"C:\\windows\\notepad.exe";
const std::wstring Fonts = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::wstring App_Paths = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
const std::wstring Help = L"SOFTWARE\\Microsoft\\Windows\\Help";
const std::wstring Run_Key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring File_Exts = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
const std::wstring Events = L"AppEvents\\Schemes\\Apps\\HkCleanTestApp";
const std::wstring Uninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring Mru = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
const std::wstring Urls = L"Software\\Microsoft\\Internet Explorer\\TypedUrls";
const std::wstring Services = L"SYSTEM\\CurrentControlSet\\Services";
const std::wstring Start_Menu = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu\\Programs";
// Opened under HKEY_CURRENT_USER by Subkeys and by TearDown. The engine stores here the records
// whose fix returned false, so the key outlives the engine object that wrote it.
const std::wstring Cant_Delete_Key = std::wstring(PRODUCT_KEY_PATH) + L"\\CantDelete";

// Every value of a key and its subkeys: path below the key, value name -> type and bytes.
typedef std::map<std::wstring, std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>>> Tree;

// Adds one entry for this key, then one for each subkey it can open, by recursion. Paths are
// relative to the starting key, which is the empty string itself, so a subkey CLSID appears as
// \CLSID. What cannot be read is passed over without an error, so two snapshots compare only what
// this account may read.
void Read_Tree(HKEY key, const std::wstring &below, Tree &tree)
{
    // The entry is made before anything is read, so a key without values still counts. An empty
    // extension key gives a tree with one empty entry, a removed key gives a tree with none, and
    // the two compare as different.
    auto &values = tree[below];
    DWORD subkeys = 0, value_count = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &value_count, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0; index < value_count; ++index) {
        // A value name can have 16383 characters, so with its terminator the longest one still
        // fits.
        wchar_t name[16384];
        DWORD name_length = 16384, type = 0, size = 0;
        // The first call passes no data buffer and learns only the size; the second fetches the
        // bytes.
        if (RegEnumValueW(key, index, name, &name_length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            continue;
        // Two spare bytes keep the buffer from being empty when the value has no data. The resize
        // below takes them off again, so the stored vector has exactly the length the registry
        // reports, and a text saved without a terminator stays distinguishable from one saved with
        // it.
        std::vector<BYTE> data(size + 2);
        // The first call replaced this with the length of the name it returned, without the
        // terminator. Left like that, the second call would find the buffer too small for the same
        // name.
        name_length = 16384;
        if (RegEnumValueW(key, index, name, &name_length, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            continue;
        data.resize(size);
        values[name] = {type, data};
    }
    for (DWORD index = 0; index < subkeys; ++index) {
        // A key name has at most 255 characters, plus the terminator.
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        HKEY subkey = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &subkey) == ERROR_SUCCESS) {
            Read_Tree(subkey, below + L"\\" + name, tree);
            RegCloseKey(subkey);
        }
    }
}

// what the registry holds under root\path; empty when the key is not there
Tree Snapshot(HKEY root, const std::wstring &path)
{
    Tree tree;
    HKEY key = nullptr;
    // A key that cannot be opened for whatever reason gives the same empty tree as one that does
    // not exist.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        Read_Tree(key, L"", tree);
        RegCloseKey(key);
    }
    return tree;
}

// Cuts each wide character down to one char, which keeps ASCII text readable. It serves the
// failure messages only, and no comparison depends on it.
std::string Narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

// A record of a real category whose repair always fails.
class Failing_App_Path : public AKey_Descr_App_Path {
public:
    using AKey_Descr_App_Path::AKey_Descr_App_Path;
    // False is how a repair reports failure without an exception. The engine is then expected to
    // go on, send no removal message for the record and enter it in the CantDelete list.
    bool Fix() override { return false; }
};

// ... and one whose repair raises the engine's error.
class Throwing_Font : public AKey_Descr_Font {
public:
    using AKey_Descr_Font::AKey_Descr_Font;
    // The number and the text come back in the program log line that the test of a raised error
    // looks for, so change them in both places together.
    bool Fix() override { throw AException(77, L"boom"); }
};

// A record over a key whose tree cannot be read whole; its fix only notes the call.
class Unreadable_Record : public AKey_Descr_App_Path {
public:
    Unreadable_Record(const wchar_t *path)
        : AKey_Descr_App_Path(HKEY_LOCAL_MACHINE, AString(path), L"unreadable", AString(), 0, 0)
    {
    }
    // Touches nothing in the registry and reports success, so a call made by mistake would look
    // like a normal repair. The flag is what gives it away.
    bool Fix() override
    {
        fixed = true;
        return true;
    }
    bool fixed = false;
};

// What identifies one expected scan record. The category is an index, not a mask: a scan gets 1u
// << category. The name is needed besides the path because one key, such as Fonts or Run, can hold
// many records.
struct Planted_Problem {
    int category;
    HKEY hive;
    std::wstring key_path;
    std::wstring name;
};

// Fixture for the clean job. A test plants registry data, gets records from a scan or builds them
// itself, passes a heap list of bare pointers to Start_Clean and waits for the end message in log.
// After a successful Start_Clean the tests neither read nor delete that list, so whatever they
// need from it is copied out beforehand.
class Clean : public Backup_Fixture {
protected:
    void SetUp() override
    {
        Backup_Fixture::SetUp();
        // Entries that existed before the test are remembered so that TearDown removes only the
        // new ones.
        cant_delete_before = Subkeys(Cant_Delete_Key);
    }
    void TearDown() override
    {
        Backup_Fixture::TearDown();
        // the CantDelete entries that a failing fix of this test made
        for (const std::wstring &name : Subkeys(Cant_Delete_Key)) {
            if (!cant_delete_before.count(name))
                RegDeleteTreeW(HKEY_CURRENT_USER, (Cant_Delete_Key + L"\\" + name).c_str());
        }
        // The hand-made records are destroyed last, after the base class has torn down, because
        // the engine was given bare pointers to them.
        records.clear();
    }
    // Returns the names of the direct subkeys under HKEY_CURRENT_USER, or an empty set when the
    // key cannot be opened. A set makes the comparison of before and after independent of the
    // order of enumeration.
    static std::set<std::wstring> Subkeys(const std::wstring &path)
    {
        std::set<std::wstring> names;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return names;
        wchar_t name[256];
        for (DWORD index = 0;; ++index) {
            // Reset on each turn, because the call overwrites it with the length of the name just
            // read.
            DWORD length = 256;
            if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.insert(name);
        }
        RegCloseKey(key);
        return names;
    }
    // ASSERT_TRUE returns from the function it stands in, which here is only Plant. A failed plant
    // therefore marks the test as failed while Plant_Problems carries on with the next one.
    void Plant(bool ok) { ASSERT_TRUE(ok); }
    // Writes nothing to the registry; it only notes which record the scan must produce. The order
    // of the calls fixes the order of the list that Planted_Records builds, so the same index
    // addresses a problem, its snapshot and its record.
    void Problem(int category, HKEY hive, const std::wstring &key_path, const std::wstring &name)
    {
        problems.push_back({category, hive, key_path, name});
    }
    // a problem of every category a scan of the sandbox can be given
    void Plant_Problems()
    {
        HKEY cr = HKEY_CLASSES_ROOT, lm = HKEY_LOCAL_MACHINE, cu = HKEY_CURRENT_USER;
        // The default value of the CLSID subkey points to a class id that the test registers
        // nowhere.
        Plant(planted.Text(cr, L"HkCleanTest.BadProgId\\CLSID", nullptr, L"{E0E0E0E0-0000-4000-8000-00000000CBD1}"));
        Problem(0, cr, L"HkCleanTest.BadProgId", L"HkCleanTest.BadProgId");
        Plant(planted.Text(lm, Fonts, L"HkCleanTest Bad (TrueType)", Missing + L"bad.ttf"));
        Problem(1, lm, Fonts, L"HkCleanTest Bad (TrueType)");
        Plant(planted.Text(lm, App_Paths + L"\\HkCleanTestBad.exe", nullptr, Missing + L"bad.exe"));
        // This record has two bad values, the default one and Path, so the backup has to bring
        // back both.
        Plant(planted.Text(lm, App_Paths + L"\\HkCleanTestBad.exe", L"Path", Missing));
        Problem(2, lm, App_Paths + L"\\HkCleanTestBad.exe", L"HkCleanTestBad.exe");
        Plant(planted.Text(lm, Help, L"hkcleantestbad.hlp", Missing + L"bad.hlp"));
        Problem(3, lm, Help, L"hkcleantestbad.hlp");
        // Stored as REG_EXPAND_SZ, so the round trip also has to preserve a type other than
        // REG_SZ.
        Plant(planted.Text(cu, Run_Key, L"HkCleanTestBad", Missing + L"bad.exe", REG_EXPAND_SZ));
        Problem(4, cu, Run_Key, L"HkCleanTestBad");
        // Only an empty subkey is planted, while the record expected is the parent. The snapshot
        // of the parent has two entries without any value, and both must return after the restore.
        Plant(planted.Key(cu, File_Exts + L"\\.hkcleantestexp\\OpenWithList"));
        Problem(5, cu, File_Exts + L"\\.hkcleantestexp", L".hkcleantestexp");
        // A key with neither values nor subkeys. Its removal shows in the snapshots only because
        // Read_Tree enters keys without values.
        Plant(planted.Key(cr, L".hkcleantestempty"));
        Problem(7, cr, L".hkcleantestempty", L".hkcleantestempty");
        Plant(planted.Text(cu, Events + L"\\HkCleanTestBadEvent\\.Current", nullptr, Missing + L"bad.wav"));
        Problem(8, cu, Events + L"\\HkCleanTestBadEvent\\.Current", L".Current");
        Plant(planted.Text(cu, Uninstall + L"\\HkCleanTestBad", L"UninstallString", Missing + L"uninst.exe"));
        // A DWORD next to the text value makes the comparison cover numeric data as well.
        Plant(planted.Dword(cu, Uninstall + L"\\HkCleanTestBad", L"NoModify", 1));
        Problem(9, cu, Uninstall + L"\\HkCleanTestBad", L"HkCleanTestBad");
        const std::wstring bad_interface = L"Interface\\{E0E0E0E0-0000-4000-8000-0000000C01F1}";
        Plant(planted.Text(cr, bad_interface + L"\\ProxyStubClsid32", nullptr,
                           L"{E0E0E0E0-0000-4000-8000-00000000CBD3}"));
        Plant(planted.Text(cr, bad_interface, nullptr, L"IHkCleanTest"));
        Problem(10, cr, bad_interface, L"{E0E0E0E0-0000-4000-8000-0000000C01F1}");
        // A list of two letters, of which a names a missing file and b one that is present. The
        // record is thus partly good, and after the restore the order text and both items must
        // equal what was planted.
        Plant(planted.Text(cu, Mru + L"\\hkcleantestbad", L"MRUList", L"ab"));
        Plant(planted.Text(cu, Mru + L"\\hkcleantestbad", L"a", Missing + L"gone.txt"));
        Plant(planted.Text(cu, Mru + L"\\hkcleantestbad", L"b", Present));
        Problem(12, cu, Mru + L"\\hkcleantestbad", L"hkcleantestbad");
        // The top-level name .invalid is reserved and belongs to no real site.
        Plant(planted.Text(cu, Urls, L"HkCleanTestUrl", L"http://hk-clean-test.invalid/"));
        Problem(13, cu, Urls, L"HkCleanTestUrl");
        Plant(planted.Text(lm, Services + L"\\HkCleanTestBadSvc", L"ImagePath", Missing + L"svc.exe"));
        Plant(planted.Dword(lm, Services + L"\\HkCleanTestBadSvc", L"Start", 3));
        Problem(14, lm, Services + L"\\HkCleanTestBadSvc", L"HkCleanTestBadSvc");
        Plant(planted.Key(cu, Start_Menu + L"\\HkCleanTestMissing\\Sub"));
        Problem(15, cu, Start_Menu + L"\\HkCleanTestMissing", L"HkCleanTestMissing");
    }
    // the scan's records of the planted problems, in category order
    AList<AKey_Descr *> *Planted_Records()
    {
        AList<AKey_Descr *> *list = new AList<AKey_Descr *>(16);
        for (const Planted_Problem &problem : problems) {
            const AList<AKey_Descr *> &results = engine->Get_Results(problem.category);
            int found = 0;
            for (int i = 0; i < results.count; ++i) {
                AKey_Descr *record = results.items[i];
                if (record->hive == problem.hive && record->key_path == problem.key_path.c_str() &&
                    record->name == problem.name.c_str()) {
                    list->Append(record);
                    ++found;
                }
            }
            EXPECT_EQ(1, found) << problem.category << " " << Narrow(problem.key_path);
        }
        return list;
    }
    // the automatic backups of this test's data folder
    std::vector<std::unique_ptr<ABackup_Descr>> Automatic_Backups()
    {
        AList<ABackup_Descr *> list(4);
        engine->Load_Backups(list);
        std::vector<std::unique_ptr<ABackup_Descr>> own;
        for (int i = 0; i < list.count; ++i) {
            // Ownership is taken before the filter, so a record that does not qualify is freed at
            // the end of its turn.
            std::unique_ptr<ABackup_Descr> record(list.items[i]);
            std::wstring path = record->Get_Path().c_str();
            // Windows paths ignore case, so the prefix is compared the same way.
            if (_wcsnicmp(path.c_str(), app_data.c_str(), app_data.size()) == 0 &&
                record->Get_Kind() == BACKUP_KIND_AUTOMATIC)
                own.push_back(std::move(record));
        }
        return own;
    }
    // Plants a font value naming a missing file and builds the matching record by hand, which
    // gives a test something to repair without a scan. The record's data and type repeat the
    // planted ones, because a record that differs from the registry at repair time is kept. The
    // caller stores the result in records, where it lives until TearDown.
    std::unique_ptr<AKey_Descr> Own_Font(const wchar_t *name)
    {
        EXPECT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, Fonts, name, Missing + L"own.ttf"));
        return std::unique_ptr<AKey_Descr>(new AKey_Descr_Font(HKEY_LOCAL_MACHINE, AString(Fonts.c_str()), name,
                                                               AString((Missing + L"own.ttf").c_str()), REG_SZ, 0));
    }
    // Asks for neither type nor data, so success means only that the value is there, whatever it
    // holds.
    static bool Font_Value_Exists(const wchar_t *name)
    {
        return RegGetValueW(HKEY_LOCAL_MACHINE, Fonts.c_str(), name, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
    }

    std::vector<Planted_Problem> problems;
    std::set<std::wstring> cant_delete_before;
    // Owns the records that tests build themselves. Records found by a scan are not put here.
    std::vector<std::unique_ptr<AKey_Descr>> records;
};
}

// The full round trip: plant, scan, snapshot, clean, compare, restore, compare again. Snapshots
// are taken after the scan and before the clean, so they show exactly what the repair was given.
TEST_F(Clean, RepairAfterTheAutomaticBackupAndItsRestoreGiveTheRegistryBack)
{
    Plant_Problems();
    // One bit for each category planted. Plant_Problems uses 0 to 5, 7 to 10 and 12 to 15, which
    // gives 0xF7BF: bits 6 and 11 stay clear, since nothing is planted for those two.
    unsigned mask = 0;
    for (const Planted_Problem &problem : problems)
        mask |= 1u << problem.category;
    engine->Start_Scan(mask);
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_SCAN));
    AList<AKey_Descr *> *list = Planted_Records();
    ASSERT_EQ(static_cast<int>(problems.size()), list->count);

    std::vector<Tree> before;
    // The record addresses are kept as plain numbers. They are later compared with the messages
    // and never followed, so it does not matter whether the records still exist by then.
    std::vector<WPARAM> chosen;
    for (const Planted_Problem &problem : problems)
        before.push_back(Snapshot(problem.hive, problem.key_path));
    for (int i = 0; i < list->count; ++i)
        chosen.push_back(reinterpret_cast<WPARAM>(list->items[i]));

    // Drops the scan's messages, so the counts and the progress below belong to the clean alone.
    log.Clear();
    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_CLEAN));
    // the repair took every planted problem away
    for (size_t i = 0; i < problems.size(); ++i)
        EXPECT_NE(before[i], Snapshot(problems[i].hive, problems[i].key_path)) << Narrow(problems[i].key_path);
    // each repaired record, then its type; progress in whole steps up to 100
    // (sent progress can come between posted messages: only the posted ones keep order)
    std::vector<Engine_Message> posted;
    for (const Engine_Message &entry : log.messages) {
        if (!entry.sent)
            posted.push_back(entry);
    }
    std::vector<WPARAM> removed;
    // Each removal message must have its type message directly behind it among the posted ones.
    // The bounds check comes first because the next element is read without another test.
    for (size_t i = 0; i < posted.size(); ++i) {
        if (posted[i].message != WM_ENGINE_ITEM_REMOVED)
            continue;
        removed.push_back(posted[i].wparam);
        ASSERT_LT(i + 1, posted.size());
        EXPECT_EQ(static_cast<UINT>(WM_ENGINE_TYPE_REMOVED), posted[i + 1].message);
        EXPECT_EQ(1, posted[i + 1].lparam);
    }
    // Equality of the vectors covers the order too: records are repaired in the order of the list.
    EXPECT_EQ(chosen, removed);
    std::vector<WPARAM> progress;
    for (const Engine_Message &entry : log.Of(WM_ENGINE_PROGRESS))
        progress.push_back(entry.wparam);
    // Three values mean at least one step between 0 and 100. The loop below demands strictly
    // rising numbers, so a percentage sent twice would fail.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(0u, progress.front());
    EXPECT_EQ(100u, progress.back());
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(progress[i - 1], progress[i]);
    for (int index = 0; index < SCAN_CATEGORY_COUNT; ++index)
        EXPECT_EQ(0, engine->Get_Results(index).count);

    // the automatic backup is listed, and its restore gives every value back
    std::vector<std::unique_ptr<ABackup_Descr>> backups = Automatic_Backups();
    ASSERT_EQ(1u, backups.size());
    EXPECT_EQ(BACKUP_SCOPE_CUSTOM, backups[0]->Get_Scope());
    std::wstring folder = backups[0]->Get_Path().c_str();
    std::string file = TestPaths::Read_File(folder + L"\\Automatic.reg");
    // The size is checked before the first two bytes are read. FF FE is the byte order mark of
    // little-endian UTF-16, the encoding in which Wide_File reads this file.
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ('\xFF', file[0]);
    EXPECT_EQ('\xFE', file[1]);
    // The entry name can contain colons, while Start_Restore is given the same name with a dash in
    // place of each one.
    std::wstring name = backups[0]->entry_name.c_str();
    for (wchar_t &c : name) {
        if (c == L':')
            c = L'-';
    }
    log.Clear();
    engine->Start_Restore(AString(name.c_str()), HIVE_BIT_AUTOMATIC);
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    // The comparison covers names, types and bytes of the whole tree, so a value that came back
    // with another type or length would fail as well.
    for (size_t i = 0; i < problems.size(); ++i)
        EXPECT_EQ(before[i], Snapshot(problems[i].hive, problems[i].key_path)) << Narrow(problems[i].key_path);
}

// Blocks the Backups folder with a file of that name. Since nothing may be repaired without a
// backup, the job has to end as aborted with the registry, the backup entries and the record
// untouched.
TEST_F(Clean, ABackupThatCannotBeWrittenRepairsNothing)
{
    // a file where the Backups folder has to be made
    std::wstring data = engine->Get_Data_Folder().c_str();
    // Zero means that the folder was made now; one that already existed would return an error code
    // and stop the test.
    ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, data.c_str(), nullptr));
    ASSERT_TRUE(TestPaths::Write_File(data + L"\\Backups", "in the way"));
    records.push_back(Own_Font(L"HkCleanTest Unwritable (TrueType)"));
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    list->Append(records.back().get());
    std::set<std::wstring> entries = Entry_Names();

    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_CLEAN));
    // The end message packs outcome and step into one lparam, which Job_Outcome and Job_Step take
    // apart. The count asserted above guarantees that there is a last message to read.
    LPARAM end = log.Of(WM_ENGINE_JOB_ABORTED).back().lparam;
    EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end));
    // a backup's folder that cannot be made there refuses the Backups folder: renaming or
    // deleting what is in its way helps, free space would not
    EXPECT_EQ(JOB_STEP_FOLDER_REFUSED, Job_Step(end));
    EXPECT_EQ(0u, log.Of(WM_ENGINE_ITEM_REMOVED).size());
    EXPECT_EQ(0u, log.Count(WM_ENGINE_PROGRESS, 100));
    EXPECT_TRUE(Font_Value_Exists(L"HkCleanTest Unwritable (TrueType)"));
    EXPECT_EQ(entries, Entry_Names());
    std::wstring text = GetProgramLog()->ReadAll().c_str();
    EXPECT_NE(std::wstring::npos, text.find(L"The backup failed, nothing was repaired. Error code: 12"));

    // once the place is free, the same kind of clean runs
    ASSERT_TRUE(DeleteFileW((data + L"\\Backups").c_str()));
    log.Clear();
    // The clean gets a new list, while the record is the same one as before: it was not repaired,
    // and records still owns it.
    list = new AList<AKey_Descr *>(4);
    list->Append(records.back().get());
    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_CLEAN));
    EXPECT_FALSE(Font_Value_Exists(L"HkCleanTest Unwritable (TrueType)"));
    EXPECT_EQ(1u, Automatic_Backups().size());
}

TEST_F(Clean, ABackupFolderOthersCouldWriteGetsNoBackupAndNothingIsRepaired)
{
    // the folder comes out as one the users may write into (as if its list were changed)
    engine->Set_Protected_Folder(&folders);
    // A security descriptor in text form: owner Administrators, inheritance from above cut off,
    // full access for SYSTEM, for Administrators and for the built-in Users group. The last entry,
    // BU, is the one that has to make the engine refuse the folder. It must be set before the job
    // starts.
    folders.made_as = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;BU)";
    records.push_back(Own_Font(L"HkCleanTest Open Folder (TrueType)"));
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    list->Append(records.back().get());
    std::set<std::wstring> entries = Entry_Names();
    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_CLEAN));
    // A folder with the wrong access list ends in the same step as one that cannot be made; only
    // the log text tells the two apart.
    EXPECT_EQ(JOB_STEP_FOLDER_REFUSED, Job_Step(log.Of(WM_ENGINE_JOB_ABORTED).back().lparam));
    EXPECT_TRUE(Font_Value_Exists(L"HkCleanTest Open Folder (TrueType)"));
    EXPECT_EQ(entries, Entry_Names());
    std::wstring text = GetProgramLog()->ReadAll().c_str();
    EXPECT_NE(std::wstring::npos, text.find(L"lets others than the Administrators and SYSTEM write"));
}

TEST_F(Clean, AStopDuringTheBackupRepairsNothingAndLeavesNoBackup)
{
    records.push_back(Own_Font(L"HkCleanTest Stopped (TrueType)"));
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    list->Append(records.back().get());
    std::set<std::wstring> entries = Entry_Names();
    ASSERT_TRUE(engine->Start_Clean(list));
    // Called straight after the start, with no wait between, so that the request arrives before
    // any repair. The checks below then demand that nothing was removed, listed or left on disk.
    engine->Stop();
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_CLEAN));
    EXPECT_EQ(0u, log.Of(WM_ENGINE_ITEM_REMOVED).size());
    EXPECT_TRUE(Font_Value_Exists(L"HkCleanTest Stopped (TrueType)"));
    EXPECT_EQ(entries, Entry_Names());
    EXPECT_TRUE(Automatic_Backups().empty());
    // no half-written backup is left behind
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((engine->Get_Backups_Folder() + L"\\*").c_str(), &found);
    // No Backups folder at all is fine as well, so a failed search is not an error. In a folder
    // that exists, only names beginning with a dot may turn up, as the entries for the folder
    // itself and its parent do.
    if (search != INVALID_HANDLE_VALUE) {
        do
            EXPECT_TRUE(found.cFileName[0] == L'.') << Narrow(found.cFileName);
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // The stopped job must be completely over, because the Start_Clean that follows has to be
    // accepted.
    ASSERT_TRUE(engine->Wait_Idle(10000));
    log.Clear();
    ASSERT_TRUE(engine->Start_Clean(new AList<AKey_Descr *>(4)));
    ASSERT_TRUE(log.Wait_For_End());
    // an empty list: no backup, no entry, 0 and 100
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_CLEAN));
    std::vector<WPARAM> progress;
    for (const Engine_Message &entry : log.Of(WM_ENGINE_PROGRESS))
        progress.push_back(entry.wparam);
    // Exactly these two values in this order: a clean without records has no steps in between, yet
    // still reports its start and its end.
    EXPECT_EQ(std::vector<WPARAM>({0, 100}), progress);
    EXPECT_EQ(entries, Entry_Names());
}

// Places a record that cannot be backed up whole between two ordinary ones. It has to be skipped
// without being marked as undeletable, and the records on both sides of it must still be repaired.
TEST_F(Clean, ARecordWhoseKeysCannotBeSavedWholeIsKeptAndTheOthersAreRepaired)
{
    // a record key of the test's own whose subkey nobody may open: its export is incomplete
    const std::wstring unreadable_path = App_Paths + L"\\HkCleanTestUnreadable.exe";
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, unreadable_path, nullptr, Missing + L"unreadable.exe"));
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, unreadable_path + L"\\Locked", L"inside", L"kept"));
    // The value inside has to be written before the key is locked. The lock is a local object, so
    // it lasts through the whole clean and is destroyed before TearDown runs.
    RegistryFixture::Locked_Key locked(HKEY_LOCAL_MACHINE, unreadable_path + L"\\Locked");
    ASSERT_TRUE(locked.locked);
    records.push_back(Own_Font(L"HkCleanTest Before (TrueType)"));
    // The bare pointer is kept so that fixed can be read after the clean. It stays valid because
    // records, which takes ownership below, is not cleared before TearDown.
    Unreadable_Record *unreadable = new Unreadable_Record(unreadable_path.c_str());
    // judged as a scan judges it: its bad value is what the repair would remove
    ASSERT_FALSE(unreadable->Check());
    records.emplace_back(unreadable);
    records.push_back(Own_Font(L"HkCleanTest After (TrueType)"));
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    for (auto &record : records)
        list->Append(record.get());
    std::set<std::wstring> cant_delete = Subkeys(Cant_Delete_Key);

    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_CLEAN));
    LPARAM end = log.Of(WM_ENGINE_JOB_DONE).back().lparam;
    // The job still counts as done, but with warnings, and the step names the backup rather than
    // the repair as their source.
    EXPECT_EQ(JOB_OUTCOME_WARNINGS, Job_Outcome(end));
    EXPECT_EQ(JOB_STEP_AUTOMATIC_BACKUP, Job_Step(end));
    EXPECT_FALSE(unreadable->fixed);
    EXPECT_FALSE(Font_Value_Exists(L"HkCleanTest Before (TrueType)"));
    EXPECT_FALSE(Font_Value_Exists(L"HkCleanTest After (TrueType)"));
    // Two of three: the record kept back sends no removal message.
    EXPECT_EQ(2u, log.Of(WM_ENGINE_ITEM_REMOVED).size());
    // kept for the next scan, not put among those that cannot be deleted
    EXPECT_EQ(cant_delete, Subkeys(Cant_Delete_Key));
    EXPECT_EQ(1u, Automatic_Backups().size());
    std::wstring text = GetProgramLog()->ReadAll().c_str();
    EXPECT_NE(std::wstring::npos, text.find(std::wstring(L"Keys not saved completely, not repaired: HKEY_LOCAL_MACHINE\\") +
                                            unreadable_path));
}

namespace {
// A window queue that is full for the first posts of each message: Windows refuses a post
// to a queue of 10,000 messages with ERROR_NOT_ENOUGH_QUOTA until the window takes some.
std::atomic<int> refusals_left{0};
// Stands in for PostMessageW and lets only every fourth call through. The counter starts at 3, so
// three calls see 3, 2 and 1 and are refused; the fourth sees 0, sets the counter back to 3 and
// posts. The counter is atomic because the engine's job may post from another thread than the
// test's.
BOOL WINAPI Post_To_A_Full_Queue(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (refusals_left.fetch_sub(1) > 0) {
        // The error code has to be set, since it is what tells a full queue from a post that
        // failed for another reason.
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    refusals_left = 3;
    return PostMessageW(window, message, wparam, lparam);
}
}

TEST_F(Clean, ARepairWhoseWindowQueueIsFullStillTellsEveryRemovedRecord)
{
    for (const wchar_t *name : {L"HkCleanTest Full1 (TrueType)", L"HkCleanTest Full2 (TrueType)",
                                L"HkCleanTest Full3 (TrueType)"})
        records.push_back(Own_Font(name));
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    for (auto &record : records)
        list->Append(record.get());
    // Set before the function is installed, so that even the first message of the job is refused
    // three times.
    refusals_left = 3;
    AsCore::Set_Post_Function(&Post_To_A_Full_Queue);
    // The post function is static and would stay in place for later tests. A destructor resets it
    // on every way out, including the early return of a failed ASSERT.
    struct Put_Back {
        ~Put_Back() { AsCore::Set_Post_Function(nullptr); }
    } put_back;

    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    // A message given up after a refusal would be lacking here, so both counts must equal the
    // number of records.
    EXPECT_EQ(3u, log.Of(WM_ENGINE_ITEM_REMOVED).size());
    EXPECT_EQ(3u, log.Of(WM_ENGINE_TYPE_REMOVED).size());
    for (const wchar_t *name : {L"HkCleanTest Full1 (TrueType)", L"HkCleanTest Full3 (TrueType)"})
        EXPECT_FALSE(Font_Value_Exists(name));
}

// Runs a scan first to show that the planted key is normally found. Without that, its absence from
// the later scans would prove nothing.
TEST_F(Clean, AFailingFixGoesToTheCantDeleteListAndTheNextScanSkipsIt)
{
    const std::wstring path = App_Paths + L"\\HkCleanTestCantDelete.exe";
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, path, nullptr, Missing + L"cant.exe"));
    engine->Start_Scan(SCAN_APP_PATHS);
    ASSERT_TRUE(log.Wait_For_End());
    const AList<AKey_Descr *> &found = engine->Get_Results(SCAN_INDEX_APP_PATHS);
    bool reported = false;
    for (int i = 0; i < found.count; ++i)
        reported = reported || found.items[i]->key_path == path.c_str();
    ASSERT_TRUE(reported);

    // Takes the place of the scan's own record, with the same hive, path, name and value, but with
    // a Fix that returns false.
    records.emplace_back(new Failing_App_Path(HKEY_LOCAL_MACHINE, AString(path.c_str()), L"HkCleanTestCantDelete.exe",
                                              AString((Missing + L"cant.exe").c_str()), REG_SZ, 0));
    ASSERT_FALSE(records.back()->Check());
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    list->Append(records.back().get());
    log.Clear();
    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_CLEAN));
    EXPECT_EQ(JOB_OUTCOME_WARNINGS, Job_Outcome(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    EXPECT_EQ(JOB_STEP_REPAIR, Job_Step(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    EXPECT_EQ(0u, log.Of(WM_ENGINE_ITEM_REMOVED).size());
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, path));
    std::wstring text = GetProgramLog()->ReadAll().c_str();
    EXPECT_NE(std::wstring::npos, text.find(L"Can not remove key:"));
    EXPECT_NE(std::wstring::npos, text.find(L"HKEY_LOCAL_MACHINE\\" + path));

    // its entry is stored ...
    bool stored = false;
    // Looks only at entries that are new since SetUp, because an older one might already hold the
    // same path.
    for (const std::wstring &name : Subkeys(Cant_Delete_Key)) {
        if (cant_delete_before.count(name))
            continue;
        wchar_t value[512] = {};
        // The size is in bytes and one character short of the buffer, 1022 of 1024, so the zeroed
        // last character always ends the text.
        DWORD size = sizeof(value) - sizeof(wchar_t);
        if (RegGetValueW(HKEY_CURRENT_USER, (Cant_Delete_Key + L"\\" + name).c_str(), L"Path", RRF_RT_REG_SZ,
                         nullptr, value, &size) == ERROR_SUCCESS)
            stored = stored || path == value;
    }
    EXPECT_TRUE(stored);
    // ... and this engine and a new one both leave the entry out of the next scan
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            delete engine;
            // The new engine is put into the fixture's own pointer, so the rest of the fixture
            // keeps working with a live object. It needs the window and the data folder before it
            // scans, or its messages would not reach log.
            engine = new AsCore(nullptr);
            engine->Set_Window(log.Window());
            engine->Set_App_Data_Folder(AString(app_data.c_str()));
        }
        log.Clear();
        engine->Start_Scan(SCAN_APP_PATHS);
        ASSERT_TRUE(log.Wait_For_End());
        ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_SCAN));
        // Reads the collected records, not just the results, so the key must be left out entirely
        // and not merely be judged as good.
        const AList<AKey_Descr *> &collected = engine->Get_Collected(SCAN_INDEX_APP_PATHS);
        for (int i = 0; i < collected.count; ++i)
            EXPECT_NE(AString(path.c_str()), collected.items[i]->key_path) << round;
    }
}

// The first record throws from its Fix, the second is an ordinary one. An exception ends the whole
// job, unlike a Fix that returns false, so the second font has to survive.
TEST_F(Clean, ARepairThatRaisesAnErrorIsReportedAndEndsAsAborted)
{
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, Fonts, L"HkCleanTest Throws (TrueType)", Missing + L"t.ttf"));
    records.emplace_back(new Throwing_Font(HKEY_LOCAL_MACHINE, AString(Fonts.c_str()),
                                           L"HkCleanTest Throws (TrueType)", AString((Missing + L"t.ttf").c_str()),
                                           REG_SZ, 0));
    records.push_back(Own_Font(L"HkCleanTest After (TrueType)"));
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    list->Append(records[0].get());
    list->Append(records[1].get());
    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_CLEAN));
    EXPECT_EQ(0u, log.Of(WM_ENGINE_JOB_DONE).size());
    EXPECT_EQ(0u, log.Of(WM_ENGINE_ITEM_REMOVED).size());
    EXPECT_EQ(0u, log.Count(WM_ENGINE_PROGRESS, 100));
    EXPECT_TRUE(Font_Value_Exists(L"HkCleanTest After (TrueType)"));
    std::wstring text = GetProgramLog()->ReadAll().c_str();
    // The log line names the record that was being repaired. 80000002 is the value of
    // HKEY_LOCAL_MACHINE in hexadecimal, and type 1 is REG_SZ.
    EXPECT_NE(std::wstring::npos,
              text.find(L"Remove keys AException, error code: 77 ,error msg:boom; Current rem key hive: 80000002; "
                        L"Current rem key name: HkCleanTest Throws (TrueType); Current rem key path: " +
                        Fonts + L"; Current rem key value: " + Missing + L"t.ttf; Current rem key value type: 1"));
    // the backup was whole before the repair began
    EXPECT_EQ(1u, Automatic_Backups().size());
}

namespace {
// Decodes a little-endian UTF-16 file, starting at byte 2 to pass over the byte order mark. The
// bytes 5B 00 become 0x005B, an opening bracket. The casts to unsigned char stop a byte above 7F
// from being sign-extended into the upper half. A lone last byte is ignored, and an empty file
// gives an empty text.
std::wstring Wide_File(const std::wstring &path)
{
    std::string bytes = TestPaths::Read_File(path);
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}

// A problem the scan finds, and what happens to it before the repair.
struct Changed_Problem {
    const char *what;
    int category;
    HKEY hive;
    std::wstring key_path;
    std::wstring name;
    // Called before the scan, with the fixture's planter, so that the scan finds the problem.
    std::function<bool(Planted_Registry &)> plant;
    // Called between the scan and the clean, so the record in the list no longer matches the
    // registry or the disk.
    std::function<bool()> change;
    // what must still be there after the repair
    std::function<bool()> kept;
};
}

// Five records stop being the problem that was found, each in its own way, and a sixth stays as it
// was. The clean must judge each one again before the backup, repair the sixth alone and save the
// key of that one alone.
TEST_F(Clean, ARecordThatIsNoLongerAProblemAtRepairTimeIsKeptAndLeftOutOfTheBackup)
{
    const std::wstring folder = TestPaths::Make_Scratch_Folder(L"hk_clean_recheck");
    // Neither file exists at scan time, so the values naming them are problems. The change step
    // creates the files and thereby makes the values good.
    const std::wstring back_exe = folder + L"\\back.exe", back_ttf = folder + L"\\back.ttf";
    const std::wstring run_key = Run_Key, back_path = App_Paths + L"\\HkRecheckBack.exe",
                       gone_path = App_Paths + L"\\HkRecheckGone.exe", still_path = App_Paths + L"\\HkRecheckStill.exe";
    HKEY lm = HKEY_LOCAL_MACHINE, cu = HKEY_CURRENT_USER;
    const std::vector<Changed_Problem> cases = {
        {"its file came back", 2, lm, back_path, L"HkRecheckBack.exe",
         [&](Planted_Registry &p) { return p.Text(lm, back_path, nullptr, back_exe); },
         [&] { return TestPaths::Write_File(back_exe, "MZ"); },
         [&] { return RegistryFixture::Key_Exists(lm, back_path) &&
                      RegGetValueW(lm, back_path.c_str(), nullptr, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
                          ERROR_SUCCESS; }},
        {"its font came back", 1, lm, Fonts, L"HkRecheck Back (TrueType)",
         [&](Planted_Registry &p) { return p.Text(lm, Fonts, L"HkRecheck Back (TrueType)", back_ttf); },
         [&] { return TestPaths::Write_File(back_ttf, "font"); },
         [&] { return Font_Value_Exists(L"HkRecheck Back (TrueType)"); }},
        {"its data changed", 4, cu, run_key, L"HkRecheckChanged",
         [&](Planted_Registry &p) { return p.Text(cu, run_key, L"HkRecheckChanged", Missing + L"first.exe"); },
         [&] {
             // The new path is missing too, so the value is still bad, but it is not the data the
             // scan showed. That alone must be enough to keep it. The size includes the
             // terminator: 30 characters plus one, at two bytes each, give 62.
             const std::wstring other = Missing + L"second.exe";
             return RegSetKeyValueW(cu, run_key.c_str(), L"HkRecheckChanged", REG_SZ, other.c_str(),
                                    static_cast<DWORD>((other.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
         },
         [&] {
             // Compares the data as well, since a value that is merely present could still be the
             // old one.
             wchar_t data[260] = {};
             DWORD size = sizeof(data);
             return RegGetValueW(cu, run_key.c_str(), L"HkRecheckChanged", RRF_RT_REG_SZ, nullptr, data, &size) ==
                        ERROR_SUCCESS &&
                    Missing + L"second.exe" == data;
         }},
        {"its key was removed", 2, lm, gone_path, L"HkRecheckGone.exe",
         [&](Planted_Registry &p) { return p.Text(lm, gone_path, nullptr, Missing + L"gone.exe"); },
         [&] { return RegDeleteKeyW(lm, gone_path.c_str()) == ERROR_SUCCESS; }, [] { return true; }},
        {"its value was removed", 3, lm, Help, L"hkrecheckgone.hlp",
         [&](Planted_Registry &p) { return p.Text(lm, Help, L"hkrecheckgone.hlp", Missing + L"gone.hlp"); },
         [&] { return RegDeleteKeyValueW(lm, Help.c_str(), L"hkrecheckgone.hlp") == ERROR_SUCCESS; },
         [] { return true; }},
    };
    for (const Changed_Problem &problem : cases) {
        ASSERT_TRUE(problem.plant(planted)) << problem.what;
        Problem(problem.category, problem.hive, problem.key_path, problem.name);
    }
    // the one that is still what was found
    ASSERT_TRUE(planted.Text(lm, still_path, nullptr, Missing + L"still.exe"));
    // Added last, which makes its record the last item of the list. The lookup of still_record
    // depends on that.
    Problem(2, lm, still_path, L"HkRecheckStill.exe");
    unsigned mask = 0;
    for (const Planted_Problem &problem : problems)
        mask |= 1u << problem.category;
    engine->Start_Scan(mask);
    ASSERT_TRUE(log.Wait_For_End());
    AList<AKey_Descr *> *list = Planted_Records();
    ASSERT_EQ(static_cast<int>(problems.size()), list->count);
    // Read before Start_Clean, because the list is not touched after that call.
    const WPARAM still_record = reinterpret_cast<WPARAM>(list->items[list->count - 1]);
    for (const Changed_Problem &problem : cases)
        ASSERT_TRUE(problem.change()) << problem.what;

    log.Clear();
    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_CLEAN));
    ASSERT_EQ(1u, log.Of(WM_ENGINE_ITEM_REMOVED).size());
    EXPECT_EQ(still_record, log.Of(WM_ENGINE_ITEM_REMOVED)[0].wparam);
    // the fix of an application path removes its bad values, not its key
    EXPECT_NE(ERROR_SUCCESS, RegGetValueW(lm, still_path.c_str(), nullptr, RRF_RT_ANY, nullptr, nullptr, nullptr));
    // All five changed records are counted as kept, including the two whose key or value had
    // already gone.
    EXPECT_EQ(static_cast<int>(cases.size()), engine->Get_Kept_Count());
    for (const Changed_Problem &problem : cases)
        EXPECT_TRUE(problem.kept()) << problem.what;
    std::wstring text = GetProgramLog()->ReadAll().c_str();
    EXPECT_NE(std::wstring::npos, text.find(L"No longer a problem, kept:"));
    // the backup holds the key that was repaired, and none of those kept
    std::vector<std::unique_ptr<ABackup_Descr>> backups = Automatic_Backups();
    ASSERT_EQ(1u, backups.size());
    std::wstring saved = Wide_File(std::wstring(backups[0]->Get_Path().c_str()) + L"\\Automatic.reg");
    EXPECT_NE(std::wstring::npos, saved.find(L"[HKEY_LOCAL_MACHINE\\" + still_path + L"]"));
    // Searches for the whole section header with its closing bracket, so a longer path that merely
    // starts the same way cannot match. For Fonts, Run and Help this means that the entire key is
    // absent, since no record below it was repaired.
    for (const Changed_Problem &problem : cases)
        EXPECT_EQ(std::wstring::npos, saved.find(L"[" + std::wstring(AKey_Descr::Hive_Name(problem.hive)) + L"\\" +
                                                 problem.key_path + L"]"))
            << problem.what;
    TestPaths::Remove_Tree(folder);
}

// Both values are bad when the record is checked, and Path is then pointed at another missing
// place. Only the default value is still what was judged, so it goes while Path stays, and the
// record counts as removed all the same.
TEST_F(Clean, OfAKeyWhoseBadValuesChangedOnlyTheUnchangedBadOnesAreRemoved)
{
    const std::wstring path = App_Paths + L"\\HkRecheckPart.exe";
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, path, nullptr, Missing + L"part.exe"));
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, path, L"Path", Missing + L"first"));
    records.emplace_back(new AKey_Descr_App_Path(HKEY_LOCAL_MACHINE, AString(path.c_str()), L"HkRecheckPart.exe",
                                                 AString(), 0, 0));
    // Has to run before Path is changed: the repair is measured against the values this check saw.
    ASSERT_FALSE(records.back()->Check());
    const std::wstring other = Missing + L"second";
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"Path", REG_SZ, other.c_str(),
                                             static_cast<DWORD>((other.size() + 1) * sizeof(wchar_t))));
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    list->Append(records.back().get());
    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_EQ(1u, log.Of(WM_ENGINE_ITEM_REMOVED).size());
    EXPECT_NE(ERROR_SUCCESS,
              RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), nullptr, RRF_RT_ANY, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_SUCCESS,
              RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"Path", RRF_RT_ANY, nullptr, nullptr, nullptr));
}

namespace {
// A class record taken as the scan would give it where the view shows the user's own
// classes: Wine's view holds the machine's alone, so the scan never finds the user's copy.
class Shown_Class : public AKey_Descr_CLSID_Ext {
public:
    // The path serves as key path and as name, and the hive is the merged classes view. The engine
    // therefore has to find out for itself which real hive holds the key.
    Shown_Class(const std::wstring &path)
        : AKey_Descr_CLSID_Ext(HKEY_CLASSES_ROOT, AString(path.c_str()), path.c_str(),
                               AString(L"{E0E0E0E0-0000-4000-8000-00000000CBD9}"), REG_SZ, 0)
    {
    }
    // Skips the second look before the repair, so the record always goes on to the backup and the
    // fix.
    bool Still_A_Problem() override { return true; }
};

// Counts matches that do not overlap, since each search resumes behind the last match. The part
// must not be empty: an empty one is found at the same position again and the loop would not end.
size_t Occurrences(const std::wstring &text, const std::wstring &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class Clean_Backup : public Clean {
protected:
    // the text of the one automatic backup of the test, and its entry as a restore takes it
    void The_Automatic_Backup(std::wstring &text, std::wstring &entry)
    {
        std::vector<std::unique_ptr<ABackup_Descr>> backups = Automatic_Backups();
        // ASSERT works only in a void function, so the results go out through references. It
        // leaves this helper alone, which is why callers wrap the call in ASSERT_NO_FATAL_FAILURE
        // to end the test too.
        ASSERT_EQ(1u, backups.size());
        text = Wide_File(std::wstring(backups[0]->Get_Path().c_str()) + L"\\Automatic.reg");
        entry = backups[0]->entry_name.c_str();
        for (wchar_t &c : entry) {
            if (c == L':')
                c = L'-';
        }
    }
    void Restore_Automatic(const std::wstring &entry)
    {
        // Without this, the end message of the clean could be taken for that of the restore.
        log.Clear();
        ASSERT_TRUE(engine->Start_Restore(AString(entry.c_str()), HIVE_BIT_AUTOMATIC));
        ASSERT_TRUE(log.Wait_For_End());
        ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    }
};
}

TEST_F(Clean_Backup, AClassIsSavedRemovedAndPutBackInTheHiveThatHeldItNeverThroughTheView)
{
    const std::wstring user = L"HkCleanTest.UserClass", machine = L"HkCleanTest.MachineClass";
    const std::wstring user_key = L"Software\\Classes\\" + user, machine_key = L"SOFTWARE\\Classes\\" + machine;
    const std::wstring user_in_machine = L"SOFTWARE\\Classes\\" + user;
    // Makes the later check meaningful: if the class already existed under the machine's hive,
    // finding it there after the restore would say nothing.
    ASSERT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, user_in_machine));
    // the user's own class with its open command, and one of the machine's
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, user_key + L"\\CLSID", nullptr, L"{E0E0E0E0-0000-4000-8000-00000000CBD9}"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, user_key + L"\\shell\\open\\command", nullptr, L"C:\\users\\x\\run.exe"));
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, machine_key + L"\\CLSID", nullptr,
                             L"{E0E0E0E0-0000-4000-8000-00000000CBD9}"));
    const Tree user_before = Snapshot(HKEY_CURRENT_USER, user_key);
    const Tree machine_before = Snapshot(HKEY_LOCAL_MACHINE, machine_key);
    records.emplace_back(new Shown_Class(user));
    records.emplace_back(new Shown_Class(machine));
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    for (auto &record : records)
        list->Append(record.get());
    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_CLEAN));
    EXPECT_EQ(2u, log.Of(WM_ENGINE_ITEM_REMOVED).size());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, user_key));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, machine_key));

    // each under the hive that held it; nothing named through the view
    std::wstring saved, entry;
    ASSERT_NO_FATAL_FAILURE(The_Automatic_Backup(saved, entry));
    EXPECT_EQ(1u, Occurrences(saved, L"[HKEY_CURRENT_USER\\" + user_key + L"]"));
    EXPECT_EQ(1u, Occurrences(saved, L"[HKEY_LOCAL_MACHINE\\" + machine_key + L"]"));
    // The text has no closing bracket, so it catches the view's root and every key below it.
    EXPECT_EQ(0u, Occurrences(saved, L"[HKEY_CLASSES_ROOT"));

    ASSERT_NO_FATAL_FAILURE(Restore_Automatic(entry));
    EXPECT_EQ(user_before, Snapshot(HKEY_CURRENT_USER, user_key));
    EXPECT_EQ(machine_before, Snapshot(HKEY_LOCAL_MACHINE, machine_key));
    // the user's class and its command never become the machine's
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, user_in_machine));
    // Matters only when the check above has failed: it takes away the machine-wide copy that a
    // wrong restore would have left.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, user_in_machine.c_str());
}

// Eight records share one key that also holds a large value. Saving the key once per record would
// repeat the large value eight times, which the counts of its header and its name would show.
TEST_F(Clean_Backup, TheAutomaticBackupWritesAKeyOnceHoweverManyOfItsRecordsAreRepaired)
{
    // a Run key with one large value and eight bad entries
    std::vector<BYTE> bulk(256 * 1024);
    for (size_t i = 0; i < bulk.size(); ++i)
        bulk[i] = static_cast<BYTE>(i * 7);
    HKEY run = nullptr;
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Run_Key));
    // The large value is written directly and not through planted, so the test deletes it itself
    // on its last line.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, Run_Key.c_str(), 0, KEY_SET_VALUE, &run));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(run, L"HkCleanTestBulk", 0, REG_BINARY, bulk.data(),
                                            static_cast<DWORD>(bulk.size())));
    RegCloseKey(run);
    for (int i = 0; i < 8; ++i) {
        std::wstring name = L"HkCleanTestMany" + std::to_wstring(i);
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Run_Key, name.c_str(), Missing + name + L".exe"));
        Problem(4, HKEY_CURRENT_USER, Run_Key, name);
    }
    // Scans category 4 alone, the one under which the eight entries were noted.
    engine->Start_Scan(1u << 4);
    ASSERT_TRUE(log.Wait_For_End());
    AList<AKey_Descr *> *list = Planted_Records();
    ASSERT_EQ(8, list->count);
    log.Clear();
    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_CLEAN));
    EXPECT_EQ(8u, log.Of(WM_ENGINE_ITEM_REMOVED).size());

    std::wstring saved, entry;
    ASSERT_NO_FATAL_FAILURE(The_Automatic_Backup(saved, entry));
    EXPECT_EQ(1u, Occurrences(saved, L"[HKEY_CURRENT_USER\\" + Run_Key + L"]"));
    EXPECT_EQ(1u, Occurrences(saved, L"\"HkCleanTestBulk\"="));
    // and the one copy gives every entry back
    ASSERT_NO_FATAL_FAILURE(Restore_Automatic(entry));
    for (int i = 0; i < 8; ++i) {
        std::wstring name = L"HkCleanTestMany" + std::to_wstring(i);
        EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, Run_Key.c_str(), name.c_str(), RRF_RT_ANY, nullptr,
                                              nullptr, nullptr))
            << i;
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, Run_Key.c_str(), L"HkCleanTestBulk");
}

// A full backup of the user's hive and its restore, through the engine's own jobs, give back
// every text stored without a terminating zero byte for byte: the program's own (the entry
// of an automatic backup, an ignored entry) and another program's alike. A text cut by one
// letter would drop the automatic backup from the list and find the ignored entry again.
TEST_F(Clean, AFullBackupAndRestoreKeepTextsWithoutATerminatorWhole)
{
    // The first record is repaired, which creates an automatic backup and its entry. The second is
    // never put in a clean list; it is only added to the ignore list.
    records.push_back(Own_Font(L"HkCleanTest Round Trip (TrueType)"));
    records.push_back(Own_Font(L"HkCleanTest Round Trip Ignored (TrueType)"));
    AKey_Descr *repaired = records[0].get();
    AKey_Descr *ignored = records[1].get();
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    list->Append(repaired);
    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_CLEAN));
    std::vector<std::unique_ptr<ABackup_Descr>> automatic = Automatic_Backups();
    ASSERT_EQ(1u, automatic.size());
    const std::wstring automatic_folder = automatic[0]->Get_Path().c_str();
    const std::wstring automatic_entry = Backups_Key() + L"\\" + automatic[0]->entry_name.c_str();
    engine->Add_Ignored(ignored);
    ASSERT_TRUE(engine->Is_Ignored(ignored));
    // Takes the record off the ignore list on every way out. As a local it is destroyed before
    // TearDown, while the engine and the record still exist.
    struct Ignored_Scope {
        AsCore *engine;
        AKey_Descr *record;
        ~Ignored_Scope() { engine->Remove_Ignored(record); }
    } ignored_scope{engine, ignored};
    // another program's text, with no terminator and no zero behind it in memory
    const std::wstring other = L"Software\\HkNulLessRoundTrip";
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, other));
    // The text ends in a character that is not stored. Of 13 characters 12 are written, 24 bytes,
    // and what follows them in memory is the # and not a zero.
    const wchar_t letters[] = L"every letter#";
    const DWORD letters_size = static_cast<DWORD>((wcslen(letters) - 1) * sizeof(wchar_t));
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, other.c_str(), 0, KEY_SET_VALUE, &key));
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"Kept", 0, REG_SZ, reinterpret_cast<const BYTE *>(letters),
                                                letters_size));
        RegCloseKey(key);
    }
    const std::wstring ignored_key = std::wstring(PRODUCT_KEY_PATH) + L"\\Ignored";
    const Tree entry_before = Snapshot(HKEY_CURRENT_USER, automatic_entry);
    const Tree ignored_before = Snapshot(HKEY_CURRENT_USER, ignored_key);
    const Tree other_before = Snapshot(HKEY_CURRENT_USER, other);
    // Confirms the starting point: had the terminator been added when storing, the comparison
    // after the restore would not test what it is meant to.
    ASSERT_EQ(letters_size, other_before.at(L"").at(L"Kept").second.size()) << "stored without a terminator";
    const std::vector<BYTE> &path_bytes = entry_before.at(L"").at(L"Path").second;
    // Two bytes for each character of the folder and nothing more, so the program's own entry is a
    // text without a terminator as well.
    ASSERT_EQ(automatic_folder.size() * sizeof(wchar_t), path_bytes.size()) << "the program stores no terminator";
    ASSERT_FALSE(ignored_before.empty());

    // the full backup of the user's hive, then the texts change, then its restore; a folder
    // and an entry name of its own second, not the automatic backup's
    Sleep(1100);
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    log.Clear();
    ASSERT_TRUE(engine->Start_Backup(folder, date, BACKUP_KIND_MANUAL, BACKUP_SCOPE_FULL, HIVE_BIT_CURRENT_USER));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
    // Changes the value so that the restore has work to do. Otherwise the comparison would succeed
    // even if the restore wrote nothing.
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, other, L"Kept", L"changed"));
    std::wstring full_entry = Entry_Of(folder.c_str());
    ASSERT_FALSE(full_entry.empty());
    for (wchar_t &c : full_entry) {
        if (c == L':')
            c = L'-';
    }
    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(AString(full_entry.c_str()), HIVE_BIT_CURRENT_USER));
    // The restore covers the user's whole hive, so it is given a limit of its own.
    ASSERT_TRUE(log.Wait_For_End(300000));
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));

    EXPECT_EQ(other_before, Snapshot(HKEY_CURRENT_USER, other)) << "another program's text";
    EXPECT_EQ(entry_before, Snapshot(HKEY_CURRENT_USER, automatic_entry)) << "the automatic backup's entry";
    EXPECT_EQ(ignored_before, Snapshot(HKEY_CURRENT_USER, ignored_key)) << "the ignore list";
    // as the user meets them: the automatic backup still listed, the entry still ignored
    std::vector<std::unique_ptr<ABackup_Descr>> listed = Automatic_Backups();
    ASSERT_EQ(1u, listed.size());
    EXPECT_EQ(automatic_folder, std::wstring(listed[0]->Get_Path().c_str()));
    // A second engine has none of the first one's memory, so its answer shows that the restored
    // ignore entry can really be read.
    AsCore fresh(nullptr);
    EXPECT_TRUE(fresh.Is_Ignored(ignored)) << "read again from the registry";
}

// A link below a saved class is written as nothing, never followed: a link back to the class
// itself ends the backup at once, and a link into a key of the machine's leaves its values
// out. Both classes are still repaired, and the links go with them as themselves.
TEST_F(Clean_Backup, LinksBelowASavedKeyAreLeftOutOfTheBackupAndTheRepairStillRemovesItsRecords)
{
    const std::wstring looped = L"HkCleanTest.Looped", copied = L"HkCleanTest.CopyLink";
    const std::wstring looped_key = L"Software\\Classes\\" + looped, copied_key = L"Software\\Classes\\" + copied;
    const std::wstring secret = L"SOFTWARE\\HkCleanTestMachineSecret";
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, looped_key + L"\\CLSID", nullptr, L"{E0E0E0E0-0000-4000-8000-00000000CBD9}"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, copied_key + L"\\CLSID", nullptr, L"{E0E0E0E0-0000-4000-8000-00000000CBD9}"));
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, secret, L"Password", L"admins-only-secret"));
    // Created before the links are planted, so that they are taken away even when a later ASSERT
    // ends the test halfway.
    struct Links {
        std::wstring loop, copy;
        ~Links()
        {
            Registry_Link::Remove(loop);
            Registry_Link::Remove(copy);
        }
    } links{looped_key + L"\\Loop", copied_key + L"\\Secret"};
    // The link sits below the class and points back to it, so any walk that follows links would
    // descend without end.
    ASSERT_TRUE(Registry_Link::Plant(links.loop, looped_key));
    ASSERT_TRUE(Registry_Link::Plant_Into_Machine(links.copy, secret));
    // the links lead where they are meant to
    AString through;
    DWORD type = 0;
    // Reads the machine's value through the link. This proves that a backup that followed the link
    // would have picked it up, which gives the later count of zero its meaning.
    ASSERT_TRUE(ARegistry().Get_Value(HKEY_CURRENT_USER, (copied_key + L"\\Secret").c_str(), L"Password", through, type));
    ASSERT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, looped_key + L"\\Loop\\Loop\\Loop\\CLSID"));

    records.emplace_back(new Shown_Class(looped));
    records.emplace_back(new Shown_Class(copied));
    AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
    for (auto &record : records)
        list->Append(record.get());
    ASSERT_TRUE(engine->Start_Clean(list));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_CLEAN));
    EXPECT_EQ(2u, log.Of(WM_ENGINE_ITEM_REMOVED).size());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, looped_key));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, copied_key));
    // Deleting the class must delete the link itself and not the key it leads to.
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, secret)) << "the link's target went with it";

    std::wstring saved, entry;
    ASSERT_NO_FATAL_FAILURE(The_Automatic_Backup(saved, entry));
    // A rough limit in characters: a few small keys stay far below it, while repeated copies of
    // the loop would soon pass it.
    EXPECT_LT(saved.size(), 4096u);
    EXPECT_EQ(1u, Occurrences(saved, L"[HKEY_CURRENT_USER\\" + looped_key + L"]"));
    EXPECT_EQ(1u, Occurrences(saved, L"[HKEY_CURRENT_USER\\" + looped_key + L"\\CLSID]"));
    // The leading backslash matters. The class name contains Loop too, but behind a dot, so only a
    // key named by the link can match; in the same way \Secret does not match the name of the
    // target key.
    EXPECT_EQ(0u, Occurrences(saved, L"\\Loop"));
    EXPECT_EQ(0u, Occurrences(saved, L"\\Secret"));
    EXPECT_EQ(0u, Occurrences(saved, L"admins-only-secret"));

    // what comes back is the classes as they were, without the links
    ASSERT_NO_FATAL_FAILURE(Restore_Automatic(entry));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, looped_key + L"\\CLSID"));
    // The links were not saved, so the restore has nothing from which to recreate them.
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, looped_key + L"\\Loop"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, copied_key + L"\\Secret"));
}
