#pragma once
// Start-up services: the setting that allows the automatic update check, and the
// registration with the system's restart manager.

#include <windows.h>

// true only when the product key holds the DWORD "update_auto_check" = 1
bool ReadUpdateAutoCheck();
// into the existing product key only; the error of opening or of writing, else 0
LONG WriteUpdateAutoCheck(BYTE flag);
// registers "Restart" as the command line when the system offers it; else nothing
void RegisterAppRestart();
