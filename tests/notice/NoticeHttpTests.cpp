/*
 * Drives the client from makeWebNoticeHttp against a server on the loopback address, so real
 * connections, redirects and stalls take part. The route function answers by path, and a number in
 * the path sets the body size, the status or the length of the redirect chain, so a test picks the
 * server's behaviour through the URL alone. Fixture tests get their own server and temporary file,
 * which lets request and connection counts be compared with exact numbers. The last two tests use
 * no server: they cover a refused connection and the way PK_NOTICE_URL replaces the built-in
 * addresses.
 */
#include "LoopbackHttpServer.h"
#include "NoticeTestSupport.h"
#include "NoticeBuildSettings.h"
#include "notice/NoticeHttp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace pk::notice;
using pk::test::HttpRequest;
using pk::test::HttpResponse;
using pk::test::LoopbackHttpServer;
using pk::test::ScopedEnvironment;

namespace
{
// The size tests spell this number and the next one out in their paths, /size/262144 and
// /size/262145, so a change here needs the same change there.
constexpr std::size_t noticeLimit = 262144;
constexpr int fetchTimeoutMs = 5000;

// A pattern instead of one repeated letter makes lost or reordered bytes visible. The step of 7
// shares no factor with 26, so it runs through the whole alphabet before repeating; the first
// three bytes are a, h, o.
std::string bodyOf (std::size_t size)
{
    std::string body (size, 'x');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = (char) ('a' + (i * 7) % 26);
    return body;
}

// Serves /size/<n> as a body of n bytes, /status/<code>, /redirect/<k> as a chain of k
// redirects that ends at /size/3, and /hold-body and /hold-headers as stalled transfers.
HttpResponse route (const HttpRequest& request)
{
    const auto& path = request.path;
    // stoul throws when no digit follows the prefix, so a requested path must carry its number.
    const auto numberAfter = [&] (const std::string& prefix) { return std::stoul (path.substr (prefix.size())); };
    if (path.rfind ("/size/", 0) == 0)
        return HttpResponse::ok (bodyOf (numberAfter ("/size/")));
    if (path.rfind ("/status/", 0) == 0)
        return HttpResponse::withStatus ((int) numberAfter ("/status/"), "an error page");
    if (path.rfind ("/redirect/", 0) == 0)
    {
        const auto left = numberAfter ("/redirect/");
        // /redirect/3 leads to /redirect/2, /redirect/1 and then /size/3, three redirects in all.
        // Treating 0 like 1 keeps the unsigned subtraction from wrapping round.
        return HttpResponse::redirect (left <= 1 ? "/size/3" : "/redirect/" + std::to_string (left - 1));
    }
    // Nine bytes go out under a stated length of 1000: a good status with an incomplete body.
    if (path == "/short")
    {
        auto response = HttpResponse::ok ("only part");
        response.contentLength = 1000;
        return response;
    }
    if (path == "/hold-body")
    {
        auto response = HttpResponse::ok ("the first bytes");
        response.contentLength = 100000;
        response.holdAfterBody = true;
        return response;
    }
    if (path == "/hold-headers")
    {
        HttpResponse response;
        response.holdBeforeHeaders = true;
        return response;
    }
    return HttpResponse::withStatus (404);
}

juce::String urlOf (const LoopbackHttpServer& server, const std::string& path)
{
    return juce::String (server.url (path));
}

// Google Test builds a new fixture for each test, so the server's counts start afresh. The
// TemporaryFile deletes its file when the fixture goes.
class NoticeHttpTest : public ::testing::Test
{
protected:
    LoopbackHttpServer server { route };
    juce::TemporaryFile target { ".part" };
};
}

TEST_F (NoticeHttpTest, FetchTakesABodyOfExactlyTheLimitAndNoByteMore)
{
    juce::MemoryBlock exact;
    EXPECT_TRUE (makeWebNoticeHttp()->fetch (urlOf (server, "/size/262144"), fetchTimeoutMs, noticeLimit, exact));
    EXPECT_EQ (pk::test::bytesText (exact), bodyOf (noticeLimit));

    juce::MemoryBlock over;
    EXPECT_FALSE (makeWebNoticeHttp()->fetch (urlOf (server, "/size/262145"), fetchTimeoutMs, noticeLimit, over));
    EXPECT_LE (over.getSize(), noticeLimit + 1); // it never holds more than one byte past the limit

    // fetch adds to the block it is given and does not clear it, so a caller that reuses a block
    // must empty it first.
    juce::MemoryBlock appended ("kept:", 5);
    EXPECT_TRUE (makeWebNoticeHttp()->fetch (urlOf (server, "/size/3"), fetchTimeoutMs, noticeLimit, appended));
    EXPECT_EQ (pk::test::bytesText (appended), "kept:" + bodyOf (3));
}

TEST_F (NoticeHttpTest, DownloadTakesABodyOfExactlyTheLimitAndNoByteMore)
{
    const auto http = makeWebNoticeHttp();
    EXPECT_TRUE (http->download (urlOf (server, "/size/1000"), target.getFile(), 1000));
    EXPECT_EQ (target.getFile().loadFileAsString().toStdString(), bodyOf (1000));

    EXPECT_FALSE (http->download (urlOf (server, "/size/1001"), target.getFile(), 1000));
}

// The old file has 4000 bytes and the new body ten. Writing over its start without shortening it
// would leave 3990 old bytes behind.
TEST_F (NoticeHttpTest, DownloadReplacesALongerFile)
{
    ASSERT_TRUE (target.getFile().replaceWithText (juce::String::repeatedString ("old ", 1000)));
    EXPECT_TRUE (makeWebNoticeHttp()->download (urlOf (server, "/size/10"), target.getFile(), 1000));
    EXPECT_EQ (target.getFile().getSize(), 10);
    EXPECT_EQ (target.getFile().loadFileAsString().toStdString(), bodyOf (10));
}

// 201 and 204 report success in HTTP, yet they fail here. /short shows that status 200 is needed
// but not enough: the body must also arrive whole.
TEST_F (NoticeHttpTest, OnlyStatus200Succeeds)
{
    for (const auto* path : { "/status/404", "/status/500", "/status/204", "/status/201", "/short" })
    {
        SCOPED_TRACE (path);
        juce::MemoryBlock out;
        EXPECT_FALSE (makeWebNoticeHttp()->fetch (urlOf (server, path), fetchTimeoutMs, noticeLimit, out));
        EXPECT_FALSE (makeWebNoticeHttp()->download (urlOf (server, path), target.getFile(), 1000));
    }
}

TEST_F (NoticeHttpTest, ThreeRedirectsAreFollowedAndAFourthFails)
{
    juce::MemoryBlock threeHops;
    EXPECT_TRUE (makeWebNoticeHttp()->fetch (urlOf (server, "/redirect/3"), fetchTimeoutMs, noticeLimit, threeHops));
    EXPECT_EQ (pk::test::bytesText (threeHops), bodyOf (3));
    EXPECT_TRUE (makeWebNoticeHttp()->download (urlOf (server, "/redirect/3"), target.getFile(), 1000));

    juce::MemoryBlock fourHops;
    EXPECT_FALSE (makeWebNoticeHttp()->fetch (urlOf (server, "/redirect/4"), fetchTimeoutMs, noticeLimit, fourHops));
    EXPECT_FALSE (makeWebNoticeHttp()->download (urlOf (server, "/redirect/4"), target.getFile(), 1000));
}

TEST_F (NoticeHttpTest, RequestIsAPlainGet)
{
    juce::MemoryBlock out;
    ASSERT_TRUE (makeWebNoticeHttp()->fetch (urlOf (server, "/size/3"), fetchTimeoutMs, noticeLimit, out));
    const auto requests = server.requests();
    // Exactly one request rules out a probe, such as a HEAD, ahead of the GET.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].path, "/size/3");
}

// Cancelling is a lasting state of the client, not a signal to a running call: it works before
// anything has started, and no later call resets it.
TEST_F (NoticeHttpTest, CancelBeforeTheFirstOpenFailsEveryCallWithoutAConnection)
{
    const auto http = makeWebNoticeHttp();
    http->cancel();
    juce::MemoryBlock out;
    EXPECT_FALSE (http->fetch (urlOf (server, "/size/3"), fetchTimeoutMs, noticeLimit, out));
    EXPECT_FALSE (http->download (urlOf (server, "/size/3"), target.getFile(), 1000));
    EXPECT_FALSE (http->fetch (urlOf (server, "/size/3"), fetchTimeoutMs, noticeLimit, out));
    // The calls would also return false after a failed transfer; the zero shows that they gave up
    // before connecting.
    EXPECT_EQ (server.connectionCount(), 0);
    EXPECT_EQ (out.getSize(), 0u);
}

TEST_F (NoticeHttpTest, CancelFromAnotherThreadEndsAStalledTransferPromptly)
{
    using namespace std::chrono;
    // The time-outs are long, so only the cancel can end these transfers soon.
    const struct
    {
        const char* path;
        bool download;
    } stalls[] = { { "/hold-body", false }, { "/hold-headers", false }, { "/hold-body", true }, { "/hold-headers", true } };

    // The four rounds share one server and waitForHolds takes the running total, so the third
    // round waits for the third hold.
    int holds = 0;
    for (const auto& stall : stalls)
    {
        SCOPED_TRACE (juce::String (stall.path) + (stall.download ? " download" : " fetch"));
        // Has to be declared before the future. A future from std::async blocks in its destructor
        // until the lambda ends, and locals go in reverse order, so the client still exists if an
        // assertion leaves the loop early.
        const auto http = makeWebNoticeHttp();
        auto transfer = std::async (std::launch::async, [&] {
            juce::MemoryBlock out;
            // Both limits lie above the 100000 bytes that /hold-body states, so the size limit
            // cannot be what ends the transfer.
            return stall.download ? http->download (urlOf (server, stall.path), target.getFile(), 1'000'000)
                                  : http->fetch (urlOf (server, stall.path), 60000, noticeLimit, out);
        });

        // Waiting for the stall places the cancel in mid-transfer; an earlier one would merely
        // repeat the case of cancelling before the first open.
        ASSERT_TRUE (server.waitForHolds (++holds, seconds (20)));
        const auto cancelledAt = steady_clock::now();
        http->cancel();
        // get() has no time limit of its own, so the bounded wait comes first.
        ASSERT_EQ (transfer.wait_for (seconds (10)), std::future_status::ready);
        EXPECT_FALSE (transfer.get());
        EXPECT_LT (steady_clock::now() - cancelledAt, seconds (3));

        // The cancelled client stays cancelled: the next call makes no connection.
        const int connections = server.connectionCount();
        juce::MemoryBlock out;
        EXPECT_FALSE (http->fetch (urlOf (server, "/size/3"), fetchTimeoutMs, noticeLimit, out));
        EXPECT_EQ (server.connectionCount(), connections);
    }
}

TEST (NoticeHttp, RefusedConnectionFails)
{
    // The test program points PK_NOTICE_URL at a loopback port that refuses connections.
    const auto urls = noticeUrls();
    ASSERT_EQ (urls.size(), 1);
    EXPECT_TRUE (urls[0].startsWith ("http://127.0.0.1:"));
    juce::MemoryBlock out;
    EXPECT_FALSE (makeWebNoticeHttp()->fetch (urls[0], fetchTimeoutMs, noticeLimit, out));
}

TEST (NoticeHttp, EnvironmentReplacesTheBuiltInEndpoints)
{
    const juce::StringArray builtIn (PLONKWERK_NOTICE_ENDPOINT_1, PLONKWERK_NOTICE_ENDPOINT_2, PLONKWERK_NOTICE_ENDPOINT_3);
    for (const auto& url : builtIn)
    {
        EXPECT_TRUE (url.startsWith ("https://")) << url;
        EXPECT_TRUE (url.endsWith ("/notice.json")) << url;
    }

    // A blank value counts as not set: it brings back the built-in list instead of giving an empty
    // address.
    for (const char* blank : { "", "   ", " \t\r\n " })
    {
        const ScopedEnvironment environment ("PK_NOTICE_URL", blank);
        EXPECT_EQ (noticeUrls(), builtIn);
    }
    {
        // One value replaces the whole list, and the white space around it, line end included, is
        // trimmed off.
        const ScopedEnvironment environment ("PK_NOTICE_URL", "  https://mirror.example.invalid/n.json \n");
        EXPECT_EQ (noticeUrls(), juce::StringArray ("https://mirror.example.invalid/n.json"));
    }
    {
        const ScopedEnvironment restore ("PK_NOTICE_URL", ""); // puts the test program's value back after
        // Must come after the scoped object, which needs the old value to put it back.
        // RefusedConnectionFails relies on that value in the same process.
        unsetenv ("PK_NOTICE_URL");
        EXPECT_EQ (noticeUrls(), builtIn);
    }
}
