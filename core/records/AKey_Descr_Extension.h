#pragma once
// A file association (category 7): a top-level key under HKEY_CLASSES_ROOT, or an extension's key under the user's
// Explorer FileExts key.

#include "AKey_Descr.h"
#include "AList.h"

class AKey_Descr_Extension : public AKey_Descr {
public:
    explicit AKey_Descr_Extension(const AKey_Descr &enumerated);
    AKey_Descr_Extension(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                         int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;

    // The result list of category 0, set by the scan job; not owned, not cloned, and
    // without effect on the check.
    AList<AKey_Descr *> *clsid_list;

private:
    // on the record's key, open with full access
    bool Check_Class_Key(HKEY key);
    bool Check_File_Exts_Key(HKEY key);
};

// Collection: false for a name that begins with "*".
bool Not_Wildcard(const AKey_Descr &raw);
