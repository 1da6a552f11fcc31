/*
 * Enables the shutdown privilege in the process token, then asks for the reboot through the given
 * restarter or, when that is empty, through ExitWindowsEx. Without the privilege neither is
 * called.
 */
#include "Restart_Request.h"

namespace Restart_Request {

namespace {
bool Enable_Shutdown_Privilege()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges also succeeds when the token lacks the privilege, and only
    // GetLastError tells; it must be read before CloseHandle can change it.
    bool enabled = LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid) &&
                   AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                   GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return enabled;
}

bool System_Restart(UINT flags, DWORD reason)
{
    return ExitWindowsEx(flags, reason) != 0;
}
}

Result Restart_Computer(const Restarter &restarter)
{
    if (!Enable_Shutdown_Privilege())
        return NO_PRIVILEGE;
    // a planned reconfiguration; unsaved work elsewhere is asked about, not thrown away
    const DWORD reason = SHTDN_REASON_MAJOR_OPERATINGSYSTEM | SHTDN_REASON_MINOR_RECONFIG | SHTDN_REASON_FLAG_PLANNED;
    bool started = restarter ? restarter(EWX_REBOOT, reason) : System_Restart(EWX_REBOOT, reason);
    // Started means the request was accepted; the shutdown itself goes on after the return.
    return started ? RESTART_STARTED : RESTART_FAILED;
}
}
