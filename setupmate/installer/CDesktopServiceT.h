#pragma once
// The statistics service's proxy: the one operation Setupmate calls, on our SOAP client.
// COM must be initialised on the calling thread.

#include <windows.h>
#include <string>
#include "SoapClient.h"

namespace QuilStats {

class CDesktopServiceT {
public:
    // The endpoint and namespace from the settings.
    CDesktopServiceT();
    CDesktopServiceT(std::wstring url, std::wstring service_namespace);

    // Reports an uninstallation; the identifier may be empty. Negative on any failure.
    HRESULT Uninstall(const wchar_t *Guid);

    // Setupmate runs inside the installer: it never waits long for the service.
    static InternetTimeouts Timeouts();

private:
    SoapClient client;
    std::wstring service_namespace;
};

}
