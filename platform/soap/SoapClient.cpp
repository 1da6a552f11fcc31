/*
 * Runs one SOAP exchange: the address is parsed, the envelope posted, the body read up to the
 * limit and parsed, and the outcome turned into one HRESULT. The status and fault text are reset
 * first, so they describe the latest call alone.
 */
#include "SoapClient.h"

#include "ServiceAddress.h"
#include "SoapReply.h"

SoapClient::SoapClient(std::wstring address_) : address(std::move(address_)) {}

HRESULT SoapClient::Call(const SoapRequest &request, const wchar_t *result_element, std::wstring &result)
{
    result.clear();
    last_status = 0;
    last_fault.clear();
    ServiceAddress target;
    if (!ServiceAddress::Parse(address, target))
        return SOAP_E_BAD_ADDRESS;

    InternetExchange exchange(user_agent.c_str(), timeouts);
    std::wstring headers = L"Content-Type: text/xml; charset=utf-8\r\nSOAPAction: " + request.Soap_Action() + L"\r\n";
    if (!exchange.Send(target, L"POST", headers, request.Envelope()))
        return HRESULT_FROM_WIN32(exchange.Last_Error());
    last_status = exchange.Status();

    std::string body;
    bool complete = exchange.Read_Body(max_reply_bytes, body);
    SoapReply reply;
    HRESULT loaded = complete ? reply.Load(body) : E_FAIL;
    // The fault is read before the status is judged: SOAP 1.1 sends faults with HTTP 500, and the
    // caller then gets the status error with the text still in Last_Fault.
    if (SUCCEEDED(loaded))
        reply.Fault(last_fault);
    if (last_status != HTTP_STATUS_OK)
        return Soap_Http_Status_Error(last_status);
    if (!complete)
        return HRESULT_FROM_WIN32(exchange.Last_Error());
    if (FAILED(loaded))
        return loaded;
    std::wstring ignored;
    if (reply.Fault(ignored))
        return SOAP_E_FAULT;
    if (!reply.Find_Text(result_element, result))
        return SOAP_E_NO_RESULT;
    return S_OK;
}
