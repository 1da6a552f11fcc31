#pragma once
// The update service: its one operation, GetVersionInfo, and the reply it carries (an XML
// text naming the newest version and its download address).

#include <string>
#include "SoapClient.h"
#include "UpdateSettings.h"
#include "ProgramVersion.h"

// The proxy of the update service over our SOAP client.
class CupdateserviceT {
public:
    CupdateserviceT(const std::wstring &url, const std::wstring &service_namespace);
    void Set_Timeouts(const InternetTimeouts &timeouts) { client.Set_Timeouts(timeouts); }
    HRESULT GetVersionInfo(int productID, std::wstring &result);

private:
    SoapClient client;
    std::wstring service_namespace;
};

struct UpdateInfo {
    PackedVersion version = 0;
    std::wstring download_address;
};

enum Update_Info_Result {
    // the service answered with all five values
    UPDATE_INFO_READ,
    // no answer, or one that is no SOAP reply: the check could not be made
    UPDATE_INFO_UNREACHABLE,
    // the reply lacks a value: counts as no newer version
    UPDATE_INFO_INCOMPLETE
};

// Asks the service (COM initialised on this thread). A result that is no XML document
// throws std::runtime_error("Invalid xml data."); the record keeps what was read.
Update_Info_Result Load_Update_Info(UpdateInfo &info, const UpdateSettings &settings,
                                    const InternetTimeouts &timeouts = InternetTimeouts());
// The version and address out of the service's result text, as Load_Update_Info reads it.
Update_Info_Result Read_Update_Info(const std::wstring &result, UpdateInfo &info);
