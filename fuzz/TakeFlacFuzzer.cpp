// Fuzzes the take decoder: FLAC bytes as a plug-in state or a project brings them, decoded as the
// take loader decodes them (decodeTakeFlac). They come back as a vocal or are refused as damaged;
// a vocal holds two channels of finite samples, at most 300 s at a rate up to 768 kHz, is what
// its channel count says, and is exactly what JUCE's FLAC reader gives for the same bytes. Seeds:
// the takes the processor tests make.

#include "FuzzSupport.h"

#include "processor/files/TakeAudio.h"
#include "processor/files/VocalFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "take decoder: %s\n", what);
        std::abort();
    }
}

// Past this many bytes a valid stream of silent frames (a few bytes for each 65,535 samples)
// decodes to more than the fuzzer's memory limit allows before reaching the 300 s bound, which
// is the decoder's limit and no finding. The seeds are below it.
constexpr std::size_t largestInput = 8192;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    pk::fuzz::abortOnJuceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > largestInput)
        return 0;

    auto bytes = std::make_shared<const juce::MemoryBlock> (data, size);
    const auto result = Plonkwerk::decodeTakeFlac (bytes, "id", "name");
    require ((result.vocal == nullptr) != result.error.isEmpty(), "neither a vocal nor a refusal");
    if (result.vocal == nullptr)
    {
        require (result.error
                     == (size == 0 ? "The recording saved with this project is missing"
                                   : "The recording saved with this project is damaged"),
                 "an unexpected refusal");
        return 0;
    }

    const auto& vocal = *result.vocal;
    const auto& samples = vocal.samples;
    require (vocal.flac == bytes, "the vocal does not keep its bytes");
    require (samples.getNumChannels() == 2 && samples.getNumSamples() > 0, "not two channels of samples");
    require (vocal.numChannels == 1 || vocal.numChannels == 2, "a channel count other than 1 or 2");
    require (vocal.sampleRate > 0.0 && vocal.sampleRate <= Plonkwerk::maxFileSampleRate, "an implausible rate");
    require (vocal.lengthSeconds <= Plonkwerk::maxVocalSeconds, "longer than 300 s");
    require (vocal.overview.size() == (std::size_t) Plonkwerk::overviewPoints, "no overview");
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            require (std::isfinite (samples.getSample (ch, i)), "a sample that is not finite");
    // A stream taken as sound decodes to exactly what JUCE's FLAC reader gives for it in one read.
    juce::FlacAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
    require (reader != nullptr && reader->lengthInSamples == samples.getNumSamples(), "JUCE's reader sees another length");
    juce::AudioBuffer<float> juceSamples (2, samples.getNumSamples());
    juceSamples.clear();
    reader->read (juceSamples.getArrayOfWritePointers(), vocal.numChannels, 0, juceSamples.getNumSamples());
    if (vocal.numChannels == 1)
        juceSamples.copyFrom (1, 0, juceSamples, 0, 0, juceSamples.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples.getNumSamples(); ++i)
        {
            const float expected = std::isfinite (juceSamples.getSample (ch, i)) ? juceSamples.getSample (ch, i) : 0.0f;
            require (std::memcmp (&expected, samples.getReadPointer (ch, i), sizeof (float)) == 0,
                     "a sample other than JUCE's reader gives");
        }

    if (vocal.numChannels == 1)
        require (std::memcmp (samples.getReadPointer (0), samples.getReadPointer (1),
                              sizeof (float) * (std::size_t) samples.getNumSamples())
                     == 0,
                 "one channel kept, two different channels made");
    return 0;
}
