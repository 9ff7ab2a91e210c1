#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Plonkwerk
{

// The desktop program's own settings file, "Plonkwerk.settings" in the per-user folder that JUCE
// gives an empty folder name (~/.Plonkwerk on Linux, beside the application settings file). It
// holds JUCE's standalone keys ("filterState", "lastStateFile", "windowX", "windowY") and these.

namespace SettingsKeys
{
inline constexpr const char* audioSetup = "audioSetup";             // XML of a "DEVICESETUP" element
inline constexpr const char* shouldMuteInput = "shouldMuteInput";   // bool, read by JUCE's holder
inline constexpr const char* audioOpenPending = "audioOpenPending"; // bool, while an opening runs
} // namespace SettingsKeys

/** The storage options of the desktop program's settings file: "Plonkwerk" with the suffix
    ".settings", per user, saved 3 s after a change, as XML. */
juce::PropertiesFile::Options standaloneSettingsOptions();

/** What the check of the settings file did before JUCE read it. */
struct SettingsFileCheck
{
    juce::String refusal; // why the file could not be read; empty when it is read as it is
    juce::File setAside;  // where it was kept instead; empty when nothing was moved
};

/** Run before JUCE reads the settings file, which JUCE's reader would trust (it expands the
    entities of a document type, to a crash for a self-referencing one, fetches external ones,
    and leaves a file it cannot read to be replaced by the next save). A file that the
    untrusted-XML checks refuse, or whose document element is not JUCE's "PROPERTIES", is moved
    to "<file>.damaged", so that nothing of it is lost, and the program starts as on a first
    run. An empty file, a missing one and a folder are left alone (JUCE reads them as empty). */
SettingsFileCheck setAsideUnreadableSettingsFile (const juce::File& settingsFile);

} // namespace Plonkwerk
