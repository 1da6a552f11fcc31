#pragma once
// The remembered order of a Start menu program folder, a MenuOrder subkey (category 15): a problem when the folder is
// gone.

#include "AKey_Descr.h"

class AKey_Start_Menu : public AKey_Descr {
public:
    explicit AKey_Start_Menu(const AKey_Descr &enumerated);
    AKey_Start_Menu(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data, int value_type,
                    int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;
};
