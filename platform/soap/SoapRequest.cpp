/*
 * Collects the child elements as ready XML text and wraps them in the method element and the
 * envelope when asked. The typed Add methods turn their value into text and meet in Add_Element;
 * Envelope changes nothing, so it can be called again or after further additions.
 */
#include "SoapRequest.h"

#include "Base64.h"
#include "XmlText.h"

SoapRequest::SoapRequest(std::wstring service_namespace_, std::wstring method_)
    : service_namespace(std::move(service_namespace_)), method(std::move(method_))
{
}

// Both name and text go in unchanged, so the caller must pass a valid element name and text that
// is already escaped.
void SoapRequest::Add_Element(const wchar_t *name, const std::wstring &escaped_text)
{
    children += L'<';
    children += name;
    children += L'>';
    children += escaped_text;
    children += L"</";
    children += name;
    children += L'>';
}

void SoapRequest::Add_String(const wchar_t *name, const std::wstring &value)
{
    Add_Element(name, XmlText::Escape(value));
}

void SoapRequest::Add_Int(const wchar_t *name, long long value)
{
    Add_Element(name, std::to_wstring(value));
}

void SoapRequest::Add_Boolean(const wchar_t *name, bool value)
{
    Add_Element(name, value ? L"true" : L"false");
}

void SoapRequest::Add_Base64(const wchar_t *name, const void *data, size_t size)
{
    std::string text = Base64::Encode(data, size);
    // Base64 text is plain ASCII, so widening it character by character is exact and needs no
    // escaping.
    Add_Element(name, std::wstring(text.begin(), text.end()));
}

std::wstring SoapRequest::Soap_Action() const
{
    // Nothing is put between the two: "urn:a/" and "Get" give "urn:a/Get", so the namespace must
    // bring its own separator.
    return L"\"" + service_namespace + method + L"\"";
}

std::string SoapRequest::Envelope() const
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       L"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
                       L" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                       L" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                       L"<soap:Body><";
    xml += method;
    xml += L" xmlns=\"";
    xml += XmlText::Escape(service_namespace);
    xml += L"\">";
    xml += children;
    xml += L"</";
    xml += method;
    xml += L"></soap:Body></soap:Envelope>";
    return XmlText::To_Utf8(xml);
}
