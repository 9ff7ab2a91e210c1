#pragma once

#include "kernels/DspBasics.h"

#include <array>

namespace pk::drop
{

/** Ring modulation of both channels by one sine; the mix is smoothed over 8 ms. */
class RingModulator
{
public:
    RingModulator();

    void prepare (double sampleRate);

    /** Phase 0, smoothed mix 0. */
    void reset() noexcept;

    /** Returns at once, touching nothing, while `mix` is 0 or less and the smoothed mix is
        below 1e-4. */
    void process (float* left, float* right, int numSamples, float frequencyHz, float mix) noexcept;

    /** Oscillator phase in radians, 0..2π. */
    float getPhase() const noexcept { return phase; }

private:
    float sampleRate = 44100.0f;
    float phase = 0.0f;
    OnePoleSmoother mixSmoother;
};

/** Single-sideband frequency shifter: a polyphase IIR Hilbert pair (two chains of four
    second-order allpasses per channel) mixed with a quadrature oscillator. The mix is
    smoothed over 8 ms. */
class FrequencyShifter
{
public:
    static constexpr int numSections = 4;

    FrequencyShifter();

    void prepare (double sampleRate);

    /** Zeroes every allpass state, the delayed chain output, the phase and the smoothed mix. */
    void reset() noexcept;

    /** Returns at once, touching nothing, while `mix` is 0 or less and the smoothed mix is
        below 1e-4. */
    void process (float* left, float* right, int numSamples, float shiftHz, float mix) noexcept;

    float getPhase() const noexcept { return phase; }

private:
    // The four chains run side by side, one lane each: chain A and chain B of the left
    // channel, then of the right. Section s keeps x[n-1], x[n-2], y[n-1] and y[n-2] of every
    // lane; each computes y = c·(x + y[n−2]) − x[n−2].
    static constexpr int numLanes = 4;
    using LaneValues = std::array<float, numLanes>;
    struct Sections
    {
        std::array<LaneValues, numSections> x1 {}, x2 {}, y1 {}, y2 {};
    };

    float sampleRate = 44100.0f;
    float phase = 0.0f;
    Sections sections;
    std::array<float, 2> delayedA {}; // chain A's previous output, per channel
    OnePoleSmoother mixSmoother;
};

/** Feedback comb tuned to a pitch: the delay follows sr / frequency with 30 ms smoothing,
    and the tap is added to the full dry signal, scaled by the smoothed mix (8 ms). */
class MetalComb
{
public:
    MetalComb();

    /** Sizes each channel's line for 0.05 s and resets. */
    void prepare (double sampleRate);

    /** Silences the lines, smoothed mix 0, smoothed delay sr/300. */
    void reset() noexcept;

    /** The frequency is floored at 40 Hz and the delay at 2 samples. Returns at once,
        touching nothing, while `mix` is 0 or less and the smoothed mix is below 1e-4. */
    void process (float* left, float* right, int numSamples, float frequencyHz, float feedback, float mix) noexcept;

    /** The smoothed delay in samples. */
    float getDelaySamples() const noexcept { return delaySmoother.value; }

private:
    float sampleRate = 44100.0f;
    DelayLine lineLeft;
    DelayLine lineRight;
    OnePoleSmoother mixSmoother;
    OnePoleSmoother delaySmoother;
};

/** Bit and sample-rate reduction after a tanh drive; the mix is smoothed over 8 ms. */
class Crusher
{
public:
    Crusher();

    void prepare (double sampleRate);

    /** Accumulator 1 (the next sample is taken at once), held samples 0, smoothed mix 0. */
    void reset() noexcept;

    /** `bits` gives 2^max(bits − 1, 1) levels per polarity; a rate at or above the sample
        rate takes every sample. Returns at once, touching nothing, while `mix` is 0 or less
        and the smoothed mix is below 1e-4. */
    void process (float* left, float* right, int numSamples, float bits, float rateHz, float driveDb, float mix) noexcept;

    /** The sample-and-hold accumulator, 0..1. */
    float getAccumulator() const noexcept { return accumulator; }

private:
    float sampleRate = 44100.0f;
    float accumulator = 1.0f;
    float heldLeft = 0.0f;
    float heldRight = 0.0f;
    OnePoleSmoother mixSmoother;
};

} // namespace pk::drop
