/*
 * Fetches a web service's answer and reduces it to two capital letters. A failed fetch reaches
 * Code_From_Answer as an empty string, which holds no tag, so it ends as "US" just like an
 * unusable answer.
 */
#include "CountryLookup.h"

#include <windows.h>
#include "InternetExchange.h"
#include "ServiceAddress.h"
#include "ServiceSettings.h"

namespace CountryLookup {

std::wstring HttpGetText(const std::wstring &url)
{
    ServiceAddress address;
    if (!ServiceAddress::Parse(url, address))
        return {};
    InternetTimeouts timeouts;
    timeouts.connect_ms = 2000;
    timeouts.connect_retries = 1;
    timeouts.send_ms = 5000;
    timeouts.receive_ms = 5000;
    InternetExchange exchange(nullptr, timeouts);
    if (!exchange.Send(address, L"GET", std::wstring(), std::string(), INTERNET_FLAG_EXISTING_CONNECT))
        return {};
    if (exchange.Status() != HTTP_STATUS_OK)
        return {};
    std::string body;
    if (!exchange.Read_Body(Max_Answer_Bytes, body) || body.empty())
        return {};
    // This call only measures; given an explicit byte count, the size includes no terminator. An
    // empty body, which the conversion would reject, has already returned.
    int size = MultiByteToWideChar(CP_ACP, 0, body.data(), static_cast<int>(body.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, body.data(), static_cast<int>(body.size()), &text[0], size);
    return text;
}

std::wstring Code_From_Answer(const std::wstring &answer)
{
    // For "de&lt;/Country" the tag is at 2, so the two characters from 0 give "DE"; a tag at 0 or
    // 1 has too little before it.
    size_t tag = answer.find(L"&lt;/Country");
    if (tag == std::wstring::npos || tag < 2)
        return L"US";
    std::wstring code = answer.substr(tag - 2, 2);
    for (wchar_t &c : code) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
        // the answer comes from the network and ends up in the registry
        if (c < L'A' || c > L'Z')
            return L"US";
    }
    return code;
}

std::wstring Look_Up()
{
    std::wstring url = ServiceSettings::Country_Url();
    if (url.empty())
        return L"US";
    return Code_From_Answer(HttpGetText(url));
}

}
