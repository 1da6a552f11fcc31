/*
 * Names the removed installation in one SOAP request and sends it through a client whose waits and
 * reply size are bounded in the constructor that the default one delegates to.
 */
#include "CDesktopServiceT.h"

#include "ServiceSettings.h"

namespace QuilStats {

CDesktopServiceT::CDesktopServiceT()
    : CDesktopServiceT(ServiceSettings::Statistics_Url(), ServiceSettings::Statistics_Namespace())
{
}

CDesktopServiceT::CDesktopServiceT(std::wstring url, std::wstring service_namespace_)
    : client(std::move(url)), service_namespace(std::move(service_namespace_))
{
    client.Set_Timeouts(Timeouts());
    client.Set_Max_Reply_Bytes(64 * 1024);
}

InternetTimeouts CDesktopServiceT::Timeouts()
{
    InternetTimeouts timeouts;
    timeouts.connect_ms = 5000;
    timeouts.connect_retries = 1;
    timeouts.send_ms = 5000;
    timeouts.receive_ms = 10000;
    return timeouts;
}

HRESULT CDesktopServiceT::Uninstall(const wchar_t *Guid)
{
    SoapRequest request(service_namespace, L"Uninstall");
    // A null identifier is sent as an empty string, so the call still goes out.
    request.Add_String(L"Guid", Guid ? Guid : L"");
    std::wstring ignored;
    return client.Call(request, L"UninstallResponse", ignored);
}

}
