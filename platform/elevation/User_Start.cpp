/*
 * Starts the Windows folder's explorer.exe under a token from a replaceable source, with the
 * address as its single argument. One form of Open_Address lets the process go at once; the other
 * puts it in a job, whose completion port No_Browser_Started later reads to learn how the started
 * programs ended. Both go through Start_Shell, so the address is checked in one place.
 */
#include "User_Start.h"

#include "Child_Start.h"
#include "Kernel_Handle.h"
#include "Shell_Token.h"

#include <atomic>
#include <vector>

namespace User_Start {
namespace {
// Atomic, so that one thread can replace the source while another starts an address.
std::atomic<Token_Source> token_source{&Shell_Token::Open};
}

void Set_Token_Source(Token_Source source)
{
    // A null source puts Shell_Token::Open back, so Start_Shell never calls through a null
    // pointer.
    token_source = source ? source : &Shell_Token::Open;
}

namespace {
bool Start_Shell(const std::wstring &address, DWORD &error, DWORD flags, PROCESS_INFORMATION &process)
{
    // one argument of the shell's command line, as it stands
    if (address.empty()) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    // The address goes into the command line unquoted: a blank would split it into two arguments
    // and a quote would change how the line is parsed. Such an address is refused, not escaped.
    // 0x80 to 0x9F are the C1 control characters.
    for (wchar_t c : address)
        if (c <= L' ' || c == L'"' || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        error = GetLastError();
        return false;
    }
    Kernel_Handle token(token_source.load()(error));
    if (!token)
        return false;
    const std::wstring explorer = std::wstring(windows) + L"\\explorer.exe";
    std::wstring line = L"\"" + explorer + L"\" " + address;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    process = {};
    const bool started = Child_Start::Start_As(token.Get(), explorer, line, flags, startup, process);
    // Read at once, before the token handle closes on return and can change the last error.
    error = started ? ERROR_SUCCESS : GetLastError();
    return started;
}
}

bool Open_Address(const std::wstring &address, DWORD &error)
{
    PROCESS_INFORMATION process = {};
    if (!Start_Shell(address, error, 0, process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool Open_Address(const std::wstring &address, DWORD &error, Address_Programs &programs)
{
    programs = {};
    Kernel_Handle job(::CreateJobObjectW(nullptr, nullptr));
    Kernel_Handle port(job ? ::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1) : nullptr);
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT link = {job.Get(), port.Get()};
    // Without a job or port the address still opens, only unwatched, and No_Browser_Started then
    // answers false at once.
    const bool watched = port && ::SetInformationJobObject(job.Get(), JobObjectAssociateCompletionPortInformation,
                                                           &link, sizeof link);
    // held until it is in the job, so that nothing it starts is missed
    PROCESS_INFORMATION process = {};
    if (!Start_Shell(address, error, watched ? CREATE_SUSPENDED : 0, process))
        return false;
    if (watched && ::AssignProcessToJobObject(job.Get(), process.hProcess)) {
        programs.job = std::move(job);
        programs.port = std::move(port);
        programs.shell = process.dwProcessId;
    }
    // Resumed even when the job did not take the process; otherwise the shell would stay suspended
    // and the address would never open.
    if (watched)
        ::ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool No_Browser_Started(Address_Programs &programs, DWORD wait_ms)
{
    if (!programs.port)
        return false;
    struct Program {
        DWORD id;
        Kernel_Handle process;
    };
    std::vector<Program> started;
    bool failed = false;
    // One deadline covers all messages: with a wait_ms of 5000 and 1200 ms gone, the next wait
    // lasts at most 3800 ms.
    const ULONGLONG end = ::GetTickCount64() + wait_ms;
    for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
        DWORD message = 0;
        ULONG_PTR key = 0;
        OVERLAPPED *data = nullptr;
        if (!::GetQueuedCompletionStatus(programs.port.Get(), &message, &key, &data, static_cast<DWORD>(end - now)))
            return false;
        // For these job messages the overlapped pointer carries a process id and must not be
        // followed.
        const DWORD id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(data));
        if (message == JOB_OBJECT_MSG_NEW_PROCESS && id != programs.shell) {
            // opened at its start, so that its end can still be read
            started.push_back({id, Kernel_Handle(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id))});
        } else if (message == JOB_OBJECT_MSG_EXIT_PROCESS || message == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) {
            // The shell is never added to this list, so its own exit code does not count as a
            // failure.
            for (const Program &program : started) {
                DWORD code = 0;
                if (program.id == id && program.process && ::GetExitCodeProcess(program.process.Get(), &code))
                    failed = failed || code != 0;
            }
        } else if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
            return failed;
        }
    }
    return false;
}
}
