#pragma once
// A value of a startup key, Run and its kin (category 4): a problem when the program its command starts is gone.

#include "AKey_Descr.h"

class AKey_Descr_Startup : public AKey_Descr {
public:
    explicit AKey_Descr_Startup(const AKey_Descr &enumerated);
    AKey_Descr_Startup(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                       int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;
};
