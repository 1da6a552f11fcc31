/*
 * Judges a service by the file its ImagePath names, after turning kernel-style prefixes into
 * ordinary paths. Read_Image_Path fills value_data and filters out unsuitable services; Check then
 * accepts several kinds of path without a file test and looks for the file of the rest.
 * Still_A_Problem repeats both steps on a new record.
 */
#include "AKey_Win_Services.h"

#include <cwchar>

namespace {
// services whose image path is known to be judged wrongly
const wchar_t *const ALWAYS_VALID[] = {L"MSIServer", L"Kbdclass", L"Mouclass", L"Sermouse", L"i8042prt", L"Inport"};
} // namespace

AKey_Win_Services::AKey_Win_Services(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_WIN_SERVICES, DESCR_TEXT_WIN_SERVICES, enumerated)
{
}

AKey_Win_Services::AKey_Win_Services(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                                     int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_WIN_SERVICES, DESCR_TEXT_WIN_SERVICES, hive, key_path, name, value_data, value_type,
                 list_number)
{
}

bool AKey_Win_Services::Check()
{
    if (!Can_Open())
        return true;
    try {
        // value_data is rewritten below; the original goes back before the file test, because
        // Still_A_Problem compares it with the registry's current text.
        AString original = value_data;
        // texts too short for the prefixes below are not judged
        if (value_data.length < 3)
            return true;
        if (wcsncmp(value_data.c_str(), L"\\??", 3) == 0)
            value_data = AString(value_data.c_str(), 4, value_data.length);
        if (value_data.length < 12)
            return true;
        // "\SystemRoot\drivers\x.sys" becomes "%SystemRoot%\drivers\x.sys".
        if (wcsncmp(value_data.c_str(), L"\\SystemRoot\\", 12) == 0)
            value_data = AString(L"%SystemRoot%\\") + (value_data.c_str() + 12);
        for (const wchar_t *service : ALWAYS_VALID) {
            if (name.Equals_No_Case(AString(service)))
                return true;
        }
        const wchar_t *text = value_data.c_str();
        // Passes without a file test. The match is case-sensitive: a path with "system32" is
        // accepted here, while "System32" alone goes on to the test.
        if (!wcschr(text, L'\\') || wcsstr(text, L"windows") || wcsstr(text, L"system"))
            return true;
        AString command = value_data;
        value_data = original;
        return Command_File_Exists(command);
    } catch (...) {
        // An error proves nothing against the service.
        return true;
    }
}

AKey_Descr *AKey_Win_Services::Clone()
{
    return new AKey_Win_Services(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Win_Services::Fix()
{
    return Delete_Value_Strict(L"ImagePath");
}

bool Read_Image_Path(AKey_Descr &raw)
{
    AString text;
    DWORD type = 0;
    if (!Query_Value_Text(raw.hive, raw.key_path, L"ImagePath", text, type))
        return false;
    raw.value_data = text;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    // Many services share svchost.exe as host, so its path says nothing about the single service.
    return !wcsstr(text.c_str(), L"svchost");
}

bool AKey_Win_Services::Still_A_Problem()
{
    AKey_Win_Services fresh(hive, key_path, name.c_str(), AString(), value_type, 0);
    // read and filtered as the collection does
    if (!Read_Image_Path(fresh) || fresh.value_data != value_data)
        return false;
    return !fresh.Check();
}
