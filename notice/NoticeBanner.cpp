/*
 * Chooses the single notice banner to show from a notice, the running version, today's date and
 * earlier dismissals. buildNoticeBanner tries end of support, then the message, then the update,
 * and returns at the first that applies, so an earlier case hides the later ones. Versions are
 * compared part by part as digit strings, and dates as day numbers, so month ends need no special
 * handling. Dismissals are only read here.
 */
#include "NoticeBanner.h"

#include <ctime>

namespace pk::notice
{

namespace
{
bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// The decimal number at the start of a version part, as its digits without leading zeros
// (empty for the value 0), so that numbers of any length compare exactly.
juce::String partValue (const juce::String& part)
{
    // Text after the digits is dropped: "007-beta" gives "7", while "0", "beta" and an empty part
    // all give an empty string.
    auto p = part.getCharPointer();
    while (*p == '0')
        ++p;
    auto end = p;
    while (isDigit (*end))
        ++end;
    return juce::String (p, end);
}

int compareDecimals (const juce::String& a, const juce::String& b)
{
    // Needs partValue's stripped zeros: only then is the longer text the larger number, as with
    // "10" and "9".
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;
    const int order = a.compare (b); // same length and only digits: text order is number order
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

juce::StringArray versionParts (const juce::String& version)
{
    juce::StringArray parts;
    // Empty tokens stay in the list, so "1..2" has three parts and the middle one counts as 0.
    if (version.isNotEmpty())
        parts.addTokens (version, ".", {});
    return parts;
}

// The decimal number at the start of `length` characters of a date text from `start`.
int leadingNumber (const juce::String& text, int start, int length)
{
    int value = 0;
    for (int i = start; i < start + length && isDigit (text[i]); ++i)
        value = value * 10 + (int) (text[i] - '0');
    return value;
}

const juce::String& middleDotSeparator()
{
    static const juce::String separator = juce::String::fromUTF8 (" \xc2\xb7 ");
    return separator;
}

NoticeBannerState endOfSupportOrOutOfDate (const Notice& notice, int daysLeft)
{
    NoticeBannerState state;
    state.url = notice.downloadUrl;
    // Day 0, the end date itself, still belongs to the grace period; the switch comes the day
    // after.
    if (daysLeft < 0)
    {
        state.kind = outOfDateBanner;
        state.text = "This version is out of date. Update to keep Save/Load Project, WAV export and new sound packs. "
                     "Playback and MP3 export still work.";
        state.outOfDate = true;
        return state;
    }

    state.kind = endOfSupportBanner;
    state.text = "Please update: this version stops saving projects, exporting WAV and getting new sound packs in "
        + juce::String (daysLeft) + (daysLeft == 1 ? " day" : " days") + " (" + notice.graceEndsAt + ").";
    state.dismissable = true;
    state.daysLeft = daysLeft;
    return state;
}
}

// The first differing part decides and missing parts count as 0: "1.2" equals "1.2.0", and "1.10"
// is above "1.9".
int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = versionParts (a);
    const auto partsB = versionParts (b);
    const int count = juce::jmax (partsA.size(), partsB.size());
    for (int i = 0; i < count; ++i)
    {
        const auto valueA = i < partsA.size() ? partValue (partsA[i]) : juce::String();
        const auto valueB = i < partsB.size() ? partValue (partsB[i]) : juce::String();
        if (const int order = compareDecimals (valueA, valueB); order != 0)
            return order;
    }
    return 0;
}

// Does not check its text; daysBetween tests both dates first.
int isoDateToDayNumber (const juce::String& text)
{
    const int y = leadingNumber (text, 0, 4);
    const int m = leadingNumber (text, 5, 2);
    const int d = leadingNumber (text, 8, 2);
    // January and February count as months 10 and 11 of the previous year, which puts the leap day
    // last. For 2000-01-01, a is 1, Y is 6799 and M is 10, giving 2451545.
    const int a = (14 - m) / 12;
    const int Y = y + 4800 - a;
    const int M = m + 12 * a - 3;
    return d + (153 * M + 2) / 5 + 365 * Y + Y / 4 - Y / 100 + Y / 400 - 32045;
}

// Negative when `second` is the earlier date.
std::optional<int> daysBetween (const juce::String& first, const juce::String& second)
{
    if (! isIsoDate (first) || ! isIsoDate (second))
        return std::nullopt;
    return isoDateToDayNumber (second) - isoDateToDayNumber (first);
}

juce::String todayIsoDate()
{
    const std::time_t now = std::time (nullptr);
    std::tm local {};
    if (localtime_r (&now, &local) == nullptr)
        local = std::tm {};

    return juce::String (local.tm_year + 1900) + "-" + juce::String (local.tm_mon + 1).paddedLeft ('0', 2)
        + "-" + juce::String (local.tm_mday).paddedLeft ('0', 2);
}

NoticeBannerState buildNoticeBanner (const std::optional<Notice>& notice,
                                     const juce::String& currentVersion,
                                     const juce::String& today,
                                     const NoticeDismissState& dismissed)
{
    if (! notice.has_value())
        return {};

    if (notice->minRecommendedVersion.isNotEmpty() && notice->graceEndsAt.isNotEmpty()
        && compareVersions (currentVersion, notice->minRecommendedVersion) < 0)
    {
        // If either date can't be read, the message and update cases still get their turn.
        if (const auto daysLeft = daysBetween (today, notice->graceEndsAt))
        {
            const auto sinceDismissal = daysBetween (dismissed.endOfLifeDismissedOn, today);
            // A dismissal holds for its own day and the next two: dismissed on the 10th, the
            // banner returns on the 13th. A dismissal dated in the future does not count.
            const bool dismissedLately = sinceDismissal.has_value() && *sinceDismissal >= 0 && *sinceDismissal <= 2;
            // Once the grace period is over, a dismissal no longer hides the banner.
            if (*daysLeft < 0 || ! dismissedLately)
                return endOfSupportOrOutOfDate (*notice, *daysLeft);
        }
    }

    if (notice->messageId.isNotEmpty() && ! dismissed.dismissedMessages.contains (notice->messageId, false))
    {
        NoticeBannerState state;
        state.kind = messageBanner;
        state.text = notice->messageText;
        state.dismissable = true;
        return state;
    }

    // The dismissal is tied to one version text, so a later release shows the banner again.
    if (notice->latestVersion.isNotEmpty() && compareVersions (currentVersion, notice->latestVersion) < 0
        && dismissed.dismissedUpdate != notice->latestVersion)
    {
        NoticeBannerState state;
        state.kind = updateAvailableBanner;
        state.text = "Plonkwerk " + notice->latestVersion + " is out" + middleDotSeparator() + "you have " + currentVersion;
        state.url = notice->downloadUrl;
        state.dismissable = true;
        return state;
    }

    return {};
}

} // namespace pk::notice
