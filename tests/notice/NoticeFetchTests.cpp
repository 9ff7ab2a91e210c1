// Fetching the notice: the endpoints in order, what is stored, what the caller is told, the real
// client against the loopback server, and a stored notice altered by one byte.

#include "LoopbackHttpServer.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

using namespace pk::notice;
using pk::test::ServiceRig;

namespace
{
// Carries a newer version, a message, one sound pack and one link, so a single payload can show
// whether each of them reaches the service. The 64 repeated characters have the length of a
// SHA-256 digest written in hex.
const juce::String goodPayload = pk::test::noticePayload (
    R"("latestVersion":"1.4.0","downloadUrl":"https://example.invalid/get",)"
    R"("message":{"id":"spring","text":"Spring packs are out"},)"
    R"("soundPacks":[{"name":"Spring","url":"https://example.invalid/spring.zip","sha256":")"
    + juce::String::repeatedString ("c", 64) + R"("}],)"
                                               R"("links":[{"label":"Forum","url":"https://example.invalid/forum"}])");

// PK_NOTICE_URL is overridden while the list is read, so an address set on the machine running the
// tests can't change it.
juce::StringArray builtInEndpoints()
{
    const pk::test::ScopedEnvironment blank ("PK_NOTICE_URL", "");
    return noticeUrls();
}

// The script also records calls of other kinds. The fetches are picked out in the order they were
// made, so the position in the result can be compared with the endpoint order.
std::vector<pk::test::HttpScript::Call> fetches (const pk::test::HttpScript& script)
{
    std::vector<pk::test::HttpScript::Call> found;
    for (const auto& call : script.callsSoFar())
        if (call.kind == "fetch")
            found.push_back (call);
    return found;
}

std::string utf8 (const juce::String& text)
{
    return text.toStdString();
}
}

TEST (NoticeFetch, TheFirstValidlySignedAnswerIsStoredVerbatim)
{
    // Signs the very same payload with a different key, so the envelope is well formed and only
    // its signature is wrong.
    const pk::test::NoticeSigner stranger (0x11);
    const auto good = pk::test::testSigner().envelope (goodPayload);
    struct Case
    {
        const char* name;
        std::map<int, std::string> bodies; // by endpoint; a missing one fails
        int storedFrom;                    // the endpoint whose text is stored
        int asked;                         // endpoints asked
    };
    // The endpoints are asked in order until one answer verifies, so asked is storedFrom + 1: a
    // good answer at index 2 takes three requests, one at index 0 takes one.
    const Case cases[] = {
        { "failing, badly signed, good", { { 1, utf8 (stranger.envelope (goodPayload)) }, { 2, utf8 (good) } }, 2, 3 },
        { "empty, not UTF-8, good", { { 0, "" }, { 1, "\xff\xfe{}" }, { 2, utf8 (good) } }, 2, 3 },
        { "good first wins", { { 0, utf8 (good) }, { 1, utf8 (good) }, { 2, utf8 (good) } }, 0, 1 },
        { "tampered, good", { { 0, utf8 (good.replaceFirstOccurrenceOf ("\"payload\":\"", "\"payload\":\"A")) }, { 2, utf8 (good) } }, 2, 3 },
    };

    const auto endpoints = builtInEndpoints();
    ASSERT_EQ (endpoints.size(), 3);
    for (const auto& c : cases)
    {
        const pk::test::ScopedEnvironment useBuiltIns ("PK_NOTICE_URL", "");
        // A new rig for each case starts with empty settings and no recorded calls, so nothing
        // stored by the previous case can pass for a result.
        ServiceRig rig;
        for (const auto& [index, body] : c.bodies)
            rig.script->fetchBodies[endpoints[index].toStdString()] = body;

        std::vector<bool> results;
        // checkNow only starts the check. The callback arrives when the job is finished by hand on
        // the next line, so the order of steps is fixed and needs no waiting.
        ASSERT_TRUE (rig.service->checkNow ([&] (bool ok) { results.push_back (ok); })) << c.name;
        ASSERT_TRUE (rig.steps.finishNextJob()) << c.name;
        EXPECT_EQ (rig.steps.runAll(), 0) << c.name;

        // Comparing the whole list also proves that the callback ran exactly once.
        EXPECT_EQ (results, std::vector<bool> { true }) << c.name;
        // The stored text must equal the fetched body byte for byte, because the signature is
        // checked again whenever it is loaded.
        EXPECT_EQ (rig.settings.value ("noticeFile").toStdString(), c.bodies.at (c.storedFrom)) << c.name;
        ASSERT_TRUE (rig.service->notice().has_value()) << c.name;
        EXPECT_EQ (rig.service->notice()->messageId, "spring");
        EXPECT_EQ (rig.service->banner().kind, messageBanner);

        const auto asked = fetches (*rig.script);
        // Has to stop the test on a mismatch, since the loop below indexes up to c.asked.
        ASSERT_EQ ((int) asked.size(), c.asked) << c.name;
        for (int i = 0; i < c.asked; ++i)
        {
            EXPECT_EQ (asked[(size_t) i].url, endpoints[i].toStdString());
            EXPECT_EQ (asked[(size_t) i].timeoutMs, 5000);
            // 262144 bytes are 256 KiB. Time and size limits apply to each request, not to the
            // whole check.
            EXPECT_EQ (asked[(size_t) i].maxBytes, 262144);
        }
    }
}

TEST (NoticeFetch, NoValidAnswerCallsBackFalseAndKeepsTheStoredNotice)
{
    const pk::test::ScopedEnvironment useBuiltIns ("PK_NOTICE_URL", "");
    const auto endpoints = builtInEndpoints();
    ServiceRig rig;
    // The notice has to be stored and loaded before the check, so that there is something a bad
    // answer could overwrite.
    const auto stored = rig.settings.storeSignedNotice (pk::test::noticePayload (R"("latestVersion":"1.1.0")"));
    rig.service->loadState();
    // The three endpoints fail in three ways: text that is no notice, no body at all for the
    // middle one, and an envelope signed with the wrong key.
    rig.script->fetchBodies[endpoints[0].toStdString()] = "not a notice";
    rig.script->fetchBodies[endpoints[2].toStdString()] = utf8 (pk::test::NoticeSigner (0x11).envelope (goodPayload));

    std::vector<bool> results;
    ASSERT_TRUE (rig.service->checkNow ([&] (bool ok) { results.push_back (ok); }));
    ASSERT_TRUE (rig.steps.finishNextJob());
    EXPECT_EQ (results, std::vector<bool> { false });
    EXPECT_EQ (rig.settings.value ("noticeFile"), stored);
    // The refused envelope offers 1.4.0, so still seeing 1.1.0 shows that none of it was taken
    // over.
    EXPECT_EQ (rig.service->latestVersionIfNewer(), "1.1.0");
    // The time of the check is recorded even though it brought no valid answer.
    EXPECT_EQ (rig.settings.value ("noticeCheckedAt"), juce::String (rig.now));
    EXPECT_EQ (fetches (*rig.script).size(), 3u);
}

TEST (NoticeFetch, TheRealClientFetchesFromTheAddressInTheEnvironment)
{
    const auto envelope = pk::test::testSigner().envelope (goodPayload);
    // Only the exact path gets the envelope, so a wrongly built request would end in a 404 and a
    // false result.
    pk::test::LoopbackHttpServer server ([&] (const pk::test::HttpRequest& request) {
        return request.path == "/notice.json" ? pk::test::HttpResponse::ok (envelope.toStdString())
                                              : pk::test::HttpResponse::withStatus (404);
    });
    // Must be in place before the check starts, and stays set until the end of the test.
    const pk::test::ScopedEnvironment address ("PK_NOTICE_URL", server.url ("/notice.json").c_str());

    // The program's own client and message thread: no injected factory or poster.
    pk::test::SignedNoticeSettings settings;
    NoticeService service ("1.0.0");
    settings.attach (service);

    EXPECT_EQ (pk::test::checkNowAndWait (service), std::vector<bool> { true });
    EXPECT_FALSE (service.isBusy());
    EXPECT_EQ (settings.value ("noticeFile"), envelope);
    EXPECT_EQ (service.latestVersionIfNewer(), "1.4.0");
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].path, "/notice.json");
}

TEST (NoticeFetch, OneAlteredByteInTheStoredTextGivesNoNoticePacksOrLinks)
{
    // Padded so the payload is a whole number of Base64 groups: every character then carries
    // payload bits, and no change can hide in unused ones.
    auto payload = goodPayload;
    // Base64 turns 3 bytes into 4 characters. A payload of 100 bytes, for example, gets two
    // trailing spaces to reach 102, and spaces after the JSON don't change its meaning.
    while (payload.getNumBytesAsUTF8() % 3 != 0)
        payload << " ";
    ServiceRig rig;
    const auto envelope = rig.settings.storeSignedNotice (payload);
    rig.service->loadState();
    // Makes sure there is a pack and a link to lose; without that the empty lists below would
    // prove nothing.
    ASSERT_EQ (rig.service->soundPacks().size(), 1u);
    ASSERT_EQ (rig.service->links().size(), 1u);

    int altered = 0;
    // A step of 5 against groups of 4 characters moves on by one place each time, so all four
    // positions within a Base64 group get altered, and the JSON around the payload is hit as well.
    for (int i = 0; i < envelope.length(); i += 5)
    {
        auto changed = envelope;
        const auto original = envelope[i];
        // Puts in an 'x', or a 'y' where an 'x' already stands, so the text always changes and its
        // length never does.
        changed = envelope.substring (0, i) + juce::String::charToString (original == 'x' ? 'y' : 'x') + envelope.substring (i + 1);
        rig.settings.setValue ("noticeFile", changed);
        // Loading has to drop what was held before. In the first round the service still has the
        // valid notice, which must not survive a failed load.
        rig.service->loadState();
        EXPECT_FALSE (rig.service->notice().has_value()) << "changed at " << i;
        EXPECT_TRUE (rig.service->soundPacks().empty());
        EXPECT_TRUE (rig.service->links().empty());
        EXPECT_EQ (rig.service->banner().kind, noBanner);
        ++altered;
    }
    // Guards against a loop that hardly ran: more than 100 changes need an envelope of over 500
    // characters.
    EXPECT_GT (altered, 100);

    rig.settings.setValue ("noticeFile", envelope); // the original verifies again
    rig.service->loadState();
    EXPECT_TRUE (rig.service->notice().has_value());
}

TEST (NoticeFetch, TheServiceIsIdleBeforeTheCallbackRuns)
{
    const pk::test::ScopedEnvironment useBuiltIns ("PK_NOTICE_URL", "");
    ServiceRig rig;
    rig.script->fetchBodies[builtInEndpoints()[0].toStdString()] = utf8 (pk::test::testSigner().envelope (goodPayload));

    std::vector<std::string> seen;
    ASSERT_TRUE (rig.service->checkNow ([&] (bool ok) {
        // The busy state is read inside the callback, because a service that turned idle only
        // afterwards would refuse the next check.
        seen.push_back (rig.service->isBusy() ? "busy" : "idle");
        seen.push_back (ok ? "stored" : "none");
        // The next job may start from inside the callback.
        seen.push_back (rig.service->checkNow ([&] (bool) { seen.push_back ("second"); }) ? "started" : "refused");
    }));
    ASSERT_TRUE (rig.steps.finishNextJob());
    // The first call finishes the outer check, whose callback queues another one; this call
    // finishes that second job.
    ASSERT_TRUE (rig.steps.finishNextJob());
    // "started" ahead of "second" shows that checkNow returns before its callback runs, even when
    // called from inside a callback.
    EXPECT_EQ (seen, (std::vector<std::string> { "idle", "stored", "started", "second" }));
}

TEST (NoticeFetch, AnOverlongOrStalledServerGivesNoNoticeAndTheServiceStaysUsable)
{
    // A body far past the limit is cut off at one byte past it; a server that stalls before its
    // headers is cut off by the service's destruction. Both with the program's own client.
    pk::test::LoopbackHttpServer server ([] (const pk::test::HttpRequest& request) {
        // 4 << 20 is 4 MiB, sixteen times the limit of 262144 bytes.
        if (request.path == "/endless.json")
            return pk::test::HttpResponse::ok (std::string (4 << 20, '{'));
        pk::test::HttpResponse stalled;
        stalled.holdBeforeHeaders = true;
        return stalled;
    });
    pk::test::SignedNoticeSettings settings;
    {
        const pk::test::ScopedEnvironment address ("PK_NOTICE_URL", server.url ("/endless.json").c_str());
        NoticeService service ("1.0.0");
        settings.attach (service);
        EXPECT_EQ (pk::test::checkNowAndWait (service), std::vector<bool> { false });
        EXPECT_FALSE (service.isBusy());
        EXPECT_FALSE (settings.hasValue ("noticeFile"));
    }
    {
        const pk::test::ScopedEnvironment address ("PK_NOTICE_URL", server.url ("/stalled.json").c_str());
        // Held by pointer so that the test can destroy the service while its request is still
        // open.
        auto service = std::make_unique<NoticeService> ("1.0.0");
        settings.attach (*service);
        int calls = 0;
        ASSERT_TRUE (service->checkNow ([&] (bool) { ++calls; }));
        // Waits until the server really holds the request. Without this the service might be
        // destroyed before the fetch began, and nothing would be cut off.
        ASSERT_TRUE (server.waitForHolds (1, std::chrono::seconds (10)));
        const auto start = juce::Time::getMillisecondCounterHiRes();
        service.reset();
        // The bound is below the 5000 ms request timeout, so destruction has to cancel the fetch
        // and can't just wait for it to expire.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0);
        // Keeps the message loop running for another 100 ms to catch a callback that was already
        // queued; after destruction none may arrive.
        EXPECT_FALSE (pk::test::runMessagesUntil ([&] { return calls > 0; }, 100));
    }
}
