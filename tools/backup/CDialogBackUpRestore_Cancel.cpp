// Cancel on the backup and restore page: the engine stopped from a worker thread while the
// page waits, the view a stopped job leaves, and the offer to finish a stopped restore.

#include "CDialogBackUpRestore.h"

#include "CDialogBackUpRestore_Shared.h"
#include "AsCore.h"
#include "AsLanguage_Manager.h"
#include "Text_Ids.h"

namespace {
// how long a cancel waits for the engine before it gives up on the job's end
const DWORD Cancel_Wait_Ms = 120000;
// a restore that Cancel stopped: part way (the hives done, and the others), of the
// automatic backup, before anything was written; the word for an empty list of hives
const int Restore_Stopped_Part_Way = 2037, Restore_Stopped_Automatic = 2039, Restore_Stopped_Unwritten = 2041,
          Restore_Stopped_None = 2038;

std::wstring After_First_Line(const std::wstring &text)
{
    size_t end = text.find(L'\n');
    return end == std::wstring::npos ? text : text.substr(end + 1);
}
}

void CDialogBackUpRestore::On_Cancel()
{
    if (cancelling || (view != VIEW_BACKUP_RUNNING && view != VIEW_RESTORE_RUNNING))
        return;
    std::wstring caption = std::wstring(Text(Text_Id::Backup_162)) + L" & " + Text(Text_Id::Restore_161);
    std::wstring message = After_First_Line(Text(Text_Id::Creating_Restore_Point_Please_Wait));
    if (wait_box.m_hWnd) {
        wait_box.SetText(caption.c_str(), message.c_str());
        wait_box.ShowWindow(SW_SHOW);
    }
    Join_Cancel_Worker();
    cancelling = true;
    cancel_thread = std::thread(&CDialogBackUpRestore::Cancel_Worker, this, view);
}

void CDialogBackUpRestore::Cancel_Worker(int cancelled_view)
{
    if (engine) {
        engine->Stop();
        // idle comes after the job's end message was posted, so that message is handled first
        DWORD start = ::GetTickCount();
        while (!closing && !engine->Is_Idle() && ::GetTickCount() - start < Cancel_Wait_Ms)
            ::Sleep(100);
    }
    if (!closing)
        ::PostMessageW(m_hWnd, Cancel_Done, static_cast<WPARAM>(cancelled_view), 0);
}

void CDialogBackUpRestore::Join_Cancel_Worker()
{
    if (cancel_thread.joinable())
        cancel_thread.join();
}

LRESULT CDialogBackUpRestore::On_Cancel_Done(WPARAM cancelled_view, LPARAM)
{
    Join_Cancel_Worker();
    const bool stopped = Is_Own_Job() && ended_outcome == JOB_OUTCOME_STOPPED &&
                         ended_job == (cancelled_view == VIEW_BACKUP_RUNNING ? ENGINE_OP_BACKUP : ENGINE_OP_RESTORE);
    cancelling = false;
    if (stopped && cancelled_view == VIEW_BACKUP_RUNNING) {
        // the engine undoes the backup of its last job, which is this page's
        engine->Delete_Backup();
        Show_Backup_View();
    } else if (stopped && cancelled_view == VIEW_RESTORE_RUNNING) {
        // a click on the Restore tab brings back restore step 1
        tab_restore.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        tab_restore.SendMessage(WM_LBUTTONUP, MK_LBUTTON, MAKELPARAM(5, 5));
        Hide_Wait_Box();
        Tell_Stopped_Restore();
    } else if (view == VIEW_BACKUP_RUNNING || view == VIEW_RESTORE_RUNNING) {
        // the job had not ended when the wait gave up: the view stays, Cancel can be tried again
        Show_Box(Text(Text_Id::The_Task_Did_Not_Stop), MB_OK | MB_ICONWARNING);
    }
    Hide_Wait_Box();
    Invalidate();
    return 0;
}

void CDialogBackUpRestore::Tell_Stopped_Restore()
{
    // every hive state the worker posted is in: the end of the cancel came after its last
    std::wstring restored, not_restored;
    bool begun = false;
    for (int i = 0; i < Backup_Page_Rules::Hive_Count; ++i) {
        begun = begun || hive_states[i] != HIVE_STATE_RESET;
        const Hive_Table::Row &hive = Hive_Table::Hives()[i];
        if (!(restore_mask & hive.bit))
            continue;
        std::wstring &list = hive_states[i] == HIVE_STATE_DONE ? restored : not_restored;
        list += (list.empty() ? L"" : L", ") + Hive_Table::Name(hive);
    }
    if (!begun) {
        // nothing was written: there is nothing to offer again
        AString entry;
        int mask = 0;
        if (engine && chosen && engine->Read_Interrupted_Restore(entry, mask) && entry == chosen->entry_name.c_str())
            engine->Forget_Interrupted_Restore();
        Show_Box(Text(Restore_Stopped_Unwritten), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::wstring question =
        restore_automatic ? std::wstring(Text(Restore_Stopped_Automatic))
                          : AsLanguage_Manager::Filled(Text(Restore_Stopped_Part_Way),
                                                       {restored.empty() ? Text(Restore_Stopped_None) : restored,
                                                        not_restored.empty() ? Text(Restore_Stopped_None) : not_restored});
    if (Ask_Question(question)) {
        Start_Restore_Of(restore_mask, restore_automatic);
        return;
    }
    // the record stays for the next start; this run asks no more
    offer_declined = true;
}

void CDialogBackUpRestore::Hide_Wait_Box()
{
    if (wait_box.m_hWnd)
        wait_box.ShowWindow(SW_HIDE);
}
