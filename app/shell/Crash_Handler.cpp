#include "Crash_Handler.h"

#include "Bug_Report_Content.h"

#include <dbghelp.h>
#include <sddl.h>
#include <shlwapi.h>

#include <atomic>
#include <exception>

namespace Crash_Handler {
namespace {
Report_Function report_function = nullptr;
std::atomic<LONG> entered{0};
// the threads of the crash path: a crash on one of them ends the process at once
std::atomic<DWORD> crashed_thread{0};
std::atomic<DWORD> dump_thread{0};
std::atomic<DWORD> report_thread{0};

// the exception code of std::terminate's own dump record
const DWORD Terminate_Exception_Code = 0xE0000003;
// the report's window comes at once and the dump never takes long; a helper blocked longer
// than this is stuck on a lock the crashed thread holds
const DWORD Dump_Timeout_Ms = 60000;
const DWORD Poll_Ms = 100;

// made on the crashed thread without touching the heap; the dump's thread fills in the rest
struct Crash_Job {
    EXCEPTION_POINTERS *pointers;
    DWORD faulting_thread;
    Crash_Dump_Progress progress;
    std::atomic<HANDLE> report{nullptr};
    std::atomic<bool> report_started{false};
};

void Report_Event(const wchar_t *source, WORD type)
{
    HANDLE events = ::RegisterEventSourceW(nullptr, source);
    if (!events)
        return;
    const wchar_t *strings[] = {L"Quillmark Hivekeeper"};
    ::ReportEventW(events, type, 1, 0, nullptr, 1, 0, strings, nullptr);
    ::DeregisterEventSource(events);
}

bool Write_Dump_For(HANDLE file, EXCEPTION_POINTERS *pointers, DWORD thread_id)
{
    ::OutputDebugStringW(L"writing minidump\r\n");
    MINIDUMP_EXCEPTION_INFORMATION information = {};
    information.ThreadId = thread_id;
    information.ExceptionPointers = pointers;
    information.ClientPointers = FALSE;
    return ::MiniDumpWriteDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file, MiniDumpNormal,
                               pointers ? &information : nullptr, nullptr, nullptr) != FALSE;
}

HANDLE Start_Helper(LPTHREAD_START_ROUTINE routine, Crash_Job &job, std::atomic<DWORD> &id);
DWORD WINAPI Report_Thread(LPVOID parameter);

DWORD WINAPI Dump_Thread(LPVOID parameter)
{
    Crash_Job *job = static_cast<Crash_Job *>(parameter);
    job->progress.Set_Path(Dump_Path());
    // the report's window comes at once, beside the dump
    if (report_function)
        job->report = Start_Helper(Report_Thread, *job, report_thread);
    job->report_started = true;
    // the entries first: they are there even when the report ends before the dump
    Report_Event(L"Application Error", EVENTLOG_ERROR_TYPE);
    Report_Event(L"Windows Error Reporting", EVENTLOG_INFORMATION_TYPE);
    HANDLE file = Create_Dump_File(job->progress.Path());
    // no dump (a folder without write access) still gets the report
    bool written = false;
    if (file != INVALID_HANDLE_VALUE) {
        written = Write_Dump_For(file, job->pointers, job->faulting_thread);
        ::CloseHandle(file);
    }
    job->progress.Finish(written);
    return 0;
}

DWORD WINAPI Report_Thread(LPVOID parameter)
{
    Crash_Job *job = static_cast<Crash_Job *>(parameter);
    report_function(job->progress);
    return 0;
}

HANDLE Start_Helper(LPTHREAD_START_ROUTINE routine, Crash_Job &job, std::atomic<DWORD> &id)
{
    DWORD helper_id = 0;
    HANDLE helper = ::CreateThread(nullptr, 256 * 1024, routine, &job, CREATE_SUSPENDED, &helper_id);
    if (helper) {
        id = helper_id;
        ::ResumeThread(helper);
    }
    return helper;
}

// Waits for the thread to end, or until the progress says done; false after the bound.
bool Wait_Until(HANDLE thread, bool (Crash_Dump_Progress::*done)() const, const Crash_Dump_Progress &progress)
{
    for (DWORD waited = 0; waited < Dump_Timeout_Ms; waited += Poll_Ms) {
        if ((progress.*done)() || ::WaitForSingleObject(thread, Poll_Ms) == WAIT_OBJECT_0)
            return true;
    }
    return (progress.*done)();
}

[[noreturn]] void End_Process(DWORD code)
{
    ::TerminateProcess(::GetCurrentProcess(), code ? code : Terminate_Exit_Code);
    // TerminateProcess does not return for the own process; this is for the compiler
    ::ExitProcess(code ? code : Terminate_Exit_Code);
}

[[noreturn]] void Crash(EXCEPTION_POINTERS *pointers, DWORD exit_code)
{
    DWORD self = ::GetCurrentThreadId();
    if (entered.exchange(1) != 0) {
        // a crash inside the crash path itself ends the process; a crash of another thread
        // meanwhile waits, since the first one reports and then ends the process
        if (self == crashed_thread || self == dump_thread || self == report_thread)
            End_Process(exit_code);
        ::Sleep(INFINITE);
    }
    crashed_thread = self;
    Crash_Job job;
    job.pointers = pointers;
    job.faulting_thread = self;
    const Crash_Dump_Progress &progress = job.progress;
    HANDLE dump = Start_Helper(Dump_Thread, job, dump_thread);
    // the dump's thread starts the report once it knows where the dump goes
    for (DWORD waited = 0; dump && !job.report_started && waited < Dump_Timeout_Ms; waited += Poll_Ms)
        if (::WaitForSingleObject(dump, Poll_Ms) == WAIT_OBJECT_0)
            break;
    HANDLE report = job.report;
    // once the window is up the user may take as long as they like with the report
    if (report && Wait_Until(report, &Crash_Dump_Progress::Shown, progress))
        ::WaitForSingleObject(report, INFINITE);
    if (progress.Shown()) {
        // closed before the dump was whole: nothing half written stays behind
        if (!progress.Finished() && dump)
            ::DeleteFileW(progress.Path().c_str());
    } else if (dump) {
        // no window came: the dump is all the crash leaves
        Wait_Until(dump, &Crash_Dump_Progress::Finished, progress);
    }
    End_Process(exit_code);
}

void On_Terminate()
{
    CONTEXT context = {};
    ::RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = Terminate_Exception_Code;
    record.ExceptionAddress = reinterpret_cast<void *>(context.Rip);
    EXCEPTION_POINTERS pointers = {&record, &context};
    Crash(&pointers, Terminate_Exit_Code);
}
}

HANDLE Create_Dump_File(const std::wstring &path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(Dump_File_Dacl, SDDL_REVISION_1, &descriptor, nullptr))
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE | WRITE_DAC, FILE_SHARE_DELETE, &attributes, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // a file that was there keeps its own rights through CREATE_ALWAYS: they are replaced
    // before anything is written, as given (protected, nothing inherited from the folder)
    if (file != INVALID_HANDLE_VALUE && !::SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, descriptor)) {
        ::CloseHandle(file);
        ::DeleteFileW(path.c_str());
        file = INVALID_HANDLE_VALUE;
    }
    ::LocalFree(descriptor);
    return file;
}

std::wstring Dump_Path()
{
    return Bug_Report_Content::Dump_Path();
}

bool Write_Minidump(HANDLE file, EXCEPTION_POINTERS *pointers)
{
    if (pointers)
        return Write_Dump_For(file, pointers, ::GetCurrentThreadId());
    // the state at this call, without raising anything: GCC has no structured handlers
    ::OutputDebugStringW(L"raising exception\r\n");
    CONTEXT context = {};
    ::RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_BREAKPOINT;
    record.ExceptionAddress = reinterpret_cast<void *>(context.Rip);
    EXCEPTION_POINTERS own = {&record, &context};
    return Write_Dump_For(file, &own, ::GetCurrentThreadId());
}

LONG WINAPI Unhandled_Exception_Filter(EXCEPTION_POINTERS *pointers)
{
    DWORD code = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0;
    Crash(pointers, code);
}

void Install(Report_Function report)
{
    report_function = report;
    // no system crash box either: the program reports its own crash
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::SetUnhandledExceptionFilter(Unhandled_Exception_Filter);
    std::set_terminate(On_Terminate);
}
}
