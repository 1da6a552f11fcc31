#pragma once
// Sends SOAP 1.1 requests to one service address over WinINet (POST, text/xml in UTF-8,
// the SOAPAction header) and reads the reply through the safe DOM. The service proxies of
// each area are built on it. COM must be initialised on the calling thread.

#include <windows.h>
#include <string>
#include "InternetExchange.h"
#include "SoapErrors.h"
#include "SoapRequest.h"

class SoapClient {
public:
    // The address is the service's URL; http or https only.
    explicit SoapClient(std::wstring address);

    void Set_Timeouts(const InternetTimeouts &value) { timeouts = value; }
    // Replies longer than this fail without being read further.
    void Set_Max_Reply_Bytes(size_t value) { max_reply_bytes = value; }
    void Set_User_Agent(std::wstring value) { user_agent = std::move(value); }

    // S_OK with the text of the first element of that local name in the reply's Body (empty
    // for an element without content). Failures: SOAP_E_BAD_ADDRESS, a WinINet error as an
    // HRESULT (time-out, refused connection, reply too long), Soap_Http_Status_Error for a
    // status other than 200, SOAP_E_BAD_REPLY, SOAP_E_FAULT, SOAP_E_NO_RESULT.
    HRESULT Call(const SoapRequest &request, const wchar_t *result_element, std::wstring &result);

    // Of the last call: the HTTP status (0 when none arrived) and a fault's text.
    DWORD Last_Status() const { return last_status; }
    const std::wstring &Last_Fault() const { return last_fault; }

    static constexpr size_t Default_Max_Reply_Bytes = 1024 * 1024;

private:
    std::wstring address;
    std::wstring user_agent = L"VCSoapClient";
    InternetTimeouts timeouts;
    size_t max_reply_bytes = Default_Max_Reply_Bytes;
    DWORD last_status = 0;
    std::wstring last_fault;
};
