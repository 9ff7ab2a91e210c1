/*
 * Sets up a format manager with JUCE's basic formats, then Opus.
 */
#include "processor/files/AudioFormats.h"

#include "processor/files/OpusAudioFormat.h"

namespace Plonkwerk
{

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();
    // The manager takes ownership of the new format; false means it isn't made the default.
    manager.registerFormat (new OpusAudioFormat(), false);
}

} // namespace Plonkwerk
