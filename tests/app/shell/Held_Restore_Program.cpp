// The program as its own start makes it, with one seam: while the event named below exists
// and is not set, every restore waits at its first read of a backup file. The tests that meet
// a restore from outside (a second start, Setupmate's close) hold it there, so that they
// never race it.

#include "AsCore.h"
#include "CVELDRegistryCleanerApp.h"

#include <windows.h>

CVELDRegistryCleanerApp theApp;

namespace {
BOOL WINAPI Held_Read(HANDLE file, LPVOID bytes, DWORD size, LPDWORD read, LPOVERLAPPED overlapped)
{
    if (HANDLE hold = ::OpenEventW(SYNCHRONIZE, FALSE, L"hk-held-restore")) {
        // the test learns that the restore waits here
        if (HANDLE reached = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, L"hk-held-restore-reached")) {
            ::SetEvent(reached);
            ::CloseHandle(reached);
        }
        ::WaitForSingleObject(hold, 300000);
        ::CloseHandle(hold);
    }
    return ::ReadFile(file, bytes, size, read, overlapped);
}
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show)
{
    AsCore::Set_Backup_File_Reader(&Held_Read);
    return AfxWinMain(instance, commandLine, show);
}
