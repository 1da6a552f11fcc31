/*
 * Runs a test's body in a second process of the same program, so that a crash or hang there
 * becomes an ordinary failure here. Ran_In_Child marks the test's name in an environment variable
 * and starts this program filtered to that test; in the child the name matches, so it returns
 * false and the body runs. Run starts a command line, collects its output in a temporary file, and
 * looks for a closing line with a token made for this run, which shows whether the child got to
 * its end.
 */
#include "Child_Test.h"
#include "Process_Start.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// names the test a child of Ran_In_Child runs the body of
const wchar_t Child_Variable[] = L"HK_CHILD_TEST";
// Only the end of a longer output is shown, where the cause of a failure usually stands.
const size_t Output_Shown = 6000;

std::wstring Self()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return self;
}

std::string Current_Test()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

std::string Variable(const wchar_t *name)
{
    wchar_t value[512] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 512);
    // For a value that does not fit, the call returns the size needed, 512 or more, so an unset
    // and an overlong variable both give an empty string.
    if (length == 0 || length >= 512)
        return std::string();
    return std::string(value, value + length);
}

bool Has_Line_Starting(const std::string &output, const std::string &start)
{
    // A match counts only at the start of the output or right after a line feed; one in the middle
    // of a line is passed over and the search goes on one character further.
    for (size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1)) {
        if (at == 0 || output[at - 1] == '\n')
            return true;
    }
    return false;
}

std::string Read_Whole(HANDLE file)
{
    std::string bytes;
    // The child wrote through an inherited copy of this handle, which shares its file position, so
    // reading has to start by going back to the beginning.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}
}

namespace Child_Test {
End Run(const std::wstring &command_line, DWORD timeout_ms)
{
    End end;
    // the output goes to a file, never a pipe: a grandchild that keeps a pipe open would
    // stall the reading, and a full pipe the child
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    if (!GetTempFileNameW(folder, L"hkc", 0, path))
        return end;
    // TRUE makes the handles inheritable; without it the child could not use them as its standard
    // input and output.
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE output = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                               nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        // GetTempFileNameW has already created the file, so it must be deleted on this path as
        // well.
        DeleteFileW(path);
        return end;
    }
    // Process id and tick count tell this run's closing line from one that another child printed.
    const std::string token = "child-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line it is given, so it gets a copy that can be
    // changed.
    std::wstring line = command_line;
    // Set before the start because the child takes over this process's environment, and cleared
    // after it so that later children do not inherit the token.
    SetEnvironmentVariableA("HK_TEST_END", token.c_str());
    end.started =
        Process_Start::Tried([&] {
            return CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        }) != FALSE;
    SetEnvironmentVariableA("HK_TEST_END", nullptr);
    if (end.started) {
        end.ended = WaitForSingleObject(process.hProcess, timeout_ms) == WAIT_OBJECT_0;
        if (!end.ended) {
            TerminateProcess(process.hProcess, 99);
            // Termination is asynchronous; the wait lets the process be gone before its exit code
            // and output are read.
            WaitForSingleObject(process.hProcess, 10000);
        }
        GetExitCodeProcess(process.hProcess, &end.exit_code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    end.output = Read_Whole(output);
    CloseHandle(output);
    if (input != INVALID_HANDLE_VALUE)
        CloseHandle(input);
    DeleteFileW(path);
    end.closing_line = Has_Line_Starting(end.output, "hk-test-end " + token + ":");
    return end;
}

bool Ran_In_Child(DWORD timeout_ms)
{
    const std::string test = Current_Test();
    // This ends the recursion: without it the child would start a child of its own, and so on.
    if (!test.empty() && Variable(Child_Variable) == test)
        return false;
    const std::wstring wide(test.begin(), test.end());
    SetEnvironmentVariableW(Child_Variable, wide.c_str());
    const End end = Run(L"\"" + Self() + L"\" --gtest_color=no --gtest_filter=" + wide, timeout_ms);
    SetEnvironmentVariableW(Child_Variable, nullptr);
    const std::string shown = end.output.size() > Output_Shown
                                  ? "..." + end.output.substr(end.output.size() - Output_Shown)
                                  : end.output;
    // The order matters: an exit code means something only for a child that started and ended by
    // itself. An allowed skip is 77 together with the closing line, so a crash that happens to
    // give 77 still counts as a failure.
    if (!end.started) {
        ADD_FAILURE() << test << " could not be started in a child (error " << GetLastError() << ")";
    } else if (!end.ended) {
        ADD_FAILURE() << test << " did not end in its child within " << timeout_ms << " ms:\n" << shown;
    } else if (end.closing_line && end.exit_code == 77) {
        // an allowed skip of the child's is this test's skip
        [&]() { GTEST_SKIP() << "skipped in its child:\n" << shown; }();
    } else if (!end.Ran_To_End()) {
        ADD_FAILURE() << test << " in its child ended with " << end.exit_code
                      << (end.closing_line ? "" : " without its closing line (a crash, a stack overflow, an exit())")
                      << ":\n"
                      << shown;
    }
    // True after a failure or a skip too: the caller must return at once, as the body belongs to
    // the child alone.
    return true;
}
}
