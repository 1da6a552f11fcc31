/*
 * Turns the access token of a running process into a primary token that the caller owns. Open
 * chooses the source: the shell window's process, or this process under Wine. Of_Window goes from
 * window to process to token and compares users before duplicating; Own needs no comparison. A
 * null result leaves the reason in error.
 */
#include "Shell_Token.h"

#include <vector>
#include "Kernel_Handle.h"
#include "Platform_Host.h"

namespace Shell_Token {
namespace {
// Compares account SIDs, not rights, so an elevated and an unelevated token of one account match.
// A token that cannot be queried counts as another user's.
bool Same_User(HANDLE first, HANDLE second)
{
    std::vector<BYTE> a(256), b(256);
    DWORD size = 0;
    // When 256 bytes are too few, the first call leaves the needed length in size. The comma
    // expression resizes before taking data(), as resizing may move the buffer.
    if (!GetTokenInformation(first, TokenUser, a.data(), static_cast<DWORD>(a.size()), &size) &&
        (GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
         !GetTokenInformation(first, TokenUser, (a.resize(size), a.data()), size, &size)))
        return false;
    if (!GetTokenInformation(second, TokenUser, b.data(), static_cast<DWORD>(b.size()), &size) &&
        (GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
         !GetTokenInformation(second, TokenUser, (b.resize(size), b.data()), size, &size)))
        return false;
    return EqualSid(reinterpret_cast<TOKEN_USER *>(a.data())->User.Sid,
                    reinterpret_cast<TOKEN_USER *>(b.data())->User.Sid) != FALSE;
}
}

HANDLE Of_Window(HWND window, DWORD &error)
{
    error = ERROR_SUCCESS;
    DWORD process_id = 0;
    if (!window || !GetWindowThreadProcessId(window, &process_id) || !process_id) {
        error = ERROR_INVALID_WINDOW_HANDLE;
        return nullptr;
    }
    Kernel_Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) {
        error = GetLastError();
        return nullptr;
    }
    Kernel_Handle token, own;
    HANDLE primary = nullptr;
    // The first failing step ends the chain with primary still null. TOKEN_QUERY serves Same_User,
    // TOKEN_DUPLICATE the duplication, so our own token is opened for query alone.
    if (!OpenProcessToken(process.Get(), TOKEN_DUPLICATE | TOKEN_QUERY, token.Receive()))
        error = GetLastError();
    else if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, own.Receive()))
        error = GetLastError();
    else if (!Same_User(token.Get(), own.Get()))
        error = ERROR_ACCESS_DENIED;
    else if (!DuplicateTokenEx(token.Get(),
                               TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT |
                                   TOKEN_ADJUST_SESSIONID,
                               nullptr, SecurityImpersonation, TokenPrimary, &primary))
        error = GetLastError();
    // Keeps a null token from being returned with ERROR_SUCCESS if a failed call left no error
    // code.
    if (!primary && error == ERROR_SUCCESS)
        error = ERROR_ACCESS_DENIED;
    return primary;
}

HANDLE Own(DWORD &error)
{
    error = ERROR_SUCCESS;
    Kernel_Handle own;
    HANDLE primary = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, own.Receive())) {
        error = GetLastError();
        return nullptr;
    }
    if (!DuplicateTokenEx(own.Get(),
                          TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT |
                              TOKEN_ADJUST_SESSIONID,
                          nullptr, SecurityImpersonation, TokenPrimary, &primary))
        error = GetLastError();
    return primary;
}

HANDLE Open(DWORD &error)
{
    // every Windows user is one Unix user there, who runs this program too: no other token
    // to be had, and none with fewer rights than ours
    if (Platform_Host::Is_Wine())
        return Own(error);
    // Null when no shell is running, for instance while Explorer restarts.
    HWND shell = GetShellWindow();
    if (!shell) {
        error = ERROR_NOT_FOUND;
        return nullptr;
    }
    return Of_Window(shell, error);
}
}
