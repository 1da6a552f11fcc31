// The program's entry: the one application object, then the framework's start.

#include "CVELDRegistryCleanerApp.h"

#include <windows.h>

CVELDRegistryCleanerApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show)
{
    return AfxWinMain(instance, commandLine, show);
}
