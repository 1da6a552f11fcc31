/*
 * Reports a registry value when Command_File_Exists does not find what its data names; Fix deletes
 * the value.
 */
#include "AKey_Descr_Help.h"

AKey_Descr_Help::AKey_Descr_Help(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_HELP, DESCR_TEXT_HELP, enumerated)
{
}

AKey_Descr_Help::AKey_Descr_Help(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                                 int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_HELP, DESCR_TEXT_HELP, hive, key_path, name, value_data, value_type, list_number)
{
}

AKey_Descr *AKey_Descr_Help::Clone()
{
    return new AKey_Descr_Help(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Descr_Help::Check()
{
    // A key that cannot be opened is not reported, since its value could not be removed either.
    if (!Can_Open())
        return true;
    return Command_File_Exists(value_data);
}

bool AKey_Descr_Help::Fix()
{
    return Delete_Value_Lenient(name.c_str());
}

bool AKey_Descr_Help::Still_A_Problem()
{
    // The fresh record below reuses the stored data, so a changed value has to be ruled out first.
    if (!Value_Unchanged(name.c_str()))
        return false;
    AKey_Descr_Help fresh(hive, key_path, name.c_str(), value_data, value_type, 0);
    return !fresh.Check();
}
