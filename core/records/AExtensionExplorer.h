#pragma once
// An extension's key under the user's Explorer FileExts key, seen as a whole (category
// 5): a problem when all its subkeys are empty and one of them is an Open-with list;
// the fix removes those subkeys and keeps the extension's key.

#include <string>
#include <vector>
#include "AKey_Descr.h"

class AExtensionExplorer : public AKey_Descr {
public:
    explicit AExtensionExplorer(const AKey_Descr &enumerated);
    AExtensionExplorer(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                       int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;

    // the subkeys found by the check, in enumeration order; carried by Clone
    std::vector<std::wstring> subkey_names;
};
