#include "CVELDRegistryCleanerApp.h"

#include "CVeldUpdateDlg.h"

#include "AException.h"
#include "Bug_Report.h"
#include "CBugReportDialog.h"
#include "CException.h"
#include "CProgramLog.h"
#include "Platform_Host.h"
#include "CVELDRegistryCleanerDlg.h"
#include "CWaitDialog.h"
#include "Dialog_Place.h"
#include "Crash_Handler.h"
#include "ExportUiTexts.h"
#include "Left_Over_Update.h"
#include "Main_Dialog_Messages.h"
#include "ProgramIdentity.h"
#include "Running_Copy.h"
#include "StartupFunctions.h"
#include "CMessageBox.h"
#include "ErrorBox.h"
#include "Kernel_Handle.h"
#include "Text_Ids.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <exception>

namespace {
std::wstring From_Ansi(const char *text)
{
    if (!text || !*text)
        return std::wstring();
    int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

std::string To_Ansi(const std::wstring &text)
{
    int length = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string narrow(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0], length, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(length - 1));
    return narrow;
}

// the bug report of a job's failure, on the engine's worker with no owner
int Show_Engine_Bug_Report(AsLanguage_Manager *language, const AString &text)
{
    CBugReportDialog dialog(BUG_MODE_EXCEPTION, language, nullptr);
    dialog.Set_Report_Text(text.c_str());
    INT_PTR result = dialog.DoModal();
    return result == 1 ? Bug_Report_Close_Program : Bug_Report_Continue;
}

void Show_Crash_Report(Crash_Dump_Progress &progress)
{
    CBugReportDialog dialog(BUG_MODE_CRASH, nullptr, nullptr);
    dialog.Set_Dump_Progress(&progress);
    dialog.DoModal();
}

void Delete_Left_Over_Update()
{
    wchar_t folder[MAX_PATH] = {};
    if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        Left_Over_Update::Remove(folder);
}
}

std::wstring Describe_Current_Exception()
{
    try {
        throw;
    } catch (const AException &failure) {
        return failure.text.c_str();
    } catch (const CException &failure) {
        std::wstring message = failure.GetErrorMessage();
        return message.substr(0, 999);
    } catch (const std::exception &failure) {
        return From_Ansi(failure.what());
    } catch (...) {
        return L"Unknown Exception";
    }
}

CVELDRegistryCleanerApp::Log_Closer::~Log_Closer()
{
    DestroyProgramLog();
}

void CVELDRegistryCleanerApp::Restrict_Library_Search()
{
    // libraries only from the system folder and our own, never from the current folder or
    // the PATH, which an unelevated program can set for the elevated one
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
}

void CVELDRegistryCleanerApp::Leave_Starters_Folder(Start_Command &command)
{
    if (command.kind == START_EXPORT && !command.file.empty()) {
        std::vector<wchar_t> full(32768);
        const DWORD length =
            ::GetFullPathNameW(command.file.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length > 0 && length < full.size())
            command.file.assign(full.data(), length);
    }
    wchar_t system[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        ::SetCurrentDirectoryW(system);
}

CVELDRegistryCleanerApp::CVELDRegistryCleanerApp() : instance_mutex(nullptr), language(1), engine(&language)
{
    Restrict_Library_Search();
    Crash_Handler::Install(Show_Crash_Report);
    Set_Bug_Report_Handler(Show_Engine_Bug_Report);
    GetProgramLog()->WriteEntry(L"Initialization", L"Starting");
    if (Platform_Host::Is_Wine())
        GetProgramLog()->WriteEntry(L"Platform", Platform_Host::Rules_Not_Given());
    // before anything can add to the Backups list: only what is there now may pass for an
    // earlier version's backup
    engine.Note_Earlier_Backups();
}

CVELDRegistryCleanerApp::~CVELDRegistryCleanerApp()
{
    Set_Bug_Report_Handler(nullptr);
}

std::wstring CVELDRegistryCleanerApp::Start_Error_Text(const AsLanguage_Manager &language, int id,
                                                       const std::wstring &name)
{
    // the name goes in as it is, never read as a format
    return AsLanguage_Manager::Filled(language.Get_String(id), {name});
}

bool CVELDRegistryCleanerApp::Is_User_Admin()
{
    Kernel_Handle token;
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.Receive())) {
        if (::GetLastError() != ERROR_NO_TOKEN ||
            !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive()))
            return false;
    }
    DWORD size = 0;
    bool admin = false;
    if (!::GetTokenInformation(token.Get(), TokenGroups, nullptr, 0, &size) &&
        ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        std::vector<BYTE> buffer(size);
        TOKEN_GROUPS *groups = reinterpret_cast<TOKEN_GROUPS *>(buffer.data());
        SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
        PSID administrators = nullptr;
        if (::GetTokenInformation(token.Get(), TokenGroups, groups, size, &size) &&
            ::AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                       0, 0, &administrators)) {
            for (DWORD i = 0; i < groups->GroupCount && !admin; ++i)
                admin = ::EqualSid(administrators, groups->Groups[i].Sid) != FALSE;
            ::FreeSid(administrators);
        }
    }
    return admin;
}

void CVELDRegistryCleanerApp::Tell_Error(const wchar_t *text, HWND over)
{
    GetProgramLog()->WriteEntry(L"Error", text);
    // a start from a console or a script reads the error there; a user gets a box
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error && error != INVALID_HANDLE_VALUE && ::GetFileType(error) != FILE_TYPE_UNKNOWN) {
        std::string line = To_Ansi(text) + "\r\n";
        DWORD written = 0;
        ::WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    CMessageBox::Show_Over(over, &language, text, MB_OK | MB_ICONERROR);
}

void CVELDRegistryCleanerApp::Report_Fatal_Exception(const std::wstring &text)
{
    GetProgramLog()->WriteEntry(L"exception", text.c_str());
    CBugReportDialog dialog(BUG_MODE_EXCEPTION, &language, nullptr);
    dialog.Set_Report_Text(text);
    if (dialog.DoModal() == 1) {
        // the normal exit of the C runtime, which destroys the global objects; an
        // exception ended the run, so the exit code says so
        ::exit(Exit_Failure);
    }
}

bool CVELDRegistryCleanerApp::Meet_Running_Copy(const Start_Command &command)
{
    if (command.kind == START_SCAN_WAIT)
        return true;
    // every other start takes over: the running copy stops its job at the next record and
    // closes, and only then does this one go on, so two copies never work at once
    HWND running = Running_Copy::Find();
    if (!running)
        return false;
    // a copy that finishes a restore first is waited for, and the user sees why nothing
    // shows yet
    CWaitDialog waiting;
    const std::wstring caption = language.Get_String(Text_Caption);
    const std::wstring waiting_text = language.Get_String(Text_Waiting_For_Restore);
    const Running_Copy::Close_Result result = Running_Copy::Close(running, [&]() {
        if (!waiting.Create(nullptr))
            return;
        // no window of this start owns the note: it stands over the copy it waits for
        waiting.SetWindowText(caption.c_str());
        waiting.SetText(caption.c_str(), waiting_text.c_str());
        Dialog_Place::Centre_On(waiting.m_hWnd, running);
        waiting.ShowWindow(SW_SHOW);
        waiting.UpdateWindow();
    });
    if (waiting.m_hWnd)
        waiting.DestroyWindow();
    if (result == Running_Copy::COPY_CLOSED)
        return false;
    Tell_Error(Start_Error_Text(language, result == Running_Copy::COPY_FINISHES_RESTORE ? Text_Copy_Finishes_Restore
                                                                                        : Text_Running_Copy_Stays)
                   .c_str(),
               running);
    return true;
}

int CVELDRegistryCleanerApp::Run_Export(const std::wstring &file)
{
    // the name as given: no code page conversion, so every name is the file it says
    if (ExportUiTexts(file.c_str()))
        return 0;
    Tell_Error(Start_Error_Text(language, Text_Export_Failed, file).c_str());
    return Exit_Failure;
}

int CVELDRegistryCleanerApp::Run_Detect()
{
    engine.Set_Window(nullptr);
    engine.Start_Scan(SCAN_QUICK_MASK);
    if (!engine.started || !engine.handle) {
        Tell_Error(Start_Error_Text(language, Text_Scan_Not_Started).c_str());
        return Exit_Failure;
    }
    ::WaitForSingleObject(engine.handle, INFINITE);
    // a scan that ended without its result stored no count: the caller must not read one
    int outcome = engine.Get_Last_Outcome();
    return outcome == JOB_OUTCOME_DONE || outcome == JOB_OUTCOME_WARNINGS ? 0 : Exit_Failure;
}

int CVELDRegistryCleanerApp::Run_Update(const Start_Command &command)
{
    CVeldUpdateDlg dialog(command.address.c_str(), command.folder.c_str(), nullptr);
    dialog.Set_Language(&language);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    GetProgramLog()->WriteEntry(L"update", L"done");
    return 0;
}

int CVELDRegistryCleanerApp::Run_Main_Dialog(const Start_Command &command)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    const wchar_t *arguments = ::PathGetArgsW(::GetCommandLineW());
    GetProgramLog()->WriteEntry(L"starting", arguments ? arguments : L"");
    CVELDRegistryCleanerDlg dialog(&language, &engine, nullptr);
    m_pMainWnd = &dialog;
    if (command.kind == START_SCAN)
        dialog.Set_Scheduled_Start(false);
    else if (command.kind == START_SCAN_WAIT)
        dialog.Set_Scheduled_Start(true);
    int code = 0;
    try {
        dialog.DoModal();
    } catch (...) {
        std::wstring text = Describe_Current_Exception();
        m_pMainWnd = nullptr;
        code = Exit_Failure;
        Report_Fatal_Exception(text);
    }
    m_pMainWnd = nullptr;
    return code;
}

int CVELDRegistryCleanerApp::Run_Start(const Start_Command &command)
{
    if (!Is_User_Admin()) {
        CMessageBox::Show(nullptr, &language, language.Get_String(Text_Id::You_Must_Have_Administrator_Rights), MB_OK);
        return Exit_Failure;
    }
    instance_mutex = ::CreateMutexW(nullptr, TRUE, ProgramIdentity::Mutex_Name);
    bool another = !instance_mutex || ::GetLastError() == ERROR_ALREADY_EXISTS;
    if (another) {
        if (instance_mutex)
            ::ReleaseMutex(instance_mutex);
        if (Meet_Running_Copy(command))
            return command.kind == START_SCAN_WAIT ? 0 : Exit_Failure;
    }
    Delete_Left_Over_Update();
    // what a backup ended before it was listed left behind
    engine.Remove_Left_Over_Backups();
    switch (command.kind) {
    case START_EXPORT:
        return Run_Export(command.file);
    case START_DETECT:
        return Run_Detect();
    case START_UPDATE:
        return Run_Update(command);
    default:
        return Run_Main_Dialog(command);
    }
}

BOOL CVELDRegistryCleanerApp::InitInstance()
{
    RegisterAppRestart();
    // a framework error the program did not catch is told in the program's own box too
    ErrorBox::Set_Display([this](HWND owner, const wchar_t *text) {
        CMessageBox::Show(owner, &language, text, MB_OK | MB_ICONEXCLAMATION);
    });
    Start_Command command = Start_Command::From_Process();
    Leave_Starters_Folder(command);
    m_exitCode = Run_Start(command);
    ErrorBox::Set_Display(nullptr);
    return FALSE;
}
