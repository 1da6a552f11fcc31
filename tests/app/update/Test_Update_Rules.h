#pragma once
// The update's rules with stand-ins for what Wine cannot give: the loopback server speaks
// plain HTTP, so its addresses are judged as the https form of themselves, and Wine keeps
// no real ACLs, so the install folder's owner and DACL are those of a folder only
// administrators can write. The recorder packages carry version 2.0.1.0.

#include <string>
#include "UpdateWorker.h"

namespace Test_Update_Rules {
inline bool Loopback_Address_Allowed(const std::wstring &address, const std::wstring &download_host)
{
    const std::wstring plain = L"http://";
    if (address.compare(0, plain.size(), plain) == 0)
        return Is_Allowed_Download_Address(L"https://" + address.substr(plain.size()), download_host);
    return Is_Allowed_Download_Address(address, download_host);
}

constexpr const wchar_t *Admin_Only = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// The program runs from the folder given and the installation registered it.
inline Install_Folder::Facts Safe_Folder(const std::wstring &folder)
{
    Install_Folder::Facts facts;
    facts.own_folder = folder;
    facts.registered_location = folder;
    facts.link_or_missing = false;
    facts.security = Admin_Only;
    facts.parent_security = Admin_Only;
    return facts;
}

inline Update_Rules Rules(PackedVersion own_version = Pack_Version(2, 0, 1, 0))
{
    Update_Rules rules;
    rules.address_allowed = &Loopback_Address_Allowed;
    rules.read_folder = &Safe_Folder;
    rules.own_version = own_version;
    return rules;
}
}
