// The Restore view of the backup and restore page: the list of backups, the choice of hives
// and the start of a restore, also of one that was broken off.

#include "CDialogBackUpRestore.h"

#include "CDialogBackUpRestore_Shared.h"
#include <commctrl.h>
#include "ARegistry.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "backup_ids.h"
#include "Text_Ids.h"

void CDialogBackUpRestore::Show_Restore_View()
{
    Move_Hives(172, 200, 116, 212);
    Show({IDC_BR_START, IDC_BR_TEXT_CHOOSE, IDC_BR_TITLE_RESTORE}, true);
    Show({IDC_BR_BACKUP_LIST, IDC_BR_TITLE_POINTS, IDC_BR_TEXT_HIVES, IDC_BR_TEXT_RESTORING, IDC_BR_TEXT_POINTS,
          IDC_BR_CREATE_POINT, IDC_BR_RESTORE_POINT, IDC_BR_POINT_LIST, IDC_BR_CANCEL, IDC_BR_PROGRESS,
          IDC_BR_BROWSE, IDC_BR_PATH, IDC_BR_EXPLANATION},
         false);
    Show_Hive_Images(false);
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i)
        Show({IDC_BR_HIVE_NAME_FIRST + i, IDC_BR_HIVE_BOX_FIRST + i}, false);
    Set_Start_Text(164);
    Show({IDC_BR_PATH_CAPTION, IDC_BR_RESULT, IDC_BR_RESULT_PICTURE, IDC_BR_TITLE_BACKUP}, false);
    Enable({IDC_BR_TAB_BACKUP, IDC_BR_TAB_RESTORE, IDC_BR_TAB_POINTS, IDC_BR_START}, true);
    Show_Hive_Boxes(false, true);
    Fill_Backup_List();
    Show({IDC_BR_BACKUP_LIST}, true);
    view = VIEW_RESTORE_LIST;
    tab_restore.Select();
    tab_backup.Deselect();
    tab_points.Deselect();
    Post_Main(Enable_Navigation);
}

void CDialogBackUpRestore::On_Restore_Tab()
{
    Show_Restore_View();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CDialogBackUpRestore::Choose_Restore_Hives()
{
    const ABackup_Descr *record = Backup_Of_Row(backup_list.GetNextItem(-1, LVNI_SELECTED));
    if (!record) {
        Show_Box(Text(Text_Id::No_Item_Selected), MB_OK | MB_ICONINFORMATION);
        return;
    }
    chosen = std::make_unique<ABackup_Descr>(*record);
    // the entry as it stands now: it may have gone since the list was filled
    restorable = engine ? engine->Resolve_Backup(chosen->entry_name) : Restorable_Backup();
    if (!restorable.listed) {
        Show_Box(Text(Text_Id::This_Backup_Is_No_Longer), MB_OK | MB_ICONINFORMATION);
        Show_Restore_View();
        return;
    }
    // the entry (the user's) leads to another backup than the one it was made for: never
    // that one restored told as this one, nor any question asked of it
    if (restorable.Of_Another_Entry()) {
        Show_Box(Text(Restore_Of_Another_Entry), MB_OK | MB_ICONWARNING);
        Show_Restore_View();
        return;
    }
    if (chosen->Get_Kind() == BACKUP_KIND_AUTOMATIC) {
        if (Ask_Question(Text(Text_Id::The_Automatic_Backup_Holds_The)))
            Start_Restore(true);
        return;
    }
    Enable({IDC_BR_CANCEL}, true);
    Show({IDC_BR_TEXT_HIVES}, true);
    Set_Start_Text(161);
    Show({IDC_BR_BACKUP_LIST, IDC_BR_TEXT_CHOOSE, IDC_BR_EXPLANATION}, false);
    view = VIEW_RESTORE_HIVES;
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i) {
        AString file = restorable.folder + L"\\" + Hive_Table::Hives()[i].file;
        bool present = file.File_Exists();
        CheckDlgButton(IDC_BR_HIVE_BOX_FIRST + i, present ? BST_CHECKED : BST_UNCHECKED);
        Enable({IDC_BR_HIVE_BOX_FIRST + i, IDC_BR_HIVE_NAME_FIRST + i}, present);
        Show({IDC_BR_HIVE_BOX_FIRST + i, IDC_BR_HIVE_NAME_FIRST + i}, true);
    }
    Invalidate();
}

bool CDialogBackUpRestore::Offer_Interrupted_Restore()
{
    AString entry;
    int mask = 0;
    Restorable_Backup interrupted;
    if (offering || offer_declined || !engine || engine->job != 0 ||
        !engine->Read_Interrupted_Restore(entry, mask, &interrupted))
        return false;
    // The record stays until the user has answered: a program ended while the question shows
    // asks again at the next start. A restore run again records itself anew and is forgotten
    // once it completes.
    offering = true;
    Show_Restore_View();
    const ABackup_Descr *record = nullptr;
    for (const auto &backup : backups) {
        if (backup->entry_name == entry.c_str())
            record = backup.get();
    }
    if (!record) {
        Show_Box(Text(Text_Id::A_Restore_Did_Not_End), MB_OK | MB_ICONWARNING);
        // nothing is left to run again, and the user knows
        engine->Forget_Interrupted_Restore();
        offering = false;
        return true;
    }
    if (interrupted.Of_Another_Entry()) {
        // it cannot run again through this entry; the record stays for an entry put right
        Show_Box(Text(Restore_Of_Another_Entry), MB_OK | MB_ICONWARNING);
        offer_declined = true;
        offering = false;
        return true;
    }
    // the moment of the backup as its record (the machine's) was sealed for, not as the
    // entry (the user's) says; an earlier version's record names none
    const ABackup_Descr named(record->Get_Path(),
                              interrupted.sealed_for.known ? interrupted.sealed_for.date
                                                           : record->Get_Date().Get_Value(),
                              record->Get_Params(), language);
    const std::wstring moment =
        std::wstring(named.Get_Date_Text().c_str()) + L" " + named.Get_Time_Text().c_str();
    const std::wstring question = AsLanguage_Manager::Filled(Text(Text_Id::A_Restore_From_The_Backup), {moment});
    if (!Ask_Question(question)) {
        engine->Forget_Interrupted_Restore();
        offering = false;
        return true;
    }
    offering = false;
    chosen = std::make_unique<ABackup_Descr>(*record);
    restorable = interrupted;
    Start_Restore_Of(mask, mask == HIVE_BIT_AUTOMATIC);
    return true;
}

void CDialogBackUpRestore::Start_Restore(bool automatic)
{
    Start_Restore_Of(automatic ? HIVE_BIT_AUTOMATIC : Checked_Mask(), automatic);
}

void CDialogBackUpRestore::Start_Restore_Of(int mask, bool automatic)
{
    if (mask == 0) {
        Show_Box(Text(Text_Id::Select_At_Least_One_Option_160), MB_OK);
        return;
    }
    if (!chosen || !engine)
        return;
    // a folder that is gone or refused is said as such, before any question of its record
    if (const int refusal = engine->Restore_Refusal(restorable, mask)) {
        Show_Box(End_Text(ENGINE_OP_RESTORE, Job_End_Param(JOB_OUTCOME_FAILED, refusal), true),
                 MB_OK | MB_ICONWARNING);
        return;
    }
    // the folder the restore reads, whose record was read: named in every question, never
    // the entry's "Path" as the list read it
    const std::wstring folder = restorable.full.c_str();
    // A backup of an earlier version has no record of its files: whether they are still
    // what it wrote cannot be told, so the user decides. Any other without one was not
    // written by the program for all it can tell, and is refused.
    const bool unverified = !restorable.Verifiable();
    if (unverified && !restorable.Earlier()) {
        Show_Box(std::wstring(Text(Text_Id::This_Backup_Has_No_Record)) + L"\n\n" + folder, MB_OK | MB_ICONWARNING);
        return;
    }
    if (unverified &&
        !Ask_Question(std::wstring(Text(Text_Id::This_Backup_Was_Made_By)) + L"\n\n" + folder))
        return;
    // a record an earlier version was ended while writing: what it holds is checked, the
    // hives it never came to only with the user's yes
    const int unrecorded = unverified ? 0 : engine->Unrecorded_Hives(restorable, mask);
    std::wstring hives;
    for (const Hive_Table::Row &hive : Hive_Table::Hives())
        if (unrecorded & hive.bit)
            hives += (hives.empty() ? L"" : L", ") + Hive_Table::Name(hive);
    if (unrecorded && !Ask_Question(AsLanguage_Manager::Filled(Text(Text_Id::The_Record_Of_This_Backups), {hives}) + L"\n\n" + folder))
        return;
    if (!engine->Start_Restore(restorable, mask, this, unverified || unrecorded != 0)) {
        if (engine->job != 0) {
            Show_Box(Text(Text_Id::Another_Task_Is_Running_Start_1784), MB_OK | MB_ICONINFORMATION);
            return;
        }
        Show_Box(Text(Text_Id::The_Backups_Folder_Or_Its), MB_OK | MB_ICONWARNING);
        Show_Restore_View();
        return;
    }
    ended_job = 0;
    restore_mask = mask;
    restore_automatic = automatic;
    for (int &state : hive_states)
        state = HIVE_STATE_RESET;
    offer_declined = false;
    progress.SendMessage(PBM_SETPOS, 0);
    Show_Hive_Images(true);
    Show({IDC_BR_PROGRESS, IDC_BR_CANCEL, IDC_BR_TEXT_RESTORING}, true);
    Enable({IDC_BR_CANCEL}, true);
    Show_Hive_Boxes(false, false);
    Show({IDC_BR_START, IDC_BR_BROWSE, IDC_BR_PATH, IDC_BR_TEXT_HIVES, IDC_BR_BACKUP_LIST, IDC_BR_TEXT_CHOOSE}, false);
    Enable({IDC_BR_TAB_BACKUP, IDC_BR_TAB_RESTORE, IDC_BR_TAB_POINTS}, false);
    view = VIEW_RESTORE_RUNNING;
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i)
        Show({IDC_BR_HIVE_NAME_FIRST + i, Hive_Image_Ids[i]}, !automatic);
    Post_Main(Disable_Navigation);
    Invalidate();
}
