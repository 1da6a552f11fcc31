/*
 * Builds the web addresses Setupmate calls: each URL getter reads a machine-wide setting and
 * passes it with its fixed path to Join, which returns an empty string for an unusable base.
 */
#include "ServiceSettings.h"

#include "Product_Settings.h"
#include "ServiceAddress.h"

// HKLM only: Setupmate runs in the elevated installer, and what it sends goes where these say
using Product_Settings::Machine_Text;

namespace ServiceSettings {

std::wstring Join(const std::wstring &base, const wchar_t *path)
{
    std::wstring trimmed = base;
    while (!trimmed.empty() && trimmed.back() == L'/')
        trimmed.pop_back();
    ServiceAddress address;
    if (!ServiceAddress::Parse(trimmed, address) || address.Object() != L"/")
        return {};
    return trimmed + path;
}

std::wstring Statistics_Url()
{
    return Join(Machine_Text(Product_Settings::Statistics_Service), Statistics_Path);
}

std::wstring Statistics_Namespace()
{
    return Machine_Text(Product_Settings::Statistics_Namespace);
}

std::wstring Country_Url()
{
    return Join(Machine_Text(Product_Settings::Country_Service), Country_Path);
}

}
