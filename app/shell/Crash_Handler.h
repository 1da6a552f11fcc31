#pragma once
// The process-wide crash path: an exception nobody caught, on any thread, or a call of
// std::terminate adds the two event-log entries and writes "crash.dmp" beside the program,
// while the bug report in crash mode shows at once and follows the dump; then the process
// ends with a non-zero code. The work runs on helper threads (the faulting thread may hold
// the heap lock or have no stack left), a second crash meanwhile ends the process without a
// second report, and the process ends itself so that no system debugger is ever started.
// A report closed before the dump is whole leaves no half dump behind.

#include "Crash_Dump_Progress.h"

#include <windows.h>
#include <string>

namespace Crash_Handler {
// Shows the bug report in crash mode, beside the dump being written; runs on a helper
// thread and tells the progress when its window is up.
using Report_Function = void (*)(Crash_Dump_Progress &progress);

// Installs the filter and the terminate handler; report may be null (no dialog).
void Install(Report_Function report);

LONG WINAPI Unhandled_Exception_Filter(EXCEPTION_POINTERS *pointers);

// "crash.dmp" in the program file's folder ("crash.dmp" alone when that is unknown).
std::wstring Dump_Path();

// Creates or empties "crash.dmp" for writing, readable by SYSTEM and the Administrators
// alone (also when an earlier dump left it with other rights): it holds the memory of an
// elevated process. Shared for deletion alone, so that a dump left half written can go.
// INVALID_HANDLE_VALUE when it cannot be made so.
HANDLE Create_Dump_File(const std::wstring &path);

// Full control for SYSTEM and the Administrators, nothing inherited.
constexpr const wchar_t *Dump_File_Dacl = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)";

// Writes a normal minidump into the open file. Without pointers the dump shows the
// state of the calling thread at this call.
bool Write_Minidump(HANDLE file, EXCEPTION_POINTERS *pointers);

// The exit code of a crash: the exception's code, or 3 for std::terminate.
const DWORD Terminate_Exit_Code = 3;
}
