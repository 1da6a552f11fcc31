#include "CDialog.h"

#include "CException.h"
#include "CWinApp.h"
#include "CWndCreation.h"
#include "HandlerException.h"
#include "MessagePump.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog(UINT templateId, CWnd *parent) : m_lpszTemplateName(templateId), m_pParentWnd(parent) {}

INT_PTR CALLBACK CDialog::Dialog_Proc(HWND, UINT, WPARAM, LPARAM)
{
    // the object's own procedure sees every message first; this only lets the
    // system's dialog procedure do its defaults
    return FALSE;
}

HWND CDialog::GetSafeOwner(CWnd *parent)
{
    HWND owner = parent ? parent->m_hWnd : nullptr;
    if (!owner) {
        // the main window of another thread (a dialog of the engine's worker) is no owner:
        // disabling it from here, and walking its pre-translation, would race its thread
        CWnd *mainWindow = AfxGetMainWnd();
        owner = mainWindow ? mainWindow->m_hWnd : nullptr;
        if (owner && ::GetWindowThreadProcessId(owner, nullptr) != ::GetCurrentThreadId())
            owner = nullptr;
    }
    while (owner && (::GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetParent(owner);
    return owner;
}

bool CDialog::Create_From_Template(HWND parent)
{
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(m_lpszTemplateName), MAKEINTRESOURCEW(5));
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const DLGTEMPLATE *dialogTemplate = loaded ? static_cast<const DLGTEMPLATE *>(::LockResource(loaded)) : nullptr;
    if (!dialogTemplate)
        return false;
    HWND window;
    m_initFailed = false;
    {
        CWndCreation binding(this);
        window = ::CreateDialogIndirectParamW(module, dialogTemplate, parent, Dialog_Proc, 0);
    }
    if (!window && m_hWnd)
        Detach();
    if (m_initFailed) {
        if (m_hWnd)
            DestroyWindow();
        window = nullptr;
    }
    if (HandlerException::Pending()) {
        // OnInitDialog failed: the half-made dialog goes, the failure reaches the caller
        if (m_hWnd)
            DestroyWindow();
        HandlerException::Rethrow_Pending();
    }
    return window != nullptr;
}

bool CDialog::Create(UINT templateId, CWnd *parent)
{
    if (m_hWnd)
        return false;
    m_lpszTemplateName = templateId;
    m_pParentWnd = parent;
    m_modal = false;
    return Create_From_Template(parent ? parent->m_hWnd : nullptr);
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd)
        return -1;
    HWND owner = GetSafeOwner(m_pParentWnd);
    bool disabledOwner = owner && ::IsWindowEnabled(owner);
    if (disabledOwner)
        ::EnableWindow(owner, FALSE);
    m_modal = true;
    m_continueModal = true;
    m_modalResult = -1;

    // whatever way the loop ends, the owner comes back and the dialog goes
    struct Restore {
        CDialog *dialog;
        HWND owner;
        bool enable;
        ~Restore()
        {
            if (enable)
                ::EnableWindow(owner, TRUE);
            if (dialog->m_hWnd) {
                ::SetWindowPos(dialog->m_hWnd, nullptr, 0, 0, 0, 0,
                               SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
                if (owner && ::GetActiveWindow() == dialog->m_hWnd)
                    ::SetActiveWindow(owner);
                dialog->DestroyWindow();
            }
            dialog->m_modal = false;
        }
    };
    {
        Restore restore = {this, owner, disabledOwner};
        if (Create_From_Template(owner))
            Run_Modal_Loop();
    }
    // what failed while the dialog went (its OnDestroy) is this dialog's failure: no loop
    // is left to carry it, and kept it would make the next dialog fail
    HandlerException::Rethrow_Pending();
    return m_modalResult;
}

void CDialog::Run_Modal_Loop()
{
    MessagePump::Loop_Scope scope;
    // EndDialog inside OnInitDialog ends the dialog before it is ever shown
    if (m_continueModal && !(GetStyle() & WS_VISIBLE))
        ShowWindow(SW_SHOWNORMAL);
    // a dialog destroyed without EndDialog ends its loop too, or its owner stays disabled
    while (m_continueModal && m_hWnd) {
        int exitCode = 0;
        if (!MessagePump::Pump_Message(&exitCode)) {
            // the loop above this one must see the quit as well
            ::PostQuitMessage(exitCode);
            break;
        }
    }
}

void CDialog::EndDialog(int result)
{
    if (m_modal) {
        m_modalResult = result;
        m_continueModal = false;
        // wake the loop, which is waiting for a message
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        // a modeless dialog is hidden as a window is, so that its WM_SHOWWINDOW handler
        // runs (the system's EndDialog hides it without one)
        ShowWindow(SW_HIDE);
    }
}

bool CDialog::UpdateData(bool saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return true;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(false);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT code = HIWORD(wParam);
    if (code == BN_CLICKED || (code <= 1 && !lParam)) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        try {
            return OnInitDialog();
        } catch (const CException &error) {
            // a dialog that could not set itself up is not shown half-made
            m_initFailed = true;
            error.ReportError();
            return FALSE;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::PreTranslateMessage(MSG *message)
{
    // keyboard navigation of the dialog's own controls (Tab, Enter, Escape)
    if (message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST)
        return ::IsDialogMessageW(m_hWnd, message);
    return FALSE;
}
