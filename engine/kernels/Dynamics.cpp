#include "kernels/Dynamics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pk::drop
{

namespace
{
/** exp(-1 / (ms·0.001·sr)), the per-sample pole of an envelope follower. A time of 0 ms or
    less (or NaN) gives 0, an instant follower; a negative time would otherwise give a pole
    above 1 and an envelope that runs away. */
float envelopePole (float ms, float sampleRate) noexcept
{
    if (! (ms > 0.0f))
        return 0.0f;
    return std::exp (-1.0f / (ms * 0.001f * sampleRate));
}
} // namespace

void Compressor::prepare (double newSampleRate) noexcept
{
    sampleRate = static_cast<float> (newSampleRate);
    reset();
}

float Compressor::staticReductionDb (float level, float slope) noexcept
{
    if (level > 3.0f)
        return level * slope;
    if (level > -3.0f)
    {
        const float over = level + 3.0f;
        return over * over * slope / 12.0f;
    }
    return 0.0f;
}

void Compressor::process (float* left, float* right, int numSamples,
                          float thresholdDb, float ratio, float attackMs, float releaseMs, float makeupDb) noexcept
{
    if (! (ratio > 1.001f))
        return;

    const float attack = envelopePole (attackMs, sampleRate);
    const float release = envelopePole (releaseMs, sampleRate);
    const float makeup = dbToGain (makeupDb);
    const float slope = 1.0f - 1.0f / ratio;

    // Below the knee (level −3 dB and less) the static reduction is 0: a peak safely under the
    // knee's start (by 0.09 dB, far more than the rounding of the level) skips the logarithm.
    // Only for thresholds where the level floor of −140 dB stays under the knee as well.
    const float quietPeak = thresholdDb > -120.0f && thresholdDb < 120.0f ? std::pow (10.0f, (thresholdDb - 3.0f) / 20.0f) * 0.99f : 0.0f;

    float env = envelope;
    for (int i = 0; i < numSamples; ++i)
    {
        const float peak = std::max (std::abs (left[i]), std::abs (right[i]));
        const float r = peak < quietPeak ? 0.0f : staticReductionDb (gainToDb (peak) - thresholdDb, slope);
        const float coefficient = r > env ? attack : release;
        env = r + (env - r) * coefficient;

        const float gain = dbToGain (-env) * makeup;
        left[i] *= gain;
        right[i] *= gain;
    }
    envelope = env;
}

void DeEsser::prepare (double newSampleRate) noexcept
{
    sampleRate = static_cast<float> (newSampleRate);
    const float fc = std::min (0.45f * sampleRate, 5000.0f);
    const float g = std::tan (std::numbers::pi_v<float> * fc / sampleRate);
    for (auto& f : highPass)
    {
        f.init (newSampleRate);
        f.setCoefficients (g, StateVariableFilter::butterworthK);
    }
    envelope = 0.0f;
}

void DeEsser::reset() noexcept
{
    for (auto& f : highPass)
        f.reset();
    envelope = 0.0f;
}

void DeEsser::process (float* left, float* right, int numSamples, float amount) noexcept
{
    if (! (amount > 0.0f))
        return;

    const float attack = std::exp (-1.0f / (0.001f * sampleRate));
    const float release = std::exp (-1.0f / (0.06f * sampleRate));
    const float threshold = std::pow (10.0f, -1.5f);
    const float exponent = 0.75f * amount;

    // Local copies keep the filter states in registers; the sample arrays might alias members.
    StateVariableFilter filterL = highPass[0], filterR = highPass[1];
    float env = envelope;
    for (int i = 0; i < numSamples; ++i)
    {
        const float hL = filterL.tickHigh (left[i]);
        const float hR = filterR.tickHigh (right[i]);
        const float e = std::max (std::abs (hL), std::abs (hR));
        env = e + (env - e) * (env < e ? attack : release);

        const float F = env > threshold ? std::pow (threshold / env, exponent) : 1.0f;
        left[i] += (F - 1.0f) * hL;
        right[i] += (F - 1.0f) * hR;
    }
    highPass[0] = filterL;
    highPass[1] = filterR;
    envelope = env;
}

} // namespace pk::drop
