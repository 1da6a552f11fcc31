#pragma once
// One SOAP 1.1 document/literal request: the method element in the service namespace with
// its child elements in the order they are added.

#include <cstddef>
#include <string>

class SoapRequest {
public:
    SoapRequest(std::wstring service_namespace, std::wstring method);

    void Add_String(const wchar_t *name, const std::wstring &value);
    void Add_Int(const wchar_t *name, long long value);
    void Add_Boolean(const wchar_t *name, bool value);
    void Add_Base64(const wchar_t *name, const void *data, size_t size);

    const std::wstring &Method() const { return method; }
    // The SOAPAction header's value: the namespace and the method, in double quotes.
    std::wstring Soap_Action() const;
    // The whole envelope in UTF-8, with its XML declaration.
    std::string Envelope() const;

private:
    void Add_Element(const wchar_t *name, const std::wstring &escaped_text);

    std::wstring service_namespace;
    std::wstring method;
    std::wstring children;
};
