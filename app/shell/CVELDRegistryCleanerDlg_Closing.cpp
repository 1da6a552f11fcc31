// The main window's ends: the exit question, the close and minimise buttons, an exit asked
// from outside, and the end of the session.

#include "CVELDRegistryCleanerDlg.h"

#include "CVELDRegistryCleanerDlg_Shared.h"
#include "CMessageBox.h"
#include "Modal_Loops.h"
#include "Text_Ids.h"

namespace {
// a worker that does not see the stop within this time is left to the engine's end
const DWORD Stop_Wait_Ms = 60000;
// while the window ends from elsewhere: ends each box or dialog opened meanwhile
const UINT_PTR Modal_End_Timer = 0x4D4C;
// while a close waits for the running job, or the session's end is held for it
const UINT_PTR Job_End_Timer = 0x4A45;

// The jobs that stopping leaves half done, and the exit question that says what stopping
// leaves. Only a restore is also kept from another copy's start, the tray's Exit and the
// end of the session: a repair stops at a whole record and a stopped backup is simply no
// backup, but a restore stopped inside a hive leaves the registry half as it was and half
// as the backup holds it.
struct Unfinished_Texts {
    int job;
    int question;
};
const Unfinished_Texts Unfinished[] = {{ENGINE_OP_RESTORE, 2031}, {ENGINE_OP_BACKUP, 2032}, {ENGINE_OP_CLEAN, 2033}};
// the reason Windows shows while the end of the session waits for a restore
const int Session_Held_For_Restore = Text_Id::A_Restore_Of_The_Registry_2034;

// what the page says once the user chose to exit when the running job has ended
struct Exit_Notice {
    int job;
    int text;
};
const Exit_Notice Exit_Notices[] = {{ENGINE_OP_RESTORE, 2152}, {ENGINE_OP_BACKUP, 2153}, {ENGINE_OP_CLEAN, 2280}};
// where the program log is, after a job result that says the log names what was left out
const int Log_Is_At = Text_Id::The_Program_Log;

const Unfinished_Texts *Texts_Of(int job)
{
    for (const Unfinished_Texts &one : Unfinished)
        if (one.job == job)
            return &one;
    return nullptr;
}
}

int CVELDRegistryCleanerDlg::Unfinished_Job() const
{
    const int job = engine ? static_cast<int>(engine->job) : 0;
    return Texts_Of(job) ? job : 0;
}

std::wstring CVELDRegistryCleanerDlg::Exit_Question() const
{
    const Unfinished_Texts *texts = Texts_Of(Unfinished_Job());
    const int id = texts ? texts->question : 104;
    return language ? std::wstring(language->Get_String(id)) : std::wstring(L"Do you want to exit?");
}


bool CVELDRegistryCleanerDlg::Stop_Engine()
{
    if (!engine)
        return true;
    engine->Stop();
    return engine->Wait_Idle(Stop_Wait_Ms);
}

void CVELDRegistryCleanerDlg::End_Main_Dialog()
{
    ending = true;
    EndDialog(0);
}

int CVELDRegistryCleanerDlg::Ask_Exit(bool standard_box)
{
    const std::wstring asked = Exit_Question();
    const wchar_t *text = asked.c_str();
    if (standard_box)
        return CMessageBox::Show(m_hWnd, language, text, MB_YESNO | MB_ICONQUESTION);
    // the program's own box, with the question picture; it answers 1 for Yes
    CMessageBox question(language, L"", text, 1, this);
    return question.DoModal() == 1 ? IDYES : IDNO;
}

void CVELDRegistryCleanerDlg::Close_With_Question(bool standard_box)
{
    // a close request queued behind another copy's exit, or a second one while the
    // question is open, asks nothing: the window is going already
    if (ending || asking)
        return;
    Wait_For_App_Manager_Reader();
    asking = true;
    const int answer = Ask_Exit(standard_box);
    asking = false;
    // an exit request that came while the question was open has stopped the engine, freed
    // the results and ended the window: nothing of it may be used or repainted now
    if (ending)
        return;
    if (answer == IDYES) {
        Exit_When_Done();
        if (exit_after_job)
            Tell_Exit_After_Job();
        return;
    }
    // No to a second question takes back an exit that waited for the job
    if (exit_after_job) {
        Log(L"Exit", L"The exit once the running job has ended was taken back");
        Tell_Job_Page(L"");
    }
    exit_after_job = false;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CVELDRegistryCleanerDlg::Exit_When_Done()
{
    // the job the question told of goes on to its end, and the window ends after it
    if (Unfinished_Job()) {
        if (!exit_after_job)
            Log(L"Exit", L"Close main window once the running job has ended");
        exit_after_job = true;
        awaited_job = Unfinished_Job();
        Watch_Job_End();
        return;
    }
    if (exit_after_job)
        Tell_Awaited_Job_Result();
    // a history file of the job's end that could not be written is told before the window goes
    End_History_Writer();
    // the user may have answered a message of the job's end with another exit meanwhile
    if (ending)
        return;
    exit_after_job = false;
    Stop_Engine();
    Log(L"Exit", L"Close main window");
    ending = true;
    End_Main_Dialog();
}

void CVELDRegistryCleanerDlg::Watch_Job_End()
{
    // a timer message comes only after every message posted before it, so the pages have
    // taken the job's end (and saved its history) when the window ends
    ::SetTimer(m_hWnd, Job_End_Timer, 200,
               [](HWND window, UINT, UINT_PTR, DWORD) { ::PostMessageW(window, WM_WATCH_JOB_END, 0, 0); });
}

LRESULT CVELDRegistryCleanerDlg::On_Watch_Job_End(WPARAM, LPARAM)
{
    if (Unfinished_Job() || (engine && !engine->Is_Idle()))
        return 0;
    if (session_held) {
        session_held = false;
        ::ShutdownBlockReasonDestroy(m_hWnd);
    }
    // a box over the window (or the page's wait box) waits for the user, whose answer may
    // run the job again, as a stopped restore is offered: the window goes only after it
    if (exit_after_job && !ending && !IsWindowEnabled())
        return 0;
    ::KillTimer(m_hWnd, Job_End_Timer);
    if (exit_after_job && !ending)
        Exit_When_Done();
    return 0;
}

void CVELDRegistryCleanerDlg::Tell_Exit_After_Job()
{
    for (const Exit_Notice &notice : Exit_Notices)
        if (notice.job == awaited_job && language)
            Tell_Job_Page(language->Get_String(notice.text));
}

void CVELDRegistryCleanerDlg::Tell_Job_Page(const std::wstring &text)
{
    const void *owner = engine ? engine->Get_Job_Owner() : nullptr;
    if (awaited_job == ENGINE_OP_RESTORE || awaited_job == ENGINE_OP_BACKUP) {
        if (Has_Page(ID_PAGE_BACKUP_RESTORE))
            backup_page.Tell_Exit_After_Job(text);
        return;
    }
    // a repair runs for the scan pages, or with its files for the file cleaner's page
    if (awaited_job != ENGINE_OP_CLEAN)
        return;
    if (owner == CDialogScanStepSelectOptions::Job_Owner())
        scan_progress.Tell_Exit_After_Job(text);
    else if (owner == &file_cleaner && Has_Page(ID_PAGE_FILE_SCANNER))
        file_cleaner.Tell_Exit_After_Job(text);
}

void CVELDRegistryCleanerDlg::Tell_Awaited_Job_Result()
{
    // an exit chosen during a job is no leave to hide how it ended: a restore or backup that
    // left part undone shows its result before the window goes
    const bool backup_page_job = awaited_job == ENGINE_OP_RESTORE || awaited_job == ENGINE_OP_BACKUP;
    if (!engine || !backup_page_job || !Has_Page(ID_PAGE_BACKUP_RESTORE) ||
        engine->Get_Last_Outcome() == JOB_OUTCOME_DONE)
        return;
    std::wstring result = backup_page.Get_Result_Text();
    if (result.empty())
        return;
    const std::wstring log = GetProgramLog()->Get_Path().c_str();
    if (!log.empty())
        result += L"\n\n" + AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Log_Is_At), {log});
    Tell(result);
}

unsigned CVELDRegistryCleanerDlg::External_Exit_Answer_Now() const
{
    if (ending)
        return EXIT_ANSWER_ENDS;
    if (exit_after_job)
        return EXIT_ANSWER_AFTER_RESTORE;
    if (asking || exit_question_posted)
        return EXIT_ANSWER_ASKED;
    return EXIT_ANSWER_STAYS;
}

LRESULT CVELDRegistryCleanerDlg::On_Ask_Exit_During_Job(WPARAM, LPARAM)
{
    // the job may have ended meanwhile: then the question is the plain one
    if (!exit_after_job)
        Close_With_Question(false);
    exit_question_posted = false;
    return 0;
}

void CVELDRegistryCleanerDlg::End_Modal_Loops()
{
    if (!m_hWnd)
        return;
    Modal_Loops::End_All(m_hWnd);
    // a box the code after an ended one opens (the next of several messages) goes too; the
    // timer runs in every loop of this thread, and ends with the window
    ::SetTimer(m_hWnd, Modal_End_Timer, 100, [](HWND window, UINT, UINT_PTR, DWORD) { Modal_Loops::End_All(window); });
}

void CVELDRegistryCleanerDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    switch (id & 0xFFF0) {
    case SC_CLOSE:
        if (ending)
            return;
        if (close_to_tray) {
            Hide_To_Tray();
            return;
        }
        Close_With_Question(false);
        return;
    case SC_RESTORE:
        ShowWindow(SW_RESTORE);
        return;
    default:
        (void)lParam;
        Default();
        return;
    }
}

void CVELDRegistryCleanerDlg::OnClose()
{
    Close_With_Question(true);
}

void CVELDRegistryCleanerDlg::On_Close_Button()
{
    PostMessage(WM_SYSCOMMAND, SC_CLOSE);
}

void CVELDRegistryCleanerDlg::On_Minimize_Button()
{
    if (minimize_to_tray)
        Hide_To_Tray();
    else
        ShowWindow(SW_MINIMIZE);
}

LRESULT CVELDRegistryCleanerDlg::On_Close_Mode_Changed(WPARAM which, LPARAM flag)
{
    if (which == 0)
        close_to_tray = flag != 0;
    else if (which == 1)
        minimize_to_tray = flag != 0;
    return 0;
}

LRESULT CVELDRegistryCleanerDlg::On_External_Exit(WPARAM wparam, LPARAM)
{
    // a sender that waits for the answer to its request
    if (ending || wparam == EXTERNAL_EXIT_QUERY)
        return External_Exit_Answer_Now();
    // another copy's start or the tray's Exit during a restore asks what the user wants,
    // and the sender is not held while the question is open; it is told that the program
    // stays for now, never that it closed
    if (Unfinished_Job() == ENGINE_OP_RESTORE) {
        if (!asking && !exit_after_job && !exit_question_posted) {
            exit_question_posted = true;
            PostMessage(WM_ASK_EXIT_DURING_JOB);
        }
        return External_Exit_Answer_Now();
    }
    // from here on no close request asks or ends a second time
    ending = true;
    // an open box or dialog (the exit question, a message, one of the engine's worker)
    // would keep the program until the user answers it; the worker's must go before the
    // engine is waited for
    End_Modal_Loops();
    // the records go only once the worker no longer uses them
    if (Stop_Engine() && engine)
        engine->Clear_Results();
    Log(L"Exit", L"External");
    End_Main_Dialog();
    return 0;
}

BOOL CVELDRegistryCleanerDlg::OnQueryEndSession()
{
    // the session may end; nothing stops until it really does
    if (Unfinished_Job() != ENGINE_OP_RESTORE)
        return TRUE;
    // except during a restore: Windows shows why, and the user chooses to wait for its end
    // or to end the session anyway
    if (!session_held) {
        const std::wstring reason = language ? std::wstring(language->Get_String(Session_Held_For_Restore)) : L"";
        ::ShutdownBlockReasonCreate(m_hWnd, reason.c_str());
        Log(L"Exit", L"The end of the session is held while a restore runs");
        session_held = true;
        Watch_Job_End();
    }
    return FALSE;
}

void CVELDRegistryCleanerDlg::OnEndSession(BOOL session_ends)
{
    if (!session_ends || ending)
        return;
    // a repair or backup is stopped at its next check, never killed halfway
    ending = true;
    End_Modal_Loops();
    const bool restoring = Unfinished_Job() == ENGINE_OP_RESTORE;
    Stop_Engine();
    if (restoring)
        Write_Live_State();
    Remove_Tray_Icon();
    Log(L"Exit", L"Session end");
    End_Main_Dialog();
}

LRESULT CVELDRegistryCleanerDlg::On_Open_Link_And_Exit(WPARAM, LPARAM)
{
    // no part of the program sends it, and its pointer could come from any program
    return 0;
}
