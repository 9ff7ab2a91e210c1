#include "notice/NoticeService.h"

#include <gtest/gtest.h>

using namespace pk::notice;

namespace
{
Notice endOfSupportNotice (const juce::String& minVersion, const juce::String& graceEndsAt)
{
    Notice n;
    n.latestVersion = "1.2.0";
    n.minRecommendedVersion = minVersion;
    n.graceEndsAt = graceEndsAt;
    n.downloadUrl = "https://example.invalid/download";
    n.messageId = "m1";
    n.messageText = "Hello";
    return n;
}

NoticeDismissState everythingDismissedOn (const juce::String& day)
{
    NoticeDismissState dismissed;
    dismissed.dismissedUpdate = "1.2.0";
    dismissed.dismissedMessages.add ("m1");
    dismissed.endOfLifeDismissedOn = day;
    return dismissed;
}
}

TEST (NoticeService, OutOfDateOnlyAfterTheGraceDateWhateverWasDismissed)
{
    struct Case
    {
        const char* minVersion;
        const char* graceEndsAt;
        bool expected;
    };
    const Case cases[] = {
        { "1.1", "2026-12-20", true },  // ended yesterday
        { "1.1", "2026-12-21", false }, // ends today: still a warning, not out of date
        { "1.1", "2027-01-01", false },
        { "1.0.0", "2026-01-01", false }, // this version is the minimum
        { "0.9", "2026-01-01", false },
        { "", "2026-01-01", false },
        { "1.1", "", false },
        { "1.1", "2026-13-01", false }, // not a date
    };

    for (const auto& c : cases)
    {
        for (const bool dismissedAll : { false, true })
        {
            NoticeService service ("1.0.0");
            service.todayHook = [] { return juce::String ("2026-12-21"); };
            service.setVerifiedNotice (endOfSupportNotice (c.minVersion, c.graceEndsAt));
            if (dismissedAll)
                service.setDismissState (everythingDismissedOn ("2026-12-21"));
            EXPECT_EQ (service.isVersionOutOfDate(), c.expected) << c.minVersion << " " << c.graceEndsAt << " dismissed " << dismissedAll;
            EXPECT_EQ (service.banner().outOfDate, c.expected);
        }
    }
}

TEST (NoticeService, BannerFollowsTheDismissals)
{
    NoticeService service ("1.0.0");
    service.todayHook = [] { return juce::String ("2026-12-21"); };
    service.setVerifiedNotice (endOfSupportNotice ("1.1", "2027-01-01"));
    EXPECT_EQ (service.banner().kind, endOfSupportBanner);
    EXPECT_EQ (service.banner().daysLeft, 11);

    auto dismissed = service.dismissals();
    dismissed.endOfLifeDismissedOn = "2026-12-21";
    service.setDismissState (dismissed);
    EXPECT_EQ (service.banner().kind, messageBanner);

    dismissed.dismissedMessages.add ("m1");
    service.setDismissState (dismissed);
    EXPECT_EQ (service.banner().kind, updateAvailableBanner);

    dismissed.dismissedUpdate = "1.2.0";
    service.setDismissState (dismissed);
    EXPECT_EQ (service.banner().kind, noBanner);
    EXPECT_EQ (service.dismissals().dismissedMessages, juce::StringArray ("m1"));
}

TEST (NoticeService, WithoutANoticeNothingIsOutOfDate)
{
    NoticeService service ("1.0.0");
    EXPECT_FALSE (service.isVersionOutOfDate());
    EXPECT_EQ (service.banner().kind, noBanner);
    service.loadState();
    service.checkIfDue();
    EXPECT_FALSE (service.notice().has_value());
    EXPECT_EQ (service.getCurrentVersion(), "1.0.0");

    service.setVerifiedNotice (endOfSupportNotice ("1.1", "2000-01-01"));
    EXPECT_TRUE (service.isVersionOutOfDate()); // today's real date is long after 2000
    service.setVerifiedNotice (std::nullopt);
    EXPECT_FALSE (service.isVersionOutOfDate());
}
