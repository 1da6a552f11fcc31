// The full backup and restore jobs of AsCore, through the program's own writer and importer:
// a restore's files held from their check to their import.

#include "AsCore.h"

#include <cwchar>
#include <atomic>
#include <exception>
#include <map>
#include <string>
#include <vector>
#include "ABackup_Digests.h"
#include "ARegistry.h"
#include "File_Digest.h"
#include "Hive_Table.h"
#include "Kernel_Handle.h"
#include "Protected_Folder.h"
#include "Reg_File_Importer.h"
#include "User_Sid.h"
#include "AsCore_Backups_Shared.h"

using namespace Backups_Shared;

namespace {
// The folder that holds path, without its last name.
AString Parent_Of(const AString &path)
{
    const std::wstring text = path.c_str();
    const size_t last = text.find_last_of(L'\\');
    return AString(last == std::wstring::npos ? L"" : text.substr(0, last).c_str());
}

std::atomic<AsCore::File_Reader> backup_file_reader{&ReadFile};

// The files of a restore, held open from their check to their import: nobody can change,
// rename or delete them, nor swap a folder on their way. The import reads each once, through
// the handle held, and takes the bytes only when they are the ones the check saw.
class Held_Files {
public:
    void Add(const std::wstring &file, Kernel_Handle handle) { handles[file] = std::move(handle); }
    void Expect(const std::wstring &file, const File_Digest::Digest &digest) { digests[file] = digest; }
    // false when the file is not held, cannot be read whole, or is not what was checked
    bool Read(const std::wstring &file, std::vector<char> &bytes) const
    {
        auto held = handles.find(file);
        if (held == handles.end())
            return false;
        const HANDLE handle = held->second.Get();
        LARGE_INTEGER size = {}, start = {};
        if (!GetFileSizeEx(handle, &size) || size.QuadPart < 0 ||
            static_cast<unsigned long long>(size.QuadPart) > bytes.max_size() ||
            !SetFilePointerEx(handle, start, nullptr, FILE_BEGIN))
            return false;
        bytes.resize(static_cast<size_t>(size.QuadPart));
        for (size_t at = 0; at < bytes.size();) {
            const DWORD part = static_cast<DWORD>(bytes.size() - at < (1u << 26) ? bytes.size() - at : (1u << 26));
            DWORD read = 0;
            if (!backup_file_reader.load()(handle, bytes.data() + at, part, &read, nullptr) || read == 0)
                return false;
            at += read;
        }
        auto expected = digests.find(file);
        if (expected == digests.end())
            return true; // an earlier backup without a record, restored as confirmed
        File_Digest::Digest digest{};
        return File_Digest::Sha256_Of_Bytes(bytes.data(), bytes.size(), digest) && digest == expected->second;
    }

private:
    std::map<std::wstring, Kernel_Handle> handles;
    std::map<std::wstring, File_Digest::Digest> digests;
};

AString Hex_Text(unsigned number)
{
    wchar_t buffer[16];
    swprintf(buffer, 16, L"0x%x", number);
    return AString(buffer);
}
}

bool AsCore::Start_Backup(const AString &folder, const ADate_Time &date, int kind, int scope, int mask,
                          const void *owner)
{
    if (!Claim_Job(ENGINE_OP_BACKUP, owner))
        return false;
    target_path = folder;
    hive_mask = mask;
    backup_date = date;
    backup_kind = kind;
    backup_scope = scope;
    cancellable_folder = folder;
    Forget_Remembered_Backup();
    return Start_Worker();
}

int AsCore::Get_Hive_Failure(int hive_bit) const
{
    const int index = Hive_Table::Index_Of(hive_bit);
    if (index < 0 || index >= Hive_Table::Hive_Count)
        return 0;
    return static_cast<int>((hive_failures.load() >> (4 * index)) & 15);
}

void AsCore::Set_Backup_File_Reader(File_Reader reader)
{
    backup_file_reader = reader ? reader : &ReadFile;
}

void AsCore::Backup_Job()
{
    progress_total = 0;
    last_percent = 0;
    Send(WM_ENGINE_PROGRESS, 0, 0);
    const int selected = hive_mask & HIVE_BITS_FULL;
    int failed_hives = selected;
    bool folder_failed = false;
    // the page names its folder and makes none: made here, with the Backups folder when it
    // lies there, else one level (a folder "Browse" named)
    if (GetFileAttributesW(target_path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (Same_Folder(Parent_Of(target_path), Get_Backups_Folder()))
            Make_Backups_Folder();
        folder_guard->Create(target_path.c_str());
    }
    // the writer writes by path: into a folder nobody else can write, held so that no folder
    // on its way is swapped while it runs
    Kernel_Handle held_folder;
    bool refused = false;
    if (!Check_Backup_Folder(target_path, L"Backup", &refused) ||
        (held_folder.Reset(Protected_Folder::Open_Held_Folder(target_path.c_str())), !held_folder)) {
        Set_Outcome(JOB_OUTCOME_FAILED, refused ? JOB_STEP_FOLDER_REFUSED : JOB_STEP_BACKUP_FOLDER);
        Send(WM_ENGINE_PROGRESS, 100, 0);
        return;
    }
    hive_failures = 0;
    backup_closed_keys = 0;
    try {
        failed_hives = registry->Export_Hives(hive_mask, target_path.c_str(), &run);
        backup_closed_keys = registry->Export_Closed_Keys();
        unsigned failures = 0;
        for (int i = 0; i < Hive_Table::Hive_Count; ++i)
            failures |= static_cast<unsigned>(registry->Export_Failure(Hive_Table::Hives()[i].bit) & 15) << (4 * i);
        hive_failures = failures;
    } catch (const std::exception &) {
        folder_failed = true;
        Log(L"Backup", AString(L"The backup folder cannot be created: ") + target_path);
    } catch (...) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_EXCEPTION);
        Log(L"Backup", AString(L"The backup failed: ") + target_path);
    }
    if (folder_failed) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_BACKUP_FOLDER);
    } else if (run && failed_hives != 0) {
        // a backup missing a hive is no backup: never sealed or listed, its files go
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_HIVE_EXPORT);
        Log(L"Backup", AString(L"Hives not exported: ") + Hex_Text(static_cast<unsigned>(failed_hives)) +
                           L", why (a digit a hive): " + Hex_Text(hive_failures.load()));
        held_folder.Close();
        Discard_Backup(target_path, Files_Of_Mask(selected));
    } else if (run && selected != 0) {
        // listed only once its files exist and their digests are recorded, under the entry
        // the record is sealed for
        bool listed = false;
        const AString entry_name = Entry_Name_For(target_path, backup_date);
        if (!Seal_Backup(target_path, Files_Of_Mask(selected), entry_name, backup_date)) {
            Log(L"Backup", AString(L"The digests of the backup files cannot be recorded: ") + target_path);
            if (file_in_use.length)
                Log(L"Backup", AString(L"A file of the backup is held by another program: ") + file_in_use);
        } else if (!Add_Backup_Entry(target_path, backup_date, backup_kind, backup_scope, &entry_name)) {
            Log(L"Backup", AString(L"The Backups entry cannot be written: ") + target_path);
        } else {
            listed = true;
        }
        if (!listed) {
            // a backup missing from the list can never be restored
            Set_Outcome(JOB_OUTCOME_FAILED, file_in_use.length ? JOB_STEP_FILE_IN_USE : JOB_STEP_BACKUPS_ENTRY);
            held_folder.Close();
            Discard_Backup(target_path, Files_Of_Mask(selected));
        }
    }
    held_folder.Close();
    Send(WM_ENGINE_PROGRESS, 100, 0);
}

bool AsCore::Verify_Restore(void *held_files)
{
    Held_Files &held = *static_cast<Held_Files *>(held_files);
    file_in_use = L"";
    ABackup_Digests::Files digests;
    bool sealed = false;
    ABackup_Digests::Sealed_For sealed_for;
    ABackup_Digests::Found found = ABackup_Digests::Read(target_path.c_str(), digests, &sealed, &sealed_for);
    // the record the files are checked against was sealed for the entry chosen: an entry the
    // user led to another backup's folder never has that backup imported told as its own
    if (found == ABackup_Digests::Found::Recorded &&
        !ABackup_Digests::Is_For(sealed_for, restore_entry.c_str(), restore_has_entry_date, restore_entry_date)) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_OTHER_ENTRY);
        Log(L"Restore", AString(L"Nothing imported, the backup's record names another entry (") +
                            sealed_for.entry.c_str() + L") than the one chosen (" + restore_entry + L"): " +
                            target_path);
        return false;
    }
    // without a record only a backup that was there before records were kept, which the
    // program then wrote for all it can tell
    if (found == ABackup_Digests::Found::None && !ABackup_Digests::Is_Earlier(target_path.c_str())) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNKNOWN);
        Log(L"Restore", AString(L"The backup has no record of its files and was not there before records were "
                                L"kept: ") +
                            target_path);
        return false;
    }
    if (found == ABackup_Digests::Found::None && !restore_confirmed) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNVERIFIED);
        Log(L"Restore", AString(L"The backup has no record of its files and was not confirmed: ") + target_path);
        return false;
    }
    const bool verified = found != ABackup_Digests::Found::None;
    bool refused = false;
    const bool folder_passes = !verified || Check_Backup_Folder(target_path, L"Restore", &refused);
    if (refused) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_FOLDER_REFUSED);
        Log(L"Restore", AString(L"Nothing imported, the backup folder is not protected: ") + target_path);
        return false;
    }
    if (found == ABackup_Digests::Found::Unreadable || !folder_passes) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_CHANGED);
        Log(L"Restore", AString(L"Nothing imported, the backup cannot be trusted: ") + target_path);
        return false;
    }
    for (const std::wstring &file : Files_Of_Mask(hive_mask)) {
        std::wstring path = std::wstring(target_path.c_str()) + L"\\" + file;
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND)
            continue; // not in this backup: that hive fails alone, as before
        Kernel_Handle opened(Protected_Folder::Open_Held_File(path));
        if (!opened && Held_Elsewhere(GetLastError())) {
            // another program has it open: it may well be whole, and is not taken for changed
            file_in_use_error = GetLastError();
            file_in_use = path.c_str();
            Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_FILE_IN_USE);
            Log(L"Restore", AString(L"Nothing imported, a file of the backup is held by another program: ") +
                                path.c_str());
            return false;
        }
        HANDLE file_handle = opened.Get();
        bool same = static_cast<bool>(opened);
        if (same)
            held.Add(file, std::move(opened));
        auto recorded = digests.find(Upper(file));
        if (same && verified && recorded == digests.end() && !sealed) {
            // a record an earlier version began and a kill cut: what it names is checked, the
            // rest only goes back when the user accepted that it cannot be
            if (!restore_confirmed) {
                Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNVERIFIED);
                Log(L"Restore", AString(L"Nothing imported, the record of the backup was cut before this file and "
                                        L"the restore was not confirmed: ") +
                                    path.c_str());
                return false;
            }
            continue;
        }
        if (same && verified) {
            File_Digest::Digest digest{};
            same = recorded != digests.end() && File_Digest::Sha256(file_handle, digest) && digest == recorded->second;
            if (same)
                held.Expect(file, digest);
        }
        if (!same) {
            Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_CHANGED);
            Log(L"Restore", AString(L"Nothing imported, a file is not the one the backup wrote: ") + path.c_str());
            return false;
        }
    }
    return true;
}

void AsCore::Restore_Job()
{
    progress_total = 0;
    last_percent = 0;
    Send(WM_ENGINE_PROGRESS, 0, 0);
    int failed_hives = hive_mask;
    Held_Files held;
    if (!Verify_Restore(&held)) {
        Send(WM_ENGINE_PROGRESS, 100, 0);
        return;
    }
    // a restore ended before its last import leaves the registry half restored: the record
    // tells the next start, which offers to run it again. Without it a restore broken off
    // would be lost for good, so none starts.
    if (!Record_Restore_Under_Way()) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_UNRECORDED);
        Log(L"Restore", AString(L"Nothing imported, the restore under way cannot be recorded (") +
                            std::to_wstring(restore_record_error).c_str() + L"): " + target_path);
        Send(WM_ENGINE_PROGRESS, 100, 0);
        return;
    }
    Reg_File_Importer importer;
    // The entry this restore runs through stays as it is: the user's hive holds the list of
    // the backup's own moment, where that name may still lead to an older backup whose folder
    // had gone when this one took the name over. Written back, the entry would lead away from
    // the backup restored, and a restore broken off would not be found by the next start.
    const std::wstring own_entry = Backups_Key_Path() + L"\\" + restore_entry.c_str();
    importer.Keep(HKEY_CURRENT_USER, own_entry);
    const std::wstring user_sid = User_Sid();
    if (!user_sid.empty())
        importer.Keep(HKEY_USERS, user_sid + L"\\" + own_entry);
    bool flushed = false;
    try {
        const ARegistry::Backup_Reader read = [&](int bit, std::vector<char> &bytes) {
            const std::wstring file = Hive_Table::Of_Bit(bit)->file;
            if (held.Read(file, bytes))
                return true;
            Log(L"Restore", AString(L"A file of the backup cannot be read, or is not the one checked: ") +
                                (std::wstring(target_path.c_str()) + L"\\" + file).c_str());
            return false;
        };
        failed_hives = registry->Import_Backup(hive_mask, read, &run, importer);
        // the record goes only once every hive written to is on the disk
        flushed = importer.Flush();
        if (!flushed)
            Log(L"Restore", AString(L"What was restored could not all be put on the disk: ") + target_path);
    } catch (...) {
        Log(L"Restore", AString(L"The restore failed: ") + target_path);
    }
    if (!importer.Classes_Left_Out().empty()) {
        Set_Outcome(JOB_OUTCOME_WARNINGS, JOB_STEP_RESTORE_CLASSES);
        Log(L"Restore", AString(L"Keys of the classes view left out, the machine's copy alone holds them: ") +
                            std::to_wstring(importer.Classes_Left_Out().size()).c_str() + L", the first " +
                            importer.Classes_Left_Out().front().c_str());
    }
    if (importer.Kept() != 0)
        Log(L"Restore", AString(L"The backup's own entry kept as it is, a file held an older one of its name: ") +
                            restore_entry);
    restore_left_out = static_cast<int>(importer.Left_Out());
    // a restore stopped or failed part way (a hive not imported too) leaves its record for
    // the next start
    if (flushed && run.load() && failed_hives == 0)
        Forget_Interrupted_Restore();
    else
        Log(L"Restore", AString(L"The restore did not end whole; it stays recorded: ") + target_path);
    if (!flushed && failed_hives == 0)
        failed_hives = hive_mask;
    if (run && failed_hives != 0) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_RESTORE_IMPORT);
        Log(L"Restore", AString(L"Hives not imported: ") + Hex_Text(static_cast<unsigned>(failed_hives)));
    }
    if (importer.Left_Out() != 0) {
        Set_Outcome(JOB_OUTCOME_WARNINGS, JOB_STEP_RESTORE_IMPORT);
        Log(L"Restore", AString(L"Keys and values left out: ") + std::to_wstring(importer.Left_Out()).c_str() +
                            L" (links met " + std::to_wstring(importer.Links_Met()).c_str() + L", lines unread " +
                            std::to_wstring(importer.Malformed()).c_str() + L", refused " +
                            std::to_wstring(importer.Not_Written()).c_str() + L", of another hive " +
                            std::to_wstring(importer.Other_Hive()).c_str() + L")");
    }
    Send(WM_ENGINE_PROGRESS, 100, 0);
}
