#pragma once

#include "processor/ProcessorTypes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <utility>
#include <vector>

namespace Plonkwerk
{

/** The longest vocal or sample that is loaded, in seconds. */
constexpr double maxVocalSeconds = 300.0;

/** The highest sample rate a file may claim; a header above it is not taken for audio. */
constexpr double maxFileSampleRate = 768000.0;

/** Number of (minimum, maximum) pairs in a vocal's overview. */
constexpr int overviewPoints = 1024;

/** Reads an audio file into a vocal, with every check and the message that the user sees when it
    is refused (each names the file by its last path component). Reads only the file; runs on a
    worker thread. Refusals come back in `error`; only running out of memory throws. */
LoadResult loadVocalFile (const juce::File& file, juce::AudioFormatManager& formats);

/** Whether an uncompressed file (WAV, AIFF) holds the audio its header claims; other formats
    always pass. A shorter file is truncated or lies about its size, and would otherwise be read as
    silence (JUCE's readers pad with zeros) after a buffer of the claimed size was allocated. */
bool holdsClaimedAudio (const juce::AudioFormatReader& reader, const juce::File& file);

/** The 1024-point (minimum, maximum) overview of all channels of a buffer; every bucket covers at
    least one sample and contains 0. Empty for a buffer without samples. */
std::vector<std::pair<float, float>> computeOverview (const juce::AudioBuffer<float>& buffer);

} // namespace Plonkwerk
