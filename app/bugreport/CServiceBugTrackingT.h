#pragma once
// The proxy of the bug-tracking service: AddNewBug_v3 over the program's SOAP client.
// The service's address is HKLM's product key "BugTrackingService" (an https default);
// COM must be initialised on the calling thread.

#include "Bug_Report_Content.h"

#include <windows.h>
#include <string>

namespace ServiceBugTracking {
extern const wchar_t *const Service_Namespace;
extern const wchar_t *const Default_Address;

// "BugTrackingService" of the product key under HKLM when it is an https address, else the
// default.
std::wstring Service_Address();

class CServiceBugTrackingT {
public:
    explicit CServiceBugTrackingT(std::wstring address = Service_Address());

    HRESULT AddNewBug_v3(const std::wstring &title, const std::wstring &description,
                         const std::wstring &productVersion, const std::wstring &winVersion, int registrySize,
                         const std::wstring &currLang, const std::wstring &cpu, int ram,
                         const std::wstring &installPath, int availableSpace, const std::wstring &attachName,
                         const std::vector<unsigned char> &data, bool *result);

    // one report; true when the call succeeded and the service answered true
    static bool Send(const Bug_Report_Content &content);

private:
    std::wstring address;
};
}

using ServiceBugTracking::CServiceBugTrackingT;
