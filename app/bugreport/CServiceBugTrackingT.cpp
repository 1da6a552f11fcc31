/*
 * Sends a gathered report to the bug-tracking service as one SOAP call. Send builds a proxy, whose
 * address comes from Service_Address, and passes it the report's fields; AddNewBug_v3 packs them
 * into a request and reads the answer. The call's status and the service's own yes or no are kept
 * apart until Send joins them into one bool.
 */
#include "CServiceBugTrackingT.h"

#include "Product_Settings.h"
#include "ServiceAddress.h"
#include "SoapClient.h"
#include "SoapRequest.h"

namespace ServiceBugTracking {
const wchar_t *const Service_Namespace = L"http://bugs.quillmark.example/";
const wchar_t *const Default_Address = L"https://bugs.quillmark.example/Service.asmx";

std::wstring Service_Address()
{
    // the report carries the log and the system's values: never in the clear
    const std::wstring stored = Product_Settings::Machine_Text(Product_Settings::Bug_Tracking_Service);
    ServiceAddress parsed;
    // A stored address that is empty, does not parse or is not secure is passed over without a
    // message, and the default is used.
    if (!stored.empty() && ServiceAddress::Parse(stored, parsed) && parsed.Secure())
        return stored;
    return Default_Address;
}

// The address is fixed when the proxy is made. Send makes a new proxy each time, so a changed
// setting counts from the next report on.
CServiceBugTrackingT::CServiceBugTrackingT(std::wstring address) : address(std::move(address)) {}

HRESULT CServiceBugTrackingT::AddNewBug_v3(const std::wstring &title, const std::wstring &description,
                                           const std::wstring &productVersion, const std::wstring &winVersion,
                                           int registrySize, const std::wstring &currLang, const std::wstring &cpu,
                                           int ram, const std::wstring &installPath, int availableSpace,
                                           const std::wstring &attachName, const std::vector<unsigned char> &data,
                                           bool *result)
{
    SoapRequest request(Service_Namespace, L"AddNewBug_v3");
    // Describe in Bug_Report_Content prints the same element names. A value added here needs a
    // line there too, or the user is not shown all that is sent.
    request.Add_String(L"title", title);
    request.Add_String(L"description", description);
    request.Add_String(L"productVersion", productVersion);
    request.Add_String(L"winVersion", winVersion);
    request.Add_Int(L"registrySize", registrySize);
    request.Add_String(L"currLang", currLang);
    request.Add_String(L"cpu", cpu);
    request.Add_Int(L"ram", ram);
    request.Add_String(L"installPath", installPath);
    request.Add_Int(L"availableSpace", availableSpace);
    request.Add_String(L"attachName", attachName);
    // The element is added even without a dump, as a null pointer with size 0.
    request.Add_Base64(L"data", data.empty() ? nullptr : data.data(), data.size());
    SoapClient client(address);
    std::wstring answer;
    HRESULT status = client.Call(request, L"AddNewBug_v3Result", answer);
    // XML Schema lets a boolean be written as "true" or "1"; other text counts as a refusal. A
    // failed call sets the result to false and does not leave it untouched.
    if (result)
        *result = SUCCEEDED(status) && (answer == L"true" || answer == L"1");
    return status;
}

bool CServiceBugTrackingT::Send(const Bug_Report_Content &content)
{
    CServiceBugTrackingT proxy;
    bool accepted = false;
    HRESULT status = proxy.AddNewBug_v3(content.title, content.description, content.product_version,
                                        content.win_version, content.registry_size, content.current_language,
                                        content.cpu, content.ram, content.install_path, content.available_space,
                                        content.attach_name, content.data, &accepted);
    return SUCCEEDED(status) && accepted;
}
}
