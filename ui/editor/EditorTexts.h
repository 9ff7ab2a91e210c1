#pragma once

#include "processor/ProcessorTypes.h"

#include <juce_core/juce_core.h>

namespace Plonkwerk::UI
{

// The texts the editor's tick shows, as pure functions of what it read.

/** A length in seconds: the nearest whole number when the value lies less than 0.05 from it
    ("4" for 4.04 and 3.96), otherwise the value with one decimal ("4.1" for 4.06); "0" for a
    value that is not a number. */
juce::String formatLengthSeconds (double seconds);

/** "LENGTH: AUTO ▾", or "LENGTH: " + `formatLengthSeconds` + " S ▾" for a fixed length. */
juce::String lengthButtonText (bool autoLength, double seconds);

/** "CANCEL " + the progress in whole percent + "%" (a progress outside 0..1 is limited). */
juce::String exportCancelText (float progress);

/** The processor's record state folded to what the editor shows: 1 listening, 2 recording,
    3 stopped or storing, 0 anything else. */
int shownRecordState (int recordState) noexcept;

/** RECORD MIC's text for a shown record state: "RECORD MIC", "● LISTENING — SPEAK",
    "● RECORDING m:ss — CLICK TO STOP" (whole seconds, never below 0) or "KEEPING IT…". */
juce::String recordButtonText (int shown, double seconds);

/** The vocal's name: a recorded take's name, else its file's name with the extension. */
juce::String vocalDisplayName (const VocalData& vocal);

/** The vocal's facts, such as "3.2 s · 44.1 kHz · mono". */
juce::String vocalFacts (const VocalData& vocal);

/** A caption: a title, the line below it and whether it shows as an alert. */
struct CaptionText
{
    juce::String title, detail;
    bool alert = false;

    bool operator== (const CaptionText&) const = default;
};

/** A recording's outcome as a caption: split at the first " — ", or else at the first ": ",
    when that lies after the first character (title before, detail after); otherwise the whole
    text as the title. An alert unless it begins with "RECORDED". */
CaptionText recordStatusCaption (const juce::String& status);

/** The mic panel's source line: "Track input: " and the label (or "none") on a REAPER track,
    the device's label in the desktop program, empty elsewhere. */
juce::String micSourceLabel (const MicSource& source);

/** Whether the notice banner may open the address: it begins with "https://" in any letter
    case. */
bool isOpenableBannerAddress (const juce::String& address);

} // namespace Plonkwerk::UI
