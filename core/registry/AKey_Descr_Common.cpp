#include "AKey_Descr_Common.h"
#include "AException.h"

AKey_Descr_Common::AKey_Descr_Common(HKEY hive, const AString &key_path, const wchar_t *name,
                                     const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_COMMON, DESCR_TEXT_COMMON, hive, key_path, name, value_data, value_type, list_number)
{
}

// The scan and clean jobs never call these on a raw record: reaching one is a programming fault.
bool AKey_Descr_Common::Check()
{
    throw AException(AEXCEPTION_NEVER_CHECKED, L"");
}

AKey_Descr *AKey_Descr_Common::Clone()
{
    throw AException(AEXCEPTION_NEVER_CLONED, L"");
}

bool AKey_Descr_Common::Fix()
{
    throw AException(AEXCEPTION_NEVER_FIXED, L"");
}
