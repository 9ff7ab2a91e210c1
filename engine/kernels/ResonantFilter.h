#pragma once

#include "kernels/DspBasics.h"
#include "kernels/Filters.h"

namespace pk::drop
{

/** Resonant high-pass faded in by a smoothed mix (10 ms): the climbing filter of a riser.
    Cutoff and Q are set on every call; the wet signal is the filter's high-pass output. */
class ResonantFilter
{
public:
    ResonantFilter();

    /** Initialises both channel filters at the rate, sets the mix smoothing and resets. */
    void prepare (double sampleRate);

    /** Zeroes the filter states and the smoothed mix. */
    void reset() noexcept;

    /** Returns at once, touching nothing, while `mix` is 0 or less and the smoothed mix is
        below 1e-4. */
    void process (float* left, float* right, int numSamples, float cutoffHz, float q, float mix) noexcept;

private:
    float sampleRate = 44100.0f;
    StateVariableFilter filterLeft;
    StateVariableFilter filterRight;
    OnePoleSmoother mixSmoother;
};

} // namespace pk::drop
