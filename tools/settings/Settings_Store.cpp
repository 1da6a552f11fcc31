#include "Settings_Store.h"

#include <windows.h>
#include "AKey_Descr.h"
#include "ARegistry.h"
#include "ProgramIdentity.h"

bool Settings_Store::Write_Option(const wchar_t *name, unsigned long value)
{
    HKEY key = nullptr;
    if (!OpenOrCreateKey(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, key, false))
        return false;
    bool written = WriteDwordValue(key, name, value);
    CloseKey(key);
    return written;
}

unsigned long Settings_Store::Read_Option(const wchar_t *name)
{
    HKEY key = nullptr;
    if (!OpenOrCreateKey(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, key, false))
        return 0;
    DWORD value = 0;
    if (!ReadDwordValue(key, name, value))
        value = 0;
    CloseKey(key);
    return value;
}

bool Settings_Store::Apply_Autorun(const std::wstring &program_path)
{
    bool autorun = Read_Option(L"autorun") != 0;
    HKEY key = nullptr;
    if (!OpenOrCreateKey(HKEY_CURRENT_USER, Run_Once_Key(), key, true))
        return false;
    CloseKey(key);
    if (!autorun) {
        Delete_Registry_Value(HKEY_CURRENT_USER, AString(Run_Once_Key()), Autorun_Value());
        return false;
    }
    if (OpenOrCreateKey(HKEY_CURRENT_USER, Run_Once_Key(), key, false)) {
        std::wstring command = L"\"" + program_path + L"\"";
        WriteStringValue(key, Autorun_Value(), command.c_str());
        CloseKey(key);
    }
    return true;
}

std::wstring Settings_Store::Program_Path()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length < MAX_PATH ? length : MAX_PATH);
}

int Settings_Store::Language_Of_Name(const std::wstring &name)
{
    if (name == L"Italiano")
        return 4;
    if (name == L"Deutsch")
        return 3;
    if (name == L"Fran\u00E7ais")
        return 2;
    return 1;
}
