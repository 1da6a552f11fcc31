#include "ServiceSettings.h"

#include <windows.h>
#include "InstallerRegistry.h"
#include "ProgramIdentity.h"
#include "ServiceAddress.h"

namespace ServiceSettings {

namespace {
std::wstring Setting(const wchar_t *name, const wchar_t *fallback)
{
    std::wstring value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ProgramIdentity::Product_Key, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
            !InstallerRegistry::Read_Text(key, name, value))
            value.clear();
        RegCloseKey(key);
    }
    return value.empty() ? fallback : value;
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
