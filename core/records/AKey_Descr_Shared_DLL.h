#pragma once
// A value of the SharedDlls key (category 6): the name is the DLL's path, a problem when that file is gone.

#include "AKey_Descr.h"

class AKey_Descr_Shared_DLL : public AKey_Descr {
public:
    explicit AKey_Descr_Shared_DLL(const AKey_Descr &enumerated);
    AKey_Descr_Shared_DLL(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                          int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;
};
