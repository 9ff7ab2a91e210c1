// Fuzzes the take decoder: FLAC bytes as a plug-in state or a project brings them, decoded as the
// take loader decodes them (decodeTakeFlac). They come back as a vocal or are refused as damaged;
// a vocal holds two channels of finite samples, at most 300 s at a rate up to 768 kHz, and is
// what its channel count says. Seeds: the takes the processor tests make.

#include "FuzzSupport.h"

#include "processor/files/TakeAudio.h"
#include "processor/files/VocalFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    if (vocal.numChannels == 1)
        require (std::memcmp (samples.getReadPointer (0), samples.getReadPointer (1),
                              sizeof (float) * (std::size_t) samples.getNumSamples())
                     == 0,
                 "one channel kept, two different channels made");
    return 0;
}
