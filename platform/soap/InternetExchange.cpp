/*
 * Carries one HTTP request over WinINet, from opening the session to reading the answer. The
 * constructor opens the session, and Send hangs a connection and a request from it. The status is
 * stored by Send, while the final address, the length and the body are read from the request
 * handle, which stays open until the destructor. Send and the body reads leave their reason for
 * failing in last_error.
 */
#include "InternetExchange.h"

#include <cwchar>

InternetExchange::InternetExchange(const wchar_t *user_agent, const InternetTimeouts &timeouts_) : timeouts(timeouts_)
{
    session = InternetOpenW(user_agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session)
        last_error = GetLastError();
    else
        Apply_Timeouts(session);
}

InternetExchange::~InternetExchange()
{
    // Handles are closed from the innermost out, since the request belongs to the connection and
    // the connection to the session.
    if (request)
        InternetCloseHandle(request);
    if (connection)
        InternetCloseHandle(connection);
    if (session)
        InternetCloseHandle(session);
}

void InternetExchange::Apply_Timeouts(HINTERNET handle) const
{
    // The results are not checked: an option WinINet refuses does not stop the exchange.
    DWORD value = timeouts.connect_ms;
    InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof(value));
    value = timeouts.connect_retries;
    InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_RETRIES, &value, sizeof(value));
    value = timeouts.send_ms;
    InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &value, sizeof(value));
    InternetSetOptionW(handle, INTERNET_OPTION_DATA_SEND_TIMEOUT, &value, sizeof(value));
    value = timeouts.receive_ms;
    InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, sizeof(value));
    InternetSetOptionW(handle, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &value, sizeof(value));
}

bool InternetExchange::Fail()
{
    // A zero error code is replaced, so that a failure passed through here does not read as "no
    // error".
    last_error = GetLastError();
    if (last_error == 0)
        last_error = ERROR_INTERNET_INTERNAL_ERROR;
    return false;
}

bool InternetExchange::Send(const ServiceAddress &address, const wchar_t *verb, const std::wstring &headers,
                            const std::string &body, DWORD extra_flags)
{
    // The constructor's error is still in last_error and is left there for the caller.
    if (!session)
        return false;
    // The handles of a Send that failed after connecting stay open too, so trying again from there
    // needs a new object.
    if (request || connection) {
        last_error = ERROR_INVALID_OPERATION;
        return false;
    }
    connection = InternetConnectW(session, address.Host().c_str(), address.Port(), nullptr, nullptr,
                                  INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection)
        return Fail();
    // never an answer from the cache, never a cookie, never a dialog; certificate errors
    // stay errors
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | extra_flags;
    if (address.Secure())
        flags |= INTERNET_FLAG_SECURE;
    request = HttpOpenRequestW(connection, verb, address.Object().c_str(), nullptr, nullptr, nullptr, flags, 0);
    if (!request)
        return Fail();
    Apply_Timeouts(request);
    if (!HttpSendRequestW(request, headers.empty() ? nullptr : headers.c_str(), static_cast<DWORD>(headers.size()),
                          body.empty() ? nullptr : const_cast<char *>(body.data()), static_cast<DWORD>(body.size())))
        return Fail();
    DWORD code = 0, size = sizeof(code);
    // Any status makes Send succeed, a 404 or 500 as well; the caller has to look at Status().
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr))
        return Fail();
    status = code;
    return true;
}

std::wstring InternetExchange::Final_Url() const
{
    if (!request || !status)
        return std::wstring();
    DWORD size = 0;
    // This first call passes no buffer and only learns the size needed. The buffer then gets one
    // character more, and the text is cut at its first zero.
    InternetQueryOptionW(request, INTERNET_OPTION_URL, nullptr, &size);
    if (size == 0)
        return std::wstring();
    std::wstring url(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(url.size() * sizeof(wchar_t));
    if (!InternetQueryOptionW(request, INTERNET_OPTION_URL, &url[0], &size))
        return std::wstring();
    url.resize(wcsnlen(url.c_str(), url.size()));
    return url;
}

bool InternetExchange::Content_Length(unsigned long long &length) const
{
    if (!request)
        return false;
    wchar_t text[32] = {};
    // One character is held back so that the zeroed buffer still ends in a zero for wcstoull.
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
        return false;
    wchar_t *end = nullptr;
    length = wcstoull(text, &end, 10);
    // Without a leading number nothing is converted, end stays at text and the result is false.
    return end != text;
}

bool InternetExchange::Read_Some(void *buffer, DWORD size, DWORD &read)
{
    read = 0;
    if (!request) {
        last_error = ERROR_INVALID_OPERATION;
        return false;
    }
    if (!InternetReadFile(request, buffer, size, &read))
        return Fail();
    return true;
}

bool InternetExchange::Read_Body(size_t max_bytes, std::string &body)
{
    body.clear();
    char chunk[8192];
    for (;;) {
        DWORD read = 0;
        if (!Read_Some(chunk, sizeof(chunk), read))
            return false;
        if (read == 0)
            return true;
        // A body of exactly max_bytes passes. With a limit of 10000 and reads of 8192 and 4000
        // bytes, 1808 bytes of the second are kept and the call fails. The body never exceeds the
        // limit, so the subtraction cannot wrap.
        if (body.size() + read > max_bytes) {
            body.append(chunk, max_bytes - body.size());
            last_error = ERROR_MESSAGE_EXCEEDS_MAX_SIZE;
            return false;
        }
        body.append(chunk, read);
    }
}
