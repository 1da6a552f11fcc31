#pragma once
// A file type's subkey of the user's OpenSaveMRU key (category 12): a problem when some
// of the list's entries name files that are gone; the fix removes exactly those entries.

#include "AKey_Descr.h"

class AKey_Mru_List : public AKey_Descr {
public:
    explicit AKey_Mru_List(const AKey_Descr &enumerated);
    AKey_Mru_List(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data, int value_type,
                  int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;

    // the one-letter names of the entries that name missing files; carried by Clone
    AString bad_letters;
};

// Collection: reads "MRUList" into the raw record's value data; true when it is a text.
bool Read_Mru_Order(AKey_Descr &raw);
