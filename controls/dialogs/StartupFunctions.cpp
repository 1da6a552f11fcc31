/*
 * Reads and writes the automatic-check setting through Product_Settings and registers the program
 * for restart with Windows.
 */
#include "StartupFunctions.h"

#include "Product_Settings.h"

#include <cstring>

bool ReadUpdateAutoCheck()
{
    return Product_Settings::Dword(Product_Settings::Update_Auto_Check) == 1;
}

LONG WriteUpdateAutoCheck(BYTE flag)
{
    // The flag is stored as given, but ReadUpdateAutoCheck accepts only 1; a stored 2 reads as
    // false.
    return Product_Settings::Write_Dword(Product_Settings::Update_Auto_Check, flag, Product_Settings::Missing_Key::Leave);
}

void RegisterAppRestart()
{
    HMODULE kernel = ::LoadLibraryExW(L"Kernel32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!kernel)
        return;
    typedef HRESULT(WINAPI * Register)(PCWSTR, DWORD);
    FARPROC found = ::GetProcAddress(kernel, "RegisterApplicationRestart");
    Register registerRestart = nullptr;
    static_assert(sizeof(found) == sizeof(registerRestart), "function pointers of one size");
    // Copying the bytes avoids a cast between unrelated function pointer types; the assertion
    // above guards the size.
    memcpy(&registerRestart, &found, sizeof(found));
    if (registerRestart)
        registerRestart(L"Restart", 0);
    ::FreeLibrary(kernel);
}
