/*
 * Runs the system's file dialog and lets a CFileDialog object stand in for its inner window while
 * it is open. DoModal passes the object through lCustData, Hook attaches it at WM_INITDIALOG and
 * detaches it at WM_DESTROY, and the chosen path stays in m_fileName for the getters.
 */
#include "CFileDialog.h"

#include "HandlerException.h"

CFileDialog::CFileDialog(bool openFileDialog, const wchar_t *defaultExtension, const wchar_t *fileName, DWORD flags,
                         const wchar_t *filter, CWnd *parent)
    : CDialog(0, parent), m_ofn(), m_open(openFileDialog)
{
    if (filter) {
        m_filter = filter;
        // The system wants null-separated pairs ended by an empty string: "Text|*.txt||" becomes
        // "Text", "*.txt" and the empty string that closes the list.
        for (wchar_t &character : m_filter) {
            if (character == L'|')
                character = L'\0';
        }
    }
    if (defaultExtension)
        m_defaultExtension = defaultExtension;
    if (fileName)
        lstrcpynW(m_fileName, fileName, ARRAYSIZE(m_fileName));
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK;
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = GetSafeOwner(m_pParentWnd);
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    m_ofn.lpstrDefExt = m_defaultExtension.empty() ? nullptr : m_defaultExtension.c_str();
    m_ofn.lpstrFile = m_fileName;
    m_ofn.nMaxFile = ARRAYSIZE(m_fileName);
    // m_ofn is public, so a caller may have replaced the flags since construction; without these
    // two the hook would not run as needed.
    m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK;
    m_ofn.lpfnHook = &CFileDialog::Hook;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    BOOL chosen = m_open ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    if (m_hWnd)
        Detach();
    HandlerException::Rethrow_Pending();
    // After a cancel the getters return an empty path, and a name preset in the constructor is
    // gone too.
    if (!chosen)
        m_fileName[0] = L'\0';
    return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    int slash = path.ReverseFind(L'\\');
    // "C:\a\b.txt" has its last backslash at 4, so Mid(5) gives "b.txt".
    return slash < 0 ? path : path.Mid(slash + 1);
}

UINT_PTR CALLBACK CFileDialog::Hook(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        CFileDialog *dialog = reinterpret_cast<CFileDialog *>(reinterpret_cast<OPENFILENAMEW *>(lParam)->lCustData);
        // bound without its procedure: the system's dialog keeps its own
        if (dialog && dialog->Attach(window)) {
            try {
                dialog->OnInitDialog();
            } catch (...) {
                // An exception must not unwind through the system's dialog code, so it is handed
                // over here and DoModal rethrows what is pending once the dialog has returned.
                LRESULT ignored = 0;
                HandlerException::Handle_Current(window, message, &ignored);
            }
        }
        return TRUE;
    }
    if (message == WM_DESTROY) {
        CWnd *object = FromHandlePermanent(window);
        if (object)
            object->Detach();
    }
    return 0;
}
