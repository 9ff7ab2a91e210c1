// The notice service's state: the notice and the dismissals as the settings file holds them, the
// banner and the out-of-date verdict they give, and what dismissing writes back.

#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

using namespace pk::notice;
using pk::test::ServiceRig;

namespace
{
// An empty argument leaves its member out of the payload instead of storing an empty text, so a
// case can test a missing key. The update and the message are in it whatever the arguments, which
// gives banner() something to fall back on once the end of support is dismissed or absent.
juce::String endOfSupportPayload (const juce::String& minVersion, const juce::String& graceEndsAt)
{
    juce::String members = R"("latestVersion":"1.2.0","downloadUrl":"https://example.invalid/download",)"
                           R"("message":{"id":"m1","text":"Hello"})";
    if (minVersion.isNotEmpty())
        members << R"(,"minRecommendedVersion":")" << minVersion << "\"";
    if (graceEndsAt.isNotEmpty())
        members << R"(,"graceEndsAt":")" << graceEndsAt << "\"";
    return pk::test::noticePayload (members);
}

// Holds no latest version, so with the message dismissed there is no banner left to show.
juce::String messagePayload (const juce::String& id)
{
    return pk::test::noticePayload (R"("message":{"id":")" + id + R"(","text":"News"})");
}

// The ids run from first to first + count - 1: idsFrom (1, 49) gives m1 to m49.
juce::StringArray idsFrom (int first, int count, const juce::String& prefix = "m")
{
    juce::StringArray ids;
    for (int i = first; i < first + count; ++i)
        ids.add (prefix + juce::String (i));
    return ids;
}
}

TEST (NoticeServiceState, OutOfDateOnlyAfterTheGraceDateWhateverWasDismissed)
{
    struct Case
    {
        const char* minVersion;
        const char* graceEndsAt;
        bool expected;
    };
    // Out of date takes two things: the rig's version 1.0.0 is below the minimum, and today,
    // 2026-12-21, is later than the grace date. With either one missing or unreadable the answer
    // is no.
    const Case cases[] = {
        { "1.1", "2026-12-20", true },  // ended yesterday
        { "1.1", "2026-12-21", false }, // ends today: still a warning, not out of date
        { "1.1", "2027-01-01", false },
        { "1.0.0", "2026-01-01", false }, // this version is the minimum
        { "0.9", "2026-01-01", false },
        { "", "2026-01-01", false },
        { "1.1", "", false },
        { "1.1", "2026-13-01", false }, // not a date: the notice keeps no end of support
    };

    for (const auto& c : cases)
    {
        for (const bool dismissedAll : { false, true })
        {
            ServiceRig rig;
            rig.today = "2026-12-21";
            if (dismissedAll)
            {
                // Written before storeNotice(), whose reload is what brings them into the service.
                rig.settings.setValue ("noticeDismissedUpdate", "1.2.0");
                rig.settings.setValue ("noticeDismissedMessages", "m1");
                rig.settings.setValue ("noticeEndOfLifeDismissedOn", "2026-12-21");
            }
            rig.storeNotice (endOfSupportPayload (c.minVersion, c.graceEndsAt));
            // Without a notice the cases that expect false would pass for the wrong reason; even
            // the bad date must leave a notice behind.
            ASSERT_TRUE (rig.service->notice().has_value());
            EXPECT_EQ (rig.service->isVersionOutOfDate(), c.expected) << c.minVersion << " " << c.graceEndsAt << " dismissed " << dismissedAll;
            EXPECT_EQ (rig.service->banner().outOfDate, c.expected);
        }
    }
}

TEST (NoticeServiceState, EachDismissalWritesItsKeyAndTheNextBannerShows)
{
    ServiceRig rig;
    rig.today = "2026-12-21";
    rig.storeNotice (endOfSupportPayload ("1.1", "2027-01-01"));
    // All three banners are possible here and the end of support wins; dismissing it uncovers the
    // message, and dismissing that uncovers the update.
    EXPECT_EQ (rig.service->banner().kind, endOfSupportBanner);
    // Ten days to 31 December and one more to 1 January.
    EXPECT_EQ (rig.service->banner().daysLeft, 11);

    rig.service->dismissBanner(); // kind 3 writes today
    EXPECT_EQ (rig.settings.value ("noticeEndOfLifeDismissedOn"), "2026-12-21");
    EXPECT_EQ (rig.service->banner().kind, messageBanner);

    rig.service->dismissBanner(); // kind 2 appends the message id
    EXPECT_EQ (rig.settings.value ("noticeDismissedMessages"), "m1");
    EXPECT_EQ (rig.service->banner().kind, updateAvailableBanner);

    rig.service->dismissBanner(); // kind 1 writes the latest version
    EXPECT_EQ (rig.settings.value ("noticeDismissedUpdate"), "1.2.0");
    EXPECT_EQ (rig.service->banner().kind, noBanner);

    // The whole file is compared, so a write to a key this test does not name would show too.
    const auto before = rig.settings.settingsFile().loadFileAsString();
    rig.service->dismissBanner(); // nothing to dismiss: nothing written
    EXPECT_EQ (rig.settings.settingsFile().loadFileAsString(), before);

    // The warning stays away on the day of its dismissal and the two after, then comes back.
    rig.today = "2026-12-23";
    // No reload is needed after the date changes: banner() asks the date hook afresh, and the
    // rig's hook returns the current value of today.
    EXPECT_EQ (rig.service->banner().kind, noBanner);
    rig.today = "2026-12-24";
    EXPECT_EQ (rig.service->banner().kind, endOfSupportBanner);
    EXPECT_EQ (rig.service->banner().daysLeft, 8);
}

TEST (NoticeServiceState, AnOutOfDateBannerCannotBeDismissed)
{
    ServiceRig rig;
    rig.settings.storeOutOfDateNotice();
    rig.service->loadState();
    ASSERT_EQ (rig.service->banner().kind, outOfDateBanner);
    EXPECT_FALSE (rig.service->banner().dismissable);

    const auto before = rig.settings.settingsFile().loadFileAsString();
    rig.service->dismissBanner();
    EXPECT_EQ (rig.settings.settingsFile().loadFileAsString(), before);
    EXPECT_EQ (rig.service->banner().kind, outOfDateBanner);
    EXPECT_TRUE (rig.service->isVersionOutOfDate());
}

TEST (NoticeServiceState, DismissingAMessageKeepsTheNewestFiftyIds)
{
    struct Case
    {
        const char* name;
        juce::String stored;
        juce::String id;
        juce::String expected;
    };
    // Ids are dropped from the front: m0 to m49 plus "new" makes 51, so m0 goes; of 5000 stored,
    // m4951 to m4999 stay with "new". Blank tokens are removed as the list is written back, and
    // ids are compared with case, so m1 is added beside M1.
    const Case cases[] = {
        { "fifty: the oldest goes", idsFrom (0, 50).joinIntoString (","), "new", idsFrom (1, 49).joinIntoString (",") + ",new" },
        { "thousands stored", idsFrom (0, 5000).joinIntoString (","), "new", idsFrom (4951, 49).joinIntoString (",") + ",new" },
        { "blank tokens dropped", ",a,, ,b,\t,c,", "new", "a,b,c,new" },
        { "ids differ in capitals", "M1", "m1", "M1,m1" },
        { "nothing stored", "", "first", "first" },
    };

    for (const auto& c : cases)
    {
        ServiceRig rig;
        rig.settings.setValue ("noticeDismissedMessages", c.stored);
        rig.storeNotice (messagePayload (c.id));
        // The message must show first: this proves the id does not count as dismissed already,
        // which matters most for m1 beside a stored M1.
        ASSERT_EQ (rig.service->banner().kind, messageBanner) << c.name;
        rig.service->dismissBanner();
        EXPECT_EQ (rig.settings.value ("noticeDismissedMessages"), c.expected) << c.name;
        EXPECT_EQ (rig.service->banner().kind, noBanner) << c.name;
    }
}

TEST (NoticeServiceState, DismissingAnIdListedMeanwhileWritesTheListBackUnchanged)
{
    // Another instance lists the id after this one loaded: the list is read afresh, the id is
    // not added a second time and keeps its place.
    ServiceRig rig;
    rig.storeNotice (messagePayload ("m7"));
    ASSERT_EQ (rig.service->banner().kind, messageBanner);
    // Goes into the settings alone; the service's loaded copy still holds no dismissals, which is
    // why it must read the list again before adding to it.
    rig.settings.setValue ("noticeDismissedMessages", "a,m7,b");
    rig.service->dismissBanner();
    EXPECT_EQ (rig.settings.value ("noticeDismissedMessages"), "a,m7,b");
    // No loadState() in between: dismissing updates the service's own copy as well as the
    // settings.
    EXPECT_EQ (rig.service->banner().kind, noBanner);
}

TEST (NoticeServiceState, StoredDismissalsLoadAsTheIdsAlone)
{
    struct Case
    {
        juce::String stored;
        juce::StringArray expected;
    };
    // The text is split at commas, tokens of nothing but white space are dropped and the rest are
    // kept as they are. Trimming " a " would yield an id that no longer equals the one dismissed.
    const Case cases[] = {
        { ",a,, ,b,\t,c,", juce::StringArray ("a", "b", "c") },
        { " a ,b", juce::StringArray (" a ", "b") }, // kept unchanged, spaces and all
        { "", {} },
        { " , ,\t\n,", {} },
        { "\"a,b\"", juce::StringArray ("\"a", "b\"") }, // no quoting
    };

    for (const auto& c : cases)
    {
        ServiceRig rig;
        rig.settings.setValue ("noticeDismissedMessages", c.stored);
        rig.settings.setValue ("noticeDismissedUpdate", "1.2.0");
        rig.settings.setValue ("noticeEndOfLifeDismissedOn", "not a date");
        rig.service->loadState();
        const auto dismissed = rig.service->dismissals();
        EXPECT_EQ (dismissed.dismissedMessages, c.expected) << c.stored;
        EXPECT_EQ (dismissed.dismissedUpdate, "1.2.0");
        EXPECT_EQ (dismissed.endOfLifeDismissedOn, "not a date");
    }
}

TEST (NoticeServiceState, TwoServicesOnOneSettingsFileSeeEachOthersNoticeAndDismissals)
{
    ServiceRig rig;
    // Has its own loaded state and shares only the settings. It is given no client, poster or
    // clock, since this test starts no job. Declared after the rig, it is destroyed before the
    // settings it is attached to.
    NoticeService other ("1.0.0");
    rig.settings.attach (other);
    other.todayHook = [] { return juce::String ("2030-03-17"); };

    rig.storeNotice (endOfSupportPayload ("", ""));
    EXPECT_FALSE (other.notice().has_value()); // until its next load
    other.loadState();
    ASSERT_TRUE (other.notice().has_value());
    EXPECT_EQ (other.banner().kind, messageBanner);

    // Reaches the shared settings, but the other service goes on showing the message until it
    // loads: the two copies meet only through loadState().
    rig.service->dismissBanner();
    EXPECT_EQ (other.banner().kind, messageBanner);
    other.loadState();
    EXPECT_EQ (other.banner().kind, updateAvailableBanner);

    other.dismissBanner();
    EXPECT_EQ (rig.service->banner().kind, updateAvailableBanner);
    rig.service->loadState();
    EXPECT_EQ (rig.service->banner().kind, noBanner);
}

TEST (NoticeServiceState, GettersCopyTheNoticeOrGiveNothing)
{
    ServiceRig rig;
    // Asked before a notice is stored: the getters that depend on one give empty values instead of
    // failing.
    EXPECT_FALSE (rig.service->notice().has_value());
    EXPECT_EQ (rig.service->banner().kind, noBanner);
    EXPECT_FALSE (rig.service->isVersionOutOfDate());
    EXPECT_TRUE (rig.service->links().empty());
    EXPECT_TRUE (rig.service->soundPacks().empty());
    EXPECT_TRUE (rig.service->latestVersionIfNewer().isEmpty());
    EXPECT_EQ (rig.service->getCurrentVersion(), "1.0.0");

    rig.storeNotice (pk::test::noticePayload (
        R"("latestVersion":"1.2.0","links":[{"label":"Forum","url":"https://example.invalid/forum"}],)"
        R"("soundPacks":[{"name":"Kicks","url":"https://example.invalid/kicks.zip","sha256":")"
        + juce::String::repeatedString ("ab", 32) + R"("}])"));
    EXPECT_EQ (rig.service->latestVersionIfNewer(), "1.2.0");
    ASSERT_EQ (rig.service->links().size(), 1u);
    EXPECT_EQ (rig.service->links()[0].label, "Forum");
    ASSERT_EQ (rig.service->soundPacks().size(), 1u);
    EXPECT_EQ (rig.service->soundPacks()[0].name, "Kicks");

    // "1.0" counts as equal to the running 1.0.0, so a missing part is read as zero.
    for (const char* latest : { "1.0", "1.0.0", "0.9.9" }) // not newer
    {
        rig.storeNotice (pk::test::noticePayload (R"("latestVersion":")" + juce::String (latest) + "\""));
        EXPECT_TRUE (rig.service->latestVersionIfNewer().isEmpty()) << latest;
    }
}

TEST (NoticeServiceState, BadStoredValuesGiveNoNoticeAndNeverCrash)
{
    // The 200000 brackets would drive a parser that recurses per level deep into the stack, while
    // the two million characters test plain size.
    const juce::String cases[] = {
        "garbage",
        "{}",
        "{\"payload\":\"\",\"signature\":\"\"}",
        juce::String::repeatedString ("[", 200000),
        juce::String::repeatedString ("x", 2000000),
        juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac"),
    };
    for (const auto& stored : cases)
    {
        ServiceRig rig;
        // Set directly, because storeNotice() would sign the text first.
        rig.settings.setValue ("noticeFile", stored);
        rig.settings.setValue ("noticeEndOfLifeDismissedOn", "2030-99-99");
        rig.service->loadState();
        EXPECT_FALSE (rig.service->notice().has_value());
        EXPECT_EQ (rig.service->banner().kind, noBanner);
        EXPECT_TRUE (rig.service->soundPacks().empty());
    }
}
