#include "User_Start.h"

#include "Child_Start.h"
#include "Kernel_Handle.h"
#include "Shell_Token.h"

#include <atomic>

namespace User_Start {
namespace {
std::atomic<Token_Source> token_source{&Shell_Token::Open};
}

void Set_Token_Source(Token_Source source)
{
    token_source = source ? source : &Shell_Token::Open;
}

bool Open_Address(const std::wstring &address, DWORD &error)
{
    // one argument of the shell's command line, as it stands
    if (address.empty()) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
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
    PROCESS_INFORMATION process = {};
    const bool started = Child_Start::Start_As(token.Get(), explorer, line, 0, startup, process);
    error = started ? ERROR_SUCCESS : GetLastError();
    token.Close();
    if (started) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return started;
}
}
