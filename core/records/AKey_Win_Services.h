#pragma once
// A service's subkey of the Services key (category 14): a problem when the program its
// "ImagePath" names is gone; the fix removes that value only.

#include "AKey_Descr.h"

class AKey_Win_Services : public AKey_Descr {
public:
    explicit AKey_Win_Services(const AKey_Descr &enumerated);
    AKey_Win_Services(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                      int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;
};

// Collection: reads "ImagePath" into the raw record's value data; false when it cannot be
// read, is no REG_SZ or REG_EXPAND_SZ text, or contains "svchost".
bool Read_Image_Path(AKey_Descr &raw);
