#pragma once
// The SOAP client's own failure codes, beside the WinINet and COM codes it passes on.

#include <windows.h>

// The answer is not a SOAP envelope (not XML, a document type declaration, another root).
constexpr HRESULT SOAP_E_BAD_REPLY = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0201);
// The envelope holds no element of the asked name.
constexpr HRESULT SOAP_E_NO_RESULT = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0202);
// The service answered with a SOAP fault.
constexpr HRESULT SOAP_E_FAULT = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0203);
// The address is not an http or https URL.
constexpr HRESULT SOAP_E_BAD_ADDRESS = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0204);

// An HTTP status other than 200.
inline HRESULT Soap_Http_Status_Error(DWORD status)
{
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_HTTP, status & 0xFFFF);
}
