/*
 * Reduces a sample buffer to waveform columns and derives one gain from their largest absolute
 * value.
 */
#include "ui/strip/VocalOverview.h"

#include <algorithm>
#include <cmath>

namespace Plonkwerk::UI
{

VocalOverview makeVocalOverview (const juce::AudioBuffer<float>& samples)
{
    VocalOverview overview;
    overview.columns = waveformColumns (samples.getArrayOfReadPointers(), samples.getNumChannels(), samples.getNumSamples());

    float peak = 0.0f;
    for (const auto& column : overview.columns)
        peak = std::max ({ peak, std::abs (column.min), std::abs (column.max) });

    // The floor caps the gain at 20, so a peak of 0.01 scales only to 0.2.
    overview.gain = 1.0f / std::max (0.05f, peak);
    return overview;
}

} // namespace Plonkwerk::UI
