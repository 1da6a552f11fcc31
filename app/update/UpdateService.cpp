/*
 * Asks the update service for the newest version and turns its XML answer into an UpdateInfo.
 * Load_Update_Info makes the SOAP call and passes the text it gets to Read_Update_Info, which
 * picks out the version parts and the download address. A failed call is reported as a result,
 * while an answer that is no XML is thrown as an exception, so callers must handle both.
 */
#include "UpdateService.h"

#include <stdexcept>
#include "SafeXmlDocument.h"

CupdateserviceT::CupdateserviceT(const std::wstring &url, const std::wstring &service_namespace)
    : client(url), service_namespace(service_namespace)
{
}

HRESULT CupdateserviceT::GetVersionInfo(int productID, std::wstring &result)
{
    SoapRequest request(service_namespace, L"GetVersionInfo");
    request.Add_Int(L"productID", productID);
    return client.Call(request, L"GetVersionInfoResult", result);
}

namespace {
// A decimal number with the low 16 bits kept; leading non-digits give 0.
unsigned Low_Bits_Of(const std::wstring &text)
{
    size_t at = 0;
    while (at < text.size() && iswspace(text[at]))
        ++at;
    unsigned long long value = 0;
    // Masking at each digit prevents overflow and leaves the low 16 bits right: "70000" ends as
    // 4464. Reading stops at the first non-digit, so "12b" gives 12.
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        value = (value * 10 + static_cast<unsigned>(text[at] - L'0')) & 0xFFFFFFFFull;
    return static_cast<unsigned>(value & 0xFFFF);
}
}

Update_Info_Result Read_Update_Info(const std::wstring &result, UpdateInfo &info)
{
    SafeXmlDocument document;
    HRESULT loaded = document.Load(result);
    // Check_For_Update catches this type and reports UPDATE_CHECK_INVALID_REPLY.
    if (loaded == SOAP_E_BAD_REPLY)
        throw std::runtime_error("Invalid xml data.");
    if (FAILED(loaded))
        return UPDATE_INFO_UNREACHABLE;

    static const wchar_t *const parts[] = {L"/Data/Version/main", L"/Data/Version/minor", L"/Data/Version/build1",
                                           L"/Data/Version/build2"};
    unsigned numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        std::wstring text;
        // a missing part must not pass for a version: the reply then offers nothing
        if (!document.Select_Text(parts[i], text) || text.empty())
            return UPDATE_INFO_INCOMPLETE;
        numbers[i] = Low_Bits_Of(text);
    }
    std::wstring url;
    if (!document.Select_Text(L"/Data/DownloadLink/url", url) || url.empty())
        return UPDATE_INFO_INCOMPLETE;
    // info is written only once every part has been found, so an incomplete answer leaves it as
    // the caller passed it.
    info.version = Pack_Version(numbers[0], numbers[1], numbers[2], numbers[3]);
    info.download_address = url;
    return UPDATE_INFO_READ;
}

Update_Info_Result Load_Update_Info(UpdateInfo &info, const UpdateSettings &settings, const InternetTimeouts &timeouts)
{
    CupdateserviceT service(settings.service_url, settings.service_namespace);
    service.Set_Timeouts(timeouts);
    std::wstring result;
    if (FAILED(service.GetVersionInfo(1, result)))
        return UPDATE_INFO_UNREACHABLE;
    return Read_Update_Info(result, info);
}
