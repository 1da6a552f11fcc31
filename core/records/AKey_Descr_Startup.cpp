/*
 * Judges a startup command by whether the file it names exists, and removes its registry value on
 * Fix.
 */
#include "AKey_Descr_Startup.h"

#include <cwchar>

AKey_Descr_Startup::AKey_Descr_Startup(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_STARTUP, DESCR_TEXT_STARTUP, enumerated)
{
}

AKey_Descr_Startup::AKey_Descr_Startup(HKEY hive, const AString &key_path, const wchar_t *name,
                                       const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_STARTUP, DESCR_TEXT_STARTUP, hive, key_path, name, value_data, value_type, list_number)
{
}

AKey_Descr *AKey_Descr_Startup::Clone()
{
    return new AKey_Descr_Startup(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Descr_Startup::Check()
{
    if (!Can_Open())
        return true;
    // a command switched off by a "rem " in front is judged by the command after it
    if (value_data.length >= 4 && wcsncmp(value_data.c_str(), L"rem ", 4) == 0)
        return Command_File_Exists(AString(value_data.c_str() + 4));
    return Command_File_Exists(value_data);
}

bool AKey_Descr_Startup::Fix()
{
    return Delete_Value_Lenient(name.c_str());
}

bool AKey_Descr_Startup::Still_A_Problem()
{
    // Check only sees the stored command, so a command edited since then must end the matter here.
    if (!Value_Unchanged(name.c_str()))
        return false;
    AKey_Descr_Startup fresh(hive, key_path, name.c_str(), value_data, value_type, 0);
    return !fresh.Check();
}
