#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Plonkwerk
{

// The rules of the desktop program's audio start, as pure functions: the reduced device setup
// that lets JUCE's holder start without opening a device, the test for a saved setup that names
// no device, the ranking of outputs for the output-only fallback, and the notice texts.

namespace AudioNotices
{
inline constexpr const char* didntStartLastTime = "AUDIO DIDN'T START LAST TIME: PICK A DEVICE IN OPTIONS";
inline constexpr const char* micDidntOpen = "MIC DIDN'T OPEN: PICK ONE IN MIC SETTINGS";
inline constexpr const char* noAudio = "NO AUDIO: PICK A DEVICE IN OPTIONS";
inline constexpr const char* noSpeakersReason = "no speakers would open";
} // namespace AudioNotices

/** A new "DEVICESETUP" element that carries at most the kept setup's "deviceType": only when the
    kept setup exists, its tag is "DEVICESETUP" in any letter case and its "deviceType" is not
    empty. A device manager started from it picks the device type and opens no device. */
std::unique_ptr<juce::XmlElement> makeReducedDeviceSetup (const juce::XmlElement* keptSetup);

/** True without an element, or when none of "audioDeviceName", "audioOutputDeviceName" and
    "audioInputDeviceName" is present with a non-empty value. */
bool hasNoSavedDeviceNames (const juce::XmlElement* setup);

/** 0 for a name containing "speaker" or "headphone" (any letter case); else 2 for one containing
    "virtual", "digital" or "cable"; else 1. */
int outputDeviceClass (const juce::String& deviceName);

/** The outputs to try, in order: the saved name when it is one of the names (exact match), then
    the default output when its index is in range, then the remaining names of class 0, of
    class 1 and of class 2, each in the names' own order; no name twice. */
juce::StringArray rankOutputDevices (const juce::StringArray& names, int defaultIndex, const juce::String& savedName);

/** The reason a failed opening gives: "no speakers would open" when the error mentions "input"
    in any letter case, else the error itself. */
juce::String noAudioReason (const juce::String& error);

/** "NO AUDIO: PICK A DEVICE IN OPTIONS", followed by " (" + the reason + ")" when the reason has
    anything left once it is trimmed and its trailing "." and "!" are dropped; the reason is put
    in capitals, with each run of white space (line breaks included) made one space. */
juce::String noAudioNoticeText (const juce::String& reason);

} // namespace Plonkwerk
