#pragma once
// The collection phase of a registry scan: enumerates one category key at a time, turns
// each entry into a record of the category and appends those that are neither ignored
// nor in the CantDelete list to the list the scan job gives it. Runs on the engine's worker.

#include <windows.h>
#include <atomic>
#include <memory>
#include <string>
#include <vector>
#include "AKey_Descr.h"
#include "AList.h"

class ARegistry;
class AsLanguage_Manager;
class CantDeleteList;
class IgnoreList;

class CategoryScanner {
public:
    CategoryScanner(ARegistry *registry, IgnoreList *ignore_list, CantDeleteList *cant_delete_list,
                    AsLanguage_Manager *language);
    ~CategoryScanner();
    CategoryScanner(const CategoryScanner &) = delete;
    CategoryScanner &operator=(const CategoryScanner &) = delete;

    void Set_Run_Flag(std::atomic<bool> *flag) { run = flag; }
    // where "Close program" in a failure report posts WM_EXTERNAL_EXIT
    void Set_Main_Window(HWND window) { main_window = window; }

    // Each: true when the key was enumerated, false when it did not open or failed.
    bool Scan_CLSID(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_CLSID_Ext(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_Fonts(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_App_Paths(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_Help(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    // finishes its key even after a stop; an entry whose name or command is already in
    // the target list is dropped
    bool Scan_Startup(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_File_Exts(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_Shared_Dlls(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_File_Associations(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    // the tree below the key, depth first, one record per string value; keys more than
    // App_Events_Depth levels below it are not read
    static const int App_Events_Depth = 16;
    bool Scan_App_Events(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_Uninstall(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_Interfaces(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_TypeLibs(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_MRU(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_IE_URLs(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_Services(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);
    bool Scan_Start_Menu(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target);

    // The subkeys of this key are enumerated once, by the first procedure that reads it,
    // and kept for every later one that reads it too (each still builds its records from
    // a copy of each entry), until Forget_Kept_Subkeys. That also forgets the names and
    // commands that Scan_Startup keeps of its target list between two keys.
    void Keep_Subkeys(HKEY root, const wchar_t *key_path);
    void Forget_Kept_Subkeys();

    // Reports a failed procedure: where it failed and, when given, the record built last.
    // The scan goes on.
    void LogProblem(HKEY root, const wchar_t *key_path, AKey_Descr *record);
    // how many failures LogProblem has reported
    int Failure_Count() const { return failures; }
    // the report text of LogProblem, built apart so it can be checked
    static AString Problem_Text(HKEY root, const wchar_t *key_path, AKey_Descr *record);

private:
    enum Skip_Tests { Skip_Cant_Delete_Only, Skip_Ignored_And_Cant_Delete };

    template <typename Record, typename Filter>
    bool Scan_Common(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target, bool values, Filter filter,
                     Skip_Tests skip, bool startup);
    bool Is_Skipped(AKey_Descr *record, Skip_Tests skip);
    bool Scan_App_Events_At(HKEY root, const wchar_t *key_path, AList<AKey_Descr *> &target, int depth);
    bool Running() const { return !run || *run; }
    struct Kept_Subkeys;
    // the kept entry of the key, null when it is not kept
    Kept_Subkeys *Find_Kept(HKEY root, const wchar_t *key_path);
    struct Startup_Seen;
    // the names and commands of every record in the target list
    Startup_Seen &Seen_In(const AList<AKey_Descr *> &target);

    ARegistry *registry;
    AsLanguage_Manager *language;
    IgnoreList *ignore_list;
    std::atomic<bool> *run;
    CantDeleteList *cant_delete_list;
    HWND main_window;
    int failures;
    std::vector<std::unique_ptr<Kept_Subkeys>> kept;
    std::unique_ptr<Startup_Seen> startup_seen;
};
