#include "AKey_Descr_Shared_DLL.h"
#include "File_Presence.h"
#include "File_Test_Clock.h"

AKey_Descr_Shared_DLL::AKey_Descr_Shared_DLL(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_SHARED_DLL, DESCR_TEXT_SHARED_DLL, enumerated)
{
    // the value itself is only a use counter: the pages show the DLL's path
    value_data = name;
}

AKey_Descr_Shared_DLL::AKey_Descr_Shared_DLL(HKEY hive, const AString &key_path, const wchar_t *name,
                                             const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_SHARED_DLL, DESCR_TEXT_SHARED_DLL, hive, key_path, name, value_data, value_type,
                 list_number)
{
}

AKey_Descr *AKey_Descr_Shared_DLL::Clone()
{
    return new AKey_Descr_Shared_DLL(static_cast<const AKey_Descr &>(*this));
}

bool AKey_Descr_Shared_DLL::Check()
{
    if (!Can_Open())
        return true;
    bool failed = false;
    File_Test_Clock::Scope timed;
    bool exists = File_Presence::Exists(name, failed);
    // a test that could not be made proves nothing against the DLL
    return exists || failed;
}

bool AKey_Descr_Shared_DLL::Fix()
{
    return Delete_Value_Lenient(name.c_str());
}

bool AKey_Descr_Shared_DLL::Still_A_Problem()
{
    // the value is a use counter: only that it is still there counts
    if (!Value_Present(name.c_str()))
        return false;
    AKey_Descr_Shared_DLL fresh(hive, key_path, name.c_str(), name, value_type, 0);
    return !fresh.Check();
}
