/*
 * Decides which addresses may reach the user's shell and builds the support address. Both forms of
 * Open pass an address on to User_Start only once Is_Openable has accepted it. Support_Address
 * puts the stored link through the same test and falls back to the fixed support page.
 */
#include "Web_Link.h"

#include <windows.h>
#include <wininet.h>

#include <cwctype>

#include "User_Start.h"

namespace Web_Link {
const wchar_t *const Help_Page = L"https://www.quillmark.example/hivekeeper/guide/";
const wchar_t *const Contact_Page = L"https://www.quillmark.example/contact/";
const wchar_t *const Support_Centre_Page = L"https://support.quillmark.example/hivekeeper/";

namespace {
// Only text is lowered, so prefix must be given in lower case.
bool Starts_With_Lower(const std::wstring &text, const wchar_t *prefix)
{
    size_t length = wcslen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (static_cast<wchar_t>(std::towlower(text[i])) != prefix[i])
            return false;
    return true;
}
}

bool Is_Url(const std::wstring &text)
{
    return (Starts_With_Lower(text, L"http://") && text.size() > 7) ||
           (Starts_With_Lower(text, L"ftp://") && text.size() > 6) ||
           (Starts_With_Lower(text, L"https://") && text.size() > 8) || Starts_With_Lower(text, L"www.");
}

bool Is_Openable(const std::wstring &text)
{
    if (text.empty() || text.size() > 2048)
        return false;
    // Refuses spaces, control characters and quotes before the parser sees them.
    for (wchar_t c : text)
        if (c <= L' ' || c == L'"')
            return false;
    wchar_t host[256] = {};
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    // Room on the way in, the host's length on the way out; a host too long for the buffer makes
    // the call fail and the address is refused.
    parts.dwHostNameLength = ARRAYSIZE(host);
    if (!::InternetCrackUrlW(text.c_str(), static_cast<DWORD>(text.size()), 0, &parts))
        return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return false;
    // the scheme must be the text's own start, not something the parser guessed
    if (!Starts_With_Lower(text, L"http://") && !Starts_With_Lower(text, L"https://"))
        return false;
    return parts.dwHostNameLength > 0;
}

std::wstring Support_Address(const std::wstring &stored, const std::wstring &language_code)
{
    if (Is_Url(stored) && Is_Openable(stored)) {
        bool has_lang = stored.find(L"?lang=") != std::wstring::npos || stored.find(L"&lang=") != std::wstring::npos;
        bool has_query = stored.find(L'?') != std::wstring::npos;
        if (!has_lang && !has_query)
            return stored + L"?lang=" + language_code;
        if (has_query && stored.find(L"lang=") == std::wstring::npos)
            return stored + L"&lang=" + language_code;
        return stored;
    }
    return std::wstring(Support_Centre_Page) + L"?lang=" + language_code;
}

bool Open(const std::wstring &address)
{
    if (!Is_Openable(address))
        return false;
    DWORD error = ERROR_SUCCESS;
    return User_Start::Open_Address(address, error);
}

bool Open(const std::wstring &address, User_Start::Address_Programs &programs)
{
    if (!Is_Openable(address))
        return false;
    DWORD error = ERROR_SUCCESS;
    return User_Start::Open_Address(address, error, programs);
}
}
