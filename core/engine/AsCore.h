#pragma once
// The registry engine as the rest of the program sees it: owns the problem records, the
// ignore and CantDelete lists, the registry store, the scheduled task and the animation
// ticker; runs one job at a time on its own worker and reports to one window by messages.

#include <windows.h>
#include <atomic>
#include "ACall_Back.h"
#include "ADate_Time.h"
#include "AKey_Descr.h"
#include "AList.h"
#include "APlugin_List.h"
#include "AString.h"
#include "AThread.h"
#include "CScheduledTask.h"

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

// The engine's messages to its window (WM_USER + n).
enum AsCore_Message {
    WM_ENGINE_PROGRESS = WM_USER + 2,
    WM_ENGINE_JOB_DONE = WM_USER + 3,
    WM_ENGINE_JOB_ABORTED = WM_USER + 4,
    WM_ENGINE_CATEGORY_COUNT = WM_USER + 5,
    WM_ENGINE_CATEGORY_FOUND = WM_USER + 6,
    WM_ENGINE_NOTIFY = WM_USER + 7,
    WM_ENGINE_ANIMATION_STATE = WM_USER + 8,
    WM_ENGINE_ITEM_FOUND = WM_USER + 9,
    WM_ENGINE_ITEM_REMOVED = WM_USER + 10,
    WM_ENGINE_CURRENT_ITEM = WM_USER + 12,
    WM_ENGINE_TYPE_COUNT = WM_USER + 13,
    WM_ENGINE_TYPE_REMOVED = WM_USER + 14,
    WM_ENGINE_TYPE_IGNORED = WM_USER + 15,
    WM_ENGINE_CLEAR_RESULTS = WM_USER + 16,
    WM_EXTERNAL_EXIT = WM_USER + 210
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

    // Each returns at once; nothing happens while a job runs.
    void Start_Scan(unsigned mask);
    // Takes the list over (not its records) and repairs them after the automatic backup.
    // False when a job runs: the list then stays the caller's.
    bool Start_Clean(AList<AKey_Descr *> *list);
    // A full backup of the hives of hive_mask into folder; its Backups entry is written
    // once the hive files exist.
    void Start_Backup(const AString &folder, const ADate_Time &date, int kind, int scope, int hive_mask);
    // name: a Backups entry name with hyphens for colons, with or without the seconds.
    // Posts WM_ENGINE_JOB_ABORTED 0 when the entry is missing or its folder is not one of
    // the program's own backup folders.
    void Start_Restore(const AString &name, int hive_mask);
    void Stop();
    void Pause(bool pause);
    void Clear_Results();

    IgnoreList *Get_Ignore_List() { return ignore_list; }
    void Add_Ignored(AKey_Descr *record);
    void Remove_Ignored(AKey_Descr *record);
    bool Is_Ignored(AKey_Descr *record);

    void Add_Progress(float fraction) override;
    void Set_Progress(float fraction) override;
    void Notify(int first, int second) override;

    unsigned long Run() override;

    void Scan_Job();
    bool Verify_Category(int index, float fraction, AList<AKey_Descr *> &collected, AList<AKey_Descr *> &result,
                         bool last_pass);
    void Write_Problems_Found();
    static void Get_Protected_Keys(const wchar_t *const *&table, int &count);
    // the protected-keys test of the verification pass (letter case ignored, as the
    // registry itself does)
    static bool Is_Protected(const AString &full_path);

    // The clean job and its automatic backup.
    void Clean_Job();
    void Auto_Backup(std::atomic<bool> *run_flag);
    // Names a new backup folder after now (MM.DD.YYYY,HH-MM-SS) below the Backups folder
    // and creates it with every level above it; returns the date, which is also put in date.
    ADate_Time Create_Backup_Folder(ADate_Time &date, AString &folder, AString &name);

    // The Backups list (HKCU\SOFTWARE\Quillmark\Quillmark Hivekeeper\Backups).
    // Refills list (the caller owns its records) with the entries whose folder exists,
    // oldest first; false when the Backups key cannot be opened.
    bool Load_Backups(AList<ABackup_Descr *> &list);
    // True when "Date", "Params" and "Path" were all written.
    bool Add_Backup_Entry(const AString &path, const ADate_Time &date, int kind, int scope);
    void Remember_Backup_Entry(const AString &entry_name, HKEY backups);
    // Undoes the full backup last started: its hive files, its folder and its entry.
    void Delete_Backup();
    void Backup_Job();
    void Restore_Job();

    // "%APPDATA%\Quillmark\Quillmark Hivekeeper" ("." for %APPDATA% when it is unknown)
    AString Get_Data_Folder() const;
    AString Get_Backups_Folder() const;
    // Puts the application-data folder elsewhere (empty: the user's own again).
    void Set_App_Data_Folder(const AString &folder) { app_data_folder = folder; }
    // True when folder is an existing folder below the Backups folder and holds no quote;
    // full is then its full path.
    bool Is_Own_Backup_Folder(const AString &folder, AString &full) const;

    // Browser add-ons and Startup-folder items.
    AList<APluginDescr *> &Get_Plugins() { return plugin_list.Get_Plugins(); }
    bool Remove_Plugin(int index) { return plugin_list.Remove_Plugin(index); }
    static bool Is_Addon_Disabled(const AString &id) { return APlugin_List::Is_Addon_Disabled(id); }
    static bool Set_Addon_Disabled(const AString &key) { return APlugin_List::Set_Addon_Disabled(key); }
    bool Set_Startup_Folder_Item(const AKey_Descr_File &record, bool on);

    bool Is_Idle() const { return idle; }
    bool Is_Running() const { return run; }
    // Waits until the worker is idle, handling the messages it sends meanwhile; false
    // when it was still busy after timeout_ms.
    bool Wait_Idle(DWORD timeout_ms);

    // the result list of a category; the records stay valid until the next Clear_Results
    const AList<AKey_Descr *> &Get_Results(int index) const { return results[index]; }
    const AList<AKey_Descr *> &Get_Collected(int index) const { return collected[index]; }
    const AList<AKey_Descr *> &Get_Collected_Root_Entries() const { return clsid_root_entries; }

    static const int ENGINE_WAIT_MS = 10000;

private:
    bool Start_Worker(int job_code);
    void Send(UINT message, WPARAM wparam, LPARAM lparam);
    void Post(UINT message, WPARAM wparam, LPARAM lparam);
    bool Collect_Category(int index);
    void Report_Pass_Failure(int index, AKey_Descr *last_taken);
    static void Free_Records(AList<AKey_Descr *> &list);
    void Free_Clean_List();
    void Forget_Remembered_Backup();
    bool Find_Backup_Folder(const AString &entry_name, AString &folder) const;
    void Report_Clean_Failure(const AException &failure, const AKey_Descr *last_taken);

    ABackup_Descr *remembered_backup; // the entry that the last Add_Backup_Entry overwrote
    DWORD remembered_params;
    ARegistry *registry;
    AsActions_Manager *actions_manager;
    CScheduledTask scheduled_task;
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
    AList<AKey_Descr *> *clean_list;
    APlugin_List plugin_list;
    AString app_data_folder;
    // the full backup last started: its entry values, and the folder a cancel may undo
    ADate_Time backup_date;
    int backup_kind;
    int backup_scope;
    AString cancellable_folder;

    std::atomic<bool> run;
    std::atomic<bool> idle;
    // set when a job ends by a failure; the worker then reports it as aborted
    std::atomic<bool> failed;
};
