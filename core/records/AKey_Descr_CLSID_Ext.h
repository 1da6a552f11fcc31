#pragma once
// A top-level key under HKEY_CLASSES_ROOT (a program identifier and the like) that names
// a class through its CLSID subkey (category 0, second list): a problem when that class
// is registered nowhere.

#include "AKey_Descr.h"
#include "AList.h"

class AKey_Descr_CLSID_Ext : public AKey_Descr {
public:
    explicit AKey_Descr_CLSID_Ext(const AKey_Descr &enumerated);
    AKey_Descr_CLSID_Ext(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                         int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;

    // The result list of category 0, set by the scan job; not owned, not cloned, and the
    // check's answer does not depend on it.
    AList<AKey_Descr *> *clsid_list;
};

// Collection: false for a name that begins with "." or is "CLSID" or "AppID"; otherwise
// reads the default value of <key>\CLSID into the raw record and answers whether it read.
bool Read_Clsid_Reference(AKey_Descr &raw);
