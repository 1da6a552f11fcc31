#pragma once
// An extension's key under the user's Explorer FileExts key, seen as a whole (category
// 5): a problem when all its subkeys are empty and one of them is an Open-with list;
// the fix removes those subkeys and keeps the extension's key.

#include <memory>
#include <string>
#include <vector>
#include "AKey_Descr.h"
#include "Extension_Key_Read.h"

class AExtensionExplorer : public AKey_Descr {
public:
    explicit AExtensionExplorer(const AKey_Descr &enumerated);
    AExtensionExplorer(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                       int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;

    // the subkeys found by the check, in enumeration order; carried by Clone
    std::vector<std::wstring> subkey_names;
    // the read of its key it shares with the extension's file association record, set by
    // the collection when the scan checks both; let go by the check, not cloned
    std::shared_ptr<Extension_Key_Read> shared_read;
};
