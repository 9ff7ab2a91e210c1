#pragma once

#include "kernels/DspBasics.h"

#include <array>
#include <vector>

namespace pk::drop
{

/** Decay time (60 dB) in seconds that a reverb amount of 0..1 asks for: 7.5·a² + 0.25. */
float reverbDecaySeconds (float amount) noexcept;

/** How many samples a reverb of this amount needs to ring out: the decay time · 0.65 plus
    0.6 s, never more than 6 s, times the rate, cut to a whole number. Counted exactly from the
    float decay; 0 for a rate that is not positive. */
int reverbTailSamples (double sampleRate, float amount) noexcept;

/** Eight-line feedback delay network reverb with a pre-delay and four series allpass
    diffusers, mono in and stereo out. The comb gains follow the decay time given on every
    sample. `processGated` adds the smoothed, optionally gated wet signal to a stereo block. */
class StereoReverb
{
public:
    static constexpr int numCombs = 8;
    static constexpr int numAllpasses = 4;

    StereoReverb();

    /** Sizes every line for the rate (allocates) and resets. */
    void prepare (double sampleRate);

    /** Silences every line, clears the damping states and the gate, and makes the reverb idle. */
    void reset() noexcept;

    struct Output
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    /** One mono input sample in, one stereo wet sample out. `decaySeconds` must be positive;
        `damping` is 0..1; `preDelaySamples` of 0 or less means no pre-delay, otherwise at most
        the pre-delay line's size − 8. */
    Output tick (float x, float decaySeconds, float damping, int preDelaySamples) noexcept;

    /** `tick` over a run of samples (the same outputs, computed faster); the wet arrays may
        not overlap the input. */
    void tickBlock (const float* input, float* wetLeft, float* wetRight, int numSamples,
                    float decaySeconds, float damping, int preDelaySamples) noexcept;

    /** Adds the wet signal of the mid of (left, right) to both channels in place. The amount is
        smoothed over 12 ms. With `gateHoldSeconds` above 0 the wet signal is faded out over 60 ms
        once `inputActive` has been false for that long; with 0 the gate stays open. Returns
        without touching the block while the reverb is idle (after reset) and asked for amount 0. */
    void processGated (float* left,
                       float* right,
                       int numSamples,
                       float amount,
                       float decaySeconds,
                       float damping,
                       float preDelayMs,
                       float gateHoldSeconds,
                       bool inputActive) noexcept;

    /** Lengths of the comb lines in samples, in network order. */
    const std::array<int, numCombs>& combLengths() const noexcept { return combLength; }

    /** Lengths of the allpass lines in samples, in processing order. */
    const std::array<int, numAllpasses>& allpassLengths() const noexcept { return allpassLength; }

    /** True after reset until a call of `processGated` processes samples. */
    bool isIdle() const noexcept { return idle; }

private:
    /** A delay line of exactly `length` slots: the slot at `pos` holds the sample written one
        length ago, which is read before the new sample goes into the same slot. */
    struct Line
    {
        std::vector<float> slots;
        int pos = 0;

        void prepare (int length);
        void clear() noexcept;
        int length() const noexcept { return (int) slots.size(); }
    };

    /** The pre-delay: a power-of-two ring that is written every sample and read at any delay. */
    struct PreDelayRing
    {
        std::vector<float> buffer;
        int mask = 0;
        int writeIndex = 0;

        void prepare (int maxDelay, int margin);
        void clear() noexcept;
        int size() const noexcept { return mask + 1; }
    };

    void updateGains (float decaySeconds) noexcept;

    float sampleRate = 44100.0f;

    std::array<Line, numCombs> combs;
    std::array<int, numCombs> combLength {};
    std::array<float, numCombs> dampState {};
    std::array<float, numCombs> combGain {};
    float gainDecay = 0.0f; // the decay time combGain was computed for; NaN when none
    int chunkLimit = 8;     // the longest run whose comb taps were all written before it

    std::array<Line, numAllpasses> allpasses;
    std::array<int, numAllpasses> allpassLength {};

    PreDelayRing preDelay;

    OnePoleSmoother amountSmoother;
    OnePoleSmoother gateSmoother;
    int holdCounter = 0;
    bool idle = true;
};

} // namespace pk::drop
