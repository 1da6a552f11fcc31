/*
 * Cracks a URL with WinINet and checks scheme and host before anything reaches the caller. The
 * parts are gathered in a local object and copied out in one step at the end, so a failed parse
 * leaves the caller's address as it was.
 */
#include "ServiceAddress.h"

#include <windows.h>
#include <wininet.h>
#include <vector>

bool ServiceAddress::Parse(const std::wstring &url, ServiceAddress &address)
{
    if (url.empty())
        return false;
    // No part is longer than the whole URL, so its length plus a terminator is enough for each
    // buffer.
    std::vector<wchar_t> host_buffer(url.size() + 1), path_buffer(url.size() + 1), extra_buffer(url.size() + 1);
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host_buffer.data();
    parts.dwHostNameLength = static_cast<DWORD>(host_buffer.size());
    parts.lpszUrlPath = path_buffer.data();
    parts.dwUrlPathLength = static_cast<DWORD>(path_buffer.size());
    parts.lpszExtraInfo = extra_buffer.data();
    parts.dwExtraInfoLength = static_cast<DWORD>(extra_buffer.size());
    if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return false;
    if (parts.dwHostNameLength == 0)
        return false;

    ServiceAddress parsed;
    parsed.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    parsed.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    parsed.port = parts.nPort;
    if (parsed.port == 0)
        parsed.port = parsed.secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    parsed.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    // A path of "/a" and an extra part of "?b=1" join to "/a?b=1".
    parsed.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (parsed.object.empty())
        parsed.object = L"/";
    address = parsed;
    return true;
}
