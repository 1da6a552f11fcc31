#pragma once
// The application object: one per program, built before the entry point runs. The
// entry point hands over to AfxWinMain, which runs InitInstance and, when that says
// so, the message loop.

#include "CObject.h"

#include <windows.h>

class CWnd;

class CWinApp : public CObject {
    DECLARE_DYNAMIC(CWinApp)
public:
    CWinApp();
    ~CWinApp() override;

    // false ends the program after ExitInstance (a dialog-based program returns false
    // once its main dialog has closed)
    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return m_exitCode; }
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG *) { return FALSE; }

    CWnd *m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    const wchar_t *m_lpCmdLine = L"";
    int m_nCmdShow = SW_SHOWNORMAL;

protected:
    int m_exitCode = 0;
};

CWinApp *AfxGetApp();
// the application's main window, null before it is set or when there is no application
CWnd *AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// where templates, images and strings are found; the executable unless set otherwise
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// the program's entry point calls this; exceptions from InitInstance reach the caller
int AfxWinMain(HINSTANCE instance, const wchar_t *commandLine, int show);
