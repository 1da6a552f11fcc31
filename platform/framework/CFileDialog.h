#pragma once
// The system's open or save dialog. A derived class re-texts the dialog's own controls
// (1 OK, 2 Cancel, 1090 file name label, 1089 file type label) in OnInitDialog, through
// GetParent(): the object stands for the dialog's inner template.

#include "CDialog.h"

#include <commdlg.h>

class CFileDialog : public CDialog {
public:
    // filter: pairs of "text|pattern|", ended by a further "|", as "All Files (*.*)|*.*||"
    explicit CFileDialog(bool openFileDialog, const wchar_t *defaultExtension = nullptr,
                         const wchar_t *fileName = nullptr, DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         const wchar_t *filter = nullptr, CWnd *parent = nullptr);

    // IDOK when a file was chosen, IDCANCEL otherwise
    INT_PTR DoModal() override;
    CString GetPathName() const { return CString(m_fileName); }
    CString GetFileName() const;
    BOOL OnInitDialog() override { return TRUE; }

    OPENFILENAMEW m_ofn;

private:
    static UINT_PTR CALLBACK Hook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    bool m_open;
    std::wstring m_filter;
    std::wstring m_defaultExtension;
    wchar_t m_fileName[MAX_PATH * 4] = {};
};
