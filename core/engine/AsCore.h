#pragma once
// The registry engine as the rest of the program sees it: owns the problem records, the
// ignore and CantDelete lists, the registry store, the scheduled task and the animation
// ticker; runs one job at a time on its own worker and reports to one window by messages.

#include <windows.h>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>
#include "ACall_Back.h"
#include "Main_Window_Messages.h"
#include "ADate_Time.h"
#include "AKey_Descr.h"
#include "AList.h"
#include "APlugin_List.h"
#include "ARegistry.h"
#include "AString.h"
#include "AThread.h"
#include "CScheduledTask.h"
#include "Protected_Folder.h"
#include "Restorable_Backup.h"

class ABackup_Descr;
class AException;
class AKey_Descr_File;
class ARegistry;
class AsActions_Manager;
class AsLanguage_Manager;
class CantDeleteList;
class CategoryScanner;
class IgnoreList;

// Job codes: the engine's job and the wparam of the end-of-job messages.
enum AsCore_Job_Code {
    ENGINE_OP_SCAN = 1,
    ENGINE_OP_CLEAN = 2,
    ENGINE_OP_BACKUP = 3,
    ENGINE_OP_RESTORE = 4
};

// How a job ended: the low word of the end message's lparam, with the step that failed
// (AsCore_Job_Step) in the high word, so a page can tell the user what happened.
//   JOB_OUTCOME_DONE      WM_ENGINE_JOB_DONE: the job did all it had to.
//   JOB_OUTCOME_WARNINGS  WM_ENGINE_JOB_DONE: the job ended, but the step left part undone
//                         (a hive not exported, a record not repaired, a category not read).
//   JOB_OUTCOME_STOPPED   WM_ENGINE_JOB_ABORTED: the user's Stop ended it; step JOB_STEP_NONE.
//   JOB_OUTCOME_FAILED    WM_ENGINE_JOB_ABORTED: the step failed and the job could not do its work.
enum AsCore_Job_Outcome {
    JOB_OUTCOME_DONE = 0,
    JOB_OUTCOME_WARNINGS = 1,
    JOB_OUTCOME_STOPPED = 2,
    JOB_OUTCOME_FAILED = 3
};

// The step an outcome other than done or stopped names.
enum AsCore_Job_Step {
    JOB_STEP_NONE = 0,
    // clean: "Automatic.reg" could not be created or completed, so nothing was repaired
    // (failed); or the keys of some records could not be exported completely, so those
    // records were not repaired and stay for the next scan (warnings)
    JOB_STEP_AUTOMATIC_BACKUP = 1,
    // backup: the backup folder could not be created; nothing was exported (failed)
    JOB_STEP_BACKUP_FOLDER = 2,
    // backup: a selected hive was not exported whole, so nothing was kept or listed
    // (failed); AsCore::Get_Hive_Failure tells which and why
    JOB_STEP_HIVE_EXPORT = 3,
    // backup: its Backups entry could not be written, so it can never be listed (failed);
    // clean: the entry of "Automatic.reg" could not be written, so nothing was repaired
    // (failed)
    JOB_STEP_BACKUPS_ENTRY = 4,
    // restore: keys, values or lines of a file were left out, a link standing on their way,
    // the line unreadable or the write refused; the rest was imported (warnings); or a hive
    // did not import at all, or the registry could not be put on the disk (failed)
    JOB_STEP_RESTORE_IMPORT = 5,
    // restore: the backup is not in the Backups list, or its folder is missing or holds no
    // selected hive file; posted by Start_Restore with wparam 0 (failed)
    JOB_STEP_RESTORE_SOURCE = 6,
    // clean: some records could not be repaired; they went to the CantDelete list (warnings)
    JOB_STEP_REPAIR = 7,
    // scan: the collection of a category raised an error; it was logged and the scan went
    // on with the next category (warnings)
    JOB_STEP_CATEGORY = 8,
    // any job: an unexpected error ended it; scan and clean showed the bug report (failed)
    JOB_STEP_EXCEPTION = 9,
    // restore: a file of the backup is no longer what the backup wrote, or its folder is no
    // longer one only administrators can write; nothing was imported
    JOB_STEP_RESTORE_CHANGED = 10,
    // restore: the backup has no record of its files, was one of those there were before
    // records were kept, and the restore was not started as confirmed; nothing was imported
    JOB_STEP_RESTORE_UNVERIFIED = 11,
    // restore: the backup has no record of its files and was not there before records were
    // kept, so nothing tells that the program wrote it; nothing was imported
    JOB_STEP_RESTORE_UNKNOWN = 12,
    // restore: sections an earlier version wrote through the merged view of the classes were
    // left out, as they would have gone machine-wide; the rest was imported (warnings)
    JOB_STEP_RESTORE_CLASSES = 13,
    // backup, clean (its automatic backup) and restore: the backup folder is there but not one
    // only administrators can write, or is reached through a link; nothing was written or
    // imported (failed; a restore's refusal before it starts is posted with wparam 0); for the
    // clean also when the backup's own folder cannot be made or opened in the Backups folder
    JOB_STEP_FOLDER_REFUSED = 14,
    // clean: the drive had no room left for "Automatic.reg", so nothing was repaired (failed)
    JOB_STEP_BACKUP_NO_ROOM = 15,
    // restore: "Restore Under Way" could not be written and read back, so a restore broken
    // off could never be offered again; nothing was imported (failed).
    // AsCore::Get_Restore_Record_Error tells why
    JOB_STEP_RESTORE_UNRECORDED = 20,
    // backup and restore: a file of the backup is held open by another program; a backup is
    // then not kept, a restore imports nothing (failed). AsCore::Get_File_In_Use names it
    JOB_STEP_FILE_IN_USE = 21,
    // restore: the entry chosen leads to the folder of a backup whose digest record was
    // sealed for another entry (its name or moment), so it would import another backup told
    // as this one; nothing was imported (failed; posted by Start_Restore with wparam 0)
    JOB_STEP_RESTORE_OTHER_ENTRY = 22
};

inline LPARAM Job_End_Param(int outcome, int step)
{
    return MAKELPARAM(outcome, step);
}
inline int Job_Outcome(LPARAM lparam)
{
    return LOWORD(lparam);
}
inline int Job_Step(LPARAM lparam)
{
    return HIWORD(lparam);
}

// The engine's messages to its window (WM_USER + n).
enum AsCore_Message {
    WM_ENGINE_PROGRESS = WM_USER + 2,
    WM_ENGINE_JOB_DONE = WM_USER + 3,
    WM_ENGINE_JOB_ABORTED = WM_USER + 4,
    WM_ENGINE_CATEGORY_COUNT = WM_USER + 5,
    WM_ENGINE_CATEGORY_FOUND = WM_USER + 6,
    WM_ENGINE_NOTIFY = WM_USER + 7,
    WM_ENGINE_ANIMATION_STATE = WM_ENGINE_ANIMATION_STATE_MESSAGE, // WM_USER + 8, posted for ARegistry's hive pictures too
    WM_ENGINE_ITEM_FOUND = WM_USER + 9,
    WM_ENGINE_ITEM_REMOVED = WM_USER + 10,
    WM_ENGINE_CURRENT_ITEM = WM_USER + 12,
    WM_ENGINE_TYPE_COUNT = WM_USER + 13,
    WM_ENGINE_TYPE_REMOVED = WM_USER + 14,
    WM_ENGINE_TYPE_IGNORED = WM_USER + 15,
    WM_ENGINE_CLEAR_RESULTS = WM_USER + 16,
    // posted while problems found by the scan wait to be taken (AsCore::Take_Found): one
    // message at a time, every 100 ms at most, and at the end of every pass
    WM_ENGINE_ITEMS_FOUND = WM_USER + 17
};

// Scan categories: the index is the wparam of the per-category messages.
enum AsCore_Scan_Category {
    SCAN_INDEX_CLSID = 0,
    SCAN_INDEX_FONTS,
    SCAN_INDEX_APP_PATHS,
    SCAN_INDEX_HELP_FILES,
    SCAN_INDEX_STARTUP,
    SCAN_INDEX_FILE_EXTS,
    SCAN_INDEX_SHARED_DLLS,
    SCAN_INDEX_FILE_ASSOCIATIONS,
    SCAN_INDEX_APP_EVENTS,
    SCAN_INDEX_UNINSTALL,
    SCAN_INDEX_INTERFACES,
    SCAN_INDEX_TYPELIBS,
    SCAN_INDEX_MRU_LISTS,
    SCAN_INDEX_IE_URL_HISTORY,
    SCAN_INDEX_SERVICES,
    SCAN_INDEX_START_MENU,
    SCAN_CATEGORY_COUNT
};

// ... and the bit of each in the scan mask.
enum AsCore_Scan_Bit : unsigned {
    SCAN_CLSID = 0x0001,
    SCAN_FONTS = 0x0002,
    SCAN_APP_PATHS = 0x0004,
    SCAN_HELP_FILES = 0x0008,
    SCAN_STARTUP = 0x0010,
    SCAN_FILE_EXTS = 0x0020,
    SCAN_SHARED_DLLS = 0x0040,
    SCAN_FILE_ASSOCIATIONS = 0x0080,
    SCAN_APP_EVENTS = 0x0100,
    SCAN_UNINSTALL = 0x0200,
    SCAN_INTERFACES = 0x0400,
    SCAN_TYPELIBS = 0x0800,
    SCAN_MRU_LISTS = 0x1000,
    SCAN_IE_URL_HISTORY = 0x2000,
    SCAN_SERVICES = 0x4000,
    SCAN_START_MENU = 0x8000,
    SCAN_QUICK_MASK = 0xDFFF // every category but typed browser URLs
};

// The animation states of WM_ENGINE_ANIMATION_STATE during a scan.
enum AsCore_Animation_State {
    ANIMATION_RESET = 0,
    ANIMATION_WORKING = 1,
    ANIMATION_DONE_CLEAN = 2,
    ANIMATION_DONE_FOUND = 3,
    ANIMATION_DONE_FOUND_WARNING = 6
};

class AsCore : public ACall_Back, public AThread {
public:
    explicit AsCore(AsLanguage_Manager *language);
    // Stops a running job and waits for its worker before anything it uses is freed.
    ~AsCore() override;
    AsCore(const AsCore &) = delete;
    AsCore &operator=(const AsCore &) = delete;

    void Set_Window(HWND window);

    // Each returns at once and answers whether the job started: false while another job
    // runs, and nothing else happens then. The job is claimed atomically, so of two callers
    // on two threads only one starts it. owner is whatever identifies the caller (a page);
    // Get_Job_Owner answers it.
    bool Start_Scan(unsigned mask, const void *owner = nullptr);
    // Takes the list over (not its records) and repairs them after the automatic backup.
    // False when a job runs: the list then stays the caller's.
    bool Start_Clean(AList<AKey_Descr *> *list, const void *owner = nullptr);
    // A full backup of the hives of hive_mask into folder; its Backups entry is written
    // once the hive files exist.
    bool Start_Backup(const AString &folder, const ADate_Time &date, int kind, int scope, int hive_mask,
                      const void *owner = nullptr);
    // The listed backup of a Backups entry name (ABackup_Descr::entry_name, colons or
    // hyphens) as a restore takes it, its entry read once: the backup page asks its
    // questions of it and starts the restore with it.
    Restorable_Backup Resolve_Backup(const AString &name) const;
    // False also when Restore_Refusal finds a reason; WM_ENGINE_JOB_ABORTED 0 is then posted
    // with that step. The job imports from the backup's folder as resolved.
    // The files are imported only when they are those the backup wrote (their SHA-256 was
    // recorded in HKLM); a backup without that record only when unverified_confirmed says
    // the user accepted it (Restorable_Backup::Verifiable tells which to ask).
    bool Start_Restore(const Restorable_Backup &backup, int hive_mask, const void *owner = nullptr,
                       bool unverified_confirmed = false);
    // the same for the backup of an entry name, resolved here
    bool Start_Restore(const AString &name, int hive_mask, const void *owner = nullptr,
                       bool unverified_confirmed = false);
    // Why a restore of the backup's hive_mask cannot start: 0 when it can;
    // JOB_STEP_RESTORE_SOURCE when the entry, its folder or every chosen hive file is gone;
    // JOB_STEP_FOLDER_REFUSED when a folder stands at its path but is not taken as one (a
    // link, or named in a form the importer must not read from); JOB_STEP_RESTORE_OTHER_ENTRY
    // when the folder's record was sealed for another entry than this one
    // (Restorable_Backup::Of_Another_Entry). The folder is looked at again, the entry is not.
    int Restore_Refusal(const Restorable_Backup &backup, int hive_mask) const;
    // The hives of the mask whose files the backup holds but its record does not name:
    // the record an earlier version wrote was cut by a kill. Those files cannot be checked
    // and are imported only when the restore is started as confirmed; 0 for any other backup.
    int Unrecorded_Hives(const Restorable_Backup &backup, int hive_mask) const;
    // At the first start of this version: lists, once and for good, the backups without a
    // record of their files that are there now.
    void Note_Earlier_Backups() const;
    // A restore that did not reach its end (the program was ended during its imports, or
    // they were stopped, failed part way, left a chosen hive not imported or could not be put
    // on the disk):
    // its entry name (colons) and hive mask, and its backup as resolved when backup is given;
    // false when there is none. Only the record in the machine's product key counts, and only
    // while the backup its entry leads to is the one it names and has a digest record (or is
    // on the machine's earlier-backups list).
    bool Read_Interrupted_Restore(AString &entry_name, int &hive_mask, Restorable_Backup *backup = nullptr) const;
    // The record goes, and one an earlier version kept in the user's product key with it.
    void Forget_Interrupted_Restore();
    // Removes the backup folders below the Backups folder that have neither a Backups entry
    // nor a record of their files (a backup ended before it was listed); none while a job
    // runs. An earlier version's backup the machine's list names is listed again instead.
    // How many were removed.
    int Remove_Left_Over_Backups();
    // Why the hive of the bit failed in the last backup job (an ARegistry_Hive_Failure;
    // 0 when it did not). Read once the job has ended.
    int Get_Hive_Failure(int hive_bit) const;
    // How many keys the last backup job's files hold as their names alone, their access lists
    // refusing them (the system keeps them even from an administrator); read once the job
    // has ended.
    int Get_Backup_Closed_Keys() const { return backup_closed_keys; }
    // How many keys, values and lines the last restore left out (a link on their way, a
    // line that could not be read, a write refused); read once the job has ended.
    int Get_Restore_Left_Out() const { return restore_left_out; }
    // Why the last restore's record of being under way was not written: the system's error,
    // or Registry_Without_Links::LINK_MET for a product key that is a link.
    LONG Get_Restore_Record_Error() const { return restore_record_error; }
    // The file the last job found held by another program (JOB_STEP_FILE_IN_USE), with the
    // system's error (ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION).
    AString Get_File_In_Use() const { return file_in_use; }
    DWORD Get_File_In_Use_Error() const { return file_in_use_error; }
    // What the restore reads a backup's file with, once it is checked and held; the system's
    // ReadFile unless a test serves other bytes (null puts it back).
    using File_Reader = BOOL(WINAPI *)(HANDLE file, LPVOID bytes, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
    static void Set_Backup_File_Reader(File_Reader reader);
    // A folder for a backup somewhere else ("Browse"), made only administrators can write.
    bool Make_Backup_Folder(const AString &path);
    // Where folders are made and checked; the system's own unless a test stands in.
    void Set_Protected_Folder(Protected_Folder *guard) { folder_guard = guard ? guard : &Protected_Folder::System(); }
    // The owner given to the start of the running job, or of the last job once it ended;
    // kept until the next job starts.
    const void *Get_Job_Owner() const { return job_owner; }
    void Stop();
    void Pause(bool pause);
    void Clear_Results();

    IgnoreList *Get_Ignore_List() { return ignore_list; }
    // false when the ignore list could not store the change (it then is not made)
    bool Add_Ignored(AKey_Descr *record);
    bool Remove_Ignored(AKey_Descr *record);
    bool Is_Ignored(AKey_Descr *record);

    void Add_Progress(float fraction) override;
    void Set_Progress(float fraction) override;
    void Notify(int first, int second) override;
    void Hive_State(int hive_bit, int state) override;

    unsigned long Run() override;

    void Scan_Job();
    bool Verify_Category(int index, float fraction, AList<AKey_Descr *> &collected, AList<AKey_Descr *> &result,
                         bool last_pass);
    void Write_Problems_Found();
    static void Get_Protected_Keys(const wchar_t *const *&table, int &count);
    // the protected-keys test of the verification pass (letter case ignored, as the
    // registry itself does)
    static bool Is_Protected(const AString &full_path);
    // the same for the record's full path, built only when a row is as long as it
    static bool Is_Protected(const AKey_Descr &record);

    // A problem the scan found, as the page takes it: the record of the result list, its
    // category and the number of records in that category's result list with it.
    struct Found_Item {
        AKey_Descr *record;
        int index;
        int count;
    };
    // Moves every problem found since the last take into items (appended), in the order
    // found. Called on WM_ENGINE_ITEMS_FOUND by the engine's window.
    void Take_Found(std::vector<Found_Item> &items);

    // The clean job and its automatic backup.
    void Clean_Job();
    // How many records of the last repair were no longer a problem when their turn came, and
    // were kept as they are (a file that came back, data that changed, a key that went).
    int Get_Kept_Count() const { return kept_count; }
    // Writes "Automatic.reg" with the keys of every record of the clean list that is still a
    // problem (all of them when the repair has not judged them yet) and lists it;
    // complete[i] tells whether record i's keys went into it whole. Throws AException 12
    // or 13 when the file cannot be created or completed (nothing may be repaired then),
    // and 22 when the run flag is cleared. False when its Backups entry could not be
    // written: the file is gone again, and nothing may be repaired either.
    bool Auto_Backup(std::atomic<bool> *run_flag, std::vector<bool> &complete);
    // Names a new backup folder after now (MM.DD.YYYY,HH-MM-SS) below the Backups folder
    // and creates it with every level above it; returns the date, which is also put in date.
    ADate_Time Create_Backup_Folder(ADate_Time &date, AString &folder, AString &name);
    // The same name and folder, with nothing made: a backup job makes it when it starts.
    ADate_Time Name_Backup_Folder(ADate_Time &date, AString &folder, AString &name) const;

    // The Backups list (HKCU\SOFTWARE\Quillmark\Quillmark Hivekeeper\Backups).
    // Refills list (the caller owns its records) with the entries whose folder exists,
    // oldest first; false when the Backups key cannot be opened.
    bool Load_Backups(AList<ABackup_Descr *> &list);
    // True when "Date", "Params" and "Path" were all written. The entry's name is the one
    // given (the name its backup's record was sealed for), else Entry_Name_For's.
    bool Add_Backup_Entry(const AString &path, const ADate_Time &date, int kind, int scope,
                          const AString *name = nullptr);
    // The name Add_Backup_Entry gives the entry of a new backup of that folder and moment:
    // MM.DD.YYYY,HH:MM, or with the seconds when another backup's entry holds the minute.
    AString Entry_Name_For(const AString &path, const ADate_Time &date) const;
    void Remember_Backup_Entry(const AString &entry_name, HKEY backups);
    // Undoes the full backup of the last job, when that job was a backup (the page's cancel
    // may arrive just after it ended): its hive files, its folder and its entry. The backup
    // of any earlier job is never touched, also after a refused Start_Backup. True when a
    // backup was undone.
    bool Delete_Backup();
    void Backup_Job();
    void Restore_Job();

    // "%APPDATA%\Quillmark\Quillmark Hivekeeper" ("." for %APPDATA% when it is unknown)
    AString Get_Data_Folder() const;
    AString Get_Backups_Folder() const;
    // Puts the application-data folder elsewhere (empty: the user's own again).
    void Set_App_Data_Folder(const AString &folder) { app_data_folder = folder; }
    // True when folder is a full path to an existing folder, no device, share or reparse
    // point, holding no quote; full is then its full path.
    static bool Is_Restorable_Folder(const AString &folder, AString &full);

    // Browser add-ons and Startup-folder items.
    AList<APluginDescr *> &Get_Plugins() { return plugin_list.Get_Plugins(); }
    // the add-on that the record names, in its own registry view
    bool Remove_Plugin(const APluginDescr &plugin) { return plugin_list.Remove_Plugin(plugin); }
    static bool Is_Addon_Disabled(const AString &id) { return APlugin_List::Is_Addon_Disabled(id); }
    static bool Set_Addon_Disabled(const AString &key) { return APlugin_List::Set_Addon_Disabled(key); }
    bool Set_Startup_Folder_Item(const AKey_Descr_File &record, bool on);

    // The scheduled scan: the settings page edits its type and records on the interface
    // thread and applies them from its own worker. Waits for the look at the service and
    // the work item, which runs on a thread of its own from the engine's start.
    CScheduledTask &Get_Scheduled_Task();

    // How the last job ended (an AsCore_Job_Outcome), once its worker is gone: failed also
    // when the worker ended without telling its end.
    int Get_Last_Outcome() const { return end_told ? last_outcome.load() : int(JOB_OUTCOME_FAILED); }

    bool Is_Idle() const { return idle; }
    bool Is_Running() const { return run; }
    // Waits until the worker is idle, handling the messages it sends meanwhile; false
    // when it was still busy after timeout_ms.
    bool Wait_Idle(DWORD timeout_ms);

    // the result list of a category; the records stay valid until the next Clear_Results
    const AList<AKey_Descr *> &Get_Results(int index) const { return results[index]; }
    const AList<AKey_Descr *> &Get_Collected(int index) const { return collected[index]; }
    const AList<AKey_Descr *> &Get_Collected_Root_Entries() const { return clsid_root_entries; }

    // Where the last scan spent its time, in seconds: reading the categories' keys (the
    // application events included), the records' checks, and the file tests that those
    // checks made. Read it once the scan has ended.
    struct Scan_Times {
        double collection = 0;
        double checks = 0;
        double file_tests = 0;
    };
    const Scan_Times &Get_Scan_Times() const { return scan_times; }

    static const int ENGINE_WAIT_MS = 10000;

    // What the engine posts its messages with; tests give a stand-in for a full queue.
    typedef BOOL(WINAPI *Post_Function)(HWND, UINT, WPARAM, LPARAM);
    static void Set_Post_Function(Post_Function function);

private:
    // the job claim: false when another job holds it; Start_Worker releases it on failure
    bool Claim_Job(int job_code, const void *owner);
    bool Start_Worker();
    // keeps the worse outcome of the running job (failed over warnings over done)
    void Set_Outcome(int outcome, int step);
    // Watches the worker's thread: a worker that ends without telling its end (its thread
    // was ended under it) still ends its job as failed.
    void Watch_Worker();
    void Stop_Watching();
    static void CALLBACK Worker_Ended(void *self, BOOLEAN timed_out);
    void Send(UINT message, WPARAM wparam, LPARAM lparam);
    void Post(UINT message, WPARAM wparam, LPARAM lparam);
    // Posts, waiting a while for room when the window's queue is full; false when the
    // message could not be posted.
    bool Post_With_Room(UINT message, WPARAM wparam, LPARAM lparam);
    // The found problems wait in a queue that the window empties: a problem costs no
    // message of its own, and none is lost however slow the window is.
    void Queue_Found(AKey_Descr *record, int index, int count);
    // Tells the window of the queued problems unless a message it has not handled yet
    // does; at_once false tells it only when the last message is Found_Interval_Ms old.
    void Deliver_Found(bool at_once);
    // Sends WM_ENGINE_CURRENT_ITEM for the record, unless one went less than
    // Current_Interval_Ms ago and the pass has already shown one.
    void Show_Current(AKey_Descr *record, bool first_of_pass);
    bool Collect_Category(int index);
    void Report_Pass_Failure(int index, AKey_Descr *last_taken);
    static void Free_Records(AList<AKey_Descr *> &list);
    void Free_Clean_List();
    void Forget_Remembered_Backup();
    // Restore_Refusal with the log's words for a refusal
    int Restore_Refusal(const Restorable_Backup &backup, int hive_mask, const wchar_t *&words) const;
    // false (logged) when the folder is not one only administrators can write
    // refused: the folder is there, but not one only administrators can write
    bool Check_Backup_Folder(const AString &folder, const wchar_t *title, bool *refused = nullptr);
    // The data folder and the Backups folder in it, each made where missing.
    void Make_Backups_Folder();
    // Records the SHA-256 of the named files of the folder, with the Backups entry (its name
    // and date) the backup is sealed for; false when one cannot be read.
    bool Seal_Backup(const AString &folder, const std::vector<std::wstring> &files, const AString &entry_name,
                     const ADate_Time &date);
    // A backup found without its entry, listed again by the files of the mask (32: the
    // automatic backup's), under the entry its record was sealed for when it names one;
    // false when its entry cannot be written, or that entry is another backup's.
    bool List_Again(const AString &folder, const ADate_Time &date, int mask,
                    const ABackup_Digests::Sealed_For &sealed_for = ABackup_Digests::Sealed_For());
    // An earlier version's backup found without its entry: listed again, or at least kept.
    void List_Earlier_Again(const AString &folder, const ADate_Time &date);
    // Removes the named files and then the folder, none through a link; forgets its record.
    void Discard_Backup(const AString &folder, const std::vector<std::wstring> &files);
    // Holds the files the restore imports and checks them against the backup's record;
    // false (the job's outcome set, logged) when nothing may be imported.
    bool Verify_Restore(void *held_files);
    // Writes "Restore Under Way" and reads it back; false (restore_record_error says why)
    // when the next start would not find it.
    bool Record_Restore_Under_Way();
    void Report_Clean_Failure(const AException &failure, const AKey_Descr *last_taken);
    // the record's own judgement at repair time; false when it raises anything
    static bool Still_A_Problem(AKey_Descr *record);

    ABackup_Descr *remembered_backup; // the entry that the last Add_Backup_Entry overwrote
    DWORD remembered_params;
    ARegistry *registry;
    AsActions_Manager *actions_manager;
    CScheduledTask scheduled_task;
    std::thread task_check;
    std::mutex task_check_lock;
    CategoryScanner *scanner;

public:
    std::atomic<int> job;

private:
    AList<AKey_Descr *> collected[SCAN_CATEGORY_COUNT];
    AList<AKey_Descr *> clsid_root_entries; // the second collected list of SCAN_CLSID
    AList<AKey_Descr *> results[SCAN_CATEGORY_COUNT];
    float progress_total;
    int last_percent;
    HWND window;
    AString target_path;

public:
    unsigned scan_mask;

private:
    int hive_mask;
    IgnoreList *ignore_list;
    AsLanguage_Manager *language;
    CantDeleteList *cant_delete_list;
    HANDLE pause_event;
    // set while a pause holds (after the event was reset): unpaused, the pass does not
    // wait on the event at all
    std::atomic<bool> paused{false};
    AList<AKey_Descr *> *clean_list;
    // per record of the clean list: still a problem when the repair began
    std::vector<bool> still_a_problem;
    std::atomic<int> kept_count{0};
    // the automatic backup of the clean that runs found its folder there but not protected
    bool folder_refused = false;
    APlugin_List plugin_list;
    AString app_data_folder;
    // the full backup last started: its entry values, and the folder a cancel may undo
    ADate_Time backup_date;
    int backup_kind;
    int backup_scope;
    AString cancellable_folder;

    std::atomic<bool> run;
    std::atomic<bool> idle;
    std::atomic<const void *> job_owner;
    // the job's end was told (or the watch told it for a worker that was gone), and how
    std::atomic<bool> end_told;
    std::atomic<int> last_outcome;
    HANDLE worker_watch;
    // how the running job ends so far; written by the worker only
    int job_outcome;
    int job_step;
    // the last job was a backup, which Delete_Backup may undo (cleared by the next claim)
    bool backup_undoable;
    Protected_Folder *folder_guard = &Protected_Folder::System();
    // the running restore may import a backup that has no record of its files
    bool restore_confirmed = false;
    int restore_left_out = 0;
    LONG restore_record_error = ERROR_SUCCESS;
    AString file_in_use;
    DWORD file_in_use_error = 0;
    // the entry of the running restore (colons), for its record of being under way, and its
    // "Date", which the backup's record must have been sealed for
    AString restore_entry;
    DWORD restore_entry_date = 0;
    bool restore_has_entry_date = false;
    // the last backup job's ARegistry_Hive_Failure of each hive, four bits a hive from bit 1
    std::atomic<unsigned> hive_failures{0};
    std::atomic<int> backup_closed_keys{0};
    Scan_Times scan_times;

    static const ULONGLONG Found_Interval_Ms = 100;
    static const ULONGLONG Current_Interval_Ms = 250;
    std::mutex found_lock;
    std::vector<Found_Item> found_queue; // guarded by found_lock
    bool found_told = false;             // guarded by found_lock: a message is on its way
    bool found_waiting = false;          // worker only: queued since the last message
    ULONGLONG found_told_at = 0;         // worker only
    ULONGLONG current_shown_at = 0;      // worker only
};
