// The process's first code, ahead of the C runtime's start and so of every global object:
// libraries load from the system folder and the program's own only. An unelevated program
// can start the elevated one in a folder of its choosing, and a global constructor that
// loads a library by name would otherwise take one from there.

#include <windows.h>

#ifndef HK_CRT_ENTRY
#define HK_CRT_ENTRY WinMainCRTStartup
#endif

extern "C" int HK_CRT_ENTRY(void);

extern "C" int Hivekeeper_Start(void)
{
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    return HK_CRT_ENTRY();
}
