// The main window's ends: the exit question, the close and minimise buttons, an exit asked
// from outside, and the end of the session.

#include "CVELDRegistryCleanerDlg.h"

#include "CVELDRegistryCleanerDlg_Shared.h"
#include "CMessageBox.h"
#include "Modal_Loops.h"

namespace {
// a worker that does not see the stop within this time is left to the engine's end
const DWORD Stop_Wait_Ms = 60000;
// while the window ends from elsewhere: ends each box or dialog opened meanwhile
const UINT_PTR Modal_End_Timer = 0x4D4C;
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
    const wchar_t *text = language ? language->Get_String(104) : L"Do you want to exit?";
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
        Stop_Engine();
        Log(L"Exit", L"Close main window");
        ending = true;
        End_Main_Dialog();
        return;
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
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

LRESULT CVELDRegistryCleanerDlg::On_External_Exit(WPARAM, LPARAM)
{
    if (ending)
        return 0;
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
    return TRUE;
}

void CVELDRegistryCleanerDlg::OnEndSession(BOOL session_ends)
{
    if (!session_ends || ending)
        return;
    // a repair or backup is stopped at its next check, never killed halfway
    ending = true;
    End_Modal_Loops();
    Stop_Engine();
    Remove_Tray_Icon();
    Log(L"Exit", L"Session end");
    End_Main_Dialog();
}

LRESULT CVELDRegistryCleanerDlg::On_Open_Link_And_Exit(WPARAM, LPARAM)
{
    // no part of the program sends it, and its pointer could come from any program
    return 0;
}
