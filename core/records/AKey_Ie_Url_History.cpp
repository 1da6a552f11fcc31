/*
 * Treats a typed address as a finding whatever it says, and cleans it by deleting that single
 * value; the later recheck asks whether the value is unchanged, because Check has no condition to
 * repeat.
 */
#include "AKey_Ie_Url_History.h"

AKey_Ie_Url_History::AKey_Ie_Url_History(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_IE_URL_HISTORY, DESCR_TEXT_IE_URL_HISTORY, enumerated)
{
}

AKey_Ie_Url_History::AKey_Ie_Url_History(HKEY hive, const AString &key_path, const wchar_t *name,
                                         const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_IE_URL_HISTORY, DESCR_TEXT_IE_URL_HISTORY, hive, key_path, name, value_data, value_type,
                 list_number)
{
}

AKey_Descr *AKey_Ie_Url_History::Clone()
{
    return new AKey_Ie_Url_History(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Ie_Url_History::Check()
{
    // False means a problem, so no address passes.
    return false;
}

bool AKey_Ie_Url_History::Fix()
{
    return Delete_Value_Strict(name.c_str());
}

bool AKey_Ie_Url_History::Still_A_Problem()
{
    return Value_Unchanged(name.c_str());
}
