// The uninstaller runner of AUninstall_Entry.
#include "AUninstall_Entry.h"

#include <tlhelp32.h>
#include <cwchar>
#include <vector>
#include "AsLanguage_Manager.h"
#include "AUninstall_List.h"
#include "Child_Start.h"
#include "CProgramLog.h"
#include "Kernel_Handle.h"
#include "Private_Temp_Folder.h"
#include "Protected_Folder.h"
#include "Shell_Token.h"
#include "Uninstall_Command.h"
#include "Text_Ids.h"

std::atomic<DWORD> AUninstall_Entry::handover_wait{30 * 60 * 1000};
std::atomic<AUninstall_Entry::User_Token_Source> AUninstall_Entry::user_token_source{&Shell_Token::Open};
std::atomic<const AsLanguage_Manager *> AUninstall_Entry::text_language{nullptr};
std::atomic<Protected_Folder *> AUninstall_Entry::access_lists{nullptr};

namespace {
// Windows Installer: done, a restart completes it (3010) or was started (1641).
const DWORD MSI_REBOOT_REQUIRED = 3010;
const DWORD MSI_REBOOT_INITIATED = 1641;

bool Is_Handover_Name(std::wstring name)
{
    for (wchar_t &c : name)
        c = static_cast<wchar_t>(towlower(c));
    return name == L"au_.exe" || name == L"bu_.exe" || name == L"cu_.exe" || name == L"du_.exe";
}

void Log(const wchar_t *title, const std::wstring &text)
{
    if (CProgramLog *log = GetProgramLog())
        log->WriteEntry(title, text.c_str());
}

// the refusal in the language given (none: English)
// the uninstaller could not be found, could not be started, ended with a failure code
const int Uninstaller_Missing = 1885;
const int Uninstaller_Not_Started = 1886;
const int Uninstaller_Failed = 1887;
// "If the program is no longer there, a scan finds its entry..."
const int Scan_Removes_Entry = 1888;
// a machine entry not started with the user's rights: its program, or its key, others may change
const int Program_Not_Admin_Written = 1920;
const int Key_Not_Admin_Written = 2100;

// an exit code as a user would look it up: small ones in decimal, the others as HRESULTs
std::wstring Exit_Code_Text(DWORD code)
{
    if (code < 0x10000)
        return std::to_wstring(code);
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(code));
    return text;
}

std::wstring Refusal_Text(const AsLanguage_Manager *language, const std::wstring &name, int why,
                          const std::wstring &detail)
{
    return AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, Text_Id::The_Uninstaller_Of_Was_Not),
                                      {name, AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, why), {detail})});
}
}

void WaitForNamedProcess(DWORD &result, const FILETIME &started, DWORD wait)
{
    Kernel_Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return;
    PROCESSENTRY32W process = {};
    process.dwSize = sizeof(process);
    ULARGE_INTEGER start_time;
    start_time.LowPart = started.dwLowDateTime;
    start_time.HighPart = started.dwHighDateTime;
    for (BOOL more = Process32FirstW(snapshot.Get(), &process); more; more = Process32NextW(snapshot.Get(), &process)) {
        if (!Is_Handover_Name(process.szExeFile))
            continue;
        Kernel_Handle handle(
            OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process.th32ProcessID));
        if (!handle)
            continue;
        // one that ran before the uninstaller is somebody else's
        FILETIME created, exited, kernel, user;
        ULARGE_INTEGER created_time = {};
        if (GetProcessTimes(handle.Get(), &created, &exited, &kernel, &user)) {
            created_time.LowPart = created.dwLowDateTime;
            created_time.HighPart = created.dwHighDateTime;
        }
        if (created_time.QuadPart < start_time.QuadPart)
            continue;
        DWORD code = 0;
        if (WaitForSingleObject(handle.Get(), wait) == WAIT_OBJECT_0 && GetExitCodeProcess(handle.Get(), &code))
            result = code;
        else
            Log(L"Uninstall", L"The uninstaller's follow-up process did not end in time");
        break;
    }
}

DWORD AUninstall_Entry::Refuse(DWORD error, int why, const std::wstring &detail)
{
    last_error = error ? error : ERROR_ACCESS_DENIED;
    last_run = RUN_REFUSED;
    Tell(Refusal_Text(text_language.load(), display_name, why, detail), Refusal_Text(nullptr, display_name, why, detail));
    return last_error;
}

void AUninstall_Entry::Tell(const std::wstring &text, const std::wstring &log_text)
{
    Log(L"Uninstall", log_text);
    told.push_back(text);
}

void AUninstall_Entry::Tell_Failed_Run(DWORD result)
{
    int why;
    std::wstring code;
    switch (last_run) {
    case RUN_MISSING:
        why = Uninstaller_Missing;
        break;
    case RUN_NOT_STARTED:
        why = Uninstaller_Not_Started;
        break;
    case RUN_ENDED:
        why = Uninstaller_Failed;
        code = Exit_Code_Text(result);
        break;
    default:
        return; // said already
    }
    // what the user can do then: the scan finds an entry whose program is gone
    auto text = [&](const AsLanguage_Manager *language) {
        return AsLanguage_Manager::Filled(AsLanguage_Manager::Text_Of(language, why), {display_name, code}) + L" " +
               AsLanguage_Manager::Text_Of(language, Scan_Removes_Entry);
    };
    Tell(text(text_language.load()), text(nullptr));
}

Uninstall_Plan AUninstall_Entry::Plan(const std::wstring &command) const
{
    Protected_Folder *lists = access_lists.load();
    return Uninstall_Plan::Of(command, machine_wide, HKEY_LOCAL_MACHINE,
                              std::wstring(AUninstall_List::UNINSTALL_KEY) + L"\\" + key_name,
                              view_64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY, lists ? *lists : Protected_Folder::System());
}

DWORD AUninstall_Entry::Run(Uninstall_Plan plan)
{
    last_run = RUN_ENDED;
    if (!plan.found) {
        last_error = ERROR_FILE_NOT_FOUND;
        last_run = RUN_MISSING;
        return last_error;
    }
    const std::wstring &program = plan.program, &arguments = plan.arguments;
    const std::wstring &why_not_elevated = plan.why;
    std::wstring line = Uninstall_Command::Command_Line(program, arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    FILETIME started;
    GetSystemTimeAsFileTime(&started);
    std::wstring temp_folder;
    BOOL created = FALSE;
    int refusal = Program_Not_Admin_Written;
    if (plan.held_back == Uninstall_Plan::KEY_OTHERS_WRITE) {
        refusal = Key_Not_Admin_Written;
        Log(L"Uninstall", display_name + L": run with the user's own rights, as its key " + why_not_elevated);
    } else if (plan.held_back == Uninstall_Plan::PROGRAM_OTHERS_WRITE) {
        Log(L"Uninstall", display_name + L": run with the user's own rights, as its program " + why_not_elevated);
    }
    if (plan.elevated) {
        // elevated, so never with the user's TEMP, where an uninstaller unpacks what it runs next
        if (!Make_Protected_Folder(temp_folder)) {
            DWORD error = GetLastError();
            plan.Release();
            return Refuse(error, 1823);
        }
        // nor the starter's current folder, the user's PATH or a folder of the machine's PATH
        // that users write or may make, searched for a missing library; nor a start-up command
        // of the user's own
        created = Child_Start::Start(program,
                                     Uninstall_Command::Command_Line(
                                         program, Uninstall_Command::Elevated_Arguments(program, arguments)),
                                     0, temp_folder, startup, process);
        DWORD error_of_start = GetLastError();
        plan.Release();
        SetLastError(error_of_start);
    } else {
        // registered for this user alone, by whatever the user ran, or lying where users
        // write: only with the user's own rights
        DWORD error = ERROR_SUCCESS;
        User_Token_Source source = user_token_source.load();
        Kernel_Handle token(source ? source(error) : nullptr);
        if (!token)
            return machine_wide ? Refuse(error, refusal, why_not_elevated) : Refuse(error, 1824, std::to_wstring(error));
        // no environment given: the user's own, made from the token's profile
        created = Child_Start::Start_As(token.Get(), program, line, 0, startup, process);
        DWORD error_of_start = GetLastError();
        token.Close();
        // a machine's uninstaller that asks for elevation is not given it
        if (!created && machine_wide)
            return Refuse(error_of_start, refusal, why_not_elevated);
        SetLastError(error_of_start);
    }
    if (!created) {
        last_error = GetLastError();
        last_run = last_error == ERROR_FILE_NOT_FOUND || last_error == ERROR_PATH_NOT_FOUND ? RUN_MISSING
                                                                                            : RUN_NOT_STARTED;
        Remove_Protected_Folder(temp_folder);
        return last_error;
    }
    Kernel_Handle child(process.hProcess), child_thread(process.hThread);
    WaitForSingleObject(child.Get(), INFINITE);
    DWORD result = 0;
    if (!GetExitCodeProcess(child.Get(), &result))
        result = GetLastError();
    WaitForNamedProcess(result, started, handover_wait);
    child.Close();
    child_thread.Close();
    if (!Remove_Protected_Folder(temp_folder))
        Log(L"Uninstall", L"The uninstaller's temporary folder could not be removed: " + temp_folder);
    if (Uninstall_Command::Lower_File_Name(program) == L"msiexec.exe" &&
        (result == MSI_REBOOT_REQUIRED || result == MSI_REBOOT_INITIATED)) {
        Log(L"Uninstall", L"Windows Installer needs a restart to finish: " + key_name);
        result = 0;
    }
    return result;
}

Uninstall_Result AUninstall_Entry::Run_Uninstaller()
{
    Uninstall_Result end;
    if (uninstalled) {
        end.ran = false;
        return end;
    }
    told.clear();
    std::wstring kept = uninstall_command;
    // the product code goes onto a command line: only a well-formed one
    bool installer_run = product_code_entry && Uninstall_Command::Is_Product_Code(key_name);
    if (installer_run)
        uninstall_command = L"\"" + Uninstall_Command::Installer_Program() + L"\" /norestart /x " + key_name;
    DWORD result = Run(Plan(installer_run || !product_code_entry ? uninstall_command : kept));
    if (installer_run && result == ERROR_UNKNOWN_PRODUCT)
        result = Run(Plan(kept));
    if (result == 18)
        result = 0;
    if (result == 0)
        uninstalled = true;
    Log(L"Uninstall", display_name + L": " + std::to_wstring(result));
    if (result != 0)
        Tell_Failed_Run(result);
    end.code = result;
    end.told.swap(told);
    return end;
}
