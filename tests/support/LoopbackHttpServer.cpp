/*
 * Serves canned HTTP responses to a test's client over loopback, with one accepting thread and one
 * further thread per connection. A connection is read up to the end of its headers, recorded,
 * passed to the handler, then answered or held. One mutex guards the records, the hold counts and
 * the thread list. Blocking waits on sockets also poll the wake pipe, whose byte is never read, so
 * a single write at destruction ends them all.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace pk::test
{

namespace
{
const char* reasonPhrase (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        // Any other code still gets a well-formed status line: 503 goes out as "503 Status".
        default: return "Status";
    }
}

// Strips the blanks around a header value, so " text/html " gives "text/html"; a value of blanks
// alone gives an empty string.
std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of (" \t\r");
    return text.substr (first, last - first + 1);
}
}

HttpResponse HttpResponse::ok (std::string body)
{
    HttpResponse response;
    response.body = std::move (body);
    return response;
}

HttpResponse HttpResponse::withStatus (int code, std::string body)
{
    HttpResponse response;
    response.status = code;
    response.body = std::move (body);
    return response;
}

// The body stays empty, so the client gets "Content-Length: 0" along with the new location.
HttpResponse HttpResponse::redirect (const std::string& location)
{
    HttpResponse response;
    response.status = 302;
    response.headers.emplace_back ("Location", location);
    return response;
}

LoopbackHttpServer::LoopbackHttpServer (Handler handlerToUse)
    : handler (std::move (handlerToUse))
{
    int pipeEnds[2];
    if (::pipe (pipeEnds) != 0)
        throw std::runtime_error ("loopback server: no pipe");
    wakeRead = pipeEnds[0];
    wakeWrite = pipeEnds[1];

    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof (address);
    // Port 0 in the bind lets the system choose; getsockname then overwrites the address with the
    // port actually bound.
    if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listener, 64) != 0
        || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        // A constructor that throws gets no destructor call, so the descriptors opened so far are
        // closed here.
        if (listener >= 0)
            ::close (listener);
        ::close (wakeRead);
        ::close (wakeWrite);
        throw std::runtime_error ("loopback server: cannot listen on 127.0.0.1");
    }
    boundPort = ntohs (address.sin_port);
    // Started last, because the loop uses the listener and the wake pipe from its first step.
    acceptThread = std::thread ([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    const char wake = 1;
    [[maybe_unused]] const auto ignored = ::write (wakeWrite, &wake, 1);
    // Joined before the connection threads are collected: once the accept loop has ended, nothing
    // can add to the list.
    acceptThread.join();

    std::vector<std::thread> threads;
    {
        // The list is taken out under the lock but joined without it, since a connection thread
        // may need the same lock to record its request or end its hold.
        const std::lock_guard<std::mutex> guard (lock);
        threads.swap (connectionThreads);
    }
    for (auto& thread : threads)
        thread.join();

    ::close (listener);
    ::close (wakeRead);
    ::close (wakeWrite);
}

std::string LoopbackHttpServer::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (boundPort) + path;
}

std::vector<HttpRequest> LoopbackHttpServer::requests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return received;
}

bool LoopbackHttpServer::waitForHolds (int count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> guard (lock);
    // Compares the running total, not the current holds, so a hold that began and ended before
    // this call still counts.
    return heldChanged.wait_for (guard, timeout, [&] { return holdsBegun >= count; });
}

int LoopbackHttpServer::heldNow() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return held;
}

void LoopbackHttpServer::acceptLoop()
{
    for (;;)
    {
        pollfd fds[2] = { { listener, POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
        if (::poll (fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the listener, so stopping wins over connections still waiting to be
        // accepted.
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;

        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Counted before anything is read, so a client that connects and sends no full request
        // raises this count but not the list of requests.
        ++accepted;

        const std::lock_guard<std::mutex> guard (lock);
        connectionThreads.emplace_back ([this, connection] {
            serve (connection);
            ::close (connection);
        });
    }
}

// Gathers bytes until the blank line that ends the headers, then splits them into lines. A request
// body is not parsed. False means the client left, the server is stopping, or the head was too
// long or malformed.
bool LoopbackHttpServer::readRequest (int connection, HttpRequest& request)
{
    std::string head;
    char buffer[4096];
    while (head.find ("\r\n\r\n") == std::string::npos)
    {
        pollfd fds[2] = { { connection, POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
        if (::poll (fds, 2, -1) < 0 && errno != EINTR)
            return false;
        if (fds[1].revents != 0)
            return false;
        // After an interrupted poll no event is set, so wait again rather than block in recv,
        // where the wake pipe would go unnoticed.
        if (fds[0].revents == 0)
            continue;
        const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
        if (got <= 0 || head.size() > 65536)
            return false;
        head.append (buffer, (std::size_t) got);
    }

    std::size_t lineStart = 0;
    bool first = true;
    for (;;)
    {
        const auto lineEnd = head.find ("\r\n", lineStart);
        if (lineEnd == std::string::npos || lineEnd == lineStart)
            break;
        const auto line = head.substr (lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first)
        {
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the method "GET" and the
            // path "/a".
            const auto space1 = line.find (' ');
            const auto space2 = line.find (' ', space1 + 1);
            if (space1 == std::string::npos || space2 == std::string::npos)
                return false;
            request.method = line.substr (0, space1);
            request.path = line.substr (space1 + 1, space2 - space1 - 1);
            // Later lines are headers, split at their first colon, so "Host: x:1" keeps "x:1"
            // whole; a line without a colon is skipped.
            first = false;
        }
        else if (const auto colon = line.find (':'); colon != std::string::npos)
        {
            request.headers.emplace_back (line.substr (0, colon), trimmed (line.substr (colon + 1)));
        }
    }
    return ! first;
}

// Sends in as many pieces as the socket takes; an empty body succeeds at once.
bool LoopbackHttpServer::sendAll (int connection, const char* data, std::size_t size)
{
    while (size > 0)
    {
        pollfd fds[2] = { { connection, POLLOUT, 0 }, { wakeRead, POLLIN, 0 } };
        if (::poll (fds, 2, -1) < 0 && errno != EINTR)
            return false;
        if (fds[1].revents != 0)
            return false;
        if ((fds[0].revents & (POLLERR | POLLHUP)) != 0)
            return false;
        if ((fds[0].revents & POLLOUT) == 0)
            continue;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would by
        // default end the whole test program.
        const auto sent = ::send (connection, data, size, MSG_NOSIGNAL);
        if (sent < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        data += sent;
        size -= (std::size_t) sent;
    }
    return true;
}

void LoopbackHttpServer::holdUntilClosed (int connection)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        ++held;
        // Unlike the current count, this one never goes down; waitForHolds relies on that.
        ++holdsBegun;
    }
    heldChanged.notify_all();

    char buffer[1024];
    for (;;)
    {
        pollfd fds[2] = { { connection, POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
        if (::poll (fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[1].revents != 0)
            break;
        // Bytes the client sends during a hold are read and dropped; only its close or an error
        // ends the hold.
        if (fds[0].revents != 0 && ::recv (connection, buffer, sizeof (buffer), 0) <= 0)
            break; // the client went away
    }

    const std::lock_guard<std::mutex> guard (lock);
    --held;
}

void LoopbackHttpServer::serve (int connection)
{
    HttpRequest request;
    if (! readRequest (connection, request))
        return;
    {
        const std::lock_guard<std::mutex> guard (lock);
        received.push_back (request);
    }

    // Runs on the connection's thread without the lock, so a handler may call requests() and find
    // this request there, but several connections can be in it at once.
    const auto response = handler (request);
    if (response.holdBeforeHeaders)
    {
        holdUntilClosed (connection);
        return;
    }

    std::string head = "HTTP/1.1 " + std::to_string (response.status) + " " + reasonPhrase (response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // A 204 has no body and so no length. Otherwise a set length overrides the real one: 100 with
    // a 10-byte body leaves the client waiting for 90 more.
    if (response.status != 204)
        head += "Content-Length: " + std::to_string (response.contentLength.value_or (response.body.size())) + "\r\n";
    head += "Connection: close\r\n\r\n";

    if (! sendAll (connection, head.data(), head.size()) || ! sendAll (connection, response.body.data(), response.body.size()))
        return;

    if (response.holdAfterBody)
        holdUntilClosed (connection);
    else
        ::shutdown (connection, SHUT_WR);
}

} // namespace pk::test
