#pragma once

// A small HTTP/1.1 server for tests, on 127.0.0.1 at a port the system picks. Each connection
// gets its own thread, one request and one response ("Connection: close"). A handler decides
// the response; it can also hold the connection open mid-response, to test cancels and stalls.
// Plain C++ and POSIX sockets, so any test program can link it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pk::test
{

struct HttpRequest
{
    std::string method;
    std::string path; // the request target, as sent
    std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpResponse
{
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers; // besides Content-Length and Connection
    std::string body;

    /** The Content-Length sent; by default the body's size. A larger value with `holdAfterBody`
        gives a transfer that stalls part-way. */
    std::optional<std::size_t> contentLength;

    /** Holds the connection open, sending nothing, until the client goes away or the server
        stops: before the status line when `holdBeforeHeaders`, after the body when `holdAfterBody`.
        Without either, the connection closes after the body (so a short body ends early). */
    bool holdBeforeHeaders = false;
    bool holdAfterBody = false;

    static HttpResponse ok (std::string body);
    static HttpResponse withStatus (int code, std::string body = {});
    static HttpResponse redirect (const std::string& location);
};

class LoopbackHttpServer
{
public:
    using Handler = std::function<HttpResponse (const HttpRequest&)>;

    /** Starts listening at once; throws std::runtime_error when no socket can be opened. */
    explicit LoopbackHttpServer (Handler handler);

    /** Stops: every held connection is closed and every thread joined. */
    ~LoopbackHttpServer();

    int port() const noexcept { return boundPort; }

    /** "http://127.0.0.1:<port>" followed by `path`. */
    std::string url (const std::string& path) const;

    /** Connections accepted so far. */
    int connectionCount() const noexcept { return accepted.load(); }

    /** The requests read so far, in order of arrival. */
    std::vector<HttpRequest> requests() const;

    /** Waits until `count` connections in all have begun to be held (see HttpResponse), at most
        `timeout`. True when they have. */
    bool waitForHolds (int count, std::chrono::milliseconds timeout);

    /** Connections being held now. */
    int heldNow() const;

    LoopbackHttpServer (const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator= (const LoopbackHttpServer&) = delete;

private:
    void acceptLoop();
    void serve (int connection);
    bool readRequest (int connection, HttpRequest& request);
    bool sendAll (int connection, const char* data, std::size_t size);
    void holdUntilClosed (int connection);

    Handler handler;
    int listener = -1;
    int wakeRead = -1, wakeWrite = -1; // a pipe that turns readable when the server stops
    int boundPort = 0;
    std::atomic<int> accepted { 0 };

    mutable std::mutex lock;
    std::condition_variable heldChanged;
    int held = 0, holdsBegun = 0;
    std::vector<HttpRequest> received;
    std::vector<std::thread> connectionThreads;
    std::thread acceptThread;
};

} // namespace pk::test
