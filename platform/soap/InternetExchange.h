#pragma once
// One HTTP request and its answer over WinINet: session, connection and request handles
// with time-outs, the answer's status and a body read that never takes more than asked.

#include <windows.h>
#include <wininet.h>
#include <string>
#include "ServiceAddress.h"

struct InternetTimeouts {
    DWORD connect_ms = 10000;
    DWORD connect_retries = 1;
    DWORD send_ms = 30000;
    DWORD receive_ms = 30000;
};

class InternetExchange {
public:
    InternetExchange(const wchar_t *user_agent, const InternetTimeouts &timeouts);
    ~InternetExchange();
    InternetExchange(const InternetExchange &) = delete;
    InternetExchange &operator=(const InternetExchange &) = delete;

    // Connects and sends one request with the given header lines (each ended by CR LF) and
    // body; false on failure, with the reason in Last_Error(). One exchange sends once.
    bool Send(const ServiceAddress &address, const wchar_t *verb, const std::wstring &headers, const std::string &body,
              DWORD extra_flags = 0);
    // The address the answer came from, after any redirect WinINet followed; empty before a
    // successful Send.
    std::wstring Final_Url() const;
    // The answer's HTTP status, 0 before a successful Send.
    DWORD Status() const { return status; }
    // The Content-Length header as sent by the peer; false when there is none.
    bool Content_Length(unsigned long long &length) const;
    // The whole body; false when it is longer than max_bytes (ERROR_MESSAGE_EXCEEDS_MAX_SIZE)
    // or a read fails. The body holds what was read either way.
    bool Read_Body(size_t max_bytes, std::string &body);
    // The next piece of the body, for callers that stream it; read is 0 at its end.
    bool Read_Some(void *buffer, DWORD size, DWORD &read);
    DWORD Last_Error() const { return last_error; }

private:
    bool Fail();
    void Apply_Timeouts(HINTERNET handle) const;

    InternetTimeouts timeouts;
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    DWORD status = 0;
    DWORD last_error = 0;
};
