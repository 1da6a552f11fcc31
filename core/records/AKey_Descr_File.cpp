/*
 * Treats the mere existence of a file as the problem: Check returns true once the file at key_path
 * is gone, and Fix deletes it.
 */
#include "AKey_Descr_File.h"
#include "File_Presence.h"

AKey_Descr_File::AKey_Descr_File(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                                 int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_FILE, DESCR_TEXT_STARTUP, hive, key_path, name, value_data, value_type, list_number),
      all_users(false), spare_flag(false)
{
}

bool AKey_Descr_File::Check()
{
    return !File_Presence::Exists(key_path);
}

AKey_Descr *AKey_Descr_File::Clone()
{
    // The hive, the name and both flags are not carried over.
    return new AKey_Descr_File(nullptr, key_path, L"", AString(), 0, 0);
}

bool AKey_Descr_File::Fix()
{
    if (key_path.Delete_File())
        return true;
    // a shortcut that has gone already needs no removal
    bool failed = false;
    // File_Exists must run first, since it sets failed; if the test itself fails, the file is not
    // reported as removed.
    return !key_path.File_Exists(failed) && !failed;
}

bool AKey_Descr_File::Still_A_Problem()
{
    AKey_Descr_File fresh(hive, key_path, name.c_str(), value_data, value_type, 0);
    return !fresh.Check();
}
