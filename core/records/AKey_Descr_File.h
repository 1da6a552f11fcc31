#pragma once
// A shortcut file in a Startup folder (type code 7): the key path holds the file's full
// path. Built only from the stored lists and by the application manager, never by a scan.

#include "AKey_Descr.h"

class AKey_Descr_File : public AKey_Descr {
public:
    AKey_Descr_File(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data, int value_type,
                    int list_number);

    // a problem while the file exists
    bool Check() override;
    // keeps the key path only
    AKey_Descr *Clone() override;
    // deletes the file
    bool Fix() override;
    bool Still_A_Problem() override;

    // true for a shortcut of the all-users Startup folder
    bool all_users;
    // kept with the record; nothing reads it
    bool spare_flag;
};
