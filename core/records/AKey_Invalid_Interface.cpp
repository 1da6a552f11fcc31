/*
 * Judges an interface key by following the references in its TypeLib, ProxyStubClsid and
 * ProxyStubClsid32 subkeys to the keys they name, in the native view and under Wow6432Node. Each
 * reference has its own flag, which Check sets, Clone carries and Fix uses to delete just that
 * subkey, leaving the interface key itself in place. Doubt counts in favour of the entry: a key
 * that exists but cannot be opened is not taken as missing.
 */
#include "AKey_Invalid_Interface.h"

#include "AKey_Descr.h"
#include "Registry_Key.h"

namespace {
const wchar_t *const ALWAYS_VALID[] = {
    L"Interface\\{2A9FC36D-364D-4234-8C61-89B815492E9C}",
    L"Interface\\{6EE4DCBB-CE99-4994-A12A-242CEBDD691C}",
    L"Interface\\{8C822816-06E7-4b2d-967B-7611B2AC9CC7}",
    L"Interface\\{A698C8BC-E677-4030-8676-18FF0095C239}",
};

// Hands back the error code instead of a bool, because callers take ERROR_FILE_NOT_FOUND as proof
// of absence and other failures as no proof.
LONG Open_For_Reading(HKEY hive, const AString &path)
{
    Registry_Key key;
    return RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, key.Receive());
}
} // namespace

AKey_Invalid_Interface::AKey_Invalid_Interface(const AKey_Descr &enumerated)
    : AKey_Descr(DESCR_TYPE_INVALID_INTERFACE, DESCR_TEXT_INVALID_INTERFACE, enumerated), clsid_list(nullptr),
      typelib_missing(false), proxy_stub_missing(false), proxy_stub32_missing(false)
{
}

AKey_Invalid_Interface::AKey_Invalid_Interface(HKEY hive, const AString &key_path, const wchar_t *name,
                                               const AString &value_data, int value_type, int list_number)
    : AKey_Descr(DESCR_TYPE_INVALID_INTERFACE, DESCR_TEXT_INVALID_INTERFACE, hive, key_path, name, value_data,
                 value_type, list_number),
      clsid_list(nullptr), typelib_missing(false), proxy_stub_missing(false), proxy_stub32_missing(false)
{
}

int AKey_Invalid_Interface::Read_Reference(const wchar_t *subkey, AString &text)
{
    Registry_Key key;
    // Full access is requested, so a subkey the user may only read comes back as denied and its
    // flag is cleared.
    LONG opened = RegOpenKeyExW(hive, (key_path + subkey).c_str(), 0, KEY_ALL_ACCESS, key.Receive());
    if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_ACCESS_DENIED)
        return 0;
    if (opened != ERROR_SUCCESS)
        return -1;
    wchar_t buffer[129] = {};
    // 256 bytes are 128 characters, which leaves the last element of the buffer for a terminator;
    // a longer value fails the query and returns 0.
    DWORD size = 256, type = REG_NONE;
    LONG read = RegQueryValueExW(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
    // a reference is a text: a number or bytes there name nothing, as if there were no value
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return 0;
    // Registry text may lack its terminator. A stored size of 78 bytes puts the zero at index 39;
    // the cap of 128 keeps the index inside the buffer.
    buffer[size / sizeof(wchar_t) < 128 ? size / sizeof(wchar_t) : 128] = 0;
    text = buffer;
    return 1;
}

void AKey_Invalid_Interface::Check_Typelib()
{
    AString library;
    int found = Read_Reference(L"\\TypeLib", library);
    if (found == 0)
        typelib_missing = false;
    if (found != 1)
        return;
    value_data = library;
    // An empty reference counts as missing at once, since the paths below would contain no library
    // name.
    if (library.length == 0) {
        typelib_missing = true;
        return;
    }
    LONG opened = Open_For_Reading(hive, AString(L"TypeLib\\") + library);
    if (opened == ERROR_SUCCESS) {
        typelib_missing = false;
        return;
    }
    // Only a library that is missing from both views counts; a key we may not read
    // proves nothing.
    LONG opened32 = Open_For_Reading(hive, AString(L"Wow6432Node\\TypeLib\\") + library);
    if (opened == ERROR_FILE_NOT_FOUND && opened32 == ERROR_FILE_NOT_FOUND)
        typelib_missing = true;
    else if (opened32 != ERROR_SUCCESS)
        typelib_missing = false;
}

// Serves both proxy stub subkeys; flag is the member that belongs to the given subkey.
void AKey_Invalid_Interface::Check_Proxy_Stub(const wchar_t *subkey, bool &flag)
{
    AString stub;
    int found = Read_Reference(subkey, stub);
    if (found == 0)
        flag = false;
    if (found != 1)
        return;
    value_data = stub;
    if (stub.length == 0) {
        flag = true;
        return;
    }
    LONG opened = Open_For_Reading(hive, AString(L"CLSID\\") + stub);
    if (opened == ERROR_FILE_NOT_FOUND) {
        if (Open_For_Reading(hive, AString(L"Wow6432Node\\CLSID\\") + stub) == ERROR_FILE_NOT_FOUND)
            flag = true;
        return;
    }
    // A class that exists still counts as missing when the category 0 results list it under the
    // same name. Without a list, an existing class clears the flag.
    if (opened == ERROR_SUCCESS && clsid_list) {
        for (int i = 0; i < clsid_list->count; ++i) {
            AKey_Descr *record = clsid_list->items[i];
            if (record && record->name.Equals_No_Case(stub)) {
                flag = true;
                break;
            }
        }
        return;
    }
    flag = false;
}

bool AKey_Invalid_Interface::Check()
{
    if (!Can_Open())
        return true;
    for (const wchar_t *path : ALWAYS_VALID) {
        if (key_path == path)
            return true;
    }
    // All three checks run even after one has failed, so that Fix knows each subkey to remove.
    // value_data ends up holding the last reference that was read.
    Check_Typelib();
    Check_Proxy_Stub(L"\\ProxyStubClsid", proxy_stub_missing);
    Check_Proxy_Stub(L"\\ProxyStubClsid32", proxy_stub32_missing);
    return !typelib_missing && !proxy_stub_missing && !proxy_stub32_missing;
}

AKey_Descr *AKey_Invalid_Interface::Clone()
{
    // The cast selects the constructor that takes a base record, which resets the flags; hence the
    // copying below. clsid_list stays null in the copy.
    AKey_Invalid_Interface *copy = new AKey_Invalid_Interface(static_cast<const AKey_Descr &>(*this));
    copy->typelib_missing = typelib_missing;
    copy->proxy_stub_missing = proxy_stub_missing;
    copy->proxy_stub32_missing = proxy_stub32_missing;
    return copy;
}

bool AKey_Invalid_Interface::Fix()
{
    // every deletion counts: an earlier failure must not hide behind a later success
    bool removed = true;
    if (typelib_missing)
        removed = Delete_Key_Tree(hive, (key_path + L"\\TypeLib").c_str()) && removed;
    if (proxy_stub_missing)
        removed = Delete_Key_Tree(hive, (key_path + L"\\ProxyStubClsid").c_str()) && removed;
    if (proxy_stub32_missing)
        removed = Delete_Key_Tree(hive, (key_path + L"\\ProxyStubClsid32").c_str()) && removed;
    return removed;
}

bool AKey_Invalid_Interface::Still_A_Problem()
{
    // The fresh record has no clsid_list, so a stub whose class still exists is no longer a
    // problem here, even if the list caused the first report.
    AKey_Invalid_Interface fresh(hive, key_path, name.c_str(), AString(), value_type, 0);
    if (fresh.Check())
        return false;
    // A flag survives only if both checks set it, so Fix cannot remove a reference that broke
    // after the first check.
    typelib_missing = typelib_missing && fresh.typelib_missing;
    proxy_stub_missing = proxy_stub_missing && fresh.proxy_stub_missing;
    proxy_stub32_missing = proxy_stub32_missing && fresh.proxy_stub32_missing;
    return typelib_missing || proxy_stub_missing || proxy_stub32_missing;
}
