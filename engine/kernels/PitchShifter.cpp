/*
 * Shifts pitch by reading a recent stretch of the input through two moving taps and blending the
 * result over the dry signal. Both channels share one grain phase and one on level, so they stay
 * aligned.
 */
#include "kernels/PitchShifter.h"

#include "kernels/GrainCrossfade.h"

#include <cmath>

namespace pk::drop
{

namespace
{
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
    // The delay shrinks by ratio − 1 samples per sample, so the taps read at the ratio's speed. At
    // 44100 Hz, +12 semitones gives 1/3087 per sample; −12 gives −0.5/3087, and the delay grows.
    const float step = (ratio - 1.0f) / window;

    for (int i = 0; i < numSamples; ++i)
    {
        const float on = onSmoother.step (onTarget);

        phase += step;
        phase = GrainPair::wrap (phase);
        const auto grains = GrainPair::at (phase);

        const float dryL = left[i];
        const float dryR = right[i];
        // Written even while the shift is off, so a fade-in finds recent audio in the lines.
        lineLeft.write (dryL);
        lineRight.write (dryR);

        if (on > 1.0e-4f)
        {
            // The delay jumps by a whole window where the phase wraps, but that tap's weight is
            // near 0 there.
            const float dA = (1.0f - grains.phaseA) * window;
            const float dB = (1.0f - grains.phaseB) * window;
            float wetL, wetR;
            grains.mix (lineLeft, lineRight, dA, dB, wetL, wetR);
            left[i] = dryL + on * (wetL - dryL);
            right[i] = dryR + on * (wetR - dryR);
        }
    }
}

} // namespace pk::drop
