/*
 * Answers HTTP requests on a loopback socket, one connection at a time, on a thread the
 * constructor starts only once the socket listens. The accept loop hands a client to a routine
 * that reads one whole request, records it under the mutex, asks the handler for a reply and then
 * sends it, stalls or hangs up. Waits for readable sockets are cut into short polls, so the stop
 * flag, set by the destructor before it joins the thread, ends them soon.
 */
#include "LoopbackHttpServer.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

namespace {
// Checked before a read, so the buffer can pass this by up to one chunk before the connection is
// dropped without a reply.
const size_t Max_Request_Bytes = 4 * 1024 * 1024;

struct Winsock {
    Winsock()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Winsock() { WSACleanup(); }
};

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for the negative values that
    // bytes above 127 have as signed char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

const char *Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Waits until the socket can be read, the stop flag is set or the deadline passes.
bool Wait_Readable(SOCKET s, const std::atomic<bool> &stop, std::chrono::steady_clock::time_point deadline)
{
    while (!stop && std::chrono::steady_clock::now() < deadline) {
        // select overwrites the set, so it is filled anew each round; the 50 ms limit brings the
        // loop back to look at stop and the deadline.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval wait = {0, 50 * 1000};
        int ready = select(0, &set, nullptr, nullptr, &wait);
        if (ready > 0)
            return true;
        if (ready < 0)
            return false;
    }
    return false;
}
}

std::string LoopbackRequest::Header(const std::string &name) const
{
    std::string wanted = Lower(name);
    for (const auto &header : headers)
        if (Lower(header.first) == wanted)
            return header.second;
    return {};
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler_, int max_requests_, unsigned lifetime_ms_)
    : handler(std::move(handler_)), max_requests(max_requests_), lifetime_ms(lifetime_ms_), listener(INVALID_SOCKET)
{
    static Winsock winsock;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back into address.
    address.sin_port = 0;
    int size = sizeof(address);
    if (bind(s, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(s, 8) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        closesocket(s);
        return;
    }
    // Set before the thread starts, because Run reads it. After a failure above, listener stays
    // INVALID_SOCKET, port stays 0 and there is no thread to join.
    listener = s;
    port = ntohs(address.sin_port);
    thread = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The order matters: the flag lets the thread finish, the join waits for that, and only then
    // may the listener it was polling be closed.
    stop = true;
    if (thread.joinable())
        thread.join();
    if (listener != INVALID_SOCKET)
        closesocket(listener);
}

std::wstring LoopbackHttpServer::Base_Url() const
{
    return L"http://127.0.0.1:" + std::to_wstring(port);
}

std::vector<LoopbackRequest> LoopbackHttpServer::Requests() const
{
    // The server thread may be appending, so the copy is made under the lock.
    std::lock_guard<std::mutex> guard(lock);
    return requests;
}

unsigned short LoopbackHttpServer::Free_Port()
{
    static Winsock winsock;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(address);
    bind(s, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
    closesocket(s);
    return ntohs(address.sin_port);
}

bool LoopbackHttpServer::Stopping() const
{
    return stop;
}

void LoopbackHttpServer::Run()
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetime_ms);
    int served = 0;
    while (served < max_requests && Wait_Readable(listener, stop, deadline)) {
        SOCKET client = accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        // Counted before the request is read, so a client that connects and sends nothing still
        // uses up one of max_requests.
        ++served;
        Serve(client);
        closesocket(client);
    }
}

void LoopbackHttpServer::Serve(uintptr_t client_handle)
{
    SOCKET client = static_cast<SOCKET>(client_handle);
    // A connection gets a full lifetime of its own, so one accepted late can outlast the accept
    // loop's deadline.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetime_ms);
    std::string data;
    size_t header_end = std::string::npos;
    size_t content_length = 0;
    char chunk[8192];
    // the head, then as much body as Content-Length says
    for (;;) {
        if (header_end == std::string::npos) {
            header_end = data.find("\r\n\r\n");
            if (header_end != std::string::npos) {
                std::string head = Lower(data.substr(0, header_end));
                // The leading CRLF makes the match start a line; the 17 skipped below is its 2
                // characters plus the 15 of "content-length:". Without the header the length stays
                // 0.
                size_t at = head.find("\r\ncontent-length:");
                if (at != std::string::npos)
                    content_length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
            }
        }
        // The 4 is the CRLFCRLF after the head: a head of 100 bytes with a 20-byte body is
        // complete at 124.
        if (header_end != std::string::npos && data.size() >= header_end + 4 + content_length)
            break;
        if (data.size() > Max_Request_Bytes || !Wait_Readable(client, stop, deadline))
            return;
        int got = recv(client, chunk, sizeof(chunk), 0);
        if (got <= 0)
            return;
        data.append(chunk, static_cast<size_t>(got));
    }

    LoopbackRequest request;
    size_t line_end = data.find("\r\n");
    std::string first = data.substr(0, line_end);
    size_t space1 = first.find(' ');
    size_t space2 = first.find(' ', space1 + 1);
    request.method = first.substr(0, space1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so 2 characters from 4 give "/a".
    request.path = space1 == std::string::npos ? std::string() : first.substr(space1 + 1, space2 - space1 - 1);
    size_t at = line_end + 2;
    while (at < header_end) {
        size_t end = data.find("\r\n", at);
        if (end == std::string::npos || end > header_end)
            end = header_end;
        std::string line = data.substr(at, end - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
        at = end + 2;
    }
    request.body = data.substr(header_end + 4, content_length);
    {
        // Recorded before the handler runs, so a client that has its answer finds the request in
        // the list; the lock is released first, so a handler may call Requests itself.
        std::lock_guard<std::mutex> guard(lock);
        requests.push_back(request);
    }

    LoopbackReply reply = handler ? handler(request) : LoopbackReply();
    if (reply.action == LoopbackReply::Action::Close)
        return;
    if (reply.action == LoopbackReply::Action::Stall) {
        // hold the connection without a word until the client gives up or the server stops
        while (Wait_Readable(client, stop, deadline)) {
            if (recv(client, chunk, sizeof(chunk), 0) <= 0)
                return;
        }
        return;
    }
    std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    answer += "Content-Type: " + reply.content_type + "\r\n";
    if (!reply.location.empty())
        answer += "Location: " + reply.location + "\r\n";
    // Without this header the client learns where the body ends from the closing of the
    // connection.
    if (reply.content_length)
        answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += reply.body;
    size_t sent = 0;
    // send may take only part of the bytes, so the loop goes on from where it stopped.
    while (sent < answer.size()) {
        int n = send(client, answer.data() + sent, static_cast<int>(answer.size() - sent), 0);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    shutdown(client, SD_SEND);
}
