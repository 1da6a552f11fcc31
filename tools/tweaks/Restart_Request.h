#pragma once
// The restart the tweaks ask for: with the shutdown privilege, a plain reboot that lets
// every program close in its own time (never forced). The call that restarts can be
// replaced, so nothing restarts a machine under test.

#include <windows.h>
#include <functional>

namespace Restart_Request {
enum Result {
    RESTART_STARTED,
    NO_PRIVILEGE, // the page then asks the user to restart by hand
    RESTART_FAILED
};
// flags and reason as ExitWindowsEx takes them; true when the restart began
typedef std::function<bool(UINT flags, DWORD reason)> Restarter;

Result Restart_Computer(const Restarter &restarter = Restarter());
}
