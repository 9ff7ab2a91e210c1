#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace Plonkwerk
{

/** Registers every format this program reads on a format manager: JUCE's basic formats for the
    platform (on Linux WAV, AIFF, FLAC, Ogg Vorbis and MP3) and Opus. Every reader of audio files
    gets its formats here. */
void registerAudioFormats (juce::AudioFormatManager& manager);

} // namespace Plonkwerk
