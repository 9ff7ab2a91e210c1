/*
 * Turns a sample file into its length in seconds, the path version handing over to the file
 * version, and answers 0 at every check that fails.
 */
#include "ui/edit/SampleLength.h"

#include "processor/PlatformPaths.h"
#include "processor/files/AudioFormats.h"
#include "processor/files/VocalFile.h"

#include <cmath>
#include <memory>

namespace Plonkwerk::UI
{

double sampleLengthSeconds (const juce::String& path)
{
    // juce::File would resolve a relative path against the working folder, so "kick.wav" gives 0
    // here, not the length of whatever file lies there.
    if (path.isEmpty() || ! Plonkwerk::isAbsolutePath (path))
        return 0.0;
    return sampleLengthSeconds (juce::File (path));
}

double sampleLengthSeconds (const juce::File& file)
{
    if (! file.existsAsFile())
        return 0.0;

    juce::AudioFormatManager formats;
    Plonkwerk::registerAudioFormats (formats);
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return 0.0;

    // A rate no audio has is a header that is not audio, as the vocal loader reads it.
    const double rate = reader->sampleRate;
    if (! std::isfinite (rate) || ! (rate > 0.0) || rate > Plonkwerk::maxFileSampleRate)
        return 0.0;

    const double seconds = (double) reader->lengthInSamples / rate;
    return std::isfinite (seconds) && seconds > 0.0 ? seconds : 0.0;
}

} // namespace Plonkwerk::UI
