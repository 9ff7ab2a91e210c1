#pragma once

// The crossfade of the two-grain delay-line shifters (the pitch shifter, hard-tune and the live
// reverse grains): two taps half a grain apart, each weighted by a sin² window of its place in
// its grain. The windows sum to 1, so a steady signal passes at its level whatever the phase.

#include "kernels/DspBasics.h"

#include <cmath>
#include <numbers>

namespace pk::drop
{

/** The two taps of a grain pair at one sample. */
struct GrainPair
{
    float phaseA = 0.0f;  // the first tap's place in its grain, 0 <= phase < 1
    float phaseB = 0.5f;  // half a grain on, wrapped into [0, 1)
    float weightA = 0.0f; // sin²(π · phaseA)
    float weightB = 1.0f; // sin²(π · phaseB) = 1 - weightA

    /** phase − floor(phase), the grain phase after a step, without the call where floor(phase)
        is −1, 0 or 1 (a step of less than one cycle from 0 .. 1): the same float, from the same
        subtraction. */
    static float wrap (float phase) noexcept
    {
        if (phase >= 0.0f && phase < 1.0f)
            return phase; // floor 0
        if (phase >= 1.0f && phase < 2.0f)
            return phase - 1.0f; // floor 1
        if (phase >= -1.0f && phase < 0.0f)
            return phase + 1.0f; // floor −1
        return phase - std::floor (phase);
    }

    /** The pair whose first tap is at `phase` (0 <= phase < 1). */
    static GrainPair at (float phase) noexcept
    {
        GrainPair g;
        g.phaseA = phase;
        g.phaseB = phase + 0.5f;
        if (g.phaseB >= 1.0f)
            g.phaseB -= 1.0f;
        const float sA = std::sin (std::numbers::pi_v<float> * g.phaseA);
        const float sB = std::sin (std::numbers::pi_v<float> * g.phaseB);
        g.weightA = sA * sA;
        g.weightB = sB * sB;
        return g;
    }

    /** The line read at the two taps' delays (in samples) and mixed by their weights. */
    float mix (const DelayLine& line, float delayA, float delayB) const noexcept
    {
        return line.readLinear (delayA) * weightA + line.readLinear (delayB) * weightB;
    }

    /** mix() of two lines written together (a stereo pair), each tap's place found once. */
    void mix (const DelayLine& left, const DelayLine& right, float delayA, float delayB, float& outLeft, float& outRight) const noexcept
    {
        float aLeft, aRight, bLeft, bRight;
        left.readLinearPair (right, delayA, aLeft, aRight);
        left.readLinearPair (right, delayB, bLeft, bRight);
        outLeft = aLeft * weightA + bLeft * weightB;
        outRight = aRight * weightA + bRight * weightB;
    }
};

} // namespace pk::drop
