#pragma once

#include "NoticeTypes.h"

#include <optional>

namespace pk::notice
{

/** Dotted versions compared part by part as exact decimal numbers (each part's leading digits;
    none count as 0, and so does a missing part), however many digits a part has.
    Returns -1 when a is older than b, 0 when they are equal, 1 when a is newer. */
int compareVersions (const juce::String& a, const juce::String& b);

/** Julian Day Number of a text that passes isIsoDate; a day past the end of its month counts on
    into the next month. */
int isoDateToDayNumber (const juce::String& text);

/** The second date's day number minus the first's, or nothing when either is not a date. */
std::optional<int> daysBetween (const juce::String& first, const juce::String& second);

/** Today's local date as YYYY-MM-DD ("1900-01-00", which is no date, when the local time is
    unknown). */
juce::String todayIsoDate();

/** What the banner shows for `notice`, this program's `currentVersion`, `today` (YYYY-MM-DD)
    and what the user dismissed. The first rule that applies wins: out of date (past the end of
    support for a version below the minimum; never dismissable), the end-of-support warning
    (unless dismissed today or on one of the two days before), the notice's message (unless its id
    was dismissed), then the update (unless that very version was dismissed). */
NoticeBannerState buildNoticeBanner (const std::optional<Notice>& notice,
                                     const juce::String& currentVersion,
                                     const juce::String& today,
                                     const NoticeDismissState& dismissed);

} // namespace pk::notice
