/*
 * Blends a high-pass version of each channel over its dry signal, with a smoothed mix that both
 * channels share and that carries over between blocks.
 */
#include "kernels/ResonantFilter.h"

namespace pk::drop
{

ResonantFilter::ResonantFilter()
{
    prepare (44100.0);
}

void ResonantFilter::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    filterLeft.init (newSampleRate);
    filterRight.init (newSampleRate);
    mixSmoother.setTime (10.0f, newSampleRate);
    reset();
}

void ResonantFilter::reset() noexcept
{
    filterLeft.reset();
    filterRight.reset();
    mixSmoother.reset (0.0f);
}

void ResonantFilter::process (float* left, float* right, int numSamples, float cutoffHz, float q, float mix) noexcept
{
    // A zero mix alone is not enough to skip: the smoothed level must fade out first, or the
    // change would be abrupt.
    if (mix <= 0.0f && mixSmoother.value < 1.0e-4f)
        return;

    // Changes coefficients only, so the integrator states run on across blocks.
    filterLeft.setup (cutoffHz, q);
    filterRight.setup (cutoffHz, q);

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixSmoother.step (mix);
        const float dryL = left[i];
        const float dryR = right[i];
        left[i] = dryL + m * (filterLeft.tickHigh (dryL) - dryL);
        right[i] = dryR + m * (filterRight.tickHigh (dryR) - dryR);
    }
}

} // namespace pk::drop
