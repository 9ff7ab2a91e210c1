#pragma once

#include "ui/timeline/TimelineGeometry.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace Plonkwerk::UI
{

/** The drop strip's picture of a vocal: at most 2048 min/max columns over all its channels, and
    the gain that brings the loudest column to full height (1 / max(0.05, peak)). */
struct VocalOverview
{
    std::vector<WaveColumn> columns;
    float gain = 1.0f;
};

/** The overview of a sample buffer; no columns and a gain of 20 for a buffer without samples. */
VocalOverview makeVocalOverview (const juce::AudioBuffer<float>& samples);

} // namespace Plonkwerk::UI
