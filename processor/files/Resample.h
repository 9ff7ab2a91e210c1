#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace Plonkwerk
{

/** Converts a buffer from one sample rate to another with JUCE's windowed-sinc interpolator. The
    output has the input's channels and ceil(samples × target / source) samples; output sample k
    lies at input time k × source / target (the interpolator's own delay is taken out). Rates
    less than 0.01 Hz apart, or an input without samples, give a copy. The work goes in chunks of
    65536 output samples; when `cancel` is set before a chunk, the result is an empty buffer (no
    channels, no samples). A long buffer is converted in up to four pieces side by side (the
    calling thread and helper threads), each started in the exact state that one conversion from
    the start would have there, so the samples do not depend on how the work was split. */
juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& input, double sourceRate, double targetRate,
                                         const std::atomic<bool>* cancel);

} // namespace Plonkwerk
