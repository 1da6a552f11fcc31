/*
 * Parses reply bytes into the DOM, checks that the root is a SOAP 1.1 envelope and keeps a
 * reference to its Body. Fault and Find_Text search below that node only, so they need a
 * successful Load first and answer false without one.
 */
#include "SoapReply.h"

#include "SoapErrors.h"
#include "XmlText.h"

namespace {
const wchar_t Envelope_Namespace[] = L"http://schemas.xmlsoap.org/soap/envelope/";
}

HRESULT SoapReply::Load(const std::string &utf8)
{
    // Cleared first, so that a failed load cannot leave the Body of an earlier reply to be
    // searched.
    body.Reset();
    HRESULT hr = document.Load(XmlText::From_Utf8(utf8));
    if (FAILED(hr))
        return hr;
    ComRef<IXMLDOMElement> root;
    if (FAILED(document.Document()->get_documentElement(root.Out())) || !root)
        return SOAP_E_BAD_REPLY;
    if (!SafeXmlDocument::Local_Name_Is(root.Get(), L"Envelope") ||
        SafeXmlDocument::Namespace_Of(root.Get()) != Envelope_Namespace)
        return SOAP_E_BAD_REPLY;
    // the Body is a direct child of the envelope, after an optional Header
    ComRef<IXMLDOMNode> child;
    // MSXML answers S_FALSE when there is no child, which a SUCCEEDED test would let through.
    if (root->get_firstChild(child.Out()) != S_OK)
        return SOAP_E_BAD_REPLY;
    while (child) {
        if (SafeXmlDocument::Local_Name_Is(child.Get(), L"Body") &&
            SafeXmlDocument::Namespace_Of(child.Get()) == Envelope_Namespace) {
            body = std::move(child);
            return S_OK;
        }
        ComRef<IXMLDOMNode> next;
        if (child->get_nextSibling(next.Out()) != S_OK)
            break;
        child = std::move(next);
    }
    return SOAP_E_BAD_REPLY;
}

bool SoapReply::Fault(std::wstring &fault_text) const
{
    if (!body)
        return false;
    ComRef<IXMLDOMNode> fault;
    if (!SafeXmlDocument::Find_Element(body.Get(), L"Fault", fault))
        return false;
    ComRef<IXMLDOMNode> text;
    // A fault without a faultstring still counts as a fault; only its text is empty.
    fault_text = SafeXmlDocument::Find_Element(fault.Get(), L"faultstring", text) ? SafeXmlDocument::Text_Of(text.Get())
                                                                                  : std::wstring();
    return true;
}

bool SoapReply::Find_Text(const wchar_t *element, std::wstring &text) const
{
    if (!body)
        return false;
    ComRef<IXMLDOMNode> found;
    if (!SafeXmlDocument::Find_Element(body.Get(), element, found))
        return false;
    text = SafeXmlDocument::Text_Of(found.Get());
    return true;
}
