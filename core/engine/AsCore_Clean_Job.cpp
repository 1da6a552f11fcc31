// The clean job of AsCore: the automatic backup of every key about to change, then the
// repair of each record, with the failures kept in the CantDelete list.

#include "AsCore.h"

#include <cwchar>
#include <map>
#include <string>
#include <vector>
#include "ABackup_Descr.h"
#include "AException.h"
#include "ARegistry.h"
#include "Bug_Report.h"
#include "CProgramLog.h"
#include "CantDeleteList.h"
#include "Checked_Removal.h"
#include "Classes_Root.h"
#include "Hive_Table.h"

namespace {
const wchar_t *Automatic_File()
{
    return Hive_Table::Of_Bit(HIVE_BIT_AUTOMATIC)->file;
}

AString Decimal(int number)
{
    wchar_t buffer[16];
    swprintf(buffer, 16, L"%d", number);
    return AString(buffer);
}

AString Hexadecimal(unsigned number)
{
    wchar_t buffer[16];
    swprintf(buffer, 16, L"%x", number);
    return AString(buffer);
}

// One key tree the automatic backup holds; written is the tree that holds it in the file,
// itself or one it lies in.
struct Saved_Tree {
    HKEY hive;
    std::wstring path;
    size_t written;
};

// The tree's name as the registry compares names: without case.
std::wstring Tree_Name(HKEY hive, const std::wstring &path, size_t length)
{
    std::wstring name = std::to_wstring(reinterpret_cast<ULONG_PTR>(hive)) + L"|" + path.substr(0, length);
    if (!name.empty())
        CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
    return name;
}

// The trees a repair of the record may change: a key of the classes view by each copy of it,
// so that each goes back into the hive it came from.
std::vector<Saved_Tree> Trees_Of(const AKey_Descr &record)
{
    std::vector<Saved_Tree> trees;
    if (record.hive != HKEY_CLASSES_ROOT) {
        trees.push_back({record.hive, record.key_path.c_str(), 0});
        return trees;
    }
    for (const Classes_Root::Copy &copy : Classes_Root::Copies(record.key_path.c_str()))
        trees.push_back({copy.hive, copy.path, 0});
    return trees;
}

// Each key once, however many records share it or lie below it: the outermost tree is the
// one written.
void Join_Trees(std::vector<Saved_Tree> &trees)
{
    std::map<std::wstring, size_t> first;
    for (size_t i = 0; i < trees.size(); ++i)
        first.emplace(Tree_Name(trees[i].hive, trees[i].path, trees[i].path.size()), i);
    for (Saved_Tree &tree : trees) {
        // the key itself and each key above it, the outermost first
        for (size_t length = 0; length <= tree.path.size(); ++length) {
            if (length != tree.path.size() && tree.path[length] != L'\\')
                continue;
            auto found = first.find(Tree_Name(tree.hive, tree.path, length));
            if (found != first.end()) {
                tree.written = found->second;
                break;
            }
        }
    }
}
}

bool AsCore::Start_Clean(AList<AKey_Descr *> *list, const void *owner)
{
    if (!list || !Claim_Job(ENGINE_OP_CLEAN, owner))
        return false;
    // a list left by a stopped or failed clean; its records belong to the results
    Free_Clean_List();
    clean_list = list;
    if (!Start_Worker()) {
        clean_list = nullptr;
        return false;
    }
    return true;
}

void AsCore::Free_Clean_List()
{
    if (!clean_list)
        return;
    clean_list->Clear();
    delete clean_list;
    clean_list = nullptr;
}

bool AsCore::Auto_Backup(std::atomic<bool> *run_flag, std::vector<bool> &complete)
{
    int n = clean_list ? clean_list->count : 0;
    complete.assign(static_cast<size_t>(n), false);
    // the backup holds what the repair removes and nothing that it keeps
    auto wanted = [this](int i) {
        return still_a_problem.size() <= static_cast<size_t>(i) || still_a_problem[static_cast<size_t>(i)];
    };
    int chosen = 0;
    for (int i = 0; i < n; ++i)
        chosen += wanted(i) ? 1 : 0;
    if (chosen == 0)
        return true;
    ADate_Time date;
    AString folder, name;
    Create_Backup_Folder(date, folder, name);
    AString file = folder + L"\\" + Automatic_File();
    if (file.File_Exists()) {
        // a backup of this very second exists already: never write over it
        Sleep(1100);
        Create_Backup_Folder(date, folder, name);
        file = folder + L"\\" + Automatic_File();
        if (file.File_Exists())
            throw AException(AEXCEPTION_CANNOT_CREATE_FILE, file);
    }
    target_path = folder;
    if (!Check_Backup_Folder(folder, L"Automatic backup")) {
        // one that cannot be made or opened there (a link or a file in the way) is refused as
        // one others could change: renaming or deleting the Backups folder helps, free space not
        folder_refused = true;
        throw AException(AEXCEPTION_CANNOT_CREATE_FILE, L"CreateDirectory");
    }

    const float fraction = 0.5f / static_cast<float>(n);
    // An empty path would be the whole hive: such a record gets no tree and is not repaired.
    std::vector<Saved_Tree> trees;
    std::vector<std::vector<size_t>> trees_of(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        AKey_Descr *record = clean_list->items[i];
        if (!wanted(i) || record->key_path.length == 0)
            continue;
        for (const Saved_Tree &tree : Trees_Of(*record)) {
            trees_of[static_cast<size_t>(i)].push_back(trees.size());
            trees.push_back(tree);
        }
    }
    Join_Trees(trees);
    // per tree: 0 not written yet, 1 whole in the file, 2 not whole
    std::vector<int> saved(trees.size(), 0);
    // the entry the backup's record is sealed for, and the one it is listed under
    const AString entry_name = Entry_Name_For(folder, date);
    try {
        registry->Create_Reg_File(file.c_str());
        for (int i = 0; i < n; ++i) {
            AKey_Descr *record = clean_list->items[i];
            if (!wanted(i))
                continue;
            // A record whose tree cannot be read whole is not repaired; the others still are.
            bool whole = record->key_path.length != 0;
            for (size_t tree : trees_of[static_cast<size_t>(i)]) {
                size_t written = trees[tree].written;
                if (saved[written] == 0) {
                    bool complete = false;
                    try {
                        complete = registry->Write_Key(trees[written].hive, trees[written].path.c_str(), nullptr,
                                                       nullptr, run_flag);
                    } catch (const AException &failure) {
                        if (failure.code == AEXCEPTION_STOPPED)
                            throw;
                    }
                    saved[written] = complete ? 1 : 2;
                }
                whole = whole && saved[written] == 1;
            }
            // a failed write into the file breaks all of it, not only this record
            if (registry->File_Write_Failed())
                throw AException(AEXCEPTION_CANNOT_WRITE_FILE, file);
            complete[static_cast<size_t>(i)] = whole;
            if (!whole)
                GetProgramLog()->WriteEntry(L"Automatic backup",
                                            (AString(L"Keys not saved completely, not repaired: ") +
                                             record->Get_Full_Path())
                                                .c_str());
            Add_Progress(fraction);
        }
        if (!registry->Close_Reg_File() || !Seal_Backup(folder, {Automatic_File()}, entry_name, date))
            throw AException(AEXCEPTION_CANNOT_WRITE_FILE, file);
    } catch (...) {
        // nothing is repaired after this: a part of a backup only misleads
        registry->Close_Reg_File();
        Discard_Backup(folder, {Automatic_File()});
        throw;
    }
    // listed only once the file is whole; a repair whose backup the program cannot list
    // could never be undone through it, so none is made
    if (!Add_Backup_Entry(folder, date, BACKUP_KIND_AUTOMATIC, BACKUP_SCOPE_CUSTOM, &entry_name)) {
        GetProgramLog()->WriteEntry(L"Automatic backup",
                                    (AString(L"The Backups entry cannot be written, nothing was repaired: ") + folder)
                                        .c_str());
        Discard_Backup(folder, {Automatic_File()});
        return false;
    }
    return true;
}

void AsCore::Clean_Job()
{
    progress_total = 0;
    last_percent = 0;
    Send(WM_ENGINE_PROGRESS, 0, 0);
    int n = clean_list ? clean_list->count : 0;
    const float fraction = n > 0 ? 0.5f / static_cast<float>(n) : 0.0f;

    // Judged again before anything is saved or removed: what the scan saw may have changed.
    kept_count = 0;
    still_a_problem.assign(static_cast<size_t>(n), false);
    for (int i = 0; i < n && run; ++i)
        still_a_problem[static_cast<size_t>(i)] = Still_A_Problem(clean_list->items[i]);
    if (!run)
        return;

    std::vector<bool> backed_up;
    folder_refused = false;
    try {
        if (!Auto_Backup(&run, backed_up)) {
            Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_BACKUPS_ENTRY);
            return;
        }
    } catch (const AException &failure) {
        if (failure.code != AEXCEPTION_STOPPED || run) {
            const DWORD error = registry->File_Error_Code();
            const bool no_room = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
            Set_Outcome(JOB_OUTCOME_FAILED, folder_refused ? JOB_STEP_FOLDER_REFUSED
                                            : no_room      ? JOB_STEP_BACKUP_NO_ROOM
                                                           : JOB_STEP_AUTOMATIC_BACKUP);
            GetProgramLog()->WriteEntry(L"Automatic backup",
                                        (AString(L"The backup failed, nothing was repaired. Error code: ") +
                                         Decimal(failure.code) + L", " +
                                         failure.text)
                                            .c_str());
        }
        return;
    } catch (...) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_AUTOMATIC_BACKUP);
        GetProgramLog()->WriteEntry(L"Automatic backup", L"The backup failed, nothing was repaired.");
        return;
    }
    if (!run)
        return;

    GetProgramLog()->WriteEntry(L"Clean Registry", L"Key List:");
    AKey_Descr *last_taken = nullptr;
    int done = 0;
    try {
        for (; done < n && run; ++done) {
            AKey_Descr *record = clean_list->items[done];
            last_taken = record;
            // changed since the scan, or while the backup was written: kept as it is now
            if (!still_a_problem[static_cast<size_t>(done)] ||
                (backed_up[static_cast<size_t>(done)] && !Still_A_Problem(record))) {
                ++kept_count;
                GetProgramLog()->WriteEntry(L"Remove result", L"No longer a problem, kept:");
            } else if (!backed_up[static_cast<size_t>(done)]) {
                // kept as it is: it comes back with the next scan
                Set_Outcome(JOB_OUTCOME_WARNINGS, JOB_STEP_AUTOMATIC_BACKUP);
                GetProgramLog()->WriteEntry(L"Remove result", L"Not removed, its backup is incomplete:");
            } else if (record->Fix()) {
                Post(WM_ENGINE_ITEM_REMOVED, reinterpret_cast<WPARAM>(record), 0);
                Post(WM_ENGINE_TYPE_REMOVED, static_cast<WPARAM>(record->Get_Descr_Type()), 1);
            } else {
                Set_Outcome(JOB_OUTCOME_WARNINGS, JOB_STEP_REPAIR);
                if (cant_delete_list)
                    cant_delete_list->AddToCantDeleteList(record);
                GetProgramLog()->WriteEntry(L"Remove result", L"Can not remove key:");
            }
            GetProgramLog()->WriteLine(record->Get_Full_Path().c_str());
            Add_Progress(fraction);
        }
    } catch (const AException &failure) {
        Report_Clean_Failure(failure, last_taken);
        return;
    } catch (...) {
        Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_EXCEPTION);
        GetProgramLog()->WriteEntry(L"Clean Registry", L"The repair ended by an unexpected failure.");
        return;
    }
    if (done < n)
        return; // stopped: the list and the results stay

    Free_Clean_List();
    Send(WM_ENGINE_PROGRESS, 100, 0);
    Clear_Results();
}

bool AsCore::Still_A_Problem(AKey_Descr *record)
{
    // a record that cannot be judged again is kept
    try {
        return record && record->Still_A_Problem();
    } catch (...) {
        return false;
    }
}

void AsCore::Report_Clean_Failure(const AException &failure, const AKey_Descr *last_taken)
{
    Set_Outcome(JOB_OUTCOME_FAILED, JOB_STEP_EXCEPTION);
    AString text = AString(L"Remove keys AException, error code: ") +
                   Decimal(failure.code) +
                   L" ,error msg:" + failure.text;
    if (last_taken) {
        text = text + L"; Current rem key hive: " + Hexadecimal(AKey_Descr::Hive_To_Number(last_taken->hive));
        text = text + L"; Current rem key name: " + last_taken->name;
        text = text + L"; Current rem key path: " + last_taken->key_path;
        text = text + L"; Current rem key value: " + last_taken->value_data;
        text = text + L"; Current rem key value type: " +
               Decimal(last_taken->value_type);
    }
    text = text + L"\r\n";
    if (Show_Bug_Report(language, text) == Bug_Report_Close_Program)
        Post(WM_EXTERNAL_EXIT, 0, 0);
}
