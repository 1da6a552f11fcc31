#pragma once
// A SOAP 1.1 reply read through the safe DOM: the envelope's Body, a fault in it, and the
// text of a named result element.

#include <string>
#include "SafeXmlDocument.h"

class SoapReply {
public:
    // S_OK when the bytes (UTF-8) are a SOAP 1.1 envelope with a Body; SOAP_E_BAD_REPLY
    // otherwise, or the COM error that kept the DOM from being made.
    HRESULT Load(const std::string &utf8);
    // The fault's faultstring when the Body holds a Fault.
    bool Fault(std::wstring &fault_text) const;
    // The text of the first element of that local name inside the Body.
    bool Find_Text(const wchar_t *element, std::wstring &text) const;

private:
    SafeXmlDocument document;
    ComRef<IXMLDOMNode> body;
};
