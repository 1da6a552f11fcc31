#include "ServiceSettings.h"

#include "MachineSetting.h"
#include "ServiceAddress.h"

namespace ServiceSettings {

namespace {
// HKLM only: Setupmate runs in the elevated installer, and what it sends goes where these say
std::wstring Setting(const wchar_t *name, const wchar_t *fallback)
{
    return MachineSetting::Read(name, fallback);
}
}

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
    return Join(Setting(Statistics_Service_Value, Default_Statistics_Service), Statistics_Path);
}

std::wstring Statistics_Namespace()
{
    return Setting(Statistics_Namespace_Value, Default_Statistics_Namespace);
}

std::wstring Country_Url()
{
    return Join(Setting(Country_Service_Value, Default_Country_Service), Country_Path);
}

}
