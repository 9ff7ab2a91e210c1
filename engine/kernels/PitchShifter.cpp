#include "kernels/PitchShifter.h"

#include <cmath>

namespace pk::drop
{

namespace
{
constexpr float pi = 3.14159265f;
constexpr float windowSeconds = 0.07f;
constexpr int lineMargin = 24; // slots beyond the window length
} // namespace

PitchShifter::PitchShifter()
{
    prepare (44100.0);
}

void PitchShifter::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    window = windowSeconds * sampleRate;
    lineLeft.prepare ((int) window, lineMargin);
    lineRight.prepare ((int) window, lineMargin);
    onSmoother.setTime (25.0f, newSampleRate);
    reset();
}

void PitchShifter::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    phase = 0.0f;
    onSmoother.reset (0.0f);
}

void PitchShifter::process (float* left, float* right, int numSamples, float semitones) noexcept
{
    const float ratio = std::exp2 (semitones / 12.0f);
    const float onTarget = std::abs (semitones) > activeThresholdSemitones ? 1.0f : 0.0f;
    const float step = (ratio - 1.0f) / window;

    for (int i = 0; i < numSamples; ++i)
    {
        const float on = onSmoother.step (onTarget);

        phase += step;
        phase -= std::floor (phase);
        float p2 = phase + 0.5f;
        if (p2 >= 1.0f)
            p2 -= 1.0f;

        const float sA = std::sin (pi * phase);
        const float sB = std::sin (pi * p2);
        const float wA = sA * sA;
        const float wB = sB * sB;

        const float dryL = left[i];
        const float dryR = right[i];
        lineLeft.write (dryL);
        lineRight.write (dryR);

        if (on > 1.0e-4f)
        {
            const float dA = (1.0f - phase) * window;
            const float dB = (1.0f - p2) * window;
            const float wetL = lineLeft.readLinear (dA) * wA + lineLeft.readLinear (dB) * wB;
            const float wetR = lineRight.readLinear (dA) * wA + lineRight.readLinear (dB) * wB;
            left[i] = dryL + on * (wetL - dryL);
            right[i] = dryR + on * (wetR - dryR);
        }
    }
}

} // namespace pk::drop
