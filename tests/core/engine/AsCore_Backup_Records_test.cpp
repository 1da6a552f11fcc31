// What the backup and restore jobs keep of their own: the record of a restore under way, the
// record of a backup's files (cut by a kill, or written whole), files held by another
// program, and the second reading of a file's bytes before they are imported.

#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <shlobj.h>
#include <sddl.h>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>
#include "ABackup_Descr.h"
#include "ABackup_Digests.h"
#include "AsCore.h"
#include "Backup_Fixture.h"
#include "File_Digest.h"
#include "Protected_Folder.h"
#include "RegistryFixture.h"
#include "Registry_Link.h"
#include "Registry_Without_Links.h"
#include "TestPaths.h"

namespace {
const std::wstring Test_Key = L"Software\\HkEngineRecordsTest";

struct Hive_File {
    int bit;
    const wchar_t *file;
    HKEY root;
    const char *section; // the section's root as the file names it, then the test's key
};

// the four hives a test restores (the classes' file has rules of its own)
const Hive_File Hives[] = {
    {HIVE_BIT_CURRENT_CONFIG, L"HKEY_CURRENT_CONFIG.reg", HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG\\"},
    {HIVE_BIT_CURRENT_USER, L"HKEY_CURRENT_USER.reg", HKEY_CURRENT_USER, "HKEY_CURRENT_USER\\"},
    {HIVE_BIT_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE.reg", HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE\\"},
    {HIVE_BIT_USERS, L"HKEY_USERS.reg", HKEY_USERS, "HKEY_USERS\\.DEFAULT\\"},
};

std::wstring Key_Of(const Hive_File &hive)
{
    return hive.root == HKEY_USERS ? L".DEFAULT\\" + Test_Key : Test_Key;
}

std::string File_Text(const Hive_File &hive, const std::string &value)
{
    return std::string("REGEDIT4\r\n\r\n[") + hive.section + "Software\\HkEngineRecordsTest]\r\n\"Kept\"=\"" + value +
           "\"\r\n\r\n";
}

std::wstring Kept(const Hive_File &hive)
{
    wchar_t text[64] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(hive.root, Key_Of(hive).c_str(), L"Kept", RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return L"<none>";
    return text;
}

File_Digest::Digest Digest_Of(const std::wstring &path)
{
    File_Digest::Digest digest{};
    HANDLE file = Protected_Folder::Open_Held_File(path);
    EXPECT_NE(INVALID_HANDLE_VALUE, file) << path.c_str();
    EXPECT_TRUE(File_Digest::Sha256(file, digest));
    CloseHandle(file);
    return digest;
}

// The record of a backup's files as an earlier version wrote it, one value a file, ended
// (a kill) after the given files.
void Record_As_Earlier_Version(const std::wstring &folder, const ABackup_Digests::Files &files)
{
    const std::wstring path = ABackup_Digests::Key_Path() + L"\\" + ABackup_Digests::Name_Of(folder);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                             KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr));
    for (const auto &file : files)
        RegSetValueExW(key, file.first.c_str(), 0, REG_BINARY, file.second.data(),
                       static_cast<DWORD>(file.second.size()));
    RegCloseKey(key);
}

// What the restore reads a file with: the system's read, then the test's change.
std::string served_from, served_as;
bool fail_on_served = false;
BOOL WINAPI Serving_Reader(HANDLE file, LPVOID bytes, DWORD size, LPDWORD read, LPOVERLAPPED overlapped)
{
    if (!ReadFile(file, bytes, size, read, overlapped))
        return FALSE;
    std::string text(static_cast<const char *>(bytes), *read);
    const size_t at = text.find(served_from);
    if (served_from.empty() || at == std::string::npos)
        return TRUE;
    if (fail_on_served) {
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    std::copy(served_as.begin(), served_as.end(), static_cast<char *>(bytes) + at);
    return TRUE;
}

class Backup_Records : public Backup_Fixture {
protected:
    void TearDown() override
    {
        AsCore::Set_Backup_File_Reader(nullptr);
        served_from.clear();
        fail_on_served = false;
        if (engine)
            engine->Forget_Interrupted_Restore();
        for (const Hive_File &hive : Hives)
            RegDeleteTreeW(hive.root, Key_Of(hive).c_str());
        Backup_Fixture::TearDown();
    }
    // A backup folder named as the program names them, holding a file of each hive with the
    // value given, listed (or not) under the entry.
    std::wstring Plant_Backup(const std::wstring &entry, const std::string &value, bool listed,
                              const std::wstring &folder_name = L"01.01.2031,01-00-00")
    {
        const std::wstring folder = Backup_Folder(folder_name);
        EXPECT_EQ(ERROR_SUCCESS, SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr));
        const ADate_Time date = ADate_Time::Now();
        for (const Hive_File &hive : Hives)
            EXPECT_TRUE(TestPaths::Write_File(folder + L"\\" + hive.file, File_Text(hive, value)));
        EXPECT_TRUE(TestPaths::Write_File(folder + L"\\HKEY_CLASSES_ROOT.reg", "REGEDIT4\r\n\r\n"));
        if (listed) {
            EXPECT_TRUE(Planted_Backup::Entry(planted, Planted_Backup::Entry_Key(entry), date.Get_Value(), 0x00020001,
                                              folder));
        }
        return folder;
    }
    ABackup_Digests::Files Digests(const std::wstring &folder, int mask)
    {
        ABackup_Digests::Files files;
        for (const Hive_File &hive : Hives)
            if (mask & hive.bit)
                files[hive.file] = Digest_Of(folder + L"\\" + hive.file);
        return files;
    }
    void Set_Every_Value(const std::wstring &value)
    {
        for (const Hive_File &hive : Hives)
            ASSERT_TRUE(planted.Text(hive.root, Key_Of(hive), L"Kept", value));
    }
    // the restore's end message and its lparam
    std::pair<UINT, LPARAM> Restore(const std::wstring &entry, int mask, bool confirmed = false)
    {
        log.Clear();
        EXPECT_TRUE(engine->Start_Restore(AString(entry.c_str()), mask, nullptr, confirmed));
        EXPECT_TRUE(log.Wait_For_End());
        EXPECT_TRUE(engine->Wait_Idle(10000));
        if (log.Count(WM_ENGINE_JOB_DONE, ENGINE_OP_RESTORE) == 1)
            return {WM_ENGINE_JOB_DONE, log.Of(WM_ENGINE_JOB_DONE).back().lparam};
        if (log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_RESTORE) == 1)
            return {WM_ENGINE_JOB_ABORTED, log.Of(WM_ENGINE_JOB_ABORTED).back().lparam};
        return {0, 0};
    }
};

const int Four_Hives = HIVE_BIT_CURRENT_CONFIG | HIVE_BIT_CURRENT_USER | HIVE_BIT_LOCAL_MACHINE | HIVE_BIT_USERS;
}

// The machine's product key, where the record of a restore under way is kept, made a link to
// a copy of itself, which is put back in its place after.
class Product_Key_As_Link {
public:
    Product_Key_As_Link()
    {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, Copy.c_str());
        HKEY copy = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, Copy.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &copy,
                            nullptr) != ERROR_SUCCESS)
            return;
        copied = RegCopyTreeW(HKEY_LOCAL_MACHINE, PRODUCT_KEY_PATH, copy) == ERROR_SUCCESS;
        RegCloseKey(copy);
        if (!copied)
            return;
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, PRODUCT_KEY_PATH);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, PRODUCT_KEY_PATH);
        linked = Registry_Link::Plant_In_Machine(PRODUCT_KEY_PATH, Copy);
    }
    ~Product_Key_As_Link()
    {
        if (!copied)
            return;
        Registry_Link::Remove(PRODUCT_KEY_PATH, HKEY_LOCAL_MACHINE);
        HKEY product = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, PRODUCT_KEY_PATH, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &product,
                            nullptr) == ERROR_SUCCESS) {
            RegCopyTreeW(HKEY_LOCAL_MACHINE, Copy.c_str(), product);
            RegCloseKey(product);
        }
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, Copy.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, Copy.c_str());
    }
    bool linked = false;

private:
    const std::wstring Copy = L"Software\\HkEngineRecordsProductCopy";
    bool copied = false;
};

namespace {
// the renaming of a new record into its place fails, as it does on a registry that is full
LONG WINAPI Placing_Fails(HKEY parent, LPCWSTR from, LPCWSTR to)
{
    const std::wstring name = from;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, L" new") == 0)
        return ERROR_NO_SYSTEM_RESOURCES;
    return RegRenameKey(parent, from, to);
}

// file names as a record reads them back
ABackup_Digests::Files Upper_Names(const ABackup_Digests::Files &files)
{
    ABackup_Digests::Files upper;
    for (const auto &file : files) {
        std::wstring name = file.first;
        for (wchar_t &c : name)
            c = static_cast<wchar_t>(towupper(c));
        upper[name] = file.second;
    }
    return upper;
}

// The record's key set aside as a kill between the two renames leaves it. Copied, not
// renamed: Wine 8's server, renaming a key to a name that sorts just after its own while a
// key follows it, drops that next key from the parent and later falls; the record's own
// renames never do that, its new key lying between.
void Set_Aside_As_A_Kill_Leaves(const std::wstring &name)
{
    HKEY above = nullptr, aside = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, ABackup_Digests::Key_Path().c_str(), 0,
                                           KEY_ALL_ACCESS | KEY_WOW64_64KEY, &above));
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(above, (name + L" old").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &aside, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegCopyTreeW(above, name.c_str(), aside));
    RegCloseKey(aside);
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyExW(above, name.c_str(), KEY_WOW64_64KEY, 0));
    RegCloseKey(above);
}
}

// A record replaced by one that cannot be written whole, or cannot take its place, stays as
// it was: it is renamed aside before the new one takes its place and put back when that
// fails. One a kill left aside still counts, and the next record takes its place. Another
// backup's record, whose key follows this one's, is kept through all of it.
TEST_F(Backup_Records, AReplacedRecordThatFailsKeepsTheOldOne)
{
    const std::wstring folder = Plant_Backup(L"", "old", false);
    const std::wstring name = ABackup_Digests::Name_Of(folder), path = ABackup_Digests::Key_Path() + L"\\" + name;
    const ABackup_Digests::Files old_files = Digests(folder, Four_Hives),
                                 new_files = Digests(folder, HIVE_BIT_CURRENT_CONFIG);
    std::wstring other;
    for (int i = 0; other.empty() || _wcsicmp(ABackup_Digests::Name_Of(other).c_str(), name.c_str()) < 0; ++i)
        other = Backup_Folder(L"02.02.2032,02-00-0" + std::to_wstring(i));
    ASSERT_TRUE(ABackup_Digests::Record(other, new_files));
    for (const bool unwritable : {true, false}) {
        SCOPED_TRACE(unwritable ? "the new record cannot be written" : "the new record cannot take its place");
        ASSERT_TRUE(ABackup_Digests::Record(folder, old_files));
        ABackup_Digests::Files replacement = new_files;
        if (unwritable)
            replacement[std::wstring(20000, L'x')] = File_Digest::Digest{}; // longer than a value name may be
        else
            ABackup_Digests::Set_Renamer(&Placing_Fails);
        EXPECT_FALSE(ABackup_Digests::Record(folder, replacement));
        ABackup_Digests::Set_Renamer(nullptr);
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, path + L" new"));
        ABackup_Digests::Files files;
        bool sealed = false;
        EXPECT_EQ(ABackup_Digests::Found::Recorded, ABackup_Digests::Read(folder, files, &sealed));
        EXPECT_TRUE(sealed);
        EXPECT_TRUE(files == Upper_Names(old_files)) << files.size() << " files";
        EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, path + L" old"));
    }

    ASSERT_TRUE(ABackup_Digests::Record(folder, old_files));
    Set_Aside_As_A_Kill_Leaves(name);
    ABackup_Digests::Files files;
    EXPECT_EQ(ABackup_Digests::Found::Recorded, ABackup_Digests::Read(folder, files));
    EXPECT_TRUE(files == Upper_Names(old_files));
    ASSERT_TRUE(ABackup_Digests::Record(folder, new_files));
    EXPECT_EQ(ABackup_Digests::Found::Recorded, ABackup_Digests::Read(folder, files));
    EXPECT_TRUE(files == Upper_Names(new_files));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, path + L" old"));
    EXPECT_EQ(ABackup_Digests::Found::Recorded, ABackup_Digests::Read(other, files));
    EXPECT_TRUE(files == Upper_Names(new_files));
}

// No restore starts unless the next start could find it broken off: a product key whose
// access list refuses the record's write, or the reading that every open of it makes to tell
// a link, or that is a link, refuses the restore, which imports nothing and says why.
TEST_F(Backup_Records, ARestoreWhoseRecordCannotBeWrittenAndReadBackIsRefusedAndImportsNothing)
{
    const std::wstring folder = Plant_Backup(L"03.03.2033,03:00", "restored", true);
    ASSERT_TRUE(ABackup_Digests::Record(folder, Digests(folder, Four_Hives)));
    struct Row {
        const wchar_t *access_list; // null: the product key is a link
        LONG error;
    } rows[] = {{L"D:(D;;0x2;;;WD)(A;;KA;;;WD)", ERROR_ACCESS_DENIED},
                {L"D:(D;;0x1;;;WD)(A;;KA;;;WD)", ERROR_ACCESS_DENIED},
                {nullptr, Registry_Without_Links::LINK_MET}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.access_list ? row.access_list : L"a link");
        Set_Every_Value(L"changed");
        std::pair<UINT, LPARAM> end;
        if (row.access_list) {
            RegistryFixture::Unwritable_Key denied(HKEY_LOCAL_MACHINE, PRODUCT_KEY_PATH, row.access_list);
            ASSERT_TRUE(denied.Denied());
            end = Restore(L"03.03.2033,03-00", HIVE_BIT_CURRENT_CONFIG);
        } else {
            Product_Key_As_Link link;
            ASSERT_TRUE(link.linked);
            end = Restore(L"03.03.2033,03-00", HIVE_BIT_CURRENT_CONFIG);
        }
        ASSERT_EQ(static_cast<UINT>(WM_ENGINE_JOB_ABORTED), end.first);
        EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end.second));
        EXPECT_EQ(JOB_STEP_RESTORE_UNRECORDED, Job_Step(end.second));
        EXPECT_EQ(row.error, engine->Get_Restore_Record_Error());
        EXPECT_EQ(0u, log.Count(WM_ENGINE_ANIMATION_STATE, HIVE_BIT_CURRENT_CONFIG));
        EXPECT_EQ(L"changed", Kept(Hives[0]));
        engine->Forget_Interrupted_Restore();
    }
    // once it can be written, the same restore runs and forgets it at its end
    const auto end = Restore(L"03.03.2033,03-00", HIVE_BIT_CURRENT_CONFIG);
    ASSERT_EQ(static_cast<UINT>(WM_ENGINE_JOB_DONE), end.first);
    EXPECT_EQ(L"restored", Kept(Hives[0]));
    AString entry;
    int mask = 0;
    EXPECT_FALSE(engine->Read_Interrupted_Restore(entry, mask));
}

// A record an earlier version was writing when it was ended holds the first files only: the
// next start lists its backup again, the files it holds restore as checked, and the others are
// not taken for changed: they go back once the user accepts that they cannot be checked.
TEST_F(Backup_Records, ABackupWhoseRecordWasCutIsListedAgainAndRestoresWhatItHolds)
{
    struct Row {
        int recorded;
    } rows[] = {{0}, {HIVE_BIT_CURRENT_CONFIG}, {HIVE_BIT_CURRENT_CONFIG | HIVE_BIT_CURRENT_USER},
                {Four_Hives & ~HIVE_BIT_USERS}, {Four_Hives}};
    int round = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.recorded);
        const std::string value = "restored " + std::to_string(++round);
        const std::wstring folder =
            Plant_Backup(L"", value, false, L"01.0" + std::to_wstring(round) + L".2031,01-00-00");
        Record_As_Earlier_Version(folder, Digests(folder, row.recorded));
        EXPECT_EQ(0, engine->Remove_Left_Over_Backups());
        const std::wstring entry = Entry_Of(folder);
        if (row.recorded == 0) {
            // a record of no file tells nothing of the folder: it is neither listed nor removed
            EXPECT_EQ(L"", entry);
            EXPECT_TRUE(TestPaths::Exists(folder + L"\\HKEY_CURRENT_CONFIG.reg"));
            continue;
        }
        ASSERT_NE(L"", entry) << "listed again";
        std::wstring path;
        DWORD date = 0, params = 0;
        ASSERT_TRUE(Read_Entry(entry, path, date, params));
        EXPECT_EQ(static_cast<DWORD>(BACKUP_KIND_MANUAL * 65536 + BACKUP_SCOPE_FULL), params) << "all five files";
        std::wstring name = entry;
        for (wchar_t &c : name)
            if (c == L':')
                c = L'-';
        const int unrecorded = Four_Hives & ~row.recorded;
        EXPECT_EQ(unrecorded, engine->Unrecorded_Hives(engine->Resolve_Backup(AString(name.c_str())), Four_Hives));
        EXPECT_EQ(0, engine->Unrecorded_Hives(engine->Resolve_Backup(AString(name.c_str())), row.recorded));

        // what the record holds restores unasked
        Set_Every_Value(L"changed");
        auto end = Restore(name, row.recorded);
        EXPECT_EQ(static_cast<UINT>(WM_ENGINE_JOB_DONE), end.first);
        for (const Hive_File &hive : Hives)
            EXPECT_EQ((row.recorded & hive.bit) ? std::wstring(value.begin(), value.end()) : L"changed", Kept(hive))
                << hive.file;
        if (unrecorded == 0)
            continue;
        // the rest is to check, never told changed: unconfirmed nothing goes back
        Set_Every_Value(L"changed");
        end = Restore(name, Four_Hives);
        ASSERT_EQ(static_cast<UINT>(WM_ENGINE_JOB_ABORTED), end.first);
        EXPECT_EQ(JOB_STEP_RESTORE_UNVERIFIED, Job_Step(end.second));
        for (const Hive_File &hive : Hives)
            EXPECT_EQ(L"changed", Kept(hive)) << hive.file;
        // confirmed, all of it
        end = Restore(name, Four_Hives, true);
        EXPECT_EQ(static_cast<UINT>(WM_ENGINE_JOB_DONE), end.first);
        for (const Hive_File &hive : Hives)
            EXPECT_EQ(std::wstring(value.begin(), value.end()), Kept(hive)) << hive.file;
        // a recorded file that changed still imports nothing, confirmed or not
        ASSERT_TRUE(TestPaths::Write_File(folder + L"\\HKEY_CURRENT_CONFIG.reg", File_Text(Hives[0], "planted")));
        Set_Every_Value(L"changed");
        end = Restore(name, Four_Hives, true);
        ASSERT_EQ(static_cast<UINT>(WM_ENGINE_JOB_ABORTED), end.first);
        EXPECT_EQ(JOB_STEP_RESTORE_CHANGED, Job_Step(end.second));
        for (const Hive_File &hive : Hives)
            EXPECT_EQ(L"changed", Kept(hive)) << hive.file;
    }
}

// This version writes the record beside its place and renames it in: a write ended part way
// (its key beside) is no record, and the next record of the folder is whole.
TEST_F(Backup_Records, TheRecordOfABackupIsWrittenWholeOrNotAtAll)
{
    const std::wstring folder = Plant_Backup(L"", "whole", false);
    const std::wstring name = ABackup_Digests::Name_Of(folder);
    const std::wstring beside = ABackup_Digests::Key_Path() + L"\\" + name + L" new";
    // as a write of this version ended after its first value leaves it
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, beside.c_str(), 0, nullptr, 0,
                                             KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr));
    const File_Digest::Digest digest = Digest_Of(folder + L"\\HKEY_CURRENT_CONFIG.reg");
    RegSetValueExW(key, L"HKEY_CURRENT_CONFIG.reg", 0, REG_BINARY, digest.data(), static_cast<DWORD>(digest.size()));
    RegCloseKey(key);
    ABackup_Digests::Files files;
    EXPECT_EQ(ABackup_Digests::Found::None, ABackup_Digests::Read(folder, files));

    const ABackup_Digests::Files all = Digests(folder, Four_Hives);
    ASSERT_TRUE(ABackup_Digests::Record(folder, all));
    bool sealed = false;
    ASSERT_EQ(ABackup_Digests::Found::Recorded, ABackup_Digests::Read(folder, files, &sealed));
    EXPECT_TRUE(sealed);
    EXPECT_EQ(all.size(), files.size());
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, beside)) << "nothing is left beside it";
    // a record of fewer files, written again over it, is whole too: nothing of the first stays
    ASSERT_TRUE(ABackup_Digests::Record(folder, Digests(folder, HIVE_BIT_CURRENT_CONFIG)));
    ASSERT_EQ(ABackup_Digests::Found::Recorded, ABackup_Digests::Read(folder, files, &sealed));
    EXPECT_TRUE(sealed);
    EXPECT_EQ(1u, files.size());
    ABackup_Digests::Forget(folder);
}

// A file of the backup held open by another program, with no sharing: the restore imports
// nothing and says the file is in use, not that it changed; before a backup's seal the backup
// is not kept and says the same.
TEST_F(Backup_Records, AFileHeldByAnotherProgramIsToldInUse)
{
    const std::wstring folder = Plant_Backup(L"04.04.2033,04:00", "restored", true);
    ASSERT_TRUE(ABackup_Digests::Record(folder, Digests(folder, Four_Hives)));
    Set_Every_Value(L"changed");
    const std::wstring held_path = folder + L"\\HKEY_CURRENT_USER.reg";
    HANDLE held = CreateFileW(held_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    auto end = Restore(L"04.04.2033,04-00", HIVE_BIT_CURRENT_CONFIG | HIVE_BIT_CURRENT_USER);
    CloseHandle(held);
    ASSERT_EQ(static_cast<UINT>(WM_ENGINE_JOB_ABORTED), end.first);
    EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(end.second));
    EXPECT_EQ(JOB_STEP_FILE_IN_USE, Job_Step(end.second));
    EXPECT_EQ(0, _wcsicmp(held_path.c_str(), engine->Get_File_In_Use().c_str())) << engine->Get_File_In_Use().c_str();
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), engine->Get_File_In_Use_Error());
    for (const Hive_File &hive : Hives)
        EXPECT_EQ(L"changed", Kept(hive)) << hive.file;
    // let go, it restores
    end = Restore(L"04.04.2033,04-00", HIVE_BIT_CURRENT_CONFIG | HIVE_BIT_CURRENT_USER);
    EXPECT_EQ(static_cast<UINT>(WM_ENGINE_JOB_DONE), end.first);
    EXPECT_EQ(L"restored", Kept(Hives[0]));

    // a backup whose file another program opens once it is written, before it is sealed
    ADate_Time date;
    AString made, made_name;
    engine->Create_Backup_Folder(date, made, made_name);
    const std::wstring written = std::wstring(made.c_str()) + L"\\HKEY_CURRENT_CONFIG.reg";
    HANDLE holder = INVALID_HANDLE_VALUE;
    log.on_message = [&](const Engine_Message &message) {
        // sent after the hive's file is written, while the job waits
        if (message.message == WM_ENGINE_PROGRESS && message.sent && message.wparam == 20 &&
            holder == INVALID_HANDLE_VALUE)
            holder = CreateFileW(written.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    log.Clear();
    ASSERT_TRUE(engine->Start_Backup(made, date, 2, 2, HIVE_BIT_CURRENT_CONFIG));
    ASSERT_TRUE(log.Wait_For_End());
    log.on_message = nullptr;
    ASSERT_TRUE(engine->Wait_Idle(10000));
    ASSERT_NE(INVALID_HANDLE_VALUE, holder) << "the file was held";
    CloseHandle(holder);
    ASSERT_EQ(1u, log.Count(WM_ENGINE_JOB_ABORTED, ENGINE_OP_BACKUP));
    const LPARAM backup_end = log.Of(WM_ENGINE_JOB_ABORTED).back().lparam;
    EXPECT_EQ(JOB_OUTCOME_FAILED, Job_Outcome(backup_end));
    EXPECT_EQ(JOB_STEP_FILE_IN_USE, Job_Step(backup_end));
    EXPECT_EQ(0, _wcsicmp(written.c_str(), engine->Get_File_In_Use().c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), engine->Get_File_In_Use_Error());
    EXPECT_EQ(L"", Entry_Of(made.c_str())) << "never listed";
}

// The bytes a restore imports are read a second time through the handle held since their
// check and hashed again: bytes other than those checked import nothing. A hive whose file
// could not be read leaves the restore recorded as broken off, though the rest was flushed.
TEST_F(Backup_Records, BytesOtherThanThoseCheckedAreNeverImportedAndAHiveNotReadKeepsTheRecord)
{
    const std::wstring folder = Plant_Backup(L"05.05.2033,05:00", "AAAA", true);
    ASSERT_TRUE(ABackup_Digests::Record(folder, Digests(folder, Four_Hives)));
    Set_Every_Value(L"changed");
    served_from = "AAAA";
    served_as = "BBBB";
    AsCore::Set_Backup_File_Reader(&Serving_Reader);
    auto end = Restore(L"05.05.2033,05-00", HIVE_BIT_CURRENT_CONFIG);
    ASSERT_EQ(static_cast<UINT>(WM_ENGINE_JOB_ABORTED), end.first);
    EXPECT_EQ(JOB_STEP_RESTORE_IMPORT, Job_Step(end.second));
    EXPECT_EQ(L"changed", Kept(Hives[0])) << "the bytes served on the second read were imported";

    // one file's read fails: the other goes back and is flushed, the restore stays recorded
    engine->Forget_Interrupted_Restore();
    ASSERT_TRUE(TestPaths::Write_File(folder + L"\\HKEY_CURRENT_USER.reg", File_Text(Hives[1], "CCCC")));
    ASSERT_TRUE(ABackup_Digests::Record(folder, Digests(folder, Four_Hives)));
    served_from = "CCCC";
    fail_on_served = true;
    end = Restore(L"05.05.2033,05-00", HIVE_BIT_CURRENT_CONFIG | HIVE_BIT_CURRENT_USER);
    ASSERT_EQ(static_cast<UINT>(WM_ENGINE_JOB_ABORTED), end.first);
    EXPECT_EQ(JOB_STEP_RESTORE_IMPORT, Job_Step(end.second));
    EXPECT_EQ(L"AAAA", Kept(Hives[0]));
    EXPECT_EQ(L"changed", Kept(Hives[1]));
    AString entry;
    int mask = 0;
    ASSERT_TRUE(engine->Read_Interrupted_Restore(entry, mask));
    EXPECT_EQ(L"05.05.2033,05:00", std::wstring(entry.c_str()));
    EXPECT_EQ(HIVE_BIT_CURRENT_CONFIG | HIVE_BIT_CURRENT_USER, mask);
}

// The restore imports the backup its questions were asked of: an entry (the user's) led to
// another backup of the program's after it was read never has that one imported instead.
TEST_F(Backup_Records, ARestoreImportsOnlyTheBackupItsQuestionsWereAskedOf)
{
    const std::wstring asked = Plant_Backup(L"06.06.2033,06:00", "ASKED", true, L"06.06.2033,06-00-00");
    const std::wstring other = Plant_Backup(L"07.07.2033,07:00", "OTHER", false, L"07.07.2033,07-00-00");
    ASSERT_TRUE(ABackup_Digests::Record(asked, Digests(asked, Four_Hives)));
    ASSERT_TRUE(ABackup_Digests::Record(other, Digests(other, Four_Hives)));
    Set_Every_Value(L"changed");
    const Restorable_Backup backup = engine->Resolve_Backup(AString(L"06.06.2033,06:00"));
    ASSERT_TRUE(backup.Verifiable());
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, Backups_Key() + L"\\06.06.2033,06:00", L"Path", other));
    log.Clear();
    ASSERT_TRUE(engine->Start_Restore(backup, Four_Hives));
    ASSERT_TRUE(log.Wait_For_End());
    EXPECT_TRUE(engine->Wait_Idle(10000));
    for (const Hive_File &hive : Hives)
        EXPECT_NE(L"OTHER", Kept(hive)) << "a backup the questions were not asked of was imported";
}

// The record of the test below, written in a process of its own that the test ends part way,
// as a kill or a power cut would: many files, so that its writing takes a while.
TEST(Record_Child, DISABLED_RecordsUntilEnded)
{
    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(0u, GetEnvironmentVariableW(L"HK_RECORD_CHILD_FOLDER", folder, MAX_PATH));
    ABackup_Digests::Files files;
    for (int i = 0; i < 20000; ++i)
        files[L"file" + std::to_wstring(i) + L".reg"] = File_Digest::Digest{};
    ABackup_Digests::Record(folder, files);
}

namespace {
// the values of the record's key, and of any key beside it that a write leaves
DWORD Values_Below(const std::wstring &path)
{
    DWORD count = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(key);
    }
    return count;
}
}

// A record ended at any point of its writing is no record at all, never one of some files:
// the backup it was for is then neither listed nor taken for one whose files changed.
TEST_F(Backup_Records, ARecordEndedWhileItIsWrittenIsNoRecord)
{
    const std::wstring folder = Plant_Backup(L"", "cut", false);
    const std::wstring path = ABackup_Digests::Key_Path() + L"\\" + ABackup_Digests::Name_Of(folder);
    for (DWORD cut_after : {1u, 2000u, 12000u}) {
        SCOPED_TRACE(cut_after);
        ABackup_Digests::Forget(folder);
        const bool ended = Run_Child_Until(
            L"Record_Child.DISABLED_RecordsUntilEnded", {{L"HK_RECORD_CHILD_FOLDER", folder}},
            [&]() { return Values_Below(path) + Values_Below(path + L" new") >= cut_after; }, 120000);
        ASSERT_TRUE(ended) << "the record was written before it could be ended";
        ABackup_Digests::Files files;
        EXPECT_EQ(ABackup_Digests::Found::None, ABackup_Digests::Read(folder, files)) << files.size() << " files";
        // the folder is no backup: never listed, and gone at the next start
        EXPECT_EQ(1, engine->Remove_Left_Over_Backups());
        EXPECT_FALSE(TestPaths::Exists(folder + L"\\HKEY_CURRENT_CONFIG.reg"));
        Plant_Backup(L"", "cut", false);
    }
    // written to its end, it is whole
    ABackup_Digests::Files files;
    ASSERT_TRUE(ABackup_Digests::Record(folder, Digests(folder, Four_Hives)));
    bool sealed = false;
    EXPECT_EQ(ABackup_Digests::Found::Recorded, ABackup_Digests::Read(folder, files, &sealed));
    EXPECT_TRUE(sealed);
    EXPECT_EQ(0u, Values_Below(path + L" new"));
}


// Only the record of a restore under way in the machine's product key counts, and only while
// it names the backup its entry leads to and that backup has its own record (or is on the
// machine's earlier-backups list): a record in the user's key, where any program of the
// user writes, or one that names another backup, is never taken for a restore broken off.
TEST_F(Backup_Records, OnlyTheMachinesRecordOfARestoreTiedToItsBackupCounts)
{
    const std::wstring folder = Plant_Backup(L"05.06.2033,05:00", "tied", true);
    const std::wstring other = Plant_Backup(L"05.06.2033,05:01", "other", true, L"01.01.2031,02-00-00");
    const std::wstring head = L"restore of 05.06.2033,05:00, hives 4";
    const std::wstring product = PRODUCT_KEY_PATH;
    struct Row {
        const char *what;
        HKEY root;
        std::wstring text;
        bool recorded; // the backup's digest record is there
        bool earlier;  // the backup is on the earlier-backups list
        bool counts;
    } rows[] = {
        {"the machine's record", HKEY_LOCAL_MACHINE, head + L", record " + ABackup_Digests::Name_Of(folder), true,
         false, true},
        {"in the user's key alone", HKEY_CURRENT_USER, head + L", record " + ABackup_Digests::Name_Of(folder), true,
         false, false},
        {"an earlier version's, in the user's key", HKEY_CURRENT_USER, head, true, false, false},
        {"without the backup it is for", HKEY_LOCAL_MACHINE, head, true, false, false},
        {"for another backup", HKEY_LOCAL_MACHINE, head + L", record " + ABackup_Digests::Name_Of(other), true, false,
         false},
        {"a backup without its record", HKEY_LOCAL_MACHINE, head + L", record " + ABackup_Digests::Name_Of(folder),
         false, false, false},
        {"an earlier version's backup", HKEY_LOCAL_MACHINE, head + L", record " + ABackup_Digests::Name_Of(folder),
         false, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        engine->Forget_Interrupted_Restore();
        ABackup_Digests::Forget(folder);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, ABackup_Digests::Earlier_Key_Path().c_str(), KEY_WOW64_64KEY, 0);
        if (row.recorded) {
            ASSERT_TRUE(ABackup_Digests::Record(folder, Digests(folder, Four_Hives)));
        }
        if (row.earlier)
            List_As_Earlier();
        ASSERT_TRUE(ABackup_Digests::Record(other, Digests(other, Four_Hives)));
        ASSERT_TRUE(planted.Text(row.root, product, L"Restore Under Way", row.text));
        AString entry;
        int mask = 0;
        EXPECT_EQ(row.counts, engine->Read_Interrupted_Restore(entry, mask));
        if (row.counts) {
            EXPECT_EQ(L"05.06.2033,05:00", std::wstring(entry.c_str()));
            EXPECT_EQ(HIVE_BIT_LOCAL_MACHINE, mask);
        }
    }
    // an earlier version's record in the user's key goes with the machine's
    ABackup_Digests::Forget(other);
    ASSERT_TRUE(planted.Text(HKEY_CURRENT_USER, product, L"Restore Under Way", head));
    engine->Forget_Interrupted_Restore();
    EXPECT_FALSE(RegistryFixture::Value_Exists(HKEY_CURRENT_USER, product, L"Restore Under Way"));
}

// The list of the backups there were before records were kept is made whole once: a list
// whose writing was ended is no list, and the next start makes it; a made one stays.
TEST_F(Backup_Records, TheListOfEarlierBackupsIsMadeWholeOnce)
{
    const std::wstring first = Plant_Backup(L"06.06.2033,06:00", "first", true, L"01.01.2031,06-00-00");
    const std::wstring second = Plant_Backup(L"06.06.2033,06:01", "second", true, L"01.01.2031,06-01-00");
    const std::wstring list = ABackup_Digests::Earlier_Key_Path();
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, list.c_str(), KEY_WOW64_64KEY, 0);
    // as a write ended after its first folder leaves it
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, (list + L" new").c_str(), 0, nullptr, 0,
                                             KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr));
    const std::wstring name = ABackup_Digests::Name_Of(first);
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(first.c_str()),
                   static_cast<DWORD>((first.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    EXPECT_FALSE(ABackup_Digests::Is_Earlier(first));

    engine->Note_Earlier_Backups();
    EXPECT_TRUE(ABackup_Digests::Is_Earlier(first));
    EXPECT_TRUE(ABackup_Digests::Is_Earlier(second));
    EXPECT_FALSE(RegistryFixture::Key_Exists(HKEY_LOCAL_MACHINE, list + L" new"));
    // one listed later never passes for one
    const std::wstring later = Plant_Backup(L"06.06.2033,06:02", "later", true, L"01.01.2031,06-02-00");
    engine->Note_Earlier_Backups();
    EXPECT_FALSE(ABackup_Digests::Is_Earlier(later));
    EXPECT_TRUE(ABackup_Digests::Is_Earlier(first));
}
