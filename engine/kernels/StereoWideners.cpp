/*
 * Widens a stereo block in place with two independent processors. One adds a slowly swept short
 * delay of each channel to that channel; the other scales the left/right difference and mixes in a
 * delayed, filtered copy of the mono sum with opposite signs. Both keep their delay lines and
 * smoothed control value between calls, so consecutive blocks join up, and both need `prepare`
 * again when the sample rate changes.
 */
#include "kernels/StereoWideners.h"

#include "kernels/MathConstants.h"

#include <cmath>

namespace pk::drop
{

namespace
{
constexpr float mixFloor = 1.0e-4f;
constexpr float lfoRadiansPerSecond = 1.9477875f; // 0.31 Hz
constexpr float rightLfoRatio = 1.37f;
} // namespace

//==============================================================================
MicroDelayWidener::MicroDelayWidener()
{
    prepare (44100.0);
}

void MicroDelayWidener::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    // The longest read is 27 + 2.1 = 29.1 ms, so 60 ms leaves room for the whole sweep.
    const int maxDelay = (int) (0.06 * newSampleRate);
    lineLeft.prepare (maxDelay);
    lineRight.prepare (maxDelay);
    amountSmoother.setTime (10.0f, newSampleRate);
    reset();
}

void MicroDelayWidener::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    phase = 0.0f;
    phaseRight = 0.0f;
    amountSmoother.reset (0.0f);
}

void MicroDelayWidener::process (float* left, float* right, int numSamples, float amount) noexcept
{
    // Testing the smoothed value as well lets an amount turned to 0 fade out before processing
    // stops.
    if (amount <= 0.0f && amountSmoother.value < mixFloor)
        return;

    const float increment = lfoRadiansPerSecond / sampleRate;
    const float incrementRight = rightLfoRatio * increment;

    for (int i = 0; i < numSamples; ++i)
    {
        const float a = amountSmoother.step (amount);
        phase += increment;
        if (phase > twoPi<float>)
            phase -= twoPi<float>;
        // The right sweep has its own wrapped phase: cos(1.37·phase) of the wrapped left phase
        // would jump at every wrap (1.37·2π is not a whole turn), moving the right delay by
        // about 3.5 ms at once and reading the same stretch of input twice.
        phaseRight += incrementRight;
        if (phaseRight > twoPi<float>)
            phaseRight -= twoPi<float>;

        // At 44.1 kHz this sweeps between about 767 and 908 samples, hence the interpolated read.
        const float delayL = (0.019f + 0.0016f * std::sin (phase)) * sampleRate;
        const float delayR = (0.027f + 0.0021f * std::cos (phaseRight)) * sampleRate;

        // The dry samples go in before the outputs are overwritten, so each delay gives a single
        // repeat with no feedback.
        lineLeft.write (left[i]);
        lineRight.write (right[i]);
        left[i] += a * lineLeft.readLinear (delayL);
        right[i] += a * lineRight.readLinear (delayR);
    }
}

//==============================================================================
StereoWidener::StereoWidener()
{
    prepare (44100.0);
}

void StereoWidener::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    delaySamples = (int) (0.014 * newSampleRate);
    midLine.prepare ((int) (0.03 * newSampleRate));
    sideFilter.init (newSampleRate);
    sideFilter.setup (350.0f, 0.707f);
    widthSmoother.setTime (10.0f, newSampleRate);
    reset();
}

void StereoWidener::reset() noexcept
{
    midLine.clear();
    sideFilter.reset();
    widthSmoother.reset (0.0f);
}

void StereoWidener::process (float* left, float* right, int numSamples, float width) noexcept
{
    if (width <= 0.0f && widthSmoother.value < mixFloor)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const float w = widthSmoother.step (width);
        const float l = left[i];
        const float r = right[i];
        const float mid = (l + r) * 0.5f;
        midLine.write (mid);
        const float h = sideFilter.tickHigh (midLine.read (delaySamples));
        const float side = (l - r) * 0.5f * (1.0f + w);
        const float extra = 0.7f * w * h;
        // Left plus right is always 2 · mid, so the width never alters the mono sum. With l = 1, r
        // = 0, w = 1 and h = 0 the outputs are 1.5 and −0.5, still summing to 1.
        left[i] = mid + side + extra;
        right[i] = mid - side - extra;
    }
}

} // namespace pk::drop
