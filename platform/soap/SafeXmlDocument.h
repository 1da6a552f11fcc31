#pragma once
// An MSXML DOM document for text from the network: no document type declaration is
// accepted, and nothing external (entities, schemas, DTDs) is ever loaded or validated.
// COM must be initialised on the calling thread.

#include <windows.h>
#include <msxml2.h>
#include <string>
#include "ComRef.h"

class SafeXmlDocument {
public:
    // S_OK when the text is a well-formed document; SOAP_E_BAD_REPLY when it is not or
    // declares a document type; a COM error when no DOM can be made.
    HRESULT Load(const std::wstring &text);
    IXMLDOMDocument2 *Document() const { return document.Get(); }

    // The text of the first node that the XPath expression selects; false when none does.
    bool Select_Text(const wchar_t *xpath, std::wstring &text) const;

    // The first element below (not counting) the given node whose local name matches,
    // depth first; any namespace.
    static bool Find_Element(IXMLDOMNode *below, const wchar_t *local_name, ComRef<IXMLDOMNode> &found);
    static bool Local_Name_Is(IXMLDOMNode *node, const wchar_t *local_name);
    static std::wstring Text_Of(IXMLDOMNode *node);
    static std::wstring Namespace_Of(IXMLDOMNode *node);

    // Deeper documents are refused by the parser and never walked.
    static constexpr int Max_Element_Depth = 256;

private:
    HRESULT Create();
    static bool Find_Element(IXMLDOMNode *below, const wchar_t *local_name, ComRef<IXMLDOMNode> &found, int depth_left);
    ComRef<IXMLDOMDocument2> document;
};
