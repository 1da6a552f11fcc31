#pragma once
// The raw record (type code 0, text id 0) that the registry enumerations
// produce. It is never checked, cloned or fixed: those throw AException 23, 24 and 25.

#include "AKey_Descr.h"

class AKey_Descr_Common : public AKey_Descr {
public:
    AKey_Descr_Common(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                      int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
};
