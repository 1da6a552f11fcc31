#pragma once
// Where Setupmate's web services live: registry values of the product key under HKLM, each with its
// default (Product_Settings' machine table). A service value is the scheme, host and optional port ("https://host:port"); the
// path of each service is fixed here.

#include <string>
#include "Product_Settings.h"

namespace ServiceSettings {
constexpr const wchar_t *Statistics_Service_Value = Product_Settings::Of(Product_Settings::Statistics_Service).name;
constexpr const wchar_t *Statistics_Namespace_Value = Product_Settings::Of(Product_Settings::Statistics_Namespace).name;
constexpr const wchar_t *Country_Service_Value = Product_Settings::Of(Product_Settings::Country_Service).name;

constexpr const wchar_t *Statistics_Path = L"/DesktopService.asmx";
constexpr const wchar_t *Country_Path = L"/ipservice.asmx/GetCountryISO2";

// The service's full URL; empty when the setting is not an http or https address of a host
// alone (a path of its own would change where the request goes).
std::wstring Statistics_Url();
std::wstring Statistics_Namespace();
std::wstring Country_Url();

// The setting's base joined with the path, empty when the base is not acceptable.
std::wstring Join(const std::wstring &base, const wchar_t *path);
}
