#pragma once
// An executable's subkey of App Paths (category 2): a problem when some of its string
// values name files that are gone; the fix removes exactly those values.

#include <map>
#include <string>
#include "AKey_Descr.h"

// value name -> value data, in code-unit order of the names
typedef std::map<std::wstring, std::wstring> AValue_Map;

class AKey_Descr_App_Path : public AKey_Descr {
public:
    // copies the bad values when the enumerated record is itself an application path
    explicit AKey_Descr_App_Path(const AKey_Descr &enumerated);
    AKey_Descr_App_Path(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                        int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;

    // Adds every REG_SZ and REG_EXPAND_SZ value of the key (names up to 300 characters,
    // data up to 520 bytes) to values; a value that does not fit or cannot be read is
    // skipped, and a name already there keeps its first data.
    static void Read_String_Values(HKEY hive, const AString &key_path, AValue_Map &values);
    // Deletes every value named in values; true when none of them is left.
    static bool Delete_Values(HKEY hive, const AString &key_path, const AValue_Map &values);
    // Drops from found every value that now has other data, or is bad no more.
    static void Keep_Unchanged(AValue_Map &found, const AValue_Map &now);

    AValue_Map bad_values;
};
