/*
 * Parses XML replies with MSXML and finds elements in them. Load refuses text with a document type
 * or entity declaration, has Create make and configure a new document, then parses into it.
 * Select_Text queries that document by XPath, while Find_Element walks the nodes below a given
 * one. COM must be initialised on the calling thread before Load.
 */
#include "SafeXmlDocument.h"

#include "SoapErrors.h"

namespace {
// MSXML 6 first; version 3 where 6 is missing
const CLSID Dom_Document_60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
// the import library of these GUIDs is not part of the cross toolchain
const IID Dom_Document2_Interface = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
const CLSID Dom_Document_30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};

// Owns a BSTR, usually as a temporary inside a call's arguments, which lives until the whole
// expression ends and so outlasts the call. Copying is barred because two owners would free the
// same string.
class Bstr {
public:
    explicit Bstr(const wchar_t *text) : value(SysAllocString(text)) {}
    Bstr(const wchar_t *text, size_t length) : value(SysAllocStringLen(text, static_cast<UINT>(length))) {}
    ~Bstr() { SysFreeString(value); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    operator BSTR() const { return value; }

private:
    BSTR value;
};

// Takes ownership of a BSTR the DOM handed out and frees it, so the caller must not use it again.
// Null gives an empty string.
std::wstring Take(BSTR text)
{
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

void Set_Property(IXMLDOMDocument2 *document, const wchar_t *name, VARIANT value)
{
    // MSXML 3 knows fewer of these than 6; an unknown one is no reason to fail
    document->setProperty(Bstr(name), value);
}

VARIANT Boolean_Variant(bool value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    // COM's true is -1, not 1, so the bool is translated rather than assigned.
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
}

HRESULT SafeXmlDocument::Create()
{
    HRESULT hr = CoCreateInstance(Dom_Document_60, nullptr, CLSCTX_INPROC_SERVER, Dom_Document2_Interface,
                                  reinterpret_cast<void **>(document.Out()));
    if (FAILED(hr))
        hr = CoCreateInstance(Dom_Document_30, nullptr, CLSCTX_INPROC_SERVER, Dom_Document2_Interface,
                              reinterpret_cast<void **>(document.Out()));
    if (FAILED(hr))
        return hr;
    // Loading has to be synchronous: Load looks at the result and the root element as soon as
    // loadXML returns.
    document->put_async(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    Set_Property(document.Get(), L"ProhibitDTD", Boolean_Variant(true));
    Set_Property(document.Get(), L"AllowDocumentFunction", Boolean_Variant(false));
    Set_Property(document.Get(), L"AllowXsltScript", Boolean_Variant(false));
    VARIANT depth;
    VariantInit(&depth);
    depth.vt = VT_I4;
    depth.lVal = Max_Element_Depth;
    Set_Property(document.Get(), L"MaxElementDepth", depth);
    // MSXML 3 selects by its older XSLPattern language unless told otherwise, and Select_Text is
    // given XPath.
    VARIANT xpath;
    VariantInit(&xpath);
    xpath.vt = VT_BSTR;
    xpath.bstrVal = SysAllocString(L"XPath");
    Set_Property(document.Get(), L"SelectionLanguage", xpath);
    // The variant still owns its string after the call; the boolean and integer ones hold nothing
    // to free.
    VariantClear(&xpath);
    return S_OK;
}

HRESULT SafeXmlDocument::Load(const std::wstring &text)
{
    // A DTD can pull in files and expand entities without end; no reply of ours has one, and
    // the parser's own switches are not honoured by every MSXML in the field.
    if (text.find(L"<!DOCTYPE") != std::wstring::npos || text.find(L"<!ENTITY") != std::wstring::npos)
        return SOAP_E_BAD_REPLY;
    HRESULT hr = Create();
    if (FAILED(hr))
        return hr;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Malformed text can come back as S_FALSE, which FAILED does not catch, so loaded is checked
    // as well.
    hr = document->loadXML(Bstr(text.data(), text.size()), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE)
        return SOAP_E_BAD_REPLY;
    ComRef<IXMLDOMElement> root;
    if (FAILED(document->get_documentElement(root.Out())) || !root)
        return SOAP_E_BAD_REPLY;
    return S_OK;
}

bool SafeXmlDocument::Select_Text(const wchar_t *xpath, std::wstring &text) const
{
    if (!document)
        return false;
    ComRef<IXMLDOMNode> node;
    // No match is reported as S_FALSE, hence the comparison with S_OK. The output text is then
    // left as it was.
    if (document->selectSingleNode(Bstr(xpath), node.Out()) != S_OK || !node)
        return false;
    text = Text_Of(node.Get());
    return true;
}

// The base name carries no prefix, so "Body" matches soap:Body and x:Body alike. The namespace is
// not compared; Namespace_Of gives it to a caller that needs it.
bool SafeXmlDocument::Local_Name_Is(IXMLDOMNode *node, const wchar_t *local_name)
{
    DOMNodeType type = NODE_INVALID;
    if (FAILED(node->get_nodeType(&type)) || type != NODE_ELEMENT)
        return false;
    BSTR name = nullptr;
    if (FAILED(node->get_baseName(&name)))
        return false;
    return Take(name) == local_name;
}

// The DOM joins the text of all descendants. A failed call gives an empty string, just as an empty
// element does.
std::wstring SafeXmlDocument::Text_Of(IXMLDOMNode *node)
{
    BSTR text = nullptr;
    if (FAILED(node->get_text(&text)))
        return {};
    return Take(text);
}

std::wstring SafeXmlDocument::Namespace_Of(IXMLDOMNode *node)
{
    BSTR uri = nullptr;
    if (FAILED(node->get_namespaceURI(&uri)))
        return {};
    return Take(uri);
}

bool SafeXmlDocument::Find_Element(IXMLDOMNode *below, const wchar_t *local_name, ComRef<IXMLDOMNode> &found)
{
    return Find_Element(below, local_name, found, Max_Element_Depth);
}

// Searches depth first: a child, then everything below it, then its next sibling; the starting
// node itself is not tested. In <a><b><c/></b><c/></a> a search below a for c finds the one inside
// b. Each level down uses up one of depth_left, which bounds the recursion, and found is untouched
// when nothing matches.
bool SafeXmlDocument::Find_Element(IXMLDOMNode *below, const wchar_t *local_name, ComRef<IXMLDOMNode> &found,
                                   int depth_left)
{
    if (depth_left <= 0)
        return false;
    ComRef<IXMLDOMNode> child;
    if (below->get_firstChild(child.Out()) != S_OK)
        return false;
    while (child) {
        if (Local_Name_Is(child.Get(), local_name)) {
            found = std::move(child);
            return true;
        }
        if (Find_Element(child.Get(), local_name, found, depth_left - 1))
            return true;
        // The sibling goes into its own holder because child must stay alive while it is asked;
        // Out() on child would release it first.
        ComRef<IXMLDOMNode> next;
        if (child->get_nextSibling(next.Out()) != S_OK)
            break;
        child = std::move(next);
    }
    return false;
}
