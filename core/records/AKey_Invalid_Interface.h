#pragma once
// An interface registration under HKEY_CLASSES_ROOT\Interface (category 10): a problem
// when its type library or one of its proxy stub classes is registered nowhere.

#include "AKey_Descr.h"
#include "AList.h"

class AKey_Invalid_Interface : public AKey_Descr {
public:
    explicit AKey_Invalid_Interface(const AKey_Descr &enumerated);
    AKey_Invalid_Interface(HKEY hive, const AString &key_path, const wchar_t *name, const AString &value_data,
                           int value_type, int list_number);

    bool Check() override;
    AKey_Descr *Clone() override;
    bool Fix() override;
    bool Still_A_Problem() override;

    // The result list of category 0, set by the scan job; not owned, not cloned.
    AList<AKey_Descr *> *clsid_list;
    // What the check found missing; carried by Clone and removed by Fix.
    bool typelib_missing;
    bool proxy_stub_missing;
    bool proxy_stub32_missing;

private:
    void Check_Typelib();
    void Check_Proxy_Stub(const wchar_t *subkey, bool &flag);
    // Opens <key path>\<subkey> and reads its default value: 1 with the text, 0 when the
    // subkey is missing, denied or unreadable (the flag is cleared), -1 for any other
    // failure to open (the flag keeps its value).
    int Read_Reference(const wchar_t *subkey, AString &text);
};
