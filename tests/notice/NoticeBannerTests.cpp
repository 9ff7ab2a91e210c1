/*
 * Checks how buildNoticeBanner turns a notice, the running version, a day and the earlier
 * dismissals into one banner, and then the version and date functions in the same namespace. The
 * rules have a fixed precedence: out of date first, then the end-of-support warning, then a
 * message, then an available update. A rule that doesn't apply or was dismissed lets the next one
 * through, which is why many notices here carry more than one reason for a banner. The day is
 * passed in as text, so the banner tests don't depend on the clock.
 */
#include "notice/NoticeBanner.h"

#include <gtest/gtest.h>

using namespace pk::notice;

namespace
{
// The cases are written around this version and this day: "1.1" is a newer minimum, "0.9" an older
// one, and 2030-01-09 is yesterday.
const juce::String current = "1.0.0";
const juce::String today = "2030-01-10";
const juce::String download = "https://example.invalid/download";

const juce::String outOfDateText = "This version is out of date. Update to keep Save/Load Project, WAV export and new sound packs. "
                                   "Playback and MP3 export still work.";

// Only a count of 1 takes the singular, so the last day reads "in 0 days". The date is printed
// exactly as the notice wrote it, even when that day doesn't exist in its month.
juce::String endOfSupportText (int days, const juce::String& date)
{
    return "Please update: this version stops saving projects, exporting WAV and getting new sound packs in "
        + juce::String (days) + (days == 1 ? " day" : " days") + " (" + date + ").";
}

// An empty argument switches its rule off: no minimum or no end date means no support banner, and
// no latest version means no update banner. The download address is set in every notice, so a
// message case also proves that a message banner carries no address.
Notice noticeWith (const juce::String& minimum, const juce::String& graceEndsAt, const juce::String& latest = {},
                   const juce::String& messageId = {})
{
    Notice notice;
    notice.latestVersion = latest;
    notice.downloadUrl = download;
    notice.minRecommendedVersion = minimum;
    notice.graceEndsAt = graceEndsAt;
    // The text is derived from the id, so "m1" gives "Message m1" and the expected text shows
    // which message was picked.
    if (messageId.isNotEmpty())
    {
        notice.messageId = messageId;
        notice.messageText = "Message " + messageId;
    }
    return notice;
}

// Fills in only the day of the dismissed warning, so messages and updates still count as not
// dismissed.
NoticeDismissState dismissedEndOfSupportOn (const juce::String& date)
{
    NoticeDismissState dismissed;
    dismissed.endOfLifeDismissedOn = date;
    return dismissed;
}
}

// The day on which support ends still belongs to the supported time, with 0 days left; the
// out-of-date banner starts the day after. That banner is also the one kind that can't be
// dismissed, and it ignores all three stored dismissals.
TEST (NoticeBanner, EveryKindWithItsExactText)
{
    NoticeDismissState nothing;
    struct Case
    {
        const char* name;
        std::optional<Notice> notice;
        NoticeDismissState dismissed;
        NoticeBannerState expected;
    };
    // A dismissed state lists the update version, the message ids and the day of the warning. An
    // expected state lists kind, text, url, dismissable, outOfDate and daysLeft, and {} stands for
    // a default state.
    const Case cases[] = {
        { "no notice", std::nullopt, nothing, {} },
        { "an empty notice", Notice {}, nothing, {} },
        { "out of date since yesterday", noticeWith ("1.1", "2030-01-09"), nothing, { outOfDateBanner, outOfDateText, download, false, true, 0 } },
        { "out of date, whatever was dismissed", noticeWith ("1.1", "2030-01-09", "1.2", "m1"), { "1.2", juce::StringArray ("m1"), today }, { outOfDateBanner, outOfDateText, download, false, true, 0 } },
        { "support ends today", noticeWith ("1.1", "2030-01-10"), nothing, { endOfSupportBanner, endOfSupportText (0, "2030-01-10"), download, true, false, 0 } },
        { "support ends tomorrow", noticeWith ("1.1", "2030-01-11"), nothing, { endOfSupportBanner, endOfSupportText (1, "2030-01-11"), download, true, false, 1 } },
        { "support ends in 20 days", noticeWith ("1.1", "2030-01-30"), nothing, { endOfSupportBanner, endOfSupportText (20, "2030-01-30"), download, true, false, 20 } },
        { "the minimum is this version", noticeWith ("1.0.0", "2030-01-09"), nothing, {} },
        { "the minimum is older", noticeWith ("0.9", "2030-01-09"), nothing, {} },
        { "a minimum without a date", noticeWith ("1.1", {}), nothing, {} },
        { "a message", noticeWith ({}, {}, {}, "m1"), nothing, { messageBanner, "Message m1", {}, true, false, 0 } },
        { "a dismissed message", noticeWith ({}, {}, {}, "m1"), { {}, juce::StringArray ("m0", "m1"), {} }, {} },
        { "a message id differing only in capitals", noticeWith ({}, {}, {}, "M1"), { {}, juce::StringArray ("m1"), {} }, { messageBanner, "Message M1", {}, true, false, 0 } },
        { "an update", noticeWith ({}, {}, "1.2.0"), nothing, { updateAvailableBanner, juce::String::fromUTF8 ("Plonkwerk 1.2.0 is out \xc2\xb7 you have 1.0.0"), download, true, false, 0 } },
        { "latest 1.0 equals 1.0.0", noticeWith ({}, {}, "1.0"), nothing, {} },
        { "latest older than this version", noticeWith ({}, {}, "0.9.9"), nothing, {} },
        { "the dismissed update", noticeWith ({}, {}, "1.2.0"), { "1.2.0", {}, {} }, {} },
        { "a newer update than the dismissed one", noticeWith ({}, {}, "1.2.1"), { "1.2.0", {}, {} }, { updateAvailableBanner, juce::String::fromUTF8 ("Plonkwerk 1.2.1 is out \xc2\xb7 you have 1.0.0"), download, true, false, 0 } },
        { "a message comes before an update", noticeWith ({}, {}, "1.2.0", "m1"), nothing, { messageBanner, "Message m1", {}, true, false, 0 } },
        { "the warning comes before a message", noticeWith ("1.1", "2030-01-11", "1.2.0", "m1"), nothing, { endOfSupportBanner, endOfSupportText (1, "2030-01-11"), download, true, false, 1 } },
    };

    for (const auto& c : cases)
    {
        // Puts the case name on every failure below, since the expectations themselves don't print
        // it.
        SCOPED_TRACE (c.name);
        const auto banner = buildNoticeBanner (c.notice, current, today, c.dismissed);
        EXPECT_EQ (banner.kind, c.expected.kind);
        EXPECT_EQ (banner.text, c.expected.text);
        EXPECT_EQ (banner.url, c.expected.url);
        EXPECT_EQ (banner.dismissable, c.expected.dismissable);
        EXPECT_EQ (banner.outOfDate, c.expected.outOfDate);
        EXPECT_EQ (banner.daysLeft, c.expected.daysLeft);
    }
}

TEST (NoticeBanner, DismissedWarningStaysAwayForThatDayAndTheNextTwo)
{
    // Support ends weeks after the days tested, so the warning is due on each of them. The message
    // shows through whenever the warning is held back.
    const auto notice = noticeWith ("1.1", "2030-02-28", "1.2.0", "m1");
    const auto dismissed = dismissedEndOfSupportOn ("2030-01-10");
    // A dismissal on the 10th covers the 10th, 11th and 12th, and the warning returns on the 13th.
    const struct
    {
        const char* day;
        int expectedKind;
    } days[] = {
        { "2030-01-09", endOfSupportBanner }, // a dismissal dated after today counts for nothing
        { "2030-01-10", messageBanner },
        { "2030-01-11", messageBanner },
        { "2030-01-12", messageBanner },
        { "2030-01-13", endOfSupportBanner },
    };
    for (const auto& d : days)
        EXPECT_EQ (buildNoticeBanner (notice, current, d.day, dismissed).kind, d.expectedKind) << d.day;

    // Without a message the dismissed warning falls through to the update banner.
    const auto updateOnly = noticeWith ("1.1", "2030-02-28", "1.2.0");
    EXPECT_EQ (buildNoticeBanner (updateOnly, current, "2030-01-11", dismissed).kind, updateAvailableBanner);
    // A dismissal that is no date counts as never.
    EXPECT_EQ (buildNoticeBanner (notice, current, "2030-01-10", dismissedEndOfSupportOn ("yesterday")).kind, endOfSupportBanner);
    // Past the end of support the dismissal no longer matters.
    EXPECT_EQ (buildNoticeBanner (notice, current, "2030-03-01", dismissedEndOfSupportOn ("2030-03-01")).kind, outOfDateBanner);
}

TEST (NoticeBanner, DayPastTheEndOfItsMonthCountsOn)
{
    // February 2030 has 28 days, so the 30th lies two days past its end and lands on 2 March.
    const auto notice = noticeWith ("1.1", "2030-02-30"); // counts as 2030-03-02
    // The day count uses the shifted date, while the text keeps the date as written.
    EXPECT_EQ (buildNoticeBanner (notice, current, "2030-03-01", {}).text, endOfSupportText (1, "2030-02-30"));
    EXPECT_EQ (buildNoticeBanner (notice, current, "2030-03-02", {}).text, endOfSupportText (0, "2030-02-30"));
    EXPECT_EQ (buildNoticeBanner (notice, current, "2030-03-03", {}).kind, outOfDateBanner);
}

TEST (NoticeBanner, DatesThatFailTheirCheckSkipTheEndOfSupportRule)
{
    const auto notice = noticeWith ("1.1", "2030-01-09", "1.2.0");
    // Day 00 makes today unusable. The minimum is newer than this version, so a usable date would
    // have given a support banner instead of the update.
    EXPECT_EQ (buildNoticeBanner (notice, current, "1900-01-00", {}).kind, updateAvailableBanner);
    // Here the end date is the bad one, with month 13, and the result is the same fall through to
    // the update.
    EXPECT_EQ (buildNoticeBanner (noticeWith ("1.1", "2030-13-01", "1.2.0"), current, today, {}).kind, updateAvailableBanner);
}

TEST (NoticeVersions, CompareVersionsPartByPartAsExactNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // The first part that differs decides, and missing or empty parts count as 0. A part is worth
    // its leading digits, so "10a" equals 10 and "x" equals 0. Of the long numbers, 4294967297 is
    // 2^32 + 1 and would wrap to 1 in 32 bits.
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
        { "007.1", "7.1", 0 },
        // Parts of many digits compare exactly: no wrap of an int, no cap on the value.
        { "1.99999999999999999999", "1.99999999999999999998", 1 },
        { "18446744073709551617", "18446744073709551616", 1 },
        { "4294967297", "1", 1 },
        { "1.1000000000001", "1.1000000000002", -1 },
        { "99999999999999999999", "100000000000000000000", -1 },
        { "00000000000000000000000001", "1", 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, which checks each row in both directions and
        // keeps equal versions at 0.
        EXPECT_EQ (compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (NoticeVersions, IsoDatesAndDayCounts)
{
    EXPECT_TRUE (isIsoDate ("2026-12-21"));
    // Only the shape and the ranges are checked, months 1 to 12 and days 1 to 31, not the length
    // of the month. The day arithmetic therefore has to cope with such dates.
    EXPECT_TRUE (isIsoDate ("2026-02-31"));
    for (auto bad : { "2026-13-01", "2026-00-10", "2026-01-32", "2026/01/01", "26-01-01", "2026-1-01", "2026-01-0a", "2026-01-1", "", "1900-01-00" })
        EXPECT_FALSE (isIsoDate (bad)) << bad;

    // These are Julian day numbers, and the two fixed points lie 10957 days apart.
    EXPECT_EQ (isoDateToDayNumber ("2000-01-01"), 2451545);
    EXPECT_EQ (isoDateToDayNumber ("1970-01-01"), 2440588);
    EXPECT_EQ (daysBetween ("2026-12-21", "2026-12-22"), 1);
    // The result is signed, second date minus first, so an earlier second date gives a negative
    // count.
    EXPECT_EQ (daysBetween ("2026-12-21", "2026-12-20"), -1);
    EXPECT_EQ (daysBetween ("2024-02-28", "2024-03-01"), 2); // leap year
    EXPECT_EQ (daysBetween ("2100-02-28", "2100-03-01"), 1); // not a leap year
    EXPECT_EQ (daysBetween ("2030-03-02", "2030-02-30"), 0); // a day past the month's end counts on
    // A bad date on either side gives no value rather than 0, which would read as the same day.
    EXPECT_FALSE (daysBetween ("2026-12-21", "not a date").has_value());
    EXPECT_FALSE (daysBetween ("", "2026-12-21").has_value());
    // This one reads the real clock, so only the format can be checked.
    EXPECT_TRUE (isIsoDate (todayIsoDate()));
}
