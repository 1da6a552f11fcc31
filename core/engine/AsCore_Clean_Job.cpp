// The clean job of AsCore: the automatic backup of every key about to change, then the
// repair of each record, with the failures kept in the CantDelete list.

#include "AsCore.h"

#include <cwchar>
#include "ABackup_Descr.h"
#include "AException.h"
#include "ARegistry.h"
#include "Bug_Report.h"
#include "CProgramLog.h"
#include "CantDeleteList.h"

namespace {
const wchar_t Automatic_File[] = L"Automatic.reg";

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
}

bool AsCore::Start_Clean(AList<AKey_Descr *> *list)
{
    if (job != 0 || !list)
        return false;
    // a list left by a stopped or failed clean; its records belong to the results
    Free_Clean_List();
    clean_list = list;
    if (!Start_Worker(ENGINE_OP_CLEAN)) {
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

void AsCore::Auto_Backup(std::atomic<bool> *run_flag)
{
    int n = clean_list ? clean_list->count : 0;
    if (n == 0)
        return;
    ADate_Time date;
    AString folder, name;
    Create_Backup_Folder(date, folder, name);
    AString file = folder + L"\\" + Automatic_File;
    if (file.File_Exists()) {
        // a backup of this very second exists already: never write over it
        Sleep(1100);
        Create_Backup_Folder(date, folder, name);
        file = folder + L"\\" + Automatic_File;
        if (file.File_Exists())
            throw AException(12, file);
    }
    target_path = folder;
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw AException(12, L"CreateDirectory");

    const float fraction = 0.5f / static_cast<float>(n);
    try {
        registry->Create_Reg_File(file.c_str());
        for (int i = 0; i < n; ++i) {
            AKey_Descr *record = clean_list->items[i];
            // an empty path would be the whole hive
            if (record->key_path.length == 0)
                throw AException(13, record->Get_Full_Path());
            if (!registry->Write_Key(record->hive, record->key_path.c_str(), nullptr, nullptr, run_flag))
                throw AException(13, record->Get_Full_Path());
            Add_Progress(fraction);
        }
        if (!registry->Close_Reg_File())
            throw AException(13, file);
        // listed only once the file is whole
        if (!Add_Backup_Entry(folder, date, BACKUP_KIND_AUTOMATIC, BACKUP_SCOPE_CUSTOM))
            throw AException(12, L"Backups entry");
    } catch (...) {
        // nothing is repaired after this: a part of a backup only misleads
        registry->Close_Reg_File();
        DeleteFileW(file.c_str());
        RemoveDirectoryW(folder.c_str());
        throw;
    }
}

void AsCore::Clean_Job()
{
    progress_total = 0;
    last_percent = 0;
    Send(WM_ENGINE_PROGRESS, 0, 0);
    int n = clean_list ? clean_list->count : 0;
    const float fraction = n > 0 ? 0.5f / static_cast<float>(n) : 0.0f;

    try {
        Auto_Backup(&run);
    } catch (const AException &failure) {
        if (failure.code != 22 || run) {
            failed = true;
            GetProgramLog()->WriteEntry(L"Automatic backup",
                                        (AString(L"The backup failed, nothing was repaired. Error code: ") +
                                         Decimal(failure.code) + L", " +
                                         failure.text)
                                            .c_str());
        }
        return;
    } catch (...) {
        failed = true;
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
            if (record->Fix()) {
                Post(WM_ENGINE_ITEM_REMOVED, reinterpret_cast<WPARAM>(record), 0);
                Post(WM_ENGINE_TYPE_REMOVED, static_cast<WPARAM>(record->Get_Descr_Type()), 1);
            } else {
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
        failed = true;
        GetProgramLog()->WriteEntry(L"Clean Registry", L"The repair ended by an unexpected failure.");
        return;
    }
    if (done < n)
        return; // stopped: the list and the results stay

    Free_Clean_List();
    Send(WM_ENGINE_PROGRESS, 100, 0);
    Clear_Results();
}

void AsCore::Report_Clean_Failure(const AException &failure, const AKey_Descr *last_taken)
{
    failed = true;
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
