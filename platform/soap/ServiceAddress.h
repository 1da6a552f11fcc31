#pragma once
// A web service's address, split from its URL text. Only http and https are accepted.

#include <string>

class ServiceAddress {
public:
    // False when the text is not an absolute http or https URL with a host.
    static bool Parse(const std::wstring &url, ServiceAddress &address);

    bool Secure() const { return secure; }
    const std::wstring &Host() const { return host; }
    unsigned short Port() const { return port; }
    // The path with any query, "/" when the URL has none.
    const std::wstring &Object() const { return object; }

private:
    bool secure = false;
    std::wstring host;
    unsigned short port = 0;
    std::wstring object;
};
