// The service's one background job: refusals, a worker that cannot start, exceptions inside a
// job, and destruction while a job runs or its finishing step waits.

#include "LoopbackHttpServer.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace pk::notice;
using pk::test::ServiceRig;

namespace
{
const juce::String packSha = juce::String::repeatedString ("0", 64);

// The URL has to be https, or the entry is dropped when the notice is read and there is no pack 0
// to download.
juce::String onePackPayload (const juce::String& url, const juce::String& sha = packSha)
{
    return pk::test::noticePayload (R"("soundPacks":[{"name":"Kicks","url":")" + url + R"(","sha256":")" + sha + R"("}])");
}

// Searches subfolders too, so a leftover temporary file is found wherever below the folder the
// download put it.
juce::Array<juce::File> partFiles (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, true, "*.part");
}

// Takes the owner by reference and leaves it null. The time covers the whole destructor, including
// any wait for a running worker.
double millisecondsToDestroy (std::unique_ptr<NoticeService>& service)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    service.reset();
    return juce::Time::getMillisecondCounterHiRes() - start;
}
}

// Covers both ways a start can fail: the starter throws, or it returns a thread object that runs
// nothing. Either way the caller learns of it from the false result and not through the callback,
// and the service must not stay busy, as no job would come to clear that state.
TEST (NoticeJobs, AWorkerThatCannotStartLeavesTheServiceIdle)
{
    ServiceRig rig;
    rig.storeNotice (onePackPayload ("https://example.invalid/kicks.wav"));
    rig.script->downloadBodies["https://example.invalid/kicks.wav"] = "data";

    int calls = 0;
    // The return type is written out because the body just throws; it would be deduced as void and
    // not fit the starter's signature.
    const auto noThread = [] (std::function<void()>) -> std::thread {
        throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
    };
    const auto noThreadQuietly = [] (std::function<void()>) { return std::thread(); };
    // The two lambdas have different types, so both are wrapped in the same std::function type to
    // share one list.
    for (const auto& starter : { std::function<std::thread (std::function<void()>)> (noThread), std::function<std::thread (std::function<void()>)> (noThreadQuietly) })
    {
        rig.service->threadStarter = starter;
        EXPECT_FALSE (rig.service->checkNow ([&] (bool) { ++calls; }));
        EXPECT_FALSE (rig.service->isBusy());
        EXPECT_FALSE (rig.service->downloadPack (0, [&] (bool, juce::String) { ++calls; }));
        EXPECT_FALSE (rig.service->isBusy());
        // Without a stored check time, a recent check cannot be the reason why checkIfDue leaves
        // the service idle.
        rig.settings.removeValue ("noticeCheckedAt");
        rig.service->checkIfDue();
        EXPECT_FALSE (rig.service->isBusy());
    }

    // Once threads start again, so do jobs.
    rig.service->threadStarter = {};
    EXPECT_TRUE (rig.service->checkNow ([&] (bool) { ++calls; }));
    ASSERT_TRUE (rig.steps.finishNextJob());
    // One call in total also proves that none of the four refused jobs above ran its callback.
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (rig.steps.runAll(), 0);
}

// A null client and a throwing factory count as the same refusal: the exception stays inside
// checkNow, which returns false.
TEST (NoticeJobs, AClientFactoryThatGivesNothingRefusesTheJob)
{
    ServiceRig rig;
    rig.service->httpFactory = [] { return std::unique_ptr<NoticeHttp>(); };
    int calls = 0;
    EXPECT_FALSE (rig.service->checkNow ([&] (bool) { ++calls; }));
    EXPECT_FALSE (rig.service->isBusy());
    rig.service->httpFactory = []() -> std::unique_ptr<NoticeHttp> { throw std::bad_alloc(); };
    EXPECT_FALSE (rig.service->checkNow ([&] (bool) { ++calls; }));
    EXPECT_FALSE (rig.service->isBusy());
    EXPECT_EQ (calls, 0);
}

// Unlike a refusal, these jobs are accepted and fail later on the worker. The finishing step still
// arrives and clears the busy state, but the callback is left out, so a caller cannot count on
// hearing back from each accepted job.
TEST (NoticeJobs, AnExceptionInsideAJobEndsItWithoutACallbackAndClearsBusy)
{
    ServiceRig rig;
    rig.storeNotice (onePackPayload ("https://example.invalid/kicks.wav"));
    rig.script->downloadBodies["https://example.invalid/kicks.wav"] = "some bytes of a pack";
    // Stands in for an installed pack, to show that a failed download leaves the existing content
    // alone.
    const auto oldPack = rig.service->packFolder (rig.service->soundPacks()[0]).getChildFile ("old.wav");
    ASSERT_TRUE (oldPack.getParentDirectory().createDirectory());
    ASSERT_TRUE (oldPack.replaceWithText ("old"));

    int calls = 0;
    rig.script->throwInFetch = true;
    ASSERT_TRUE (rig.service->checkNow ([&] (bool) { ++calls; }));
    ASSERT_TRUE (rig.steps.finishNextJob());
    EXPECT_FALSE (rig.service->isBusy());

    // The download writes half its file, then throws: the temporary file still goes.
    rig.script->throwInDownload = true;
    ASSERT_TRUE (rig.service->downloadPack (0, [&] (bool, juce::String) { ++calls; }));
    ASSERT_TRUE (rig.steps.finishNextJob());
    EXPECT_FALSE (rig.service->isBusy());
    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (partFiles (rig.settings.packsFolder()).isEmpty());
    EXPECT_EQ (oldPack.loadFileAsString(), "old");
}

TEST (NoticeJobs, DestroyingTheServiceMidDownloadCancelsJoinsAndCallsNothing)
{
    ServiceRig rig;
    rig.storeNotice (onePackPayload ("https://example.invalid/kicks.wav"));
    rig.script->downloadBodies["https://example.invalid/kicks.wav"] = std::string (100000, 'k');
    rig.script->holdDownloads = true;

    int calls = 0;
    ASSERT_TRUE (rig.service->downloadPack (0, [&] (bool, juce::String) { ++calls; }));
    // Destruction must meet a worker that is inside the download. Without this wait the service
    // could go before the transfer began, and the check for one temporary file would depend on
    // timing.
    ASSERT_TRUE (rig.script->waitUntilHolding());
    EXPECT_EQ (partFiles (rig.settings.packsFolder()).size(), 1); // the transfer is under way

    EXPECT_LT (millisecondsToDestroy (rig.service), 2000.0);
    EXPECT_EQ (rig.script->cancels(), 1);
    EXPECT_TRUE (partFiles (rig.settings.packsFolder()).isEmpty());
    rig.steps.runAll(); // the job's finishing step, handed over during destruction
    EXPECT_EQ (calls, 0);
}

TEST (NoticeJobs, AFinishingStepThatArrivesAfterDestructionDoesNothing)
{
    ServiceRig rig;
    int calls = 0;
    ASSERT_TRUE (rig.service->checkNow ([&] (bool) { ++calls; }));
    ASSERT_TRUE (rig.steps.waitFor (1)); // handed over, not yet run
    rig.service.reset();
    // The 1 shows that the step did run and found the service gone. Without it, zero calls would
    // also fit a step that was lost.
    EXPECT_EQ (rig.steps.runAll(), 1);
    EXPECT_EQ (calls, 0);
}

TEST (NoticeJobs, DestroyingTheServiceStopsARealStalledTransferPromptly)
{
    // The program's own client and message thread, against a server that sends part of a pack
    // and then stalls.
    pk::test::LoopbackHttpServer server ([] (const pk::test::HttpRequest&) {
        // Sends 5000 bytes of a stated 1000000, so the client keeps waiting for the rest.
        auto response = pk::test::HttpResponse::ok (std::string (5000, 'k'));
        response.contentLength = 1000000;
        response.holdAfterBody = true;
        return response;
    });

    // A pack's address must be https: the client made by the factory below is the program's
    // own, asked for the loopback server's plain http address instead.
    pk::test::SignedNoticeSettings settings;
    settings.storeSignedNotice (onePackPayload ("https://pack.invalid/kicks.wav"));
    auto service = std::make_unique<NoticeService> ("1.0.0");
    settings.attach (*service);
    ASSERT_EQ (service->soundPacks().size(), 1u);
    const auto plain = juce::String (server.url ("/kicks.wav"));
    // Passes each call on to the real client but swaps the address for its own target. cancel has
    // to be passed on too, or destroying the service could not end the stalled transfer inside.
    struct Rewriting final : NoticeHttp
    {
        Rewriting (juce::String to) : target (std::move (to)), inner (makeWebNoticeHttp()) {}
        bool fetch (const juce::String&, int t, std::size_t m, juce::MemoryBlock& o) override { return inner->fetch (target, t, m, o); }
        bool download (const juce::String&, const juce::File& f, juce::int64 m) override { return inner->download (target, f, m); }
        void cancel() override { inner->cancel(); }
        juce::String target;
        std::unique_ptr<NoticeHttp> inner;
    };
    service->httpFactory = [plain] { return std::make_unique<Rewriting> (plain); };

    int calls = 0;
    ASSERT_TRUE (service->downloadPack (0, [&] (bool, juce::String) { ++calls; }));
    // Makes sure that the destruction below hits a transfer that has already stalled.
    ASSERT_TRUE (server.waitForHolds (1, std::chrono::seconds (10)));

    EXPECT_LT (millisecondsToDestroy (service), 3000.0);
    // Keeps the message loop going for up to 200 milliseconds, so that a late finishing step gets
    // its chance to call back; false means that the time passed without a call.
    EXPECT_FALSE (pk::test::runMessagesUntil ([&] { return calls > 0; }, 200));
    EXPECT_TRUE (partFiles (settings.packsFolder()).isEmpty());
    // The partial download must not leave a pack folder behind that could pass for an installed
    // pack.
    EXPECT_FALSE (settings.packsFolder().getChildFile ("Kicks").exists());
}
