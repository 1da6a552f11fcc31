#pragma once
// An address typed into Internet Explorer, a value of its TypedUrls key (category 13): every one is reported.

#include "AKey_Descr.h"

class AKey_Ie_Url_History : public AKey_Descr {
public:
    explicit AKey_Ie_Url_History(const AKey_Descr &enumerated);
    AKey_Ie_Url_History(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                        int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;
};
