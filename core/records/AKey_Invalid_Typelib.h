#pragma once
// A type library registration under HKEY_CLASSES_ROOT\TypeLib (category 11). The check
// only gathers the library's file (or help folder) for display: a library is never
// judged broken, and the fix removes nothing.

#include "AKey_Descr.h"

class AKey_Invalid_Typelib : public AKey_Descr {
public:
    explicit AKey_Invalid_Typelib(const AKey_Descr &enumerated);
    AKey_Invalid_Typelib(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                         int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
};
