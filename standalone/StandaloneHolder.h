#pragma once

#include "standalone/StandaloneParts.h"

#include <functional>

namespace juce
{
class StandalonePluginHolder;
}

namespace Plonkwerk
{

/** Finds the holder that owns the given processor; null when there is none (yet). */
using HolderFinder = std::function<juce::StandalonePluginHolder*(const juce::AudioProcessor&)>;

/** The holder of the standalone window on the desktop whose processor is the given one. JUCE's
    window is on the desktop from its first moment, and its holder is set before it builds the
    editor, so the editor's calls always find it. */
juce::StandalonePluginHolder* findWindowHolder (const juce::AudioProcessor& processor);

/** The device manager and processor of a holder; both null without one. */
StandaloneParts partsOf (juce::StandalonePluginHolder* holder);

/** Fills the processor's hooks that only the desktop program provides, before any editor of it
    exists: micSourceProvider gives makeMicSource of the holder's device manager (the default
    capture device's name looked up once per device), openAudioSettings opens the holder's
    Audio/MIDI settings dialog. Both find the holder when they are called; before it can be found
    they report no device and do nothing. */
void fillStandaloneHooks (PlonkwerkAudioProcessor& processor, HolderFinder findHolder);

/** JUCE's holder mutes the input and shows a feedback notice for a processor with inputs and
    outputs; the desktop program never routes its input to the output, so both are switched off. */
void switchOffFeedbackMuting (juce::StandalonePluginHolder& holder);

} // namespace Plonkwerk
