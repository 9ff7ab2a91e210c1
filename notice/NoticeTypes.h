#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace pk::notice
{

/** One downloadable sound pack offered by a notice. */
struct SoundPack
{
    juce::String name;
    juce::String url;
    juce::String sha256; // 64 hexadecimal digits in small letters
};

/** One extra link for the help menu. */
struct NoticeLink
{
    juce::String label;
    juce::String url;
};

/** A verified update notice: only the values that passed their checks are set; every other
    field is empty. */
struct Notice
{
    juce::String latestVersion;
    juce::String downloadUrl;
    juce::String messageId;
    juce::String messageText;
    std::vector<SoundPack> soundPacks;
    juce::String minRecommendedVersion;
    juce::String graceEndsAt; // YYYY-MM-DD, the end of support for versions below the minimum
    std::vector<NoticeLink> links;
};

/** What the user has dismissed. */
struct NoticeDismissState
{
    juce::String dismissedUpdate;        // the latest version whose update banner was dismissed
    juce::StringArray dismissedMessages; // ids of dismissed messages, oldest first
    juce::String endOfLifeDismissedOn;   // local date of the last end-of-support dismissal
};

/** What the notice banner shows. */
enum NoticeBannerKind
{
    noBanner = 0,
    updateAvailableBanner = 1,
    messageBanner = 2,
    endOfSupportBanner = 3,
    outOfDateBanner = 4
};

struct NoticeBannerState
{
    int kind = noBanner;
    juce::String text;
    juce::String url; // what the banner's action opens; empty for no banner and for a message
    bool dismissable = false;
    bool outOfDate = false; // true only for the out-of-date banner
    int daysLeft = 0;       // days until the end of support, for the end-of-support warning
};

/** Starts with "https://" in any letter case, is at least 9 characters long and holds no
    space, tab, line break, double quote, "<" or ">". */
bool isHttpsUrl (const juce::String& text);

/** 1 to 20 characters of digits and dots, neither starting nor ending with a dot, without "..". */
bool isVersionString (const juce::String& text);

/** YYYY-MM-DD with a month of 1..12 and a day of 1..31 (the month's length is not checked). */
bool isIsoDate (const juce::String& text);

} // namespace pk::notice
