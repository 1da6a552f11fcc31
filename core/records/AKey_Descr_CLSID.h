#pragma once
// A class registration under HKEY_CLASSES_ROOT\CLSID (category 0, first list). Its
// value data is the in-process server path; the record is shown, never reported.

#include "AKey_Descr.h"

class AKey_Descr_CLSID : public AKey_Descr {
public:
    explicit AKey_Descr_CLSID(const AKey_Descr &enumerated);
    AKey_Descr_CLSID(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data, int value_type,
                     int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;
};

// Collection: reads the default value of <key>\InprocServer32 into the raw record's value
// data and type, without its enclosing quotes. Always true.
bool Read_Inproc_Server(AKey_Descr &raw);
