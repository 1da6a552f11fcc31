#pragma once
// A value of the Fonts key (category 1): a problem when the font file it names is gone.

#include "AKey_Descr.h"

class AKey_Descr_Font : public AKey_Descr {
public:
    explicit AKey_Descr_Font(const AKey_Descr &enumerated);
    AKey_Descr_Font(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data, int value_type,
                    int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;

    // The file the value names: an absolute path (a drive letter, "\\server\..." or the
    // NT form "\??\...") as it stands, a text beginning with "%" expanded, anything else
    // below the Windows Fonts folder. False when an expansion cannot be made.
    static bool Font_File_Path(const AString &value_data, AString &path);
};

// Collection: true when the raw record's value data is not empty.
bool Has_Value_Data(const AKey_Descr &raw);
