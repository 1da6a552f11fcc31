#include "Modal_Loops.h"

#include "CDialog.h"

namespace {
bool Is_Dialog_Class(HWND window)
{
    wchar_t name[16] = {};
    return ::GetClassNameW(window, name, ARRAYSIZE(name)) && ::wcscmp(name, L"#32770") == 0;
}

// the button that answers as Cancel would; a box with OK alone is only ever acknowledged
void Press_Way_Out(HWND window, bool framework)
{
    int way_out = 0;
    for (int id : {IDCANCEL, IDNO})
        if (!way_out && ::GetDlgItem(window, id))
            way_out = id;
    // a framework dialog's OK may start something (a download, a restore): its Cancel
    // command goes to OnCancel even without a button
    if (!way_out)
        way_out = framework || !::GetDlgItem(window, IDOK) ? IDCANCEL : IDOK;
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(way_out, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window, way_out)));
}

BOOL CALLBACK End_One(HWND window, LPARAM keep)
{
    DWORD process_id = 0;
    const DWORD thread_id = ::GetWindowThreadProcessId(window, &process_id);
    if (process_id != ::GetCurrentProcessId() || window == reinterpret_cast<HWND>(keep))
        return TRUE;
    CWnd *object = CWnd::FromHandlePermanent(window);
    if (thread_id == ::GetCurrentThreadId()) {
        if (CDialog *dialog = dynamic_cast<CDialog *>(object)) {
            // a modeless one (a page, the wait box) is no loop and stays
            if (dialog->Is_Running_Modal())
                dialog->EndDialog(IDCANCEL);
            return TRUE;
        }
        if (!object && Is_Dialog_Class(window) && ::IsWindowVisible(window))
            Press_Way_Out(window, false);
        return TRUE;
    }
    // another thread's object is not touched from here: its dialog hears a command
    if (Is_Dialog_Class(window) && ::IsWindowVisible(window))
        Press_Way_Out(window, object != nullptr);
    return TRUE;
}
}

void Modal_Loops::End_All(HWND keep)
{
    ::EnumWindows(End_One, reinterpret_cast<LPARAM>(keep));
    // a menu is this thread's: the program opens them on its window's thread only
    ::EndMenu();
}
