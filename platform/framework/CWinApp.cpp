/*
 * Keeps the current application object and resource module for the global accessors. The
 * constructor registers the object, so one must exist before AfxWinMain fills in its fields and
 * calls InitInstance.
 */
#include "CWinApp.h"

#include "CWnd.h"
#include "MessagePump.h"

IMPLEMENT_DYNAMIC(CWinApp, CObject)

namespace {
CWinApp *application = nullptr;
HINSTANCE resources = nullptr;
}

CWinApp::CWinApp()
{
    application = this;
    m_hInstance = ::GetModuleHandleW(nullptr);
}

CWinApp::~CWinApp()
{
    // If a later object has registered itself, the pointer is that one's and stays.
    if (application == this)
        application = nullptr;
}

int CWinApp::Run()
{
    MessagePump::Loop_Scope scope;
    int exitCode = 0;
    while (MessagePump::Pump_Message(&exitCode)) {
    }
    m_exitCode = exitCode;
    return ExitInstance();
}

CWinApp *AfxGetApp() { return application; }

CWnd *AfxGetMainWnd() { return application ? application->m_pMainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle()
{
    return application && application->m_hInstance ? application->m_hInstance : ::GetModuleHandleW(nullptr);
}

// Setting a null module brings back the executable's own.
HINSTANCE AfxGetResourceHandle() { return resources ? resources : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE module) { resources = module; }

int AfxWinMain(HINSTANCE instance, const wchar_t *commandLine, int show)
{
    CWinApp *app = AfxGetApp();
    if (!app)
        return -1;
    app->m_hInstance = instance;
    app->m_lpCmdLine = commandLine ? commandLine : L"";
    app->m_nCmdShow = show;
    // ExitInstance is called here only when the loop is skipped; Run calls it itself.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
