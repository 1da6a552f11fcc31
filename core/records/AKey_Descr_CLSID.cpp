#include "AKey_Descr_CLSID.h"

#include "AKey_Descr.h"
#include "AKey_Descr_Common.h"

AKey_Descr_CLSID::AKey_Descr_CLSID(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_CLSID, DESCR_TEXT_CLSID, enumerated)
{
}

AKey_Descr_CLSID::AKey_Descr_CLSID(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                                   int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_CLSID, DESCR_TEXT_CLSID, hive, key_path, name, value_data, value_type, list_number)
{
}

bool AKey_Descr_CLSID::Check()
{
    // A class registration is never judged broken: removing a registration that only
    // looked orphaned breaks the program that owns it. The key that cannot be opened is
    // still logged by Can_Open.
    Can_Open();
    return true;
}

AKey_Descr *AKey_Descr_CLSID::Clone()
{
    return new AKey_Descr_CLSID(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Descr_CLSID::Fix()
{
    AString server = key_path + L"\\InprocServer32";
    return Delete_Key_Tree(hive, server.c_str());
}

bool Read_Inproc_Server(AKey_Descr &raw)
{
    AString text;
    DWORD type = 0;
    if (!Query_Value_Text(raw.hive, raw.key_path + L"\\InprocServer32", L"", text, type))
        return true;
    if (text.length > 0 && text.text[0] == L'"') {
        // a lone quote leaves nothing; it must not stop the collection
        if (text.length < 2)
            text = L"";
        else
            text = AString(text.text, 1, text.length - 1);
    }
    raw.value_data = text;
    raw.value_type = static_cast<int>(type);
    return true;
}

bool AKey_Descr_CLSID::Still_A_Problem()
{
    AKey_Descr_Common raw(hive, key_path, name.c_str(), AString(), 0, 0);
    Read_Inproc_Server(raw);
    if (raw.value_data != value_data)
        return false;
    AKey_Descr_CLSID fresh(hive, key_path, name.c_str(), raw.value_data, raw.value_type, 0);
    return !fresh.Check();
}
