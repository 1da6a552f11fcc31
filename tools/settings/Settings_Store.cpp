/*
 * Reads and writes single options through Product_Settings and brings the user's RunOnce entry in
 * line with the stored autorun option. Apply_Autorun reads that option itself, so a new value must
 * be written first. Windows removes a RunOnce entry when it runs it, so the entry has to be
 * renewed for each further logon.
 */
#include "Settings_Store.h"

#include <windows.h>
#include "AKey_Descr.h"
#include "ARegistry.h"
#include "Product_Settings.h"
#include "Registry_Key.h"
#include "Registry_Without_Links.h"

bool Settings_Store::Write_Option(Product_Settings::Setting setting, unsigned long value)
{
    return Product_Settings::Write_Dword(setting, value, Product_Settings::Missing_Key::Leave) == ERROR_SUCCESS;
}

unsigned long Settings_Store::Read_Option(Product_Settings::Setting setting)
{
    Registry_Key key;
    // The default is set first and is the answer when the key cannot be opened.
    DWORD value = Product_Settings::Of(setting).dword_default;
    if (Product_Settings::Open(KEY_QUERY_VALUE, Product_Settings::Missing_Key::Leave, key) == ERROR_SUCCESS)
        Read_Setting(key.Get(), setting, value);
    return value;
}

bool Settings_Store::Apply_Autorun(const std::wstring &program_path)
{
    bool autorun = Read_Option(Product_Settings::Autorun) != 0;
    // RunOnce as itself: through a link the entry would land in, or go from, another key,
    // the machine's RunOnce for one
    Registry_Key key;
    if (Registry_Without_Links::Create(HKEY_CURRENT_USER, Run_Once_Key(), KEY_SET_VALUE, key) != ERROR_SUCCESS)
        return false;
    if (autorun) {
        std::wstring command = L"\"" + program_path + L"\"";
        WriteStringValue(key.Get(), Autorun_Value(), command.c_str());
    } else {
        RegDeleteValueW(key.Get(), Autorun_Value());
    }
    return autorun;
}

std::wstring Settings_Store::Program_Path()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A failed call returns 0 and so gives an empty path.
    return std::wstring(path, length < MAX_PATH ? length : MAX_PATH);
}

int Settings_Store::Language_Of_Name(const std::wstring &name)
{
    // Names are compared exactly, capitals included: "deutsch" would give 1.
    if (name == L"Italiano")
        return 4;
    if (name == L"Deutsch")
        return 3;
    if (name == L"Fran\u00E7ais")
        return 2;
    return 1;
}
