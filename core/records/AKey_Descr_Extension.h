#pragma once
// A file association (category 7): a top-level key under HKEY_CLASSES_ROOT, or an extension's key under the user's
// Explorer FileExts key.

#include <memory>
#include "AKey_Descr.h"
#include "AList.h"
#include "Extension_Key_Read.h"

class AKey_Descr_Extension : public AKey_Descr {
public:
    explicit AKey_Descr_Extension(const AKey_Descr &enumerated);
    AKey_Descr_Extension(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                         int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;

    // The result list of category 0, set by the scan job; not owned, not cloned, and
    // without effect on the check.
    AList<AKey_Descr *> *clsid_list;
    // for a FileExts entry: the read of its key it shares with the extension's Explorer
    // record, set by the collection when the scan checks both; let go by the check, not cloned
    std::shared_ptr<Extension_Key_Read> shared_read;

private:
    // on the record's key, open with full access
    bool Check_Class_Key(HKEY key);
    bool Check_File_Exts_Key(HKEY key);
    // the same judgement, from a whole read of the key
    bool Judge_File_Exts_Read(const Extension_Key_Read &read);
    // the last step of both: the extension has a key under HKEY_CLASSES_ROOT, or may have
    bool Class_Key_May_Exist();
};

// Collection: false for a name that begins with "*".
bool Not_Wildcard(const AKey_Descr &raw);
