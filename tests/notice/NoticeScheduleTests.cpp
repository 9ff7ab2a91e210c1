// The once-a-day schedule of notice fetches, through the service's settable clock, and what a
// running job does to the schedule and to "Check for updates".

#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

using namespace pk::notice;
using pk::test::ServiceRig;

namespace
{
// Counts the script's "fetch" calls and leaves downloads out. The tests ask for at least one after
// a check, or compare with an earlier count, so they do not depend on how many addresses a check
// tries.
int fetchCount (const pk::test::HttpScript& script)
{
    int n = 0;
    for (const auto& call : script.callsSoFar())
        n += call.kind == "fetch" ? 1 : 0;
    return n;
}

/** Starts a pack download that the scripted client holds until it is released. */
void startHeldDownload (ServiceRig& rig)
{
    rig.storeNotice (pk::test::noticePayload (
        R"("soundPacks":[{"name":"Kicks","url":"https://example.invalid/kicks.wav","sha256":")"
        + juce::String::repeatedString ("0", 64) + R"("}])"));
    rig.script->downloadBodies["https://example.invalid/kicks.wav"] = "data";
    // Set before the download starts, because the worker reads it inside its download call.
    // waitUntilHolding() then returns once the worker is stuck there, so what the test does next
    // is sure to happen during a job.
    rig.script->holdDownloads = true;
    ASSERT_TRUE (rig.service->downloadPack (0, {}));
    ASSERT_TRUE (rig.script->waitUntilHolding());
}
}

TEST (NoticeSchedule, AFetchIsDueWhenTheLastIsADayOldOrTheTimeIsMissingOrBad)
{
    constexpr juce::int64 now = 1900000000;
    struct Case
    {
        const char* name;
        std::optional<juce::String> stored; // nothing: the key is missing
        bool due;
    };
    // The stored text is read as a leading whole number: "1899999990s" is 10 s old and not due,
    // while "1899913600.9" loses its fraction, is exactly 86400 s old and is due. A time ahead of
    // the clock is due as well; otherwise fetches would wait until the clock caught up.
    const Case cases[] = {
        { "missing", std::nullopt, true },
        { "empty", juce::String(), true },
        { "zero", "0", true },
        { "negative", "-5", true },
        { "in the future", juce::String (now + 1), true },
        { "86399 s ago", juce::String (now - 86399), false },
        { "86400 s ago", juce::String (now - 86400), true },
        { "a year ago", juce::String (now - 365 * 86400), true },
        { "now", juce::String (now), false },
        { "leading white space and a plus", "  +" + juce::String (now - 10), false },
        { "digits then text", juce::String (now - 10) + "s", false },
        { "not numeric", "yesterday", true },
        { "past the int64 range", "99999999999999999999999", true },
        { "below the int64 range", "-99999999999999999999999", true },
        { "a decimal point", juce::String (now - 86400) + ".9", true },
    };

    for (const auto& c : cases)
    {
        ServiceRig rig;
        rig.now = now;
        if (c.stored.has_value())
            rig.settings.setValue ("noticeCheckedAt", *c.stored);
        else
            rig.settings.removeValue ("noticeCheckedAt");
        const auto before = rig.settings.value ("noticeCheckedAt");

        // The time is on disk before the fetch asks anything.
        juce::String storedAtFetch;
        // Runs on the worker thread. The test reads storedAtFetch after finishNextJob(), which
        // waits for the step the worker posts at the end of its job.
        rig.script->onFetch = [&] (const std::string&) { storedAtFetch = rig.settings.value ("noticeCheckedAt"); };

        rig.service->checkIfDue();
        // The job's finishing step waits in rig.steps until the test runs it, so busy can be
        // checked here however quickly the worker got through.
        EXPECT_EQ (rig.service->isBusy(), c.due) << c.name;
        if (c.due)
        {
            ASSERT_TRUE (rig.steps.finishNextJob()) << c.name;
            EXPECT_EQ (rig.settings.value ("noticeCheckedAt"), juce::String (now)) << c.name;
            EXPECT_EQ (storedAtFetch, juce::String (now)) << c.name;
            EXPECT_GE (fetchCount (*rig.script), 1) << c.name;
        }
        else
        {
            EXPECT_EQ (rig.settings.value ("noticeCheckedAt"), before) << c.name;
            EXPECT_EQ (fetchCount (*rig.script), 0) << c.name;
        }
        EXPECT_FALSE (rig.service->isBusy()) << c.name;
    }
}

TEST (NoticeSchedule, AFailedFetchIsNotTriedAgainForADay)
{
    ServiceRig rig;
    rig.settings.removeValue ("noticeCheckedAt");
    rig.service->checkIfDue();
    // The script lists no bodies, so this fetch fails; the time written at its start still counts.
    ASSERT_TRUE (rig.steps.finishNextJob());
    const int afterFirst = fetchCount (*rig.script);
    EXPECT_GE (afterFirst, 1);

    // From 1900000000 to 1900086399, one second short of a day; the single second added below
    // reaches 1900086400 and makes the fetch due.
    rig.now += 86399;
    rig.service->checkIfDue();
    EXPECT_FALSE (rig.service->isBusy());
    EXPECT_EQ (fetchCount (*rig.script), afterFirst);

    rig.now += 1;
    rig.service->checkIfDue();
    EXPECT_TRUE (rig.service->isBusy());
    ASSERT_TRUE (rig.steps.finishNextJob());
    EXPECT_EQ (rig.settings.value ("noticeCheckedAt"), juce::String (rig.now));
}

TEST (NoticeSchedule, CheckIfDueDuringADownloadWritesNothing)
{
    ServiceRig rig;
    startHeldDownload (rig);

    rig.settings.removeValue ("noticeCheckedAt"); // due, were the service idle
    rig.service->checkIfDue();
    // A check skipped for a running job leaves the key missing, so it does not put the next fetch
    // off by a day.
    EXPECT_FALSE (rig.settings.hasValue ("noticeCheckedAt"));
    EXPECT_EQ (fetchCount (*rig.script), 0);

    rig.script->release();
    ASSERT_TRUE (rig.steps.finishNextJob());
    EXPECT_FALSE (rig.service->isBusy());
}

TEST (NoticeSchedule, CheckNowWhileAJobRunsRefusesAndNeverCallsBack)
{
    ServiceRig rig;
    startHeldDownload (rig);

    const auto checkedAt = rig.settings.value ("noticeCheckedAt");
    int calls = 0;
    // Both refused calls share one counter, and the held download was given an empty callback, so
    // a count above zero could come only from a refused call.
    EXPECT_FALSE (rig.service->checkNow ([&] (bool) { ++calls; }));
    EXPECT_FALSE (rig.service->downloadPack (0, [&] (bool, juce::String) { ++calls; }));
    EXPECT_EQ (rig.settings.value ("noticeCheckedAt"), checkedAt);

    rig.script->release();
    ASSERT_TRUE (rig.steps.finishNextJob());
    rig.steps.runAll();
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (fetchCount (*rig.script), 0);
}

TEST (NoticeSchedule, CheckNowFetchesAtOnceAndWritesTheTime)
{
    ServiceRig rig;
    rig.settings.setValue ("noticeCheckedAt", juce::String (rig.now - 10)); // not due
    // Moves the clock so that the time written now, 1900000005, differs from the stored 1899999990
    // and from the clock the rig started with.
    rig.now += 5;
    std::vector<bool> results;
    ASSERT_TRUE (rig.service->checkNow ([&] (bool ok) { results.push_back (ok); }));
    EXPECT_TRUE (rig.service->isBusy());
    EXPECT_EQ (rig.settings.value ("noticeCheckedAt"), juce::String (rig.now));
    ASSERT_TRUE (rig.steps.finishNextJob());
    EXPECT_EQ (results, std::vector<bool> { false }); // no endpoint answered
    EXPECT_FALSE (rig.service->isBusy());
}
