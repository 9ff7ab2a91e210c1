/*
 * Turns values from the processor and the notices into the strings the editor shows, keeping no
 * state of its own. Seconds, rates and progress are made finite and limited before they are
 * rounded, so odd input still gives a readable text. The record button takes two steps:
 * shownRecordState folds the processor's state to 0..3, and recordButtonText picks the wording for
 * that number.
 */
#include "ui/editor/EditorTexts.h"

#include <cmath>

namespace Plonkwerk::UI
{
namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Byte escapes keep these independent of the encoding the compiler assumes for the source. They
// must go through utf8, because juce::String's plain const char* constructor expects ASCII.
const char* const dropDownArrow = " \xe2\x96\xbe"; // " ▾"
const char* const emDash = " \xe2\x80\x94 ";       // " — "
const char* const recordDot = "\xe2\x97\x8f ";     // "● "
const char* const ellipsis = "\xe2\x80\xa6";       // "…"
const char* const middleDot = " \xc2\xb7 ";        // " · "
}

juce::String formatLengthSeconds (double seconds)
{
    if (! std::isfinite (seconds))
        return "0";

    // Beyond 1e15 every double is a whole number; the limit keeps the conversion defined.
    const double limited = juce::jlimit (-1.0e15, 1.0e15, seconds);
    // For 7.97 the nearest whole is 8 and the gap 0.03, giving "8". The integer cast also turns
    // the -0.0 that -0.02 rounds to into a plain "0".
    const double whole = std::round (limited);
    if (std::abs (limited - whole) < 0.05)
        return juce::String ((juce::int64) whole);

    return juce::String (limited, 1);
}

juce::String lengthButtonText (bool autoLength, double seconds)
{
    return "LENGTH: " + (autoLength ? juce::String ("AUTO") : formatLengthSeconds (seconds) + " S") + utf8 (dropDownArrow);
}

juce::String exportCancelText (float progress)
{
    // NaN has to be caught first: limiting lets it through, and std::lround has no defined result
    // for it.
    const float limited = std::isfinite (progress) ? juce::jlimit (0.0f, 1.0f, progress) : 0.0f;
    return "CANCEL " + juce::String ((int) std::lround (limited * 100.0f)) + "%";
}

int shownRecordState (int recordState) noexcept
{
    switch (recordState)
    {
        case recordListening: return 1;
        case recordRecording: return 2;
        case recordStopped:
        case recordStoring: return 3;
        default: return 0;
    }
}

juce::String recordButtonText (int shown, double seconds)
{
    switch (shown)
    {
        case 1: return utf8 (recordDot) + "LISTENING" + utf8 (emDash) + "SPEAK";
        case 2:
        {
            const double limited = std::isfinite (seconds) ? juce::jlimit (0.0, 1.0e9, seconds) : 0.0;
            // Floored so that a second counts once it is complete: 75.9 gives 75, shown as 1:15.
            // Minutes aren't folded into hours, so 3600 shows as 60:00.
            const auto whole = (juce::int64) std::floor (limited);
            return utf8 (recordDot) + "RECORDING " + juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2)
                + utf8 (emDash) + "CLICK TO STOP";
        }
        case 3: return "KEEPING IT" + utf8 (ellipsis);
        default: return "RECORD MIC";
    }
}

juce::String vocalDisplayName (const VocalData& vocal)
{
    if (vocal.takeId.isNotEmpty())
        return vocal.takeName;

    return vocal.source.getFileName();
}

juce::String vocalFacts (const VocalData& vocal)
{
    const auto oneDecimal = [] (double value) {
        return juce::String (std::isfinite (value) ? juce::jlimit (-1.0e15, 1.0e15, value) : 0.0, 1);
    };

    return oneDecimal (vocal.lengthSeconds) + " s" + utf8 (middleDot) + oneDecimal (vocal.sampleRate / 1000.0) + " kHz"
        + utf8 (middleDot) + (vocal.numChannels == 1 ? "mono" : "stereo");
}

CaptionText recordStatusCaption (const juce::String& status)
{
    CaptionText caption;
    caption.alert = ! status.startsWith ("RECORDED");

    // The em dash is tried first, so a ": " inside the detail stays there: "RECORDED — take: 2"
    // splits into "RECORDED" and "take: 2".
    auto separator = utf8 (emDash);
    int at = status.indexOf (separator);
    if (at < 0)
    {
        separator = ": ";
        at = status.indexOf (separator);
    }

    if (at > 0)
    {
        caption.title = status.substring (0, at);
        caption.detail = status.substring (at + separator.length());
    }
    else
    {
        caption.title = status;
    }
    return caption;
}

juce::String micSourceLabel (const MicSource& source)
{
    switch (source.kind)
    {
        case 1: return "Track input: " + (source.label.isEmpty() ? juce::String ("none") : source.label);
        case 2: return source.label;
        default: return {};
    }
}

bool isOpenableBannerAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("https://");
}

} // namespace Plonkwerk::UI
