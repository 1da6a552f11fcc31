// Writes that fail (a full volume, a registry write refused) across the automatic backup,
// the hive backup and the Backups entry: each fails as a whole, lists nothing and repairs
// nothing. Then a restore ended under way, and backups a kill left unlisted.
// The full volume is a small tmpfs that the test run mounts (full_volume, tests/core/engine).

#include <gtest/gtest.h>
#include <windows.h>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "ABackup_Digests.h"
#include "ABackup_Descr.h"
#include "AKey_Descr_Font.h"
#include "ARegistry.h"
#include "AsCore.h"
#include "Backup_Fixture.h"
#include "Full_Volume.h"
#include "Planted_Backup.h"
#include "Registry_Link.h"
#include "TestPaths.h"

namespace {
const std::wstring Fonts = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::wstring Missing = L"C:\\hk_faults_missing\\gone.ttf";
const wchar_t Font_Name[] = L"HkFaultsTest (TrueType)";
const std::wstring Restored = L"Software\\HkFaultsRestore";

std::wstring Hyphens(std::wstring name)
{
    for (wchar_t &c : name) {
        if (c == L':')
            c = L'-';
    }
    return name;
}

class Faults : public Backup_Fixture {
protected:
    void SetUp() override
    {
        Backup_Fixture::SetUp();
        // the system's own folder guard, as the program has it
        engine->Set_Protected_Folder(nullptr);
    }
    void TearDown() override
    {
        if (!filler.empty())
            DeleteFileW(filler.c_str());
        Backup_Fixture::TearDown();
        if (!volume_data.empty())
            TestPaths::Remove_Tree(volume_data);
    }
    // The engine's data folder on the small volume, filled up to leave bytes free.
    void On_Full_Volume(ULONGLONG leave)
    {
        const std::wstring volume = TestPaths::Executable_Folder() + L"\\full_volume";
        ULARGE_INTEGER free_bytes{}, total{};
        ASSERT_TRUE(GetDiskFreeSpaceExW(volume.c_str(), &free_bytes, &total, nullptr));
        ASSERT_LT(total.QuadPart, 16ull * 1024 * 1024) << "the full_volume fixture mounted no small volume";
        volume_data = volume + L"\\data";
        TestPaths::Remove_Tree(volume_data);
        ASSERT_TRUE(CreateDirectoryW(volume_data.c_str(), nullptr));
        engine->Set_App_Data_Folder(AString(volume_data.c_str()));
        // the folders first, then the rest of the room goes
        ADate_Time date;
        AString folder, name;
        engine->Create_Backup_Folder(date, folder, name);
        RemoveDirectoryW(folder.c_str());
        ASSERT_TRUE(GetDiskFreeSpaceExW(volume.c_str(), &free_bytes, nullptr, nullptr));
        ASSERT_GT(free_bytes.QuadPart, leave);
        filler = volume + L"\\filler";
        HANDLE file = CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        std::vector<char> block(64 * 1024, 'f');
        ULONGLONG left = free_bytes.QuadPart - leave;
        while (left > 0) {
            DWORD size = static_cast<DWORD>(left < block.size() ? left : block.size());
            DWORD written = 0;
            if (!WriteFile(file, block.data(), size, &written, nullptr) || written == 0)
                break;
            left -= written;
        }
        CloseHandle(file);
    }
    // Every write of a Backups entry refused: a link stands in the Backups key's place.
    void On_Refused_Entry()
    {
        aside = std::make_unique<Registry_Link::Key_Aside>(Backups_Key());
        ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, L"Software\\HkFaultsVictim"));
        ASSERT_TRUE(Registry_Link::Plant(Backups_Key(), L"Software\\HkFaultsVictim"));
    }
    std::vector<std::wstring> Files_Below(const std::wstring &folder)
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                for (const std::wstring &below : Files_Below(folder + L"\\" + name))
                    names.push_back(name + L"\\" + below);
            } else {
                names.push_back(name);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

    std::wstring volume_data;
    std::wstring filler;
    std::unique_ptr<Registry_Link::Key_Aside> aside;
};
}

TEST_F(Faults, AWriteThatFailsListsNothingAndRepairsNothing)
{
    enum Road { Automatic_Backup, Hive_Backup };
    enum Fault { Full_Volume, Refused_Entry };
    struct Case {
        const char *name;
        Road road;
        Fault fault;
        int step;
        int hive_failure;
    } cases[] = {
        // told as no room, where free space helps
        {"automatic backup, full volume", Automatic_Backup, Full_Volume, JOB_STEP_BACKUP_NO_ROOM, 0},
        {"automatic backup, its entry refused", Automatic_Backup, Refused_Entry, JOB_STEP_BACKUPS_ENTRY, 0},
        // the registry editor ends with success and a cut file
        {"hive backup, full volume", Hive_Backup, Full_Volume, JOB_STEP_HIVE_EXPORT, HIVE_FAILURE_DISK_FULL},
        {"hive backup, its entry refused", Hive_Backup, Refused_Entry, JOB_STEP_BACKUPS_ENTRY, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        log.Clear();
        // the font record's backup holds the whole Fonts key: made large enough to run out of room
        ASSERT_TRUE(planted.Text(HKEY_LOCAL_MACHINE, Fonts, Font_Name, Missing));
        ASSERT_TRUE(planted.Key(HKEY_LOCAL_MACHINE, Fonts + L"\\HkFaultsBulk"));
        std::vector<BYTE> bulk(96 * 1024, 0x5a);
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, (Fonts + L"\\HkFaultsBulk").c_str(), L"bulk",
                                                 REG_BINARY, bulk.data(), static_cast<DWORD>(bulk.size())));
        // what is listed before the fault is set up: a link in the Backups key's place hides it
        const std::set<std::wstring> digests = Digest_Names();
        const std::set<std::wstring> entries = Entry_Names();
        if (c.fault == Full_Volume)
            On_Full_Volume(16 * 1024);
        else
            On_Refused_Entry();

        std::unique_ptr<AKey_Descr> record;
        if (c.road == Automatic_Backup) {
            record.reset(new AKey_Descr_Font(HKEY_LOCAL_MACHINE, AString(Fonts.c_str()), Font_Name,
                                             AString(Missing.c_str()), REG_SZ, 0));
            AList<AKey_Descr *> *list = new AList<AKey_Descr *>(4);
            list->Append(record.get());
            ASSERT_TRUE(engine->Start_Clean(list));
        } else {
            ADate_Time date;
            AString folder, name;
            engine->Create_Backup_Folder(date, folder, name);
            ASSERT_TRUE(engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CURRENT_USER));
        }
        ASSERT_TRUE(log.Wait_For_End());
        aside.reset();
        ASSERT_EQ(1u, log.Of(WM_ENGINE_JOB_ABORTED).size());
        const LPARAM end = log.Of(WM_ENGINE_JOB_ABORTED).back().lparam;
        EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end));
        EXPECT_EQ(c.step, Job_Step(end));
        EXPECT_EQ(0u, log.Of(WM_ENGINE_ITEM_REMOVED).size());
        EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE, Fonts.c_str(), Font_Name, RRF_RT_ANY, nullptr,
                                              nullptr, nullptr))
            << "repaired without a listed backup";
        if (c.road == Hive_Backup)
            EXPECT_EQ(c.hive_failure, engine->Get_Hive_Failure(HIVE_BIT_CURRENT_USER));
        // nothing listed, nothing recorded, no part of a backup left
        EXPECT_EQ(entries, Entry_Names());
        EXPECT_EQ(digests, Digest_Names());
        EXPECT_TRUE(Files_Below(engine->Get_Backups_Folder().c_str()).empty());
        AList<ABackup_Descr *> listed(4);
        engine->Load_Backups(listed);
        for (int i = 0; i < listed.count; ++i) {
            EXPECT_NE(0, _wcsnicmp(listed.items[i]->Get_Path().c_str(), engine->Get_Data_Folder().c_str(),
                                   engine->Get_Data_Folder().length));
            delete listed.items[i];
        }
        listed.Clear();
    }
}

TEST_F(Faults, AWholeHiveBackupOnTheSmallVolumeIsListed)
{
    // the same volume with room: the check passes a whole export
    On_Full_Volume(512 * 1024);
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    ASSERT_TRUE(engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CURRENT_USER));
    ASSERT_TRUE(log.Wait_For_End());
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
    EXPECT_EQ(HIVE_FAILURE_NONE, engine->Get_Hive_Failure(HIVE_BIT_CURRENT_USER));
    EXPECT_FALSE(Entry_Of(folder.c_str()).empty());
}

// The volume runs full for one write and has room again right after (another program freed
// space): the hive's file has a gap, and the backup is neither listed nor kept.
TEST_F(Faults, AHiveBackupWhoseVolumeFillsAndFreesAgainIsNeverListed)
{
    std::vector<BYTE> bulk(512 * 1024, 0x5a);
    ASSERT_TRUE(planted.Key(HKEY_CURRENT_USER, L"Software\\HkFaultsBulk"));
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\HkFaultsBulk", L"bulk", REG_BINARY,
                                             bulk.data(), static_cast<DWORD>(bulk.size())));
    const std::set<std::wstring> digests = Digest_Names();
    const std::set<std::wstring> entries = Entry_Names();
    ADate_Time date;
    AString folder, name;
    engine->Create_Backup_Folder(date, folder, name);
    {
        Briefly_Full_Volume volume(2);
        ASSERT_TRUE(engine->Start_Backup(folder, date, 2, 2, HIVE_BIT_CURRENT_USER | HIVE_BIT_CURRENT_CONFIG));
        ASSERT_TRUE(log.Wait_For_End());
    }
    ASSERT_EQ(1u, log.Of(WM_ENGINE_JOB_ABORTED).size());
    const LPARAM end = log.Of(WM_ENGINE_JOB_ABORTED).back().lparam;
    EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end));
    EXPECT_EQ(JOB_STEP_HIVE_EXPORT, Job_Step(end));
    EXPECT_EQ(HIVE_FAILURE_DISK_FULL, engine->Get_Hive_Failure(HIVE_BIT_CURRENT_USER));
    EXPECT_EQ(HIVE_FAILURE_NONE, engine->Get_Hive_Failure(HIVE_BIT_CURRENT_CONFIG));
    EXPECT_EQ(entries, Entry_Names());
    EXPECT_EQ(digests, Digest_Names());
    EXPECT_TRUE(Files_Below(folder.c_str()).empty());
}

// The user's hive holds the Backups list of the backup's moment. The backup may have taken
// over the name of an older entry whose folder had gone: the file then holds that name
// leading to the older folder, and the restore keeps its own entry as it is.
TEST_F(Faults, ARestoreEndedUnderWayIsRecordedAndItsSecondRunCompletesIt)
{
    struct Case {
        const char *name;
        bool name_held;
    } cases[] = {{"its entry new", false}, {"its entry's name held by a backup gone", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        log.Clear();
        // a data folder of its own: what the job ended in the case before holds open cannot go
        std::wstring data = app_data;
        if (c.name_held) {
            volume_data = TestPaths::Make_Scratch_Folder(L"faults-name-held");
            data = volume_data;
            engine->Set_App_Data_Folder(AString(data.c_str()));
        }
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Restored, L"v", L"before"));
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Restored, L"v", L"before"));
        ADate_Time date;
        AString folder, name;
        engine->Create_Backup_Folder(date, folder, name);
        std::wstring held;
        if (c.name_held) {
            // the entry name of the backup's minute, as the program gives it
            wchar_t text[32] = {};
            date.Date_Time_To_Text(text, 32);
            held = text;
            held.resize(held.size() - 3);
            ASSERT_TRUE(Planted_Backup::Entry(planted, Planted_Backup::Entry_Key(held), 1, 0x20002,
                                              L"C:\\hk_faults_gone_backup"));
        }
        const int mask = HIVE_BIT_CURRENT_USER | HIVE_BIT_CURRENT_CONFIG;
        ASSERT_TRUE(engine->Start_Backup(folder, date, 2, 2, mask));
        ASSERT_TRUE(log.Wait_For_End());
        ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
        const std::wstring entry = Entry_Of(folder.c_str());
        ASSERT_FALSE(entry.empty());
        if (c.name_held) {
            ASSERT_EQ(held, entry) << "the backup did not take over the name of the entry whose folder is gone";
        }
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Restored, L"v", L"after"));
        ASSERT_TRUE(planted.Text(HKEY_CURRENT_CONFIG, Restored, L"v", L"after"));
        auto value = [](HKEY root) {
            wchar_t text[64] = {};
            DWORD size = sizeof(text);
            RegGetValueW(root, Restored.c_str(), L"v", RRF_RT_REG_SZ, nullptr, text, &size);
            return std::wstring(text);
        };
        auto entry_path = [&] {
            std::wstring path;
            DWORD stored_date = 0, params = 0;
            Read_Entry(entry, path, stored_date, params);
            return path;
        };

        // the program ends while the user's hive is imported and the configuration's is not yet
        bool ended = false;
        log.Clear();
        log.on_message = [&](const Engine_Message &message) {
            if (!ended && message.message == WM_ENGINE_PROGRESS && message.sent && message.wparam == 20) {
                ended = TerminateThread(engine->handle, 1) != FALSE;
                WaitForSingleObject(engine->handle, 10000);
            }
        };
        ASSERT_TRUE(engine->Start_Restore(AString(Hyphens(entry).c_str()), mask));
        ASSERT_TRUE(log.Wait_For_End(120000));
        log.on_message = nullptr;
        ASSERT_TRUE(ended);
        ASSERT_TRUE(engine->Wait_Idle(10000));
        EXPECT_EQ(L"before", value(HKEY_CURRENT_USER));
        EXPECT_EQ(L"after", value(HKEY_CURRENT_CONFIG));
        EXPECT_EQ(0, _wcsicmp(folder.c_str(), entry_path().c_str())) << "the entry leads elsewhere";

        // the next start finds it, with its hives
        delete engine;
        engine = new AsCore(nullptr);
        engine->Set_Window(log.Window());
        engine->Set_App_Data_Folder(AString(data.c_str()));
        AString recorded;
        int recorded_mask = 0;
        ASSERT_TRUE(engine->Read_Interrupted_Restore(recorded, recorded_mask));
        EXPECT_EQ(entry, std::wstring(recorded.c_str()));
        EXPECT_EQ(mask, recorded_mask);

        // run again, it completes, and nothing is left to tell
        log.Clear();
        ASSERT_TRUE(engine->Start_Restore(AString(Hyphens(recorded.c_str()).c_str()), recorded_mask));
        ASSERT_TRUE(log.Wait_For_End());
        EXPECT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE));
        EXPECT_EQ(L"before", value(HKEY_CURRENT_USER));
        EXPECT_EQ(L"before", value(HKEY_CURRENT_CONFIG));
        EXPECT_FALSE(engine->Read_Interrupted_Restore(recorded, recorded_mask));
        // the backup restored is still the one its entry lists
        EXPECT_EQ(0, _wcsicmp(folder.c_str(), entry_path().c_str())) << "the entry leads elsewhere";
    }
}

TEST_F(Faults, BackupFoldersNeitherListedNorRecordedGoAtTheNextStart)
{
    // a data folder of its own: what a killed job of an earlier test holds open cannot go
    volume_data = TestPaths::Make_Scratch_Folder(L"faults-left-over");
    engine->Set_App_Data_Folder(AString(volume_data.c_str()));
    const std::wstring backups = engine->Get_Backups_Folder().c_str();
    ADate_Time date;
    AString made, name;
    engine->Create_Backup_Folder(date, made, name);
    struct Case {
        const wchar_t *folder;
        bool listed;
        bool recorded;
        const wchar_t *other_file; // a file of someone else's, never removed
        bool stays;
    } cases[] = {
        {L"listed", true, false, nullptr, true},
        {L"recorded", false, true, nullptr, true},
        {L"left over", false, false, nullptr, false},
        {L"left over with a file of its own", false, false, L"notes.txt", true},
    };
    for (const Case &c : cases) {
        const std::wstring folder = backups + L"\\" + c.folder;
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(TestPaths::Write_File(folder + L"\\HKEY_CURRENT_USER.reg", "cut"));
        ASSERT_TRUE(TestPaths::Write_File(folder + L"\\Automatic.reg", "cut"));
        if (c.other_file)
            ASSERT_TRUE(TestPaths::Write_File(folder + L"\\" + c.other_file, "mine"));
        if (c.listed)
            ASSERT_TRUE(engine->Add_Backup_Entry(AString(folder.c_str()), ADate_Time::Now(), 2, 2));
        if (c.recorded)
            ASSERT_TRUE(ABackup_Digests::Record(folder, {}));
    }
    EXPECT_EQ(3, engine->Remove_Left_Over_Backups());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.folder, c.folder + wcslen(c.folder)));
        const std::wstring folder = backups + L"\\" + c.folder;
        EXPECT_EQ(c.stays, TestPaths::Exists(folder));
        EXPECT_EQ(c.listed || c.recorded, TestPaths::Exists(folder + L"\\HKEY_CURRENT_USER.reg"));
        if (c.other_file)
            EXPECT_TRUE(TestPaths::Exists(folder + L"\\" + c.other_file));
        if (c.recorded)
            ABackup_Digests::Forget(folder);
    }
    // the empty folder a backup page made and never used goes too
    EXPECT_FALSE(TestPaths::Exists(made.c_str()));
}

// The registry goes back to before a backup's entry while its files stay (a registry flush
// lost at a power cut, a rollback of the user's hive, or a kill between the digest record
// and the entry): at the next start a backup whole by its record is listed again with its
// date, its kind and its hives, and stays restorable; only one whose files are not the ones
// recorded goes, together with its record.
TEST_F(Faults, ABackupWholeByItsRecordButNoLongerListedIsListedAgainAtTheNextStart)
{
    volume_data = TestPaths::Make_Scratch_Folder(L"faults-listed-again");
    engine->Set_App_Data_Folder(AString(volume_data.c_str()));
    enum Damage { NONE, CHANGED, GONE };
    struct Case {
        const char *name;
        Damage damage;
    } cases[] = {{"whole", NONE}, {"a file changed", CHANGED}, {"a file gone", GONE}};
    const int mask = HIVE_BIT_CURRENT_USER | HIVE_BIT_CURRENT_CONFIG;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // a folder name of its own second
        Sleep(1100);
        ADate_Time date;
        AString made, name;
        engine->Create_Backup_Folder(date, made, name);
        const std::wstring folder = made.c_str();
        log.Clear();
        ASSERT_TRUE(engine->Start_Backup(made, date, 2, 2, mask));
        ASSERT_TRUE(log.Wait_For_End());
        ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_BACKUP));
        const std::wstring entry = Entry_Of(folder);
        ASSERT_FALSE(entry.empty());
        ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_CURRENT_USER, (Backups_Key() + L"\\" + entry).c_str()));
        const std::wstring config = folder + L"\\HKEY_CURRENT_CONFIG.reg";
        if (c.damage == CHANGED) {
            std::string bytes = TestPaths::Read_File(config);
            ASSERT_GT(bytes.size(), 100u);
            bytes[bytes.size() / 2] ^= 1;
            ASSERT_TRUE(TestPaths::Write_File(config, bytes));
        } else if (c.damage == GONE) {
            ASSERT_TRUE(DeleteFileW(config.c_str()));
        }

        // the next start
        delete engine;
        engine = new AsCore(nullptr);
        engine->Set_Window(log.Window());
        engine->Set_App_Data_Folder(AString(volume_data.c_str()));
        engine->Remove_Left_Over_Backups();
        const std::wstring again = Entry_Of(folder);
        ABackup_Digests::Files files;
        if (c.damage == NONE) {
            ASSERT_FALSE(again.empty()) << "a whole backup was not listed again";
            std::wstring path;
            DWORD stored_date = 0, params = 0;
            ASSERT_TRUE(Read_Entry(again, path, stored_date, params));
            EXPECT_EQ(date.Get_Value(), stored_date);
            EXPECT_EQ(static_cast<DWORD>(BACKUP_KIND_MANUAL * 65536 + BACKUP_SCOPE_CUSTOM), params);
            EXPECT_TRUE(TestPaths::Exists(config));
            EXPECT_TRUE(TestPaths::Exists(folder + L"\\HKEY_CURRENT_USER.reg"));
            EXPECT_TRUE(engine->Resolve_Backup(AString(again.c_str())).Verifiable());
            AList<ABackup_Descr *> listed;
            ASSERT_TRUE(engine->Load_Backups(listed));
            bool found = false;
            for (int i = 0; i < listed.count; ++i) {
                found = found || listed.items[i]->entry_name == again.c_str();
                delete listed.items[i];
            }
            EXPECT_TRUE(found);
        } else {
            EXPECT_TRUE(again.empty());
            EXPECT_FALSE(TestPaths::Exists(folder)) << "a backup not whole by its record stayed";
            EXPECT_EQ(ABackup_Digests::Found::None, ABackup_Digests::Read(folder, files));
        }
    }
}
