/*
 * Reads the user's SID from the process token and returns it as text, empty when a step fails.
 */
#include "User_Sid.h"

#include <windows.h>
#include <sddl.h>
#include <vector>
#include "Kernel_Handle.h"

std::wstring User_Sid()
{
    std::wstring sid;
    Kernel_Handle token;
    DWORD size = 0;
    // The sizing call has to fail with ERROR_INSUFFICIENT_BUFFER; only then does size hold the
    // bytes to allocate.
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()) &&
        !GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size) && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        std::vector<BYTE> buffer(size);
        wchar_t *text = nullptr;
        if (GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size) &&
            ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
            sid = text;
            LocalFree(text);
        }
    }
    return sid;
}
