// The Backups list, the full backup and restore jobs and the cancel of a backup.

#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include "ABackup_Descr.h"
#include <map>
#include "File_Digest.h"
#include "ABackup_Digests.h"
#include "AKey_Descr_File.h"
#include "ARegistry.h"
#include "AsCore.h"
#include "CProgramLog.h"
#include "AsLanguage_Manager.h"
#include "Test_Language.h"
#include "AStartup_Folder_Items.h"
#include "Backup_Fixture.h"
#include "TestPaths.h"
#include <shlobj.h>
#include <sddl.h>
#include "Platform_Host.h"
#include "Protected_Folder.h"
#include "Registry_Link.h"
#include "AException.h"
#include "Stand_In_Protected_Folder.h"
#include "RegistryFixture.h"
#include "Reg_File_Importer.h"
#include "Registry_Key.h"

namespace {
// 2009-03-07 14:05:09, packed
ADate_Time Date_Of(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return ADate_Time(time);
}

std::wstring Hyphens(std::wstring name)
{
    for (wchar_t &c : name) {
        if (c == L':')
            c = L'-';
    }
    return name;
}

const std::wstring Config_Key = L"Software\\HkEngineBackupTest";

// Keeps the stored language as it was.
class Stored_Language {
public:
    Stored_Language()
    {
        DWORD size = sizeof(value);
        present = RegGetValueW(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, L"Language", RRF_RT_REG_DWORD, nullptr, &value,
                               &size) == ERROR_SUCCESS;
    }
    ~Stored_Language()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, PRODUCT_KEY_PATH, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        if (present)
            RegSetValueExW(key, L"Language", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
        else
            RegDeleteValueW(key, L"Language");
        RegCloseKey(key);
    }

private:
    DWORD value = 0;
    bool present = false;
};

class Backups : public Backup_Fixture {
protected:
    // a folder below the Backups folder holding the given files, and its entry
    std::wstring Plant_Backup(const std::wstring &entry, const std::wstring &folder_name, DWORD date, DWORD params,
                              std::initializer_list<const wchar_t *> files)
    {
        std::wstring folder = Plant_Folder(folder_name, files);
        Plant_Entry(entry, folder, date, params);
        return folder;
    }
    std::wstring Plant_Folder(const std::wstring &folder_name, std::initializer_list<const wchar_t *> files)
    {
        std::wstring folder = Backup_Folder(folder_name);
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        for (const wchar_t *file : files)
            EXPECT_TRUE(TestPaths::Write_File(folder + L"\\" + file, "kept"));
        return folder;
    }
    void Plant_Entry(const std::wstring &entry, const std::wstring &path, DWORD date, DWORD params)
    {
        ASSERT_TRUE(Planted_Backup::Entry(planted, Planted_Backup::Entry_Key(entry), date, params, path));
    }
    // The entry's place taken by a link to a key of the user's that reads as the same entry;
    // the link's key, which the test removes.
    std::wstring Link_Entry(const std::wstring &entry, const std::wstring &victim)
    {
        std::wstring path;
        DWORD stored_date = 0, params = 0;
        const std::wstring entry_key = Backups_Key() + L"\\" + entry;
        EXPECT_TRUE(Read_Entry(entry, path, stored_date, params));
        EXPECT_TRUE(Planted_Backup::Entry(planted, victim, stored_date, params, path));
        EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_CURRENT_USER, entry_key.c_str()));
        EXPECT_TRUE(Registry_Link::Plant(entry_key, victim));
        return entry_key;
    }
    // the engine's records whose folder lies in this test's data folder, in list order
    std::vector<const ABackup_Descr *> Own(const AList<ABackup_Descr *> &list) const
    {
        std::vector<const ABackup_Descr *> own;
        for (int i = 0; i < list.count; ++i) {
            std::wstring path = list.items[i]->Get_Path().c_str();
            if (_wcsnicmp(path.c_str(), app_data.c_str(), app_data.size()) == 0)
                own.push_back(list.items[i]);
        }
        return own;
    }
    static void Free(AList<ABackup_Descr *> &list)
    {
        for (int i = 0; i < list.count; ++i)
            delete list.items[i];
        list.Clear();
    }
};
}

TEST(ABackup_Descr, StoredValuesDecodeKindScopeAndValidity)
{
    const DWORD date = Date_Of(2009, 3, 7, 14, 5, 9).Get_Value();
    struct Row {
        DWORD date;
        DWORD params;
        int kind;
        int scope;
        bool valid;
        const wchar_t *kind_name;
        const wchar_t *scope_name;
    } rows[] = {
        {date, 0x00020002, 2, 2, true, L"Manual", L"Custom"},
        {date, 0x00030002, 3, 2, true, L"Automatic", L"Custom"},
        {date, 0x00010001, 1, 1, true, L"Scheduled", L"Full"},
        {date, 0x00040001, 0, 1, false, L"Unknown", L"Full"},
        {date, 0x00020003, 2, 0, false, L"Manual", L"Unknown"},
        {date, 0x00000000, 0, 0, false, L"Unknown", L"Unknown"},
        {0, 0x00020002, 2, 2, false, L"Manual", L"Custom"},
    };
    for (const Row &row : rows) {
        ABackup_Descr record(AString(L"C:\\b"), row.date, row.params, nullptr);
        EXPECT_EQ(row.kind, record.Get_Kind()) << std::hex << row.params;
        EXPECT_EQ(row.scope, record.Get_Scope()) << std::hex << row.params;
        EXPECT_EQ(row.valid, record.Is_Valid()) << std::hex << row.params;
        EXPECT_EQ(AString(row.kind_name), record.Get_Kind_Name()) << std::hex << row.params;
        EXPECT_EQ(AString(row.scope_name), record.Get_Scope_Name()) << std::hex << row.params;
    }
    ABackup_Descr parts(3, 2, ADate_Time(date), AString(L"C:\\x"));
    EXPECT_TRUE(parts.Is_Valid());
    EXPECT_EQ(0x00030002u, parts.Get_Params());
    EXPECT_EQ(AString(L"C:\\x"), parts.Get_Path());
}

TEST(ABackup_Descr, TextsFollowTheLanguage)
{
    Stored_Language keep;
    Test_Language language(1);
    const DWORD date = Date_Of(2009, 3, 7, 14, 5, 9).Get_Value();
    ABackup_Descr record(AString(L"C:\\b"), date, 0x00020001, &language);
    struct Row {
        int language;
        const wchar_t *date_text;
        const wchar_t *kind;
        const wchar_t *scope;
    } rows[] = {{1, L"03.07.2009", L"Manual", L"Full"},
                {2, L"07.03.2009", L"Manuelle", L"Compl\u00E8te"},
                {3, L"07.03.2009", L"Manuell", L"Vollst\u00E4ndig"},
                {4, L"07.03.2009", L"Manuale", L"Completo"},
                {1, L"03.07.2009", L"Manual", L"Full"}};
    for (const Row &row : rows) {
        language.Set_Language(row.language);
        ASSERT_EQ(row.language, language.Get_Current_Language());
        EXPECT_EQ(AString(row.date_text), record.Get_Date_Text()) << row.language;
        EXPECT_EQ(AString(L"14:05:09"), record.Get_Time_Text());
        EXPECT_EQ(AString(L"03.07.2009,14:05:09"), record.Get_Name());
        EXPECT_EQ(AString(row.kind), record.Get_Kind_Name()) << row.language;
        EXPECT_EQ(AString(row.scope), record.Get_Scope_Name()) << row.language;
    }
    language.Set_Language(1);
    EXPECT_EQ(AString(L"Manual"), record.Get_Kind_Name());
    EXPECT_EQ(AString(L"Full"), record.Get_Scope_Name());
    ABackup_Descr automatic(AString(L"C:\\b"), date, 0x00030002, &language);
    EXPECT_EQ(AString(L"Automatic"), automatic.Get_Kind_Name());
    EXPECT_EQ(AString(L"Custom"), automatic.Get_Scope_Name());
}

TEST_F(Backups, ListHoldsEntriesWithAllValuesAndAFolderOldestFirst)
{
    std::wstring late = Plant_Backup(L"01.05.2010,09:00", L"late", Date_Of(2010, 1, 5, 9, 0, 0).Get_Value(),
                                     0x00020001, {L"HKEY_USERS.reg"});
    std::wstring early = Plant_Backup(L"12.31.2009,10:00", L"early", Date_Of(2009, 12, 31, 10, 0, 0).Get_Value(),
                                      0x00030002, {L"Automatic.reg"});
    std::wstring undated = Plant_Backup(L"03.07.2009,14:05", L"undated", 0, 0x00020002, {});
    // a vanished folder, and entries that lack a value
    Plant_Entry(L"02.02.2010,10:00", Backup_Folder(L"gone"), Date_Of(2010, 2, 2, 10, 0, 0).Get_Value(), 0x00020001);
    std::wstring no_params = Backup_Folder(L"no-params");
    SHCreateDirectoryExW(nullptr, no_params.c_str(), nullptr);
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Backups_Key() + L"\\02.03.2010,10:00", L"Path", no_params));
    ASSERT_TRUE(planted.Dword(HKEY_CURRENT_USER, Backups_Key() + L"\\02.03.2010,10:00", L"Date", 5));

    AList<ABackup_Descr *> list(4);
    list.Append(new ABackup_Descr(3, 2, ADate_Time(1), AString(L"stale"))); // freed by the refill
    ASSERT_TRUE(engine->Load_Backups(list));
    std::vector<const ABackup_Descr *> own = Own(list);
    ASSERT_EQ(3u, own.size());
    EXPECT_EQ(AString(undated.c_str()), own[0]->Get_Path());
    EXPECT_FALSE(own[0]->Is_Valid());
    EXPECT_EQ(AString(early.c_str()), own[1]->Get_Path());
    EXPECT_EQ(AString(L"Automatic"), own[1]->Get_Kind_Name());
    EXPECT_EQ(AString(L"12.31.2009,10:00"), own[1]->entry_name);
    EXPECT_EQ(AString(late.c_str()), own[2]->Get_Path());
    EXPECT_EQ(AString(L"Full"), own[2]->Get_Scope_Name());
    for (int i = 1; i < list.count; ++i)
        EXPECT_FALSE(list.items[i]->Get_Date().Is_Before(list.items[i - 1]->Get_Date()));
    // the entries that were left out are still there
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Backups_Key() + L"\\02.02.2010,10:00"));
    Free(list);
}

TEST_F(Backups, TwoBackupsOfOneMinuteKeepTwoEntriesAndBothRestore)
{
    ADate_Time first_date = Date_Of(2031, 4, 5, 6, 7, 8), second_date = Date_Of(2031, 4, 5, 6, 7, 40);
    std::wstring first = Plant_Folder(L"first", {L"HKEY_CURRENT_CONFIG.reg"});
    std::wstring second = Plant_Folder(L"second", {L"HKEY_CURRENT_CONFIG.reg"});
    ASSERT_TRUE(engine->Add_Backup_Entry(AString(first.c_str()), first_date, 3, 2));
    ASSERT_TRUE(engine->Add_Backup_Entry(AString(second.c_str()), second_date, 2, 1));
    // the same backup again keeps its entry
    ASSERT_TRUE(engine->Add_Backup_Entry(AString(second.c_str()), second_date, 2, 1));
    List_As_Earlier();
    std::wstring path;
    DWORD date = 0, params = 0;
    ASSERT_TRUE(Read_Entry(L"04.05.2031,06:07", path, date, params));
    EXPECT_EQ(first, path);
    EXPECT_EQ(first_date.Get_Value(), date);
    EXPECT_EQ(0x00030002u, params);
    ASSERT_TRUE(Read_Entry(L"04.05.2031,06:07:40", path, date, params));
    EXPECT_EQ(second, path);
    EXPECT_EQ(0x00020001u, params);
    EXPECT_EQ(L"04.05.2031,06:07:40", Entry_Of(second));

    AList<ABackup_Descr *> list(4);
    ASSERT_TRUE(engine->Load_Backups(list));
    EXPECT_EQ(2u, Own(list).size());
    Free(list);

    // the entry name is the key of a backup, with colons or hyphens; the text of a moment
    // that is no entry name finds nothing
    struct Row {
        const wchar_t *name;
        bool found;
    } rows[] = {{L"04.05.2031,06-07", true}, {L"04.05.2031,06:07:40", true}, {L"04.05.2031,06-07-40", true},
                {L"04.05.2031,06-07-08", false}, {L"04.05.2031,06-07-41", false}};
    for (const Row &row : rows) {
        log.Clear();
        // planted here, so without a record of its files: restored once the user confirmed it
        EXPECT_EQ(row.found, engine->Start_Restore(AString(row.name), HIVE_BIT_CURRENT_CONFIG, nullptr, true))
            << row.name;
        ASSERT_TRUE(log.Wait_For_End(60000)) << row.name;
        if (row.found) {
            EXPECT_EQ(0u, log.Count(WM_ENGINE_JOB_ABORTED, 0)) << row.name;
        } else {
            ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, 0)) << row.name;
            LPARAM end = log.Of(WM_ENGINE_JOB_ABORTED).back().lparam;
            EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end));
            EXPECT_EQ(JOB_STEP_RESTORE_SOURCE, Job_Step(end));
        }
    }
}

TEST_F(Backups, BackupFolderIsNamedByTheMomentAndMadeWithEveryLevel)
{
    ADate_Time date;
    AString folder, name;
    ADate_Time returned = engine->Create_Backup_Folder(date, folder, name);
    EXPECT_EQ(date.Get_Value(), returned.Get_Value());
    EXPECT_EQ(date.To_Text(L'.', L',', L'-'), name);
    EXPECT_EQ(19, name.length);
    EXPECT_EQ(std::wstring(app_data + L"\\Quillmark\\Quillmark Hivekeeper\\Backups\\") + name.c_str(),
              std::wstring(folder.c_str()));
    DWORD attributes = GetFileAttributesW(folder.c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(Backups, HiveBackupWritesItsFilesThenItsEntryAndRestoreImportsThem)
{
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Config_Key, L"Kept", L"before the backup"));
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CURRENT_CONFIG);
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
    // the job's 0, one after each of the first four hives, the fifth hive's share, 100
    std::vector<WPARAM> progress;
    for (const Engine_Message &entry : log.Of(WM_ENGINE_PROGRESS))
        progress.push_back(entry.wparam);
    EXPECT_EQ(std::vector<WPARAM>({0, 0, 0, 0, 0, 20, 100}), progress);
    std::wstring where = folder.c_str();
    EXPECT_TRUE(TestPaths::Exists(where + L"\\HKEY_CURRENT_CONFIG.reg"));
    for (const wchar_t *other : {L"HKEY_CLASSES_ROOT.reg", L"HKEY_CURRENT_USER.reg", L"HKEY_LOCAL_MACHINE.reg",
                                 L"HKEY_USERS.reg"})
        EXPECT_FALSE(TestPaths::Exists(where + L"\\" + other)) << other;
    std::vector<Engine_Message> states = log.Of(WM_ENGINE_ANIMATION_STATE);
    ASSERT_EQ(7u, states.size());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(HIVE_STATE_RESET, states[i].lparam);
    EXPECT_EQ(16u, states[5].wparam);
    EXPECT_EQ(HIVE_STATE_WORKING, states[5].lparam);
    EXPECT_EQ(HIVE_STATE_DONE, states[6].lparam);

    std::wstring entry = Entry_Of(where);
    wchar_t moment[32];
    date.Date_Time_To_Text(moment, 32);
    ASSERT_EQ(std::wstring(moment).substr(0, 16), entry);
    std::wstring path;
    DWORD stored_date = 0, params = 0;
    ASSERT_TRUE(Read_Entry(entry, path, stored_date, params));
    EXPECT_EQ(date.Get_Value(), stored_date);
    EXPECT_EQ(0x00020002u, params);

    // the value changes, and the restore puts it back
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Config_Key, L"Kept", L"changed"));
    log.Clear();
    engine->Start_Restore(AString(Hyphens(entry).c_str()), HIVE_BIT_CURRENT_CONFIG);
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    EXPECT_EQ(1u, log.Count(WM_ENGINE_PROGRESS, 100));
    wchar_t text[64] = {};
    DWORD size = sizeof(text);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_CONFIG, Config_Key.c_str(), L"Kept", RRF_RT_REG_SZ, nullptr,
                                          text, &size));
    EXPECT_EQ(std::wstring(L"before the backup"), text);

    // a backup that holds none of the selected hives is not started
    log.Clear();
    EXPECT_FALSE(engine->Start_Restore(AString(Hyphens(entry).c_str()), HIVE_BIT_USERS));
    log.Pump_For(100);
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, 0));
    // one that holds only some: the missing hive is reported failed, and so is the restore
    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(AString(Hyphens(entry).c_str()), HIVE_BIT_USERS | HIVE_BIT_CURRENT_CONFIG));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_RESTORE));
    LPARAM end = log.Of(WM_ENGINE_JOB_ABORTED).back().lparam;
    EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end));
    EXPECT_EQ(JOB_STEP_RESTORE_IMPORT, Job_Step(end));
    EXPECT_EQ(3u, log.Count(WM_ENGINE_ANIMATION_STATE, HIVE_BIT_USERS));
}

namespace {
// the value of the test's key in HKEY_CURRENT_CONFIG, "<none>" when there is none
std::wstring Kept_Config()
{
    wchar_t text[64] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(HKEY_CURRENT_CONFIG, Config_Key.c_str(), L"Kept", RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return L"<none>";
    return text;
}
}

// The record of a backup names the entry it was sealed for, its name and its date, which the
// user's Backups entry cannot change: an entry (the user's) whose "Path" was rewritten to
// another backup's folder, or whose "Date" was, restores nothing and says why, also when the
// job alone would see it; each backup restores as itself, listed again by the start under the
// entry it was made with, never over the entry of another backup still there; a record of an
// earlier version, which names no entry, restores as before.
TEST_F(Backups, AnEntryLedToAnotherBackupsFolderIsRefusedAndEachBackupRestoresAsItself)
{
    struct Made {
        std::wstring value, folder, entry;
        ADate_Time date;
    };
    std::vector<Made> made;
    for (const wchar_t *value : {L"A", L"B"}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Config_Key, L"Kept", value));
        // a folder whose name holds no moment: the entry is the record's, not the folder's
        Made backup{value, Backup_Folder(std::wstring(L"made ") + value), L"",
                    Date_Of(2031, 6, value[0] == L'A' ? 1 : 2, 10, 20, 30)};
        log.Clear();
        ASSERT_TRUE(engine->Start_Backup(AString(backup.folder.c_str()), backup.date, 2, 2, HIVE_BIT_CURRENT_CONFIG));
        ASSERT_TRUE(log.Wait_For_End());
        ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
        ASSERT_TRUE(engine->Wait_Idle(10000));
        backup.entry = Entry_Of(backup.folder);
        ABackup_Digests::Files files;
        bool sealed = false;
        ABackup_Digests::Sealed_For sealed_for;
        ASSERT_EQ(ABackup_Digests::Found::Recorded, ABackup_Digests::Read(backup.folder, files, &sealed, &sealed_for));
        EXPECT_TRUE(sealed);
        EXPECT_TRUE(sealed_for.known) << "the record names no entry";
        EXPECT_EQ(backup.entry, sealed_for.entry);
        EXPECT_EQ(backup.date.Get_Value(), sealed_for.date);
        made.push_back(backup);
    }
    ASSERT_EQ(L"06.01.2031,10:20", made[0].entry);
    ASSERT_EQ(L"06.02.2031,10:20", made[1].entry);
    const std::wstring entry_a = Backups_Key() + L"\\" + made[0].entry;
    auto refused = [&](const char *what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Config_Key, L"Kept", L"changed"));
        const Restorable_Backup led = engine->Resolve_Backup(AString(Hyphens(made[0].entry).c_str()));
        EXPECT_TRUE(led.Verifiable());
        EXPECT_TRUE(led.Of_Another_Entry());
        EXPECT_EQ(JOB_STEP_RESTORE_OTHER_ENTRY, engine->Restore_Refusal(led, HIVE_BIT_CURRENT_CONFIG));
        log.Clear();
        const bool started = engine->Start_Restore(AString(Hyphens(made[0].entry).c_str()), HIVE_BIT_CURRENT_CONFIG);
        EXPECT_FALSE(started) << "a restore started";
        if (started) {
            EXPECT_TRUE(log.Wait_For_End());
            EXPECT_TRUE(engine->Wait_Idle(10000));
        } else {
            log.Pump_For(200);
        }
        EXPECT_EQ(L"changed", Kept_Config()) << "the other backup was imported";
        ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, 0));
        EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(log.Of(WM_ENGINE_JOB_ABORTED).back().lparam));
        EXPECT_EQ(JOB_STEP_RESTORE_OTHER_ENTRY, Job_Step(log.Of(WM_ENGINE_JOB_ABORTED).back().lparam));
        EXPECT_EQ(0, engine->job.load());
        // the job checks the record it imports by as well: one read before it named the entry
        Restorable_Backup unnamed = led;
        unnamed.sealed_for = ABackup_Digests::Sealed_For();
        ASSERT_EQ(0, engine->Restore_Refusal(unnamed, HIVE_BIT_CURRENT_CONFIG));
        log.Clear();
        ASSERT_TRUE(engine->Start_Restore(unnamed, HIVE_BIT_CURRENT_CONFIG));
        ASSERT_TRUE(log.Wait_For_End());
        ASSERT_TRUE(engine->Wait_Idle(10000));
        EXPECT_EQ(L"changed", Kept_Config()) << "the job imported the other backup";
        ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_RESTORE));
        EXPECT_EQ(JOB_STEP_RESTORE_OTHER_ENTRY, Job_Step(log.Of(WM_ENGINE_JOB_ABORTED).back().lparam));
        AString entry;
        int mask = 0;
        EXPECT_FALSE(engine->Read_Interrupted_Restore(entry, mask)) << "recorded as under way";
    };
    auto restores_as_itself = [&](const Made &backup) {
        SCOPED_TRACE(backup.entry);
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Config_Key, L"Kept", L"changed"));
        log.Clear();
        ASSERT_TRUE(engine->Start_Restore(AString(Hyphens(backup.entry).c_str()), HIVE_BIT_CURRENT_CONFIG));
        ASSERT_TRUE(log.Wait_For_End());
        ASSERT_TRUE(engine->Wait_Idle(10000));
        EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
        EXPECT_EQ(backup.value, Kept_Config());
    };

    // the user's entry A led to B's folder
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, entry_a, L"Path", made[1].folder));
    refused("the entry's folder rewritten");
    // its own folder again, but another moment
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, entry_a, L"Path", made[0].folder));
    ASSERT_TRUE(planted.Dword(HKEY_CURRENT_USER, entry_a, L"Date", made[1].date.Get_Value()));
    refused("the entry's date rewritten");
    ASSERT_TRUE(planted.Dword(HKEY_CURRENT_USER, entry_a, L"Date", made[0].date.Get_Value()));
    for (const Made &backup : made)
        restores_as_itself(backup);

    // B's entry lost: the start lists B again under the entry it was made with, its moment
    // the record's (the folder's name holds none)
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_CURRENT_USER, (Backups_Key() + L"\\" + made[1].entry).c_str()));
    EXPECT_EQ(0, engine->Remove_Left_Over_Backups());
    EXPECT_EQ(made[1].entry, Entry_Of(made[1].folder));
    std::wstring path;
    DWORD date = 0, params = 0;
    ASSERT_TRUE(Read_Entry(made[1].entry, path, date, params));
    EXPECT_EQ(made[1].date.Get_Value(), date);
    restores_as_itself(made[1]);
    // A's folder unlisted while its entry leads to B's: kept, never listed over B's entry
    // nor under another name
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, entry_a, L"Path", made[1].folder));
    EXPECT_EQ(0, engine->Remove_Left_Over_Backups());
    EXPECT_TRUE(TestPaths::Exists(made[0].folder + L"\\HKEY_CURRENT_CONFIG.reg"));
    ASSERT_TRUE(Read_Entry(made[0].entry, path, date, params));
    EXPECT_EQ(made[1].folder, path);
    EXPECT_EQ(L"", Entry_Of(made[0].folder)) << "listed under another entry";
    refused("the entry's folder rewritten, A unlisted");
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, entry_a, L"Path", made[0].folder));
    restores_as_itself(made[0]);

    // a record of an earlier version names no entry: its backup restores as it did
    ABackup_Digests::Files files;
    ASSERT_EQ(ABackup_Digests::Found::Recorded, ABackup_Digests::Read(made[1].folder, files));
    ASSERT_TRUE(ABackup_Digests::Record(made[1].folder, files));
    ABackup_Digests::Sealed_For sealed_for;
    ASSERT_EQ(ABackup_Digests::Found::Recorded, ABackup_Digests::Read(made[1].folder, files, nullptr, &sealed_for));
    EXPECT_FALSE(sealed_for.known);
    EXPECT_FALSE(engine->Resolve_Backup(AString(Hyphens(made[1].entry).c_str())).Of_Another_Entry());
    restores_as_itself(made[1]);
}

TEST_F(Backups, ABackupWhoseFolderCannotBeMadeEndsAsFailedWithoutAnEntry)
{
    // the export makes one level only
    std::wstring folder = Backup_Folder(L"no\\such\\place");
    std::set<std::wstring> entries = Entry_Names();
    engine->Start_Backup(AString(folder.c_str()), ADate_Time::Now(), 2, 2, HIVE_BIT_CURRENT_CONFIG);
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_BACKUP));
    LPARAM end = log.Of(WM_ENGINE_JOB_ABORTED).back().lparam;
    EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end));
    EXPECT_EQ(JOB_STEP_BACKUP_FOLDER, Job_Step(end));
    EXPECT_EQ(0u, log.Of(WM_ENGINE_JOB_DONE).size());
    EXPECT_EQ(1u, log.Count(WM_ENGINE_PROGRESS, 100));
    EXPECT_EQ(entries, Entry_Names());
    EXPECT_FALSE(TestPaths::Exists(folder));
}

TEST_F(Backups, ARestoreTakesEveryListedBackupFolderButRefusesUnsafeOrEmptyOnes)
{
    std::wstring outside = TestPaths::Make_Scratch_Folder(L"engine-outside");
    ASSERT_TRUE(TestPaths::Write_File(outside + L"\\HKEY_CURRENT_CONFIG.reg", "not ours"));
    std::wstring own = Plant_Backup(L"05.05.2032,10:00", L"own", 1, 0x00020002, {L"HKEY_CURRENT_CONFIG.reg"});
    // a folder standing at the path but not taken is told as refused; anything else as gone
    struct Row {
        const wchar_t *entry;
        std::wstring path;
        int step;
    } rows[] = {
        {L"05.05.2032,10:02", own + L"\" /S \"" + outside, JOB_STEP_RESTORE_SOURCE},
        {L"05.05.2032,10:03", Backup_Folder(L"missing"), JOB_STEP_RESTORE_SOURCE},
        {L"05.05.2032,10:05", std::wstring(engine->Get_Backups_Folder().c_str()), JOB_STEP_RESTORE_SOURCE},
        {L"05.05.2032,10:06", own + L"\\HKEY_CURRENT_CONFIG.reg", JOB_STEP_RESTORE_SOURCE},
        {L"05.05.2032,10:07", L"hk-engine-outside", JOB_STEP_RESTORE_SOURCE},
        {L"05.05.2032,10:08", L"\\\\.\\" + outside, JOB_STEP_FOLDER_REFUSED},
        {L"05.05.2032,10:09", L"\\\\?\\" + outside, JOB_STEP_FOLDER_REFUSED},
    };
    for (const Row &row : rows)
        Plant_Entry(row.entry, row.path, 1, 0x00020002);
    for (const Row &row : rows) {
        log.Clear();
        EXPECT_EQ(row.step, engine->Restore_Refusal(engine->Resolve_Backup(AString(Hyphens(row.entry).c_str())),
                                                    HIVE_BIT_CURRENT_CONFIG))
            << row.entry;
        EXPECT_FALSE(engine->Start_Restore(AString(Hyphens(row.entry).c_str()), HIVE_BIT_CURRENT_CONFIG)) << row.entry;
        log.Pump_For(100);
        EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, 0)) << row.entry;
        for (const Engine_Message &message : log.Of(WM_ENGINE_JOB_ABORTED))
            EXPECT_EQ(row.step, Job_Step(message.lparam)) << row.entry;
        EXPECT_EQ(0u, log.Of(WM_ENGINE_PROGRESS).size()) << row.entry;
        EXPECT_EQ(0, engine->job);
    }
    // an unknown name too
    log.Clear();
    EXPECT_FALSE(engine->Start_Restore(AString(L"01.01.2001,00-00"), HIVE_BIT_CURRENT_CONFIG));
    log.Pump_For(100);
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, 0));
    EXPECT_EQ(0u, log.Of(WM_ENGINE_PROGRESS).size());
    TestPaths::Remove_Tree(outside);
}

TEST_F(Backups, ABackupInAFolderOutsideTheBackupsFolderRestores)
{
    // a full backup that "Browse" put elsewhere, listed like any other
    std::wstring outside = TestPaths::Make_Scratch_Folder(L"engine-browsed");
    std::string file = "REGEDIT4\r\n\r\n[HKEY_CURRENT_CONFIG\\Software\\HkEngineBackupTest]\r\n"
                       "\"Kept\"=\"from the browsed backup\"\r\n\r\n";
    ASSERT_TRUE(TestPaths::Write_File(outside + L"\\HKEY_CURRENT_CONFIG.reg", file));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Config_Key, L"Kept", L"changed"));
    Plant_Entry(L"07.07.2032,11:00", outside, 1, 0x00020002);
    List_As_Earlier();
    ASSERT_TRUE(engine->Start_Restore(AString(L"07.07.2032,11-00"), HIVE_BIT_CURRENT_CONFIG, nullptr, true));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    EXPECT_EQ(JOB_OUTCOME_DONE, Job_Outcome(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    wchar_t text[64] = {};
    DWORD size = sizeof(text);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_CONFIG, Config_Key.c_str(), L"Kept", RRF_RT_REG_SZ, nullptr,
                                          text, &size));
    EXPECT_EQ(std::wstring(L"from the browsed backup"), text);
    TestPaths::Remove_Tree(outside);
}

TEST_F(Backups, ACancelAfterARefusedBackupLeavesTheEarlierBackupAlone)
{
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    ASSERT_TRUE(engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CURRENT_CONFIG));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
    ASSERT_TRUE(engine->Wait_Idle(10000));
    std::wstring entry = Entry_Of(folder.c_str());
    ASSERT_NE(L"", entry);

    // another job holds the engine: the next backup is refused, its page cancels anyway
    log.Clear();
    AString second_folder = folder + L"-second";
    bool tried = false, refused = false;
    log.on_message = [&](const Engine_Message &message) {
        // the scan's worker waits in this sent message: the engine is surely busy
        if (!tried && message.sent && message.message == WM_ENGINE_PROGRESS) {
            tried = true;
            refused = !engine->Start_Backup(second_folder, ADate_Time::Now(), 2, 2, HIVE_BIT_CURRENT_CONFIG);
            engine->Stop();
        }
    };
    ASSERT_TRUE(engine->Start_Scan(SCAN_FONTS));
    ASSERT_TRUE(log.Wait_For_End());
    log.on_message = nullptr;
    EXPECT_TRUE(refused);
    ASSERT_TRUE(engine->Wait_Idle(10000));
    EXPECT_FALSE(engine->Delete_Backup());
    EXPECT_TRUE(TestPaths::Exists(std::wstring(folder.c_str()) + L"\\HKEY_CURRENT_CONFIG.reg"));
    EXPECT_EQ(entry, Entry_Of(folder.c_str()));
}

TEST_F(Backups, CancellingABackupRemovesOnlyItsOwnFilesAndEntry)
{
    // a newer backup listed after the one being made: the cancel must leave it alone
    std::wstring other = Plant_Backup(L"06.06.2033,10:00", L"newer", Date_Of(2033, 6, 6, 10, 0, 0).Get_Value(),
                                      0x00020001, {L"HKEY_CURRENT_CONFIG.reg", L"HKEY_USERS.reg"});
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CURRENT_CONFIG);
    engine->Stop();
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_BACKUP));
    EXPECT_EQ(1u, log.Count(WM_ENGINE_PROGRESS, 100));
    ASSERT_TRUE(engine->Wait_Idle(10000));
    engine->Delete_Backup();
    EXPECT_FALSE(TestPaths::Exists(folder.c_str()));
    EXPECT_EQ(L"", Entry_Of(folder.c_str()));
    EXPECT_TRUE(TestPaths::Exists(other + L"\\HKEY_CURRENT_CONFIG.reg"));
    EXPECT_TRUE(TestPaths::Exists(other + L"\\HKEY_USERS.reg"));
    EXPECT_EQ(L"06.06.2033,10:00", Entry_Of(other));

    // a backup that had finished before the cancel goes with its entry
    log.Clear();
    engine->Create_Backup_Folder(date, folder, name);
    engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CURRENT_CONFIG);
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
    ASSERT_NE(L"", Entry_Of(folder.c_str()));
    ASSERT_TRUE(engine->Wait_Idle(10000));
    engine->Delete_Backup();
    EXPECT_FALSE(TestPaths::Exists(folder.c_str()));
    EXPECT_EQ(L"", Entry_Of(folder.c_str()));
    EXPECT_EQ(L"06.06.2033,10:00", Entry_Of(other));
    // and a second cancel has nothing left to undo
    engine->Delete_Backup();
    EXPECT_TRUE(TestPaths::Exists(other + L"\\HKEY_USERS.reg"));
}

// The entry of a cancelled backup that is a link goes as itself: the key it points to stays.
TEST_F(Backups, CancellingABackupWhoseEntryIsALinkLeavesItsTargetAlone)
{
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CURRENT_CONFIG);
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_TRUE(engine->Wait_Idle(10000));
    const std::wstring entry = Entry_Of(folder.c_str());
    ASSERT_NE(L"", entry);
    const std::wstring victim = L"Software\\HkBackupEntryVictim";
    const std::wstring entry_key = Link_Entry(entry, victim);
    ASSERT_EQ(entry, Entry_Of(folder.c_str()));

    engine->Delete_Backup();
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, victim.c_str(), 0, KEY_READ, &key))
        << "the link's target was deleted";
    RegCloseKey(key);
    EXPECT_NE(ERROR_SUCCESS,
              RegOpenKeyExW(HKEY_CURRENT_USER, entry_key.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &key))
        << "the link stayed";
    Registry_Link::Remove(entry_key);
    RegDeleteKeyW(HKEY_CURRENT_USER, victim.c_str());
}

// The Backups key, or the entry's own place, a link into another key: no entry is written
// there and the backup's entry is reported as not written.
TEST_F(Backups, AnEntryIsNeverWrittenThroughALinkInItsPlaceOrOnTheWay)
{
    const std::wstring victim = L"Software\\HkBackupWriteVictim";
    const std::wstring entry_key = Backups_Key() + L"\\04.05.2031,06:07";
    struct Case {
        std::wstring link;
        std::wstring target_key;
    } cases[] = {{entry_key, victim}, {Backups_Key(), victim + L"\\04.05.2031,06:07"}};
    std::wstring folder = Plant_Folder(L"linked", {L"HKEY_CURRENT_CONFIG.reg"});
    ASSERT_TRUE(planted.Dword(HKEY_CURRENT_USER, Backups_Key() + L"\\HkAside", L"Date", 1));
    Registry_Link::Key_Aside aside(Backups_Key());
    ASSERT_TRUE(aside.Moved());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.link.begin(), c.link.end()));
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, c.target_key.c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegCloseKey(key);
        if (c.link != Backups_Key()) {
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, Backups_Key().c_str(), 0, nullptr, 0,
                                                     KEY_ALL_ACCESS, nullptr, &key, nullptr));
            RegCloseKey(key);
        }
        ASSERT_TRUE(Registry_Link::Plant(c.link, victim));
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, entry_key.c_str(), 0, KEY_READ, &key))
            << "the link does not lead";
        RegCloseKey(key);

        EXPECT_FALSE(engine->Add_Backup_Entry(AString(folder.c_str()), Date_Of(2031, 4, 5, 6, 7, 8), 3, 2));
        EXPECT_NE(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, c.target_key.c_str(), L"Path", RRF_RT_ANY, nullptr,
                                              nullptr, nullptr))
            << "written through the link";
        Registry_Link::Remove(c.link);
        RegDeleteTreeW(HKEY_CURRENT_USER, Backups_Key().c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Backups_Key().c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, victim.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, victim.c_str());
    }
}

TEST_F(Backups, AStopDuringTheExportFinishesTheCurrentHiveSkipsTheRestAndTheCancelRemovesIt)
{
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    std::set<std::wstring> entries = Entry_Names();
    // the progress after the users' hive is sent: the worker waits in it, between two hives
    bool stopped = false;
    log.on_message = [&](const Engine_Message &message) {
        if (!stopped && message.sent && message.message == WM_ENGINE_PROGRESS && message.wparam == 20) {
            stopped = true;
            engine->Stop();
        }
    };
    ASSERT_TRUE(engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_USERS | HIVE_BIT_CURRENT_CONFIG));
    ASSERT_TRUE(log.Wait_For_End());
    log.on_message = nullptr;
    ASSERT_TRUE(stopped);
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_BACKUP));
    EXPECT_EQ(JOB_OUTCOME_STOPPED, Job_Outcome(log.Of(WM_ENGINE_JOB_ABORTED).back().lparam));
    std::wstring where = folder.c_str();
    EXPECT_TRUE(TestPaths::Exists(where + L"\\HKEY_USERS.reg"));
    EXPECT_FALSE(TestPaths::Exists(where + L"\\HKEY_CURRENT_CONFIG.reg"));
    // the hive after the stop was never started
    EXPECT_EQ(1u, log.Count(WM_ENGINE_ANIMATION_STATE, HIVE_BIT_CURRENT_CONFIG));
    // a stopped backup is not listed
    EXPECT_EQ(L"", Entry_Of(where));
    EXPECT_EQ(entries, Entry_Names());

    ASSERT_TRUE(engine->Wait_Idle(10000));
    EXPECT_TRUE(engine->Delete_Backup());
    EXPECT_FALSE(TestPaths::Exists(where));
    EXPECT_EQ(entries, Entry_Names());
}

TEST_F(Backups, AStopDuringARestoreFinishesTheCurrentHiveAndImportsNoOther)
{
    // a backup of two hives, each file writing a value of the test's own
    std::wstring folder = Plant_Folder(L"stopped-restore", {});
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\HKEY_CURRENT_USER.reg",
                                      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\HkEngineBackupTest]\r\n"
                                      "\"Restored\"=\"user\"\r\n\r\n"));
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\HKEY_CURRENT_CONFIG.reg",
                                      "REGEDIT4\r\n\r\n[HKEY_CURRENT_CONFIG\\Software\\HkEngineBackupTest]\r\n"
                                      "\"Restored\"=\"config\"\r\n\r\n"));
    Plant_Entry(L"08.08.2032,12:00", folder, 1, 0x00020002);
    List_As_Earlier();
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Config_Key));
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_CONFIG, Config_Key));
    auto restored = [](HKEY root) {
        wchar_t text[16] = {};
        DWORD size = sizeof(text);
        if (RegGetValueW(root, Config_Key.c_str(), L"Restored", RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
            return std::wstring();
        return std::wstring(text);
    };
    // each stop lands while the worker waits in a sent progress: the job's first message,
    // and the one after the users' hive
    const struct {
        WPARAM stop_at;
        const wchar_t *user;
    } rows[] = {{0, L""}, {20, L"user"}};
    for (const auto &row : rows) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, Config_Key.c_str(), L"Restored");
        RegDeleteKeyValueW(HKEY_CURRENT_CONFIG, Config_Key.c_str(), L"Restored");
        log.Clear();
        bool stopped = false;
        log.on_message = [&](const Engine_Message &message) {
            if (!stopped && message.sent && message.message == WM_ENGINE_PROGRESS && message.wparam == row.stop_at) {
                stopped = true;
                engine->Stop();
            }
        };
        ASSERT_TRUE(engine->Start_Restore(AString(L"08.08.2032,12-00"), HIVE_BIT_CURRENT_USER | HIVE_BIT_CURRENT_CONFIG,
                                          nullptr, true));
        ASSERT_TRUE(log.Wait_For_End());
        log.on_message = nullptr;
        ASSERT_TRUE(stopped) << row.stop_at;
        ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_RESTORE)) << row.stop_at;
        EXPECT_EQ(JOB_OUTCOME_STOPPED, Job_Outcome(log.Of(WM_ENGINE_JOB_ABORTED).back().lparam)) << row.stop_at;
        EXPECT_EQ(row.user, restored(HKEY_CURRENT_USER)) << row.stop_at;
        EXPECT_EQ(L"", restored(HKEY_CURRENT_CONFIG)) << row.stop_at;
        // the hive after the stop was never started: its reset is all it got
        EXPECT_EQ(1u, log.Count(WM_ENGINE_ANIMATION_STATE, HIVE_BIT_CURRENT_CONFIG)) << row.stop_at;
        ASSERT_TRUE(engine->Wait_Idle(10000));
        // ended part way: the next start finds it
        AString recorded;
        int recorded_mask = 0;
        EXPECT_TRUE(engine->Read_Interrupted_Restore(recorded, recorded_mask)) << row.stop_at;
        engine->Forget_Interrupted_Restore();
    }
}

TEST_F(Backups, ABackupThatHadToOverwriteAnEntryGivesItBackOnCancel)
{
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    wchar_t text[32];
    date.Date_Time_To_Text(text, 32);
    std::wstring seconds = text, minute = seconds.substr(0, 16);
    // both names of this moment belong to other backups already
    std::wstring older = Plant_Backup(minute, L"older", 77, 0x00030002, {L"Automatic.reg"});
    std::wstring oldest = Plant_Backup(seconds, L"oldest", 78, 0x00040001, {L"Automatic.reg"});
    engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CURRENT_CONFIG);
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
    EXPECT_EQ(minute, Entry_Of(folder.c_str()));
    ASSERT_TRUE(engine->Wait_Idle(10000));
    engine->Delete_Backup();
    std::wstring path;
    DWORD stored_date = 0, params = 0;
    ASSERT_TRUE(Read_Entry(minute, path, stored_date, params));
    EXPECT_EQ(older, path);
    EXPECT_EQ(77u, stored_date);
    EXPECT_EQ(0x00030002u, params);
    ASSERT_TRUE(Read_Entry(seconds, path, stored_date, params));
    EXPECT_EQ(oldest, path);
    EXPECT_TRUE(TestPaths::Exists(older + L"\\Automatic.reg"));
    EXPECT_FALSE(TestPaths::Exists(folder.c_str()));
}

// The overwritten entry's place taken by a link while the backup ran: the cancel gives the
// older backup's values back to no key the link leads to.
TEST_F(Backups, TheCancelNeverGivesAnEntryBackThroughALinkInItsPlace)
{
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    wchar_t text[32];
    date.Date_Time_To_Text(text, 32);
    std::wstring seconds = text, minute = seconds.substr(0, 16);
    Plant_Backup(minute, L"older", 77, 0x00030002, {L"Automatic.reg"});
    Plant_Backup(seconds, L"oldest", 78, 0x00040001, {L"Automatic.reg"});
    engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CURRENT_CONFIG);
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_TRUE(engine->Wait_Idle(10000));
    std::wstring path;
    DWORD stored_date = 0, params = 0;
    ASSERT_TRUE(Read_Entry(minute, path, stored_date, params));
    const std::wstring victim = L"Software\\HkBackupEntryVictim";
    const std::wstring entry_key = Link_Entry(minute, victim);
    ASSERT_EQ(minute, Entry_Of(folder.c_str())) << "the link does not lead";

    engine->Delete_Backup();
    DWORD victim_date = 0;
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, victim.c_str(), 0, KEY_READ, &key));
    wchar_t stored[MAX_PATH] = {};
    DWORD size = sizeof(stored);
    RegGetValueW(key, nullptr, L"Path", RRF_RT_REG_SZ, nullptr, stored, &size);
    size = sizeof(victim_date);
    RegGetValueW(key, nullptr, L"Date", RRF_RT_REG_DWORD, nullptr, &victim_date, &size);
    RegCloseKey(key);
    EXPECT_EQ(path, stored) << "written back through the link";
    EXPECT_EQ(stored_date, victim_date) << "written back through the link";
    Registry_Link::Remove(entry_key);
    RegDeleteKeyW(HKEY_CURRENT_USER, victim.c_str());
}

TEST_F(Backups, AddOnAndStartupMembersReachTheirHelpers)
{
    const std::wstring id = L"{E0E0E0E0-0000-4000-8000-0000000AD0F1}";
    const std::wstring settings = std::wstring(APlugin_List::SETTINGS_KEY) + L"\\" + id;
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, settings));
    EXPECT_FALSE(AsCore::Is_Addon_Disabled(AString(id.c_str())));
    EXPECT_TRUE(AsCore::Set_Addon_Disabled(AString((L"CLSID\\" + id).c_str())));
    EXPECT_TRUE(AsCore::Is_Addon_Disabled(AString(id.c_str())));
    AList<APluginDescr *> &plugins = engine->Get_Plugins();
    EXPECT_GE(plugins.count, 0);
    EXPECT_FALSE(engine->Remove_Plugin(APluginDescr(L"", L"", -1)));

    wchar_t startup[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_STARTUP, nullptr, SHGFP_TYPE_CURRENT, startup)));
    SHCreateDirectoryExW(nullptr, startup, nullptr);
    std::wstring shortcut = std::wstring(startup) + L"\\hk-engine-delegation.lnk";
    std::wstring pss = AStartup_Folder_Items::Pss_Folder();
    bool pss_existed = TestPaths::Exists(pss);
    std::wstring stored = pss + AStartup_Folder_Items::Stored_Name(shortcut.c_str(), false);
    std::wstring record_key = std::wstring(AStartup_Folder_Items::STARTUP_FOLDER_KEY) + L"\\" +
                              AStartup_Folder_Items::Record_Name(shortcut.c_str());
    ASSERT_TRUE(TestPaths::Write_File(shortcut, "shortcut"));
    AKey_Descr_File record(HKEY_CURRENT_USER, AString(shortcut.c_str()), L"HK Engine Item", AString(L""), 0, 0);
    record.all_users = false;
    EXPECT_TRUE(engine->Set_Startup_Folder_Item(record, false));
    EXPECT_FALSE(TestPaths::Exists(shortcut));
    EXPECT_TRUE(TestPaths::Exists(stored));
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, record_key));
    EXPECT_TRUE(engine->Set_Startup_Folder_Item(record, true));
    EXPECT_EQ("shortcut", TestPaths::Read_File(shortcut));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, record_key));
    DeleteFileW(shortcut.c_str());
    DeleteFileW(stored.c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, record_key.c_str());
    if (!pss_existed)
        RemoveDirectoryW(pss.c_str());
}

namespace {
// UTF-16LE, as the registry editor writes its files
std::string Utf16(const std::wstring &text)
{
    std::string bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

bool Append(const std::wstring &path, const std::string &bytes)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool done = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                written == bytes.size();
    CloseHandle(file);
    return done;
}

std::wstring Config_Value()
{
    wchar_t text[64] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(HKEY_CURRENT_CONFIG, Config_Key.c_str(), L"Kept", RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return std::wstring();
    return text;
}

const std::wstring Planted_Machine_Key = L"Software\\HkEngineBackupPlanted";
}

TEST(Protected_Folder, OnlyAFolderNobodyButTheAdministratorsAndSystemCanWriteIsAdminOnly)
{
    struct Row {
        const wchar_t *sddl;
        bool admin_only;
    } rows[] = {
        {Protected_Folder::Admin_Only_Sddl, true},
        {L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true},
        // others may read and list, never write
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)", true},
        {L"O:BAD:P(A;OICI;FA;;;SY)(D;OICI;FA;;;WD)", true},
        // owned by someone else: that owner can change the list
        {L"O:BUD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        {L"O:S-1-5-21-1-2-3-1000D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        // the list takes what its parent grants
        {L"O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        {L"O:BA", false},
        // users may write, add files or folders, delete, or change the list
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FW;;;BU)", false},
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;0x2;;;AU)", false},
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;0x4;;;WD)", false},
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;0x40;;;BU)", false},
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;WD;;;BU)", false},
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;GA;;;BU)", false},
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;SD;;;S-1-5-21-1-2-3-1000)", false},
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;CO)", false},
    };
    for (const Row &row : rows) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(row.sddl, SDDL_REVISION_1, &descriptor,
                                                                         nullptr))
            << std::string(row.sddl, row.sddl + wcslen(row.sddl));
        std::wstring why;
        EXPECT_EQ(row.admin_only, Protected_Folder::Is_Admin_Only(descriptor, why))
            << std::string(row.sddl, row.sddl + wcslen(row.sddl));
        EXPECT_EQ(row.admin_only, why.empty());
        LocalFree(descriptor);
    }
    // built by hand where Wine's SDDL reader falls short: no list at all (everyone may do
    // anything), and an entry of a kind not weighed here
    BYTE administrators[SECURITY_MAX_SID_SIZE], users[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
    size = sizeof(users);
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinUsersSid, nullptr, users, &size));
    for (bool object_entry : {false, true}) {
        SECURITY_DESCRIPTOR descriptor;
        ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
        ASSERT_TRUE(SetSecurityDescriptorOwner(&descriptor, administrators, FALSE));
        alignas(DWORD) BYTE list[512];
        PACL acl = reinterpret_cast<PACL>(list);
        ASSERT_TRUE(InitializeAcl(acl, sizeof(list), ACL_REVISION_DS));
        if (object_entry) {
            // An object entry for the users: header, mask, flags (an object type follows),
            // the type, the users' SID. Read as a plain entry, its flags and type would
            // look like the Administrators' SID.
            const BYTE as_administrators[16] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 32, 2, 0, 0};
            alignas(DWORD) BYTE entry[sizeof(ACE_HEADER) + 2 * sizeof(DWORD) + 16 + SECURITY_MAX_SID_SIZE] = {};
            DWORD sid_length = GetLengthSid(users);
            auto *header = reinterpret_cast<ACE_HEADER *>(entry);
            header->AceType = ACCESS_ALLOWED_OBJECT_ACE_TYPE;
            header->AceSize = static_cast<WORD>(sizeof(ACE_HEADER) + sizeof(DWORD) + 16 + 4 + sid_length);
            DWORD mask = FILE_ALL_ACCESS;
            memcpy(entry + sizeof(ACE_HEADER), &mask, sizeof(mask));
            memcpy(entry + sizeof(ACE_HEADER) + sizeof(DWORD), as_administrators, 16);
            memcpy(entry + sizeof(ACE_HEADER) + sizeof(DWORD) + 16 + 4, users, sid_length);
            ASSERT_TRUE(AddAce(acl, ACL_REVISION_DS, MAXDWORD, entry, header->AceSize));
        }
        ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, object_entry ? acl : nullptr, FALSE));
        ASSERT_TRUE(SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED));
        std::wstring why;
        EXPECT_FALSE(Protected_Folder::Is_Admin_Only(&descriptor, why)) << object_entry;
        EXPECT_FALSE(why.empty());
    }
}

TEST_F(Backups, BackupFoldersAreMadeAdminOnlyAndABackupRefusesAnyOther)
{
    // the access lists as Windows keeps them
    engine->Set_Protected_Folder(&folders);
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    // the Backups folder and the backup's own, each with the admin-only descriptor
    ASSERT_EQ(2u, folders.asked.size());
    for (const std::wstring &sddl : folders.asked)
        EXPECT_EQ(std::wstring(Protected_Folder::Admin_Only_Sddl), sddl);
    std::wstring why;
    EXPECT_TRUE(folders.Check(folder.c_str(), why)) << std::string(why.begin(), why.end());

    // a folder users can write: not written into, not listed
    const wchar_t *const refused[] = {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;BU)",
                                      L"O:BUD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)",
                                      L"O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"};
    for (const wchar_t *sddl : refused) {
        folders.Set_Descriptor(folder.c_str(), sddl);
        log.Clear();
        std::set<std::wstring> entries = Entry_Names();
        ASSERT_TRUE(engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CURRENT_CONFIG));
        ASSERT_TRUE(log.Wait_For_End());
        ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_BACKUP));
        EXPECT_EQ(JOB_STEP_FOLDER_REFUSED, Job_Step(log.Of(WM_ENGINE_JOB_ABORTED).back().lparam));
        EXPECT_FALSE(TestPaths::Exists(std::wstring(folder.c_str()) + L"\\HKEY_CURRENT_CONFIG.reg"));
        EXPECT_EQ(entries, Entry_Names());
        ASSERT_TRUE(engine->Wait_Idle(10000));
    }
    // one the user made, whatever Wine shows of it: not the program's
    std::wstring made = Backup_Folder(L"made-by-the-user");
    ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
    log.Clear();
    ASSERT_TRUE(engine->Start_Backup(AString(made.c_str()), date, 2, 2, HIVE_BIT_CURRENT_CONFIG));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_BACKUP));
    EXPECT_FALSE(TestPaths::Exists(made + L"\\HKEY_CURRENT_CONFIG.reg"));
}

TEST_F(Backups, ARestoreOfAChangedBackupImportsNothingAndSaysSo)
{
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Config_Key, L"Kept", L"before the backup"));
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, Planted_Machine_Key.c_str());
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    ASSERT_TRUE(engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_LOCAL_MACHINE | HIVE_BIT_CURRENT_CONFIG));
    ASSERT_TRUE(log.Wait_For_End(300000));
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
    ASSERT_TRUE(engine->Wait_Idle(10000));
    const std::wstring where = folder.c_str();
    const std::wstring entry = Hyphens(Entry_Of(where));
    ASSERT_NE(L"", entry);
    EXPECT_TRUE(engine->Resolve_Backup(AString(entry.c_str())).Verifiable());

    // someone adds a key to the machine's file, and a hive file the backup never wrote
    ASSERT_TRUE(Append(where + L"\\HKEY_LOCAL_MACHINE.reg",
                       Utf16(L"\r\n[HKEY_LOCAL_MACHINE\\" + Planted_Machine_Key + L"]\r\n\"Planted\"=\"yes\"\r\n")));
    ASSERT_TRUE(TestPaths::Write_File(where + L"\\HKEY_USERS.reg",
                                      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\HkEngineBackupPlanted]\r\n"
                                      "\"Planted\"=\"users\"\r\n\r\n"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Config_Key, L"Kept", L"changed"));
    const int masks[] = {HIVE_BIT_LOCAL_MACHINE | HIVE_BIT_CURRENT_CONFIG, HIVE_BIT_USERS | HIVE_BIT_CURRENT_CONFIG};
    for (int mask : masks) {
        for (bool confirmed : {false, true}) {
            log.Clear();
            ASSERT_TRUE(engine->Start_Restore(AString(entry.c_str()), mask, nullptr, confirmed)) << mask;
            ASSERT_TRUE(log.Wait_For_End()) << mask;
            ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_RESTORE)) << mask;
            LPARAM end = log.Of(WM_ENGINE_JOB_ABORTED).back().lparam;
            EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end));
            EXPECT_EQ(JOB_STEP_RESTORE_CHANGED, Job_Step(end)) << mask;
            // nothing at all, the untouched file neither
            EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, Planted_Machine_Key)) << mask;
            EXPECT_EQ(L"changed", Config_Value()) << mask;
            EXPECT_EQ(0u, log.Count(WM_ENGINE_ANIMATION_STATE, HIVE_BIT_CURRENT_CONFIG)) << mask;
            ASSERT_TRUE(engine->Wait_Idle(10000));
        }
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, Planted_Machine_Key.c_str());

    // the untouched file alone still restores, from a folder that is still the program's
    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(AString(entry.c_str()), HIVE_BIT_CURRENT_CONFIG));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    EXPECT_EQ(L"before the backup", Config_Value());
    ASSERT_TRUE(engine->Wait_Idle(10000));
    // but not once users could write its folder
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Config_Key, L"Kept", L"changed"));
    engine->Set_Protected_Folder(&folders);
    folders.Set_Descriptor(where, L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;BU)");
    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(AString(entry.c_str()), HIVE_BIT_CURRENT_CONFIG));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_RESTORE));
    EXPECT_EQ(JOB_STEP_FOLDER_REFUSED, Job_Step(log.Of(WM_ENGINE_JOB_ABORTED).back().lparam));
    EXPECT_EQ(L"changed", Config_Value());
}

TEST_F(Backups, ABackupWithoutARecordOfItsFilesRestoresOnlyWhenItWasThereBeforeRecordsAndTheUserConfirmed)
{
    // as an earlier version left it: files, an entry, no record
    std::wstring folder = Plant_Folder(L"earlier-version", {});
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\HKEY_CURRENT_CONFIG.reg",
                                      "REGEDIT4\r\n\r\n[HKEY_CURRENT_CONFIG\\Software\\HkEngineBackupTest]\r\n"
                                      "\"Kept\"=\"from the earlier version\"\r\n\r\n"));
    Plant_Entry(L"09.09.2032,09:00", folder, 1, 0x00020002);
    // the first start of this version lists it; one planted later is never listed
    List_As_Earlier();
    std::wstring planted_later = Plant_Folder(L"planted-later", {});
    ASSERT_TRUE(TestPaths::Write_File(planted_later + L"\\HKEY_CURRENT_CONFIG.reg",
                                      "REGEDIT4\r\n\r\n[HKEY_CURRENT_CONFIG\\Software\\HkEngineBackupTest]\r\n"
                                      "\"Kept\"=\"planted\"\r\n\r\n"));
    Plant_Entry(L"10.10.2032,10:00", planted_later, 1, 0x00020002);
    engine->Note_Earlier_Backups();
    EXPECT_FALSE(engine->Resolve_Backup(AString(L"09.09.2032,09-00")).Verifiable());
    EXPECT_TRUE(engine->Resolve_Backup(AString(L"09.09.2032,09-00")).Earlier());
    EXPECT_FALSE(engine->Resolve_Backup(AString(L"10.10.2032,10-00")).Verifiable());
    EXPECT_FALSE(engine->Resolve_Backup(AString(L"10.10.2032,10-00")).Earlier());
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Config_Key, L"Kept", L"changed"));
    struct Row {
        const wchar_t *entry;
        bool confirmed;
        UINT end_message;
        int step;
        const wchar_t *value;
    } rows[] = {{L"10.10.2032,10-00", false, WM_ENGINE_JOB_ABORTED, JOB_STEP_RESTORE_UNKNOWN, L"changed"},
                {L"10.10.2032,10-00", true, WM_ENGINE_JOB_ABORTED, JOB_STEP_RESTORE_UNKNOWN, L"changed"},
                {L"09.09.2032,09-00", false, WM_ENGINE_JOB_ABORTED, JOB_STEP_RESTORE_UNVERIFIED, L"changed"},
                {L"09.09.2032,09-00", true, WM_ENGINE_JOB_DONE, JOB_STEP_NONE, L"from the earlier version"}};
    for (const Row &row : rows) {
        log.Clear();
        ASSERT_TRUE(engine->Start_Restore(AString(row.entry), HIVE_BIT_CURRENT_CONFIG, nullptr, row.confirmed));
        ASSERT_TRUE(log.Wait_For_End());
        ASSERT_EQ(1u, log.Count(row.end_message, ENGINE_OP_RESTORE)) << row.confirmed;
        if (row.end_message == WM_ENGINE_JOB_ABORTED)
            EXPECT_EQ(row.step, Job_Step(log.Of(WM_ENGINE_JOB_ABORTED).back().lparam)) << row.confirmed;
        EXPECT_EQ(row.value, Config_Value()) << row.confirmed;
        ASSERT_TRUE(engine->Wait_Idle(10000));
    }
}

// The system's own guard: on Windows a folder a user made is refused by its access list;
// under Wine, which keeps none, the checks that need no list decide: a plain folder passes,
// a link, a folder reached through one or a file never does.
TEST(Protected_Folder_Platform, TheSystemsGuardAsksTheAccessListOnlyWhereThePlatformKeepsOne)
{
    const std::wstring links = TestPaths::Executable_Folder() + L"\\backup_links";
    Protected_Folder &system = Protected_Folder::System();
    std::wstring why;
    EXPECT_EQ(Platform_Host::Is_Wine(), system.Check(links + L"\\victim", why)) << std::string(why.begin(), why.end());
    for (const wchar_t *refused : {L"\\through", L"\\victim\\keep.txt", L"\\file_link.reg", L"\\missing"}) {
        why.clear();
        EXPECT_FALSE(system.Check(links + refused, why)) << refused;
        EXPECT_FALSE(why.empty()) << refused;
    }
}

namespace {
// The key's values as text, the value name to its data; empty when the key is not there.
std::map<std::wstring, std::wstring> Texts_Of(HKEY root, const std::wstring &path)
{
    std::map<std::wstring, std::wstring> texts;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return texts;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256], data[256] = {};
        DWORD length = 256, size = sizeof(data) - sizeof(wchar_t);
        if (RegEnumValueW(key, index, name, &length, nullptr, nullptr, reinterpret_cast<BYTE *>(data), &size) !=
            ERROR_SUCCESS)
            break;
        texts[name] = data;
    }
    RegCloseKey(key);
    return texts;
}
}

TEST_F(Backups, ClassesAnEarlierVersionSavedThroughTheViewNeverGoBackMachineWide)
{
    const std::wstring user = L"Software\\Classes\\HkLegacy.User", gone = L"Software\\Classes\\HkLegacy.Gone",
                       machine = L"SOFTWARE\\Classes\\HkLegacy.Machine";
    const std::wstring machine_of[] = {L"SOFTWARE\\Classes\\HkLegacy.User", L"SOFTWARE\\Classes\\HkLegacy.Gone"};
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, user, L"Kept", L"changed"));
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, machine, L"Kept", L"the machine's"));
    // an automatic backup of an earlier version, the user's classes named through the view
    ADate_Time date;
    AString made, name;
    engine->Create_Backup_Folder(date, made, name);
    const std::wstring folder = made.c_str();
    const std::wstring text =
        L"Windows Registry Editor Version 5.00\r\n\r\n"
        L"[HKEY_CLASSES_ROOT\\HkLegacy.User]\r\n\"Kept\"=\"the user's\"\r\n"
        L"\"Looks\"=\"[HKEY_CLASSES_ROOT\\\\HkLegacy.Fake]\"\r\n\r\n"
        L"[HKEY_CLASSES_ROOT\\HkLegacy.Gone]\r\n@=\"gone\"\r\n\r\n"
        L"[HKEY_CLASSES_ROOT\\HkLegacy.Gone\\shell\\open\\command]\r\n@=\"C:\\\\users\\\\x\\\\run.exe\"\r\n\r\n"
        L"[HKEY_CLASSES_ROOT\\HkLegacy.Machine]\r\n\"Kept\"=\"from the file\"\r\n\r\n"
        L"[HKEY_CLASSES_ROOT\\HkLegacy.Machine\\shell]\r\n@=\"from the file\"\r\n\r\n"
        L"[HKEY_CURRENT_CONFIG\\Software\\HkEngineBackupTest]\r\n\"Kept\"=\"from the file\"\r\n\r\n";
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\Automatic.reg", "\xFF\xFE" + Utf16(text)));
    HANDLE file = Protected_Folder::Open_Held_File(folder + L"\\Automatic.reg");
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    File_Digest::Digest digest{};
    ASSERT_TRUE(File_Digest::Sha256(file, digest));
    CloseHandle(file);
    ASSERT_TRUE(ABackup_Digests::Record(folder, {{L"Automatic.reg", digest}}));
    Plant_Entry(L"11.11.2032,11:00", folder, date.Get_Value(), 0x00030002);

    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(AString(L"11.11.2032,11-00"), HIVE_BIT_AUTOMATIC));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    // the sections the machine's copy alone holds were left out, and that is said
    EXPECT_EQ(JOB_OUTCOME_WARNINGS, Job_Outcome(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    EXPECT_EQ(JOB_STEP_RESTORE_CLASSES, Job_Step(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    // the user's key in the user's classes, with what looked like a header kept as its data
    std::map<std::wstring, std::wstring> user_values = Texts_Of(HKEY_CURRENT_USER, user);
    EXPECT_EQ(L"the user's", user_values[L"Kept"]);
    EXPECT_EQ(L"[HKEY_CLASSES_ROOT\\HkLegacy.Fake]", user_values[L"Looks"]);
    // a key in neither copy goes to the user's classes too
    EXPECT_EQ(L"gone", Texts_Of(HKEY_CURRENT_USER, gone)[L""]);
    EXPECT_EQ(L"C:\\users\\x\\run.exe", Texts_Of(HKEY_CURRENT_USER, gone + L"\\shell\\open\\command")[L""]);
    // the machine's own class stays as it is, and nothing of the user's becomes the machine's
    EXPECT_EQ(L"the machine's", Texts_Of(HKEY_LOCAL_MACHINE, machine)[L"Kept"]);
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, machine + L"\\shell"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"Software\\Classes\\HkLegacy.Machine"));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CLASSES_ROOT, L"HkLegacy.Fake"));
    for (const std::wstring &path : machine_of)
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, path)) << std::string(path.begin(), path.end());
    // the rest of the file as it stands
    EXPECT_EQ(L"from the file", Config_Value());
    for (const std::wstring &path : machine_of)
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (machine + L"\\shell").c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, gone.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\HkLegacy.Machine");
    RegDeleteTreeW(HKEY_CURRENT_CONFIG, Config_Key.c_str());
}

TEST_F(Backups, TheClassesFileOfAFullBackupHoldsTheMachinesClassesNotTheView)
{
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\HkFullBackup.Machine", L"Kept", L"machine"));
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    ASSERT_TRUE(engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CLASSES_ROOT));
    ASSERT_TRUE(log.Wait_For_End(300000));
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
    std::string bytes = TestPaths::Read_File(std::wstring(folder.c_str()) + L"\\HKEY_CLASSES_ROOT.reg");
    std::wstring saved;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        saved.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    EXPECT_NE(std::wstring::npos, saved.find(L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\HkFullBackup.Machine]"));
    EXPECT_EQ(std::wstring::npos, saved.find(L"[HKEY_CLASSES_ROOT"));
}

TEST(Protected_Folder_Links, NoFolderOrFileIsTakenThroughALink)
{
    const std::wstring links = TestPaths::Executable_Folder() + L"\\backup_links";
    Stand_In_Protected_Folder folders;
    // as if both were the program's own: only the link is refused
    folders.Set_Descriptor(links + L"\\victim", Protected_Folder::Admin_Only_Sddl);
    folders.Set_Descriptor(links + L"\\through", Protected_Folder::Admin_Only_Sddl);
    std::wstring why;
    EXPECT_TRUE(folders.Check(links + L"\\victim", why)) << std::string(why.begin(), why.end());
    EXPECT_FALSE(folders.Check(links + L"\\through", why));
    EXPECT_EQ(INVALID_HANDLE_VALUE, Protected_Folder::Open_Held_Folder(links + L"\\through"));

    HANDLE plain = Protected_Folder::Open_Held_File(links + L"\\victim\\keep.txt");
    EXPECT_NE(INVALID_HANDLE_VALUE, plain);
    if (plain != INVALID_HANDLE_VALUE)
        CloseHandle(plain);
    for (const wchar_t *linked : {L"\\file_link.reg", L"\\through\\keep.txt"})
        EXPECT_EQ(INVALID_HANDLE_VALUE, Protected_Folder::Open_Held_File(links + linked));

    // an export file never replaces what a link leads to
    ARegistry registry(nullptr);
    EXPECT_THROW(registry.Create_Reg_File((links + L"\\file_link.reg").c_str()), AException);
    EXPECT_EQ("keep", TestPaths::Read_File(links + L"\\victim\\keep.txt"));
}

// The earlier backups are each user's own, kept under the SID of the program's user: a second
// user's list counts for nobody else, and this user's list is never taken from another's.
TEST_F(Backups, EarlierBackupsAreListedForEachUser)
{
    wchar_t *sid_text = nullptr;
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE buffer[256] = {};
    DWORD size = sizeof(buffer);
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, size, &size));
    CloseHandle(token);
    ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &sid_text));
    const std::wstring sid = sid_text;
    LocalFree(sid_text);
    const std::wstring key = ABackup_Digests::Earlier_Key_Path();
    ASSERT_GT(key.size(), sid.size());
    EXPECT_EQ(L"\\" + sid, key.substr(key.size() - sid.size() - 1));

    const std::wstring own = Plant_Folder(L"own-earlier", {L"HKEY_CURRENT_CONFIG.reg"});
    Plant_Entry(L"11.11.2031,11:00", own, 1, 0x00020002);
    List_As_Earlier();
    EXPECT_TRUE(engine->Resolve_Backup(AString(L"11.11.2031,11-00")).Earlier());

    // the same list as another user's: it counts for that user alone
    const std::wstring other = key.substr(0, key.size() - sid.size()) + L"S-1-5-21-1-2-3-1001";
    HKEY mine = nullptr, theirs = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &mine));
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, other.c_str(), 0, nullptr, 0,
                                             KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &theirs, nullptr));
    for (DWORD index = 0;; ++index) {
        wchar_t name[256], data[MAX_PATH + 1] = {};
        DWORD length = 256, data_size = sizeof(data) - sizeof(wchar_t);
        if (RegEnumValueW(mine, index, name, &length, nullptr, nullptr, reinterpret_cast<BYTE *>(data), &data_size) !=
            ERROR_SUCCESS)
            break;
        RegSetValueExW(theirs, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(data), data_size);
    }
    RegCloseKey(mine);
    RegCloseKey(theirs);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_64KEY, 0);
    const bool passes_for_another = engine->Resolve_Backup(AString(L"11.11.2031,11-00")).Earlier();
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, other.c_str(), KEY_WOW64_64KEY, 0);
    EXPECT_FALSE(passes_for_another) << "another user's list counted";
}

namespace {
// A backup of one file of the given text, listed under the entry with the record of its
// digest, as the program writes one.
std::wstring Recorded_Backup(AsCore &engine, const std::wstring &backups_key, const std::wstring &entry,
                             const wchar_t *file_name, const std::wstring &text, Planted_Registry &planted)
{
    ADate_Time date;
    AString made, name;
    engine.Create_Backup_Folder(date, made, name);
    const std::wstring folder = made.c_str();
    EXPECT_TRUE(TestPaths::Write_File(folder + L"\\" + file_name, "\xFF\xFE" + Utf16(text)));
    HANDLE file = Protected_Folder::Open_Held_File(folder + L"\\" + file_name);
    EXPECT_NE(INVALID_HANDLE_VALUE, file);
    File_Digest::Digest digest{};
    EXPECT_TRUE(File_Digest::Sha256(file, digest));
    CloseHandle(file);
    EXPECT_TRUE(ABackup_Digests::Record(folder, {{file_name, digest}}));
    EXPECT_TRUE(Planted_Backup::Entry(planted, backups_key + L"\\" + entry, date.Get_Value(), 0x00020002, folder));
    return folder;
}
}

// A link planted since the backup, below the restored key: its section is left out, the
// line that cannot be read too, the rest goes back, and the end says how much was left out.
TEST_F(Backups, ARestoreLeavesOutWhatALinkPlantedSinceTheBackupLeadsToAndSaysHowMuch)
{
    const std::wstring target = L"Software\\HkEngineLinkTarget";
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, target, L"mine", L"untouched"));
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Config_Key));
    ASSERT_TRUE(Registry_Link::Plant(Config_Key + L"\\link", target));
    const std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n"
                              L"[HKEY_CURRENT_USER\\Software\\HkEngineBackupTest\\link\\Run]\r\n\"planted\"=\"1\"\r\n\r\n"
                              L"[HKEY_CURRENT_USER\\Software\\HkEngineBackupTest]\r\n\"Restored\"=\"user\"\r\n"
                              L"\"bad\"=dword:zz\r\n\r\n";
    Recorded_Backup(*engine, Backups_Key(), L"12.12.2032,12:00", L"HKEY_CURRENT_USER.reg", text, planted);
    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(AString(L"12.12.2032,12-00"), HIVE_BIT_CURRENT_USER));
    ASSERT_TRUE(log.Wait_For_End());
    Registry_Link::Remove(Config_Key + L"\\link");
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    EXPECT_EQ(JOB_OUTCOME_WARNINGS, Job_Outcome(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    EXPECT_EQ(JOB_STEP_RESTORE_IMPORT, Job_Step(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    EXPECT_EQ(2, engine->Get_Restore_Left_Out());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, target + L"\\Run"));
    EXPECT_EQ(L"user", Texts_Of(HKEY_CURRENT_USER, Config_Key)[L"Restored"]);
    // it ran to its end: nothing is left to offer at the next start
    AString recorded;
    int mask = 0;
    EXPECT_FALSE(engine->Read_Interrupted_Restore(recorded, mask));
}

// A NUL in a name, as a zeroed block of a UTF-16 file leaves them: each such line is left out
// and told, never cut at the NUL, so no key or value the file does not name is deleted or written.
TEST_F(Backups, ARestoreNeverCutsANameAtANul)
{
    using namespace std::string_literals;
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Config_Key));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Config_Key + L"\\Wide", L"mine", L"kept"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Config_Key, L"Deb", L"kept"));
    const std::wstring key = L"HKEY_CURRENT_USER\\" + Config_Key;
    const std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n[-" + key + L"\\Wide\0\\Target]\r\n\r\n"s +
                              L"[" + key + L"\\Wide\0\\Other]\r\n\"planted\"=\"1\"\r\n\r\n"s + L"[" + key +
                              L"]\r\n\"Deb\0ugger\"=-\r\n\"Restored\"=\"user\"\r\n"s;
    Recorded_Backup(*engine, Backups_Key(), L"12.12.2032,12:00", L"HKEY_CURRENT_USER.reg", text, planted);
    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(AString(L"12.12.2032,12-00"), HIVE_BIT_CURRENT_USER));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    EXPECT_EQ(JOB_OUTCOME_WARNINGS, Job_Outcome(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    EXPECT_EQ(3, engine->Get_Restore_Left_Out());
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"mine", L"kept"}}), Texts_Of(HKEY_CURRENT_USER, Config_Key + L"\\Wide"));
    EXPECT_EQ(L"kept", Texts_Of(HKEY_CURRENT_USER, Config_Key)[L"Deb"]);
    EXPECT_EQ(L"user", Texts_Of(HKEY_CURRENT_USER, Config_Key)[L"Restored"]);
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Config_Key + L"\\Wide\\Other"));
}

namespace {
LONG WINAPI Failing_Flush(HKEY)
{
    return ERROR_WRITE_FAULT;
}
// the roots' own hives put on the disk, any other hive (the user's classes) not
LONG WINAPI Roots_Only_Flush(HKEY key)
{
    return Registry_Key::Is_Predefined(key) ? RegFlushKey(key) : ERROR_WRITE_FAULT;
}

// Keys a test expects the restore never to make, removed however the test ends.
struct Removed_After {
    std::vector<std::pair<HKEY, std::wstring>> keys;
    ~Removed_After()
    {
        Reg_File_Importer::Set_Flusher(nullptr);
        for (const auto &key : keys)
            RegDeleteTreeW(key.first, key.second.c_str());
        for (const auto &key : keys)
            RegDeleteKeyW(key.first, key.second.c_str());
    }
};
}

// "Restore Under Way" goes only once every hive the restore wrote is on the disk, the user's
// classes (a hive of their own behind the system's link, on Windows) included: a flush that
// fails keeps it for the next start, and the restore is told failed.
TEST_F(Backups, ARestoreWhoseHivesAreNotOnTheDiskStaysRecordedAndIsToldFailed)
{
    const std::wstring user_class = L"Software\\Classes\\HkEngineFlushClass";
    // the user's classes as Windows always has them (a Wine prefix may lack the key)
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, L"Software\\Classes"));
    Removed_After removed{{{HKEY_CURRENT_USER, user_class}, {HKEY_CURRENT_USER, Config_Key}}};
    const std::wstring plain = L"Windows Registry Editor Version 5.00\r\n\r\n"
                               L"[HKEY_CURRENT_USER\\Software\\HkEngineBackupTest]\r\n\"Restored\"=\"user\"\r\n\r\n";
    const std::wstring with_class = plain + L"[HKEY_CURRENT_USER\\" + user_class + L"]\r\n@=\"the user's\"\r\n\r\n";
    struct Row {
        const char *what;
        const std::wstring &text;
        Reg_File_Importer::Flusher flusher;
        bool stays;
    };
    const Row rows[] = {
        {"every flush fails", plain, &Failing_Flush, true},
        {"the user's classes are not flushed", with_class, &Roots_Only_Flush, true},
        {"no classes written, the roots flushed", plain, &Roots_Only_Flush, false},
        {"every hive flushed", with_class, nullptr, false},
    };
    int number = 0;
    for (const Row &row : rows) {
        const std::wstring entry = L"12.12.2032,14:0" + std::to_wstring(number++);
        Recorded_Backup(*engine, Backups_Key(), entry, L"HKEY_CURRENT_USER.reg", row.text, planted);
        Reg_File_Importer::Set_Flusher(row.flusher);
        log.Clear();
        ASSERT_TRUE(engine->Start_Restore(AString(Hyphens(entry).c_str()), HIVE_BIT_CURRENT_USER)) << row.what;
        ASSERT_TRUE(log.Wait_For_End()) << row.what;
        ASSERT_TRUE(engine->Wait_Idle(10000));
        Reg_File_Importer::Set_Flusher(nullptr);
        const UINT end_message = row.stays ? WM_ENGINE_JOB_ABORTED : WM_ENGINE_JOB_DONE;
        ASSERT_EQ(1u, log.Count(end_message, ENGINE_OP_RESTORE)) << row.what;
        const LPARAM end = log.Of(end_message).back().lparam;
        EXPECT_EQ(row.stays ? JOB_OUTCOME_FAILED : JOB_OUTCOME_DONE, Job_Outcome(end)) << row.what;
        if (row.stays)
            EXPECT_EQ(JOB_STEP_RESTORE_IMPORT, Job_Step(end)) << row.what;
        EXPECT_EQ(L"user", Texts_Of(HKEY_CURRENT_USER, Config_Key)[L"Restored"]) << row.what;
        AString recorded;
        int mask = 0;
        EXPECT_EQ(row.stays, engine->Read_Interrupted_Restore(recorded, mask)) << row.what;
        if (row.stays)
            EXPECT_EQ(entry, std::wstring(recorded.c_str())) << row.what;
        engine->Forget_Interrupted_Restore();
    }
}

// The user's file restored as the user's hive writes nothing into another hive, whatever it
// holds; the sections left out are counted and told, for a backup with a record of its
// files and for an earlier version's the user confirmed.
TEST_F(Backups, TheUsersFileRestoresOnlyIntoTheUsersHive)
{
    const std::wstring machine = L"SOFTWARE\\HkEngineOtherHive";
    Removed_After removed{{{HKEY_LOCAL_MACHINE, machine},
                           {HKEY_USERS, L".DEFAULT\\Software\\HkEngineOtherHive"},
                           {HKEY_CURRENT_USER, Config_Key}}};
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, machine + L"\\Kept", L"v", L"the machine's"));
    const std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n"
                              L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\HkEngineOtherHive\\Run]\r\n\"planted\"=\"1\"\r\n\r\n"
                              L"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\HkEngineOtherHive\\Kept]\r\n\r\n"
                              L"[HKEY_USERS\\.DEFAULT\\Software\\HkEngineOtherHive]\r\n\"planted\"=\"1\"\r\n\r\n"
                              L"[HKEY_CURRENT_USER\\Software\\HkEngineBackupTest]\r\n\"Restored\"=\"user\"\r\n\r\n";
    Recorded_Backup(*engine, Backups_Key(), L"12.12.2032,15:00", L"HKEY_CURRENT_USER.reg", text, planted);
    const std::wstring earlier = Plant_Folder(L"earlier-other-hive", {});
    ASSERT_TRUE(TestPaths::Write_File(earlier + L"\\HKEY_CURRENT_USER.reg", "\xFF\xFE" + Utf16(text)));
    Plant_Entry(L"12.12.2032,15:01", earlier, 1, 0x00020002);
    List_As_Earlier();
    engine->Note_Earlier_Backups();
    for (const wchar_t *entry : {L"12.12.2032,15-00", L"12.12.2032,15-01"}) {
        RegDeleteTreeW(HKEY_CURRENT_USER, Config_Key.c_str());
        log.Clear();
        ASSERT_TRUE(engine->Start_Restore(AString(entry), HIVE_BIT_CURRENT_USER, nullptr, true));
        ASSERT_TRUE(log.Wait_For_End());
        ASSERT_TRUE(engine->Wait_Idle(10000));
        ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
        const LPARAM end = log.Of(WM_ENGINE_JOB_DONE).back().lparam;
        EXPECT_EQ(JOB_OUTCOME_WARNINGS, Job_Outcome(end));
        EXPECT_EQ(JOB_STEP_RESTORE_IMPORT, Job_Step(end));
        EXPECT_EQ(3, engine->Get_Restore_Left_Out());
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, machine + L"\\Run"));
        EXPECT_EQ(L"the machine's", Texts_Of(HKEY_LOCAL_MACHINE, machine + L"\\Kept")[L"v"]);
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_USERS, L".DEFAULT\\Software\\HkEngineOtherHive"));
        EXPECT_EQ(L"user", Texts_Of(HKEY_CURRENT_USER, Config_Key)[L"Restored"]);
    }
}

// The user's classes made a link into the machine's hive, where only the system's link into
// the user's own classes hive may stand: the user's file restores nothing through it, neither
// a key below it nor a deletion; both are counted as links met and the rest goes back.
TEST_F(Backups, TheUsersFileRestoresNothingThroughALinkPlantedAtTheUsersClasses)
{
    const std::wstring victim = L"SOFTWARE\\HkEngineClassesVictim";
    Removed_After removed{{{HKEY_LOCAL_MACHINE, victim}, {HKEY_CURRENT_USER, Config_Key}}};
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, victim + L"\\Keep", L"v", L"the machine's"));
    const std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n"
                              L"[HKEY_CURRENT_USER\\Software\\Classes\\HkEngineClass]\r\n\"FromUserHive\"=\"written\"\r\n\r\n"
                              L"[-HKEY_CURRENT_USER\\Software\\Classes\\Keep]\r\n\r\n"
                              L"[HKEY_CURRENT_USER\\Software\\HkEngineBackupTest]\r\n\"Restored\"=\"user\"\r\n\r\n";
    Recorded_Backup(*engine, Backups_Key(), L"12.12.2032,16:00", L"HKEY_CURRENT_USER.reg", text, planted);
    Registry_Link::Key_Aside aside(L"Software\\Classes");
    ASSERT_TRUE(Registry_Link::Plant_Into_Machine(L"Software\\Classes", victim));
    ASSERT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"Software\\Classes\\Keep")) << "the link does not lead";
    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(AString(L"12.12.2032,16-00"), HIVE_BIT_CURRENT_USER));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    const LPARAM end = log.Of(WM_ENGINE_JOB_DONE).back().lparam;
    EXPECT_EQ(JOB_OUTCOME_WARNINGS, Job_Outcome(end));
    EXPECT_EQ(JOB_STEP_RESTORE_IMPORT, Job_Step(end));
    EXPECT_EQ(2, engine->Get_Restore_Left_Out());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, victim + L"\\HkEngineClass"));
    EXPECT_EQ(L"the machine's", Texts_Of(HKEY_LOCAL_MACHINE, victim + L"\\Keep")[L"v"]);
    EXPECT_EQ(L"user", Texts_Of(HKEY_CURRENT_USER, Config_Key)[L"Restored"]);
    const std::wstring told = GetProgramLog()->ReadAll().c_str();
    EXPECT_NE(std::wstring::npos,
              told.find(L"a link stands on its way or in its place: HKEY_CURRENT_USER\\Software\\Classes\\Keep"));
    EXPECT_NE(std::wstring::npos, told.find(L"(links met 2, lines unread 0, refused 0, of another hive 0)"));
}

// A stop asked for while a file is imported is seen inside it: the rest of the file is not
// written, the hive is not told restored, and the restore stays recorded.
TEST_F(Backups, AStopInsideAFileLeavesItsRestUnwrittenAndTheRestoreRecorded)
{
    Removed_After removed{{{HKEY_CURRENT_USER, Config_Key}}};
    std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n";
    for (int i = 0; i < 40000; ++i)
        text += L"[HKEY_CURRENT_USER\\Software\\HkEngineBackupTest\\k" + std::to_wstring(i) + L"]\r\n\"v\"=\"x\"\r\n\r\n";
    text += L"[HKEY_CURRENT_USER\\Software\\HkEngineBackupTest]\r\n\"Last\"=\"1\"\r\n\r\n";
    Recorded_Backup(*engine, Backups_Key(), L"12.12.2032,16:00", L"HKEY_CURRENT_USER.reg", text, planted);
    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(AString(L"12.12.2032,16-00"), HIVE_BIT_CURRENT_USER));
    // stopped as soon as the file's first key is in, the engine's messages handled meanwhile
    bool stopped = false;
    const DWORD began = GetTickCount();
    while (!stopped && GetTickCount() - began < 60000) {
        if (RegistryFixture::Key_Exists(HKEY_CURRENT_USER, Config_Key + L"\\k0")) {
            engine->Stop();
            stopped = true;
        } else {
            log.Pump_For(1);
        }
    }
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_TRUE(engine->Wait_Idle(10000));
    EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_RESTORE));
    EXPECT_EQ(0u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Config_Key, L"Last"));
    AString recorded;
    int mask = 0;
    EXPECT_TRUE(engine->Read_Interrupted_Restore(recorded, mask));
    engine->Forget_Interrupted_Restore();
}

// The program ended while a file is imported: the next start finds the restore, and it was
// never told a success.
// The restore of the test below in a process of its own, which that test ends inside the
// file as a power cut or a kill would: a thread ended in the middle of its work may hold a
// lock of the process (its heap's), a whole process ended holds none. Every job-done message
// the restore sends is written down before it is handled.
TEST(Restore_Child, DISABLED_RestoresUntilEnded)
{
    wchar_t data[MAX_PATH] = {}, told[MAX_PATH] = {};
    ASSERT_NE(0u, GetEnvironmentVariableW(L"HK_RESTORE_CHILD_DATA", data, MAX_PATH));
    ASSERT_NE(0u, GetEnvironmentVariableW(L"HK_RESTORE_CHILD_TOLD", told, MAX_PATH));
    Engine_Message_Log log;
    log.on_message = [&](const Engine_Message &message) {
        if (message.message == WM_ENGINE_JOB_DONE)
            TestPaths::Write_File(told, "done");
    };
    AsCore engine(nullptr);
    engine.Set_Window(log.Window());
    engine.Set_App_Data_Folder(AString(data));
    ASSERT_TRUE(engine.Start_Restore(AString(L"12.12.2032,13-00"), HIVE_BIT_CURRENT_USER));
    log.Wait_For_End(60000);
}

TEST_F(Backups, ARestoreEndedInsideAFileIsFoundAtTheNextStartAndNeverToldASuccess)
{
    std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n"
                        L"[HKEY_CURRENT_USER\\Software\\HkEngineBackupTest]\r\n\"First\"=\"1\"\r\n\r\n";
    for (int i = 0; i < 4000; ++i)
        text += L"[HKEY_CURRENT_USER\\Software\\HkEngineBackupTest\\k" + std::to_wstring(i) + L"]\r\n\"v\"=\"x\"\r\n\r\n";
    text += L"[HKEY_CURRENT_USER\\Software\\HkEngineBackupTest]\r\n\"Last\"=\"1\"\r\n\r\n";
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, Config_Key));
    Recorded_Backup(*engine, Backups_Key(), L"12.12.2032,13:00", L"HKEY_CURRENT_USER.reg", text, planted);

    // the restore in a process of its own, ended as soon as the file's first value is in
    const std::wstring told = app_data + L"\\told.txt";
    const bool ended = Run_Child_Until(
        L"Restore_Child.DISABLED_RestoresUntilEnded", {{L"HK_RESTORE_CHILD_DATA", app_data}, {L"HK_RESTORE_CHILD_TOLD", told}},
        [&]() {
            return RegGetValueW(HKEY_CURRENT_USER, Config_Key.c_str(), L"First", RRF_RT_REG_SZ, nullptr, nullptr,
                                nullptr) == ERROR_SUCCESS;
        },
        60000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(told.c_str())) << "the restore was told ended";
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, Config_Key, L"Last"));

    delete engine;
    engine = new AsCore(nullptr);
    engine->Set_Window(log.Window());
    engine->Set_App_Data_Folder(AString(app_data.c_str()));
    AString recorded;
    int mask = 0;
    ASSERT_TRUE(engine->Read_Interrupted_Restore(recorded, mask));
    EXPECT_EQ(L"12.12.2032,13:00", std::wstring(recorded.c_str()));
    EXPECT_EQ(HIVE_BIT_CURRENT_USER, mask);
    engine->Forget_Interrupted_Restore();
    RegDeleteTreeW(HKEY_CURRENT_USER, Config_Key.c_str());
}

namespace {
// letter case ignored, as the registry keeps names
size_t Count_Of(std::wstring text, std::wstring part)
{
    for (std::wstring *each : {&text, &part})
        for (wchar_t &c : *each)
            c = static_cast<wchar_t>(towlower(c));
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A full backup's job of the given hives into a new folder, ended; the folder.
std::wstring Back_Up(AsCore &engine, Engine_Message_Log &log, int hives)
{
    ADate_Time date;
    AString folder, name;
    engine.Create_Backup_Folder(date, folder, name);
    log.Clear();
    EXPECT_TRUE(engine.Start_Backup(folder, date, 2, 2, hives));
    EXPECT_TRUE(log.Wait_For_End(600000));
    return folder.c_str();
}
} // namespace

// On Windows an administrator may not read some of the machine's keys (SAM\SAM, SECURITY)
// and the user's classes lie in a hive of their own behind the system's link
// HKCU\Software\Classes; made so here. A full backup of both hives is done and listed, holds
// the refused keys by their names alone, none of what is in them, and the user's classes;
// the page learns how many keys were refused. A class deleted comes back with the restore.
TEST_F(Backups, AFullBackupKeepsRefusedKeysByNameAndHoldsTheUsersClassesWhichRestore)
{
    const std::wstring machine_closed = L"SOFTWARE\\HkBackupClosed", user_closed = L"Software\\HkBackupClosed";
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, machine_closed, L"kept", L"HkBackupClosed to all"));
    ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, machine_closed + L"\\below", L"kept", L"HkBackupClosed to all"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, user_closed, L"kept", L"HkBackupClosed to all"));
    Registry_Link::Windows_Classes_Layout layout;
    ASSERT_TRUE(layout.Made());
    const std::wstring hive_class = Registry_Link::Windows_Classes_Layout::Hive() + L"\\HkBackupClass.Test";
    struct Class_Gone {
        std::wstring path;
        ~Class_Gone() { RegistryFixture::Delete_Tree(HKEY_USERS, path); }
    } class_gone{hive_class};
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_USERS, hive_class, nullptr, L"the user's class"));
    ASSERT_TRUE(RegistryFixture::Set_Text(HKEY_USERS, hive_class + L"\\shell\\open\\command", nullptr, L"open.exe"));
    RegistryFixture::Locked_Key machine_lock(HKEY_LOCAL_MACHINE, machine_closed, L"D:P(D;;KA;;;WD)");
    RegistryFixture::Locked_Key user_lock(HKEY_CURRENT_USER, user_closed, L"D:P(D;;KA;;;WD)");
    ASSERT_TRUE(machine_lock.locked && user_lock.locked);
    HKEY refused = nullptr;
    ASSERT_EQ(ERROR_ACCESS_DENIED, RegOpenKeyExW(HKEY_LOCAL_MACHINE, machine_closed.c_str(), 0, KEY_READ, &refused));

    const std::wstring folder = Back_Up(*engine, log, HIVE_BIT_CURRENT_USER | HIVE_BIT_LOCAL_MACHINE);
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
    EXPECT_EQ(JOB_OUTCOME_DONE, Job_Outcome(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    EXPECT_EQ(2, engine->Get_Backup_Closed_Keys());
    const std::wstring entry = Entry_Of(folder);
    ASSERT_FALSE(entry.empty()) << "the backup is not listed";
    const std::wstring machine = TestPaths::Read_Utf16_File(folder + L"\\HKEY_LOCAL_MACHINE.reg");
    const std::wstring user = TestPaths::Read_Utf16_File(folder + L"\\HKEY_CURRENT_USER.reg");
    EXPECT_EQ(1u, Count_Of(machine, L"\r\n[HKEY_LOCAL_MACHINE\\" + machine_closed + L"]\r\n\r\n"));
    EXPECT_EQ(1u, Count_Of(user, L"\r\n[HKEY_CURRENT_USER\\" + user_closed + L"]\r\n\r\n"));
    EXPECT_EQ(0u, Count_Of(machine + user, L"HkBackupClosed to all"));
    EXPECT_EQ(1u, Count_Of(user, L"\r\n[HKEY_CURRENT_USER\\Software\\Classes\\HkBackupClass.Test]\r\n"
                                 L"@=\"the user's class\"\r\n"));
    EXPECT_EQ(1u, Count_Of(user, L"\r\n[HKEY_CURRENT_USER\\Software\\Classes\\HkBackupClass.Test\\shell\\open\\command]"
                                 L"\r\n@=\"open.exe\"\r\n"));

    // the class deleted, through the link as a user would
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\HkBackupClass.Test"));
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Classes\\HkBackupClass.Test");
    ASSERT_FALSE(RegistryFixture::Key_Exists(HKEY_USERS, hive_class));
    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(AString(Hyphens(entry).c_str()), HIVE_BIT_CURRENT_USER));
    ASSERT_TRUE(log.Wait_For_End(600000));
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    // the refused key's name alone asked nothing of the registry: nothing was left out
    EXPECT_EQ(JOB_OUTCOME_DONE, Job_Outcome(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    EXPECT_EQ(0, engine->Get_Restore_Left_Out());
    std::wstring text;
    EXPECT_TRUE(RegistryFixture::Read_Text(HKEY_USERS, hive_class, nullptr, text));
    EXPECT_EQ(L"the user's class", text);
    EXPECT_TRUE(RegistryFixture::Read_Text(HKEY_USERS, hive_class + L"\\shell\\open\\command", nullptr, text));
    EXPECT_EQ(L"open.exe", text);
    EXPECT_TRUE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, L"Software\\Classes", REG_OPTION_OPEN_LINK));
}

// Anyone may give a key of theirs a REG_LINK "SymbolicLinkValue"; the registry does not follow
// it, so it is no link: the full backup holds it with all below it, and the restore brings
// it back whole.
TEST_F(Backups, AKeyThatOnlyClaimsToBeALinkIsBackedUpAndRestoredWhole)
{
    const std::wstring fake = L"Software\\HkBackupFakeLink", target = L"Software\\HkBackupFakeTarget";
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, target, L"elsewhere", L"the target's"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, fake, L"own", L"kept"));
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, fake + L"\\inner\\deeper", L"below", L"kept below"));
    const std::wstring native = Registry_Link::Native_User_Path(target);
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, fake.c_str(), L"SymbolicLinkValue", REG_LINK,
                                             native.c_str(), static_cast<DWORD>(native.size() * sizeof(wchar_t))));
    const RegistryFixture::Snapshot before = RegistryFixture::Take(HKEY_CURRENT_USER, fake);
    ASSERT_EQ(3u, before.keys.size());

    const std::wstring folder = Back_Up(*engine, log, HIVE_BIT_CURRENT_USER);
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
    const std::wstring entry = Entry_Of(folder);
    ASSERT_FALSE(entry.empty());
    const std::wstring user = TestPaths::Read_Utf16_File(folder + L"\\HKEY_CURRENT_USER.reg");
    EXPECT_EQ(1u, Count_Of(user, L"[HKEY_CURRENT_USER\\" + fake + L"\\inner\\deeper]\r\n\"below\"=\"kept below\""));

    RegistryFixture::Delete_Tree(HKEY_CURRENT_USER, fake);
    ASSERT_FALSE(RegistryFixture::Key_Exists(HKEY_CURRENT_USER, fake));
    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(AString(Hyphens(entry).c_str()), HIVE_BIT_CURRENT_USER));
    ASSERT_TRUE(log.Wait_For_End(600000));
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
    EXPECT_EQ(JOB_OUTCOME_DONE, Job_Outcome(log.Of(WM_ENGINE_JOB_DONE).back().lparam));
    EXPECT_TRUE(before == RegistryFixture::Take(HKEY_CURRENT_USER, fake));
}
