#pragma once
// A value of the Help or HTML Help key (category 3): a problem when the help folder it names is gone.

#include "AKey_Descr.h"

class AKey_Descr_Help : public AKey_Descr {
public:
    explicit AKey_Descr_Help(const AKey_Descr &enumerated);
    AKey_Descr_Help(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data, int value_type,
                    int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;
};
