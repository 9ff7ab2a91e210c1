#pragma once

#include <juce_core/juce_core.h>

namespace Plonkwerk::UI
{

/** The settings key of the folder of the last sample chosen in the sample picker (a full path),
    in the application settings file that the program and the plug-in share. */
inline constexpr const char* lastSampleFolderKey = "lastSampleFolder";

/** Where the sample picker opens, first match wins: the saved folder, when it is an absolute path
    of an existing folder; the fallback, when it is an existing folder; the Music folder's
    Plonkwerk/Blorts, when that folder exists; the Music folder itself (which may be empty). */
juce::File pickStartFolder (const juce::String& saved, const juce::File& fallback, const juce::File& music);

/** pickStartFolder with the folder saved in the application settings and the user's Music folder.
    The editor passes the folder of a vocal loaded from a file as the fallback, and an empty file
    for no vocal or a recorded take. Message thread. */
juce::File sampleStartFolder (const juce::File& fallback);

/** Saves the folder of the chosen file as the picker's next start, at once, when that folder
    exists; otherwise stores nothing. Returns whether it was stored. Message thread. */
bool rememberSampleFolder (const juce::File& chosen);

} // namespace Plonkwerk::UI
