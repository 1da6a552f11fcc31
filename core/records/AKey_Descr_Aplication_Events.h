#pragma once
// The sound of an application event, the default value of a key below
// HKEY_CURRENT_USER\AppEvents (category 8): a problem when the sound file is gone.

#include "AKey_Descr.h"
#include "AList.h"

class AKey_Descr_Aplication_Events : public AKey_Descr {
public:
    // the value name to read is the enumerated record's value data
    explicit AKey_Descr_Aplication_Events(const AKey_Descr &enumerated);
    // the value name to read is value_data
    AKey_Descr_Aplication_Events(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                                 int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;
    const AString *Get_Stored_Value_Name() const override { return &value_name_to_read; }

    // Appends one new record per REG_SZ or REG_EXPAND_SZ value of this record's key; false
    // when the key cannot be opened or queried. The caller owns the new records.
    bool List_Values(AList<AKey_Descr_Aplication_Events *> &list);

    // the name of the value the record stands for ("" for the key's default value)
    AString value_name_to_read;
};

// Collection: reads the value into the record's value data; true only for the key's
// default value holding a text that looks like a file reference.
bool Is_Sound_Entry(AKey_Descr_Aplication_Events &record);
