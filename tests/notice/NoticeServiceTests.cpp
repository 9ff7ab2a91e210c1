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
    return n;
}
}

TEST (NoticeVersions, CompareVersionsNumberByNumber)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        { "1.0.0", "1.0.0", 0 },
        { "1.0", "1.0.0", 0 },
        { "1.9", "1.10", -1 },
        { "1.10", "1.9", 1 },
        { "1.0.0", "1.1", -1 },
        { "2", "1.99.99", 1 },
        { "", "0.0", 0 },
        { "1.x", "1.0", 0 },
        { "1.0.1", "1.0", 1 },
        { "1..2", "1.0.2", 0 },
        { "10a.1", "10.1", 0 },
        { "0.9", "", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST (NoticeVersions, IsoDatesAndDayCounts)
{
    EXPECT_TRUE (isIsoDate ("2026-12-21"));
    for (auto bad : { "2026-13-01", "2026-00-10", "2026-01-32", "2026/01/01", "26-01-01", "2026-1-01", "2026-01-0a", "" })
        EXPECT_FALSE (isIsoDate (bad)) << bad;

    EXPECT_EQ (daysBetween ("2026-12-21", "2026-12-22"), 1);
    EXPECT_EQ (daysBetween ("2026-12-21", "2026-12-20"), -1);
    EXPECT_EQ (daysBetween ("2024-02-28", "2024-03-01"), 2); // leap year
    EXPECT_EQ (daysBetween ("2030-03-02", "2030-02-30"), 0); // a day past the month's end counts on
    EXPECT_FALSE (daysBetween ("2026-12-21", "not a date").has_value());
    EXPECT_TRUE (isIsoDate (todayIsoDate()));
}

TEST (NoticeService, OutOfDateOnlyAfterTheGraceDateForOlderVersions)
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
        NoticeService service ("1.0.0");
        service.todayHook = [] { return juce::String ("2026-12-21"); };
        service.setVerifiedNotice (endOfSupportNotice (c.minVersion, c.graceEndsAt));
        EXPECT_EQ (service.isVersionOutOfDate(), c.expected) << c.minVersion << " " << c.graceEndsAt;
    }
}

TEST (NoticeService, WithoutANoticeNothingIsOutOfDate)
{
    NoticeService service ("1.0.0");
    EXPECT_FALSE (service.isVersionOutOfDate());
    service.loadState();
    service.checkIfDue();
    EXPECT_FALSE (service.notice().has_value());
    EXPECT_EQ (service.getCurrentVersion(), "1.0.0");

    service.setVerifiedNotice (endOfSupportNotice ("1.1", "2000-01-01"));
    EXPECT_TRUE (service.isVersionOutOfDate()); // today's real date is long after 2000
    service.setVerifiedNotice (std::nullopt);
    EXPECT_FALSE (service.isVersionOutOfDate());
}
