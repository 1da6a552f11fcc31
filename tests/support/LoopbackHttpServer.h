#pragma once
// A small HTTP server for tests, on 127.0.0.1 and a free port, answering from a handler
// on its own thread. It serves at most a bounded number of requests, lives at most a
// bounded time, and stops in its destructor.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct LoopbackRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The value of the first header of that name (any letter case); empty when none.
    std::string Header(const std::string &name) const;
};

struct LoopbackReply {
    enum class Action { Answer, Stall, Close };
    Action action = Action::Answer;
    int status = 200;
    std::string body;
    std::string content_type = "text/xml; charset=utf-8";
    bool content_length = true;
    // sent as the Location header when not empty (a redirect, with a 3xx status)
    std::string location;

    static LoopbackReply Stall() { LoopbackReply r; r.action = Action::Stall; return r; }
    static LoopbackReply Close() { LoopbackReply r; r.action = Action::Close; return r; }
};

class LoopbackHttpServer {
public:
    using Handler = std::function<LoopbackReply(const LoopbackRequest &)>;

    explicit LoopbackHttpServer(Handler handler, int max_requests = 16, unsigned lifetime_ms = 60000);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    // 0 when the server could not start listening.
    unsigned short Port() const { return port; }
    std::wstring Base_Url() const;
    std::wstring Url(const std::wstring &path) const { return Base_Url() + path; }
    // Every request seen so far, in order.
    std::vector<LoopbackRequest> Requests() const;

    // A port on 127.0.0.1 that nothing listens on (just released by this call).
    static unsigned short Free_Port();

private:
    void Run();
    void Serve(uintptr_t client);
    bool Stopping() const;

    Handler handler;
    int max_requests;
    unsigned lifetime_ms;
    uintptr_t listener;
    unsigned short port = 0;
    std::atomic<bool> stop{false};
    mutable std::mutex lock;
    std::vector<LoopbackRequest> requests;
    std::thread thread;
};
