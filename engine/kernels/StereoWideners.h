#pragma once

#include "kernels/DspBasics.h"
#include "kernels/Filters.h"

namespace pk::drop
{

/** Doubling by two short delays added to the dry signal, scaled by the smoothed amount
    (10 ms): 19 ± 1.6 ms on the left swept by a 0.31 Hz sine, 27 ± 2.1 ms on the right swept by
    a cosine 1.37 times as fast. */
class MicroDelayWidener
{
public:
    MicroDelayWidener();

    /** Sizes each channel's line for 0.06 s and resets. */
    void prepare (double sampleRate);

    /** Silences the lines, LFO phase 0, smoothed amount 0. */
    void reset() noexcept;

    /** Returns at once, touching nothing, while `amount` is 0 or less and the smoothed amount
        is below 1e-4. */
    void process (float* left, float* right, int numSamples, float amount) noexcept;

    /** LFO phase in radians, 0..2π. */
    float getPhase() const noexcept { return phase; }

private:
    float sampleRate = 44100.0f;
    float phase = 0.0f;
    float phaseRight = 0.0f; // 1.37 × the LFO phase, wrapped on its own
    DelayLine lineLeft;
    DelayLine lineRight;
    OnePoleSmoother amountSmoother;
};

/** Mid/side widener: the side is raised by the smoothed width (10 ms) and joined by the mid
    of 14 ms ago, high-passed at 350 Hz, which decorrelates the channels. */
class StereoWidener
{
public:
    StereoWidener();

    /** Sizes the mono line for 0.03 s, sets the 350 Hz high-pass and resets. */
    void prepare (double sampleRate);

    /** Silences the line and the filter, smoothed width 0. */
    void reset() noexcept;

    /** Returns at once, touching nothing, while `width` is 0 or less and the smoothed width is
        below 1e-4. */
    void process (float* left, float* right, int numSamples, float width) noexcept;

private:
    float sampleRate = 44100.0f;
    int delaySamples = 617;
    DelayLine midLine;
    StateVariableFilter sideFilter;
    OnePoleSmoother widthSmoother;
};

} // namespace pk::drop
