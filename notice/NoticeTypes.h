#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace pk::notice
{

/** One downloadable sound pack offered by a notice. */
struct SoundPack
{
    juce::String name;
    juce::String url;
    juce::String sha256;
};

/** One extra link for the help menu. */
struct NoticeLink
{
    juce::String label;
    juce::String url;
};

/** A verified update notice: only the values that passed their checks are set. */
struct Notice
{
    juce::String latestVersion;
    juce::String minRecommendedVersion;
    juce::String graceEndsAt; // YYYY-MM-DD, the end of support for older versions
    juce::String downloadUrl;
    juce::String messageId;
    juce::String messageText;
    std::vector<SoundPack> packs;
    std::vector<NoticeLink> links;
};

/** Dotted versions compared number by number; a missing part counts as 0.
    Returns -1, 0 or 1. */
int compareVersions (const juce::String& a, const juce::String& b);

/** YYYY-MM-DD with a month of 1..12 and a day of 1..31 (the month's length is not checked). */
bool isIsoDate (const juce::String& text);

/** Julian Day Number of a text that passes isIsoDate. */
int isoDateToDayNumber (const juce::String& text);

/** The second date's day number minus the first's, or nothing when either is not a date. */
std::optional<int> daysBetween (const juce::String& first, const juce::String& second);

/** Today's local date as YYYY-MM-DD. */
juce::String todayIsoDate();

/** True when the notice marks `currentVersion` as out of date on `today`: both the minimum
    recommended version and the end-of-support date are set, the current version is below
    the minimum, and the end of support lies before today. */
bool isOutOfDate (const std::optional<Notice>& notice, const juce::String& currentVersion, const juce::String& today);

} // namespace pk::notice
