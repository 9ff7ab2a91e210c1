#include "kernels/StereoReverb.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace pk::drop
{

namespace
{
    // Comb and allpass delay times in seconds; mutually prime-ish so the echoes do not pile up.
    constexpr std::array<double, StereoReverb::numCombs> combSeconds { 0.0297, 0.0371, 0.0411, 0.0437,
                                                                       0.053,  0.0593, 0.067,  0.0731 };
    constexpr std::array<double, StereoReverb::numAllpasses> allpassSeconds { 0.00477, 0.00359, 0.0127, 0.0093 };

    constexpr int lineMargin = 10;
    constexpr int preDelayMargin = 8;
    constexpr int minCombLength = 8;
    constexpr int minAllpassLength = 4;
    constexpr float allpassGain = 0.6f;
    constexpr float lnOneThousandth = -6.9077554f;
    constexpr float outputGain = 0.35f;

    // A sample count truncated to int; a non-finite or negative count gives 0 and a huge one
    // saturates instead of overflowing.
    template <typename T>
    int truncToInt (T samples) noexcept
    {
        if (! (samples > T (0)))
            return 0;
        return samples >= T (INT_MAX) ? INT_MAX : int (samples);
    }

    int truncSamples (double seconds, double sampleRate) noexcept
    {
        return truncToInt (seconds * sampleRate);
    }

} // namespace

float reverbDecaySeconds (float amount) noexcept
{
    const float a = clampUnit (amount);
    return 7.5f * a * a + 0.25f;
}

int reverbTailSamples (double sampleRate, float amount) noexcept
{
    const float seconds = std::min (6.0f, reverbDecaySeconds (amount) * 0.65f + 0.6f);
    // Single precision throughout: a float rate keeps 0.5 at 48 kHz on exactly 95100 samples.
    return truncToInt (seconds * float (sampleRate));
}

StereoReverb::StereoReverb()
{
    prepare (44100.0);
}

void StereoReverb::prepare (double newSampleRate)
{
    sampleRate = float (newSampleRate);

    for (int k = 0; k < numCombs; ++k)
    {
        combLength[(size_t) k] = std::max (minCombLength, truncSamples (combSeconds[(size_t) k], newSampleRate));
        combs[(size_t) k].prepare (combLength[(size_t) k], lineMargin);
    }

    for (int k = 0; k < numAllpasses; ++k)
    {
        allpassLength[(size_t) k] = std::max (minAllpassLength, truncSamples (allpassSeconds[(size_t) k], newSampleRate));
        allpasses[(size_t) k].prepare (allpassLength[(size_t) k], lineMargin);
    }

    preDelay.prepare (truncSamples (0.2, newSampleRate), preDelayMargin);
    gainDecay = std::numeric_limits<float>::quiet_NaN(); // the lengths changed: recompute the gains

    amountSmoother.setTime (12.0f, newSampleRate);
    gateSmoother.setTime (60.0f, newSampleRate);

    reset();
}

void StereoReverb::reset() noexcept
{
    for (auto& line : combs)
        line.clear();
    for (auto& line : allpasses)
        line.clear();
    preDelay.clear();
    dampState.fill (0.0f);

    amountSmoother.reset (0.0f);
    gateSmoother.reset (1.0f);
    holdCounter = 0;
    idle = true;
}

void StereoReverb::updateGains (float decaySeconds) noexcept
{
    // The gains follow the decay argument of every sample; they are only recomputed when it
    // changes, which gives the same values as computing them each time.
    if (decaySeconds == gainDecay)
        return;
    const float perSample = lnOneThousandth / (decaySeconds * sampleRate);
    for (int k = 0; k < numCombs; ++k)
        combGain[(size_t) k] = std::exp (float (combLength[(size_t) k]) * perSample);
    gainDecay = decaySeconds;
}

StereoReverb::Output StereoReverb::tick (float x, float decaySeconds, float damping, int preDelaySamples) noexcept
{
    Output out;
    tickBlock (&x, &out.left, &out.right, 1, decaySeconds, damping, preDelaySamples);
    return out;
}

void StereoReverb::tickBlock (const float* input, float* wetLeft, float* wetRight, int numSamples,
                              float decaySeconds, float damping, int preDelaySamples) noexcept
{
    // Per sample: pre-delay, four Schroeder allpasses in series (each tap is the sample written
    // one line length ago), then the comb network. The pre-delay and the allpasses do not depend
    // on the network, so they run over a short chunk at a time before the combs do.
    constexpr int chunk = 64;
    std::array<float, chunk> x;
    updateGains (decaySeconds);
    const float dampCoefficient = 1.0f - 0.85f * damping;

    for (int offset = 0; offset < numSamples; offset += chunk)
    {
        const int n = std::min (chunk, numSamples - offset);

        for (int i = 0; i < n; ++i)
        {
            // The allpasses feed back without sanitising, so one non-finite input would stay in
            // them for good and silence the reverb until a reset: such a sample enters as 0.
            const float in = std::isfinite (input[offset + i]) ? input[offset + i] : 0.0f;
            preDelay.write (in);
            x[(size_t) i] = preDelaySamples > 0 ? preDelay.read (preDelaySamples) : in;
        }

        for (int k = 0; k < numAllpasses; ++k)
        {
            auto& line = allpasses[(size_t) k];
            const int back = allpassLength[(size_t) k] - 1;
            for (int i = 0; i < n; ++i)
            {
                const float d = line.read (back);
                const float v = x[(size_t) i] + allpassGain * d;
                line.write (v);
                x[(size_t) i] = d - allpassGain * v;
            }
        }

        for (int i = 0; i < n; ++i)
        {
            const float u = x[(size_t) i] * 0.5f;

            std::array<float, numCombs> t;
            float sum = 0.0f;
            for (int k = 0; k < numCombs; ++k)
            {
                t[(size_t) k] = combs[(size_t) k].read (combLength[(size_t) k] - 1);
                sum += t[(size_t) k];
            }
            // Householder feedback matrix for eight lines: each line gets its tap minus 2/8 of the sum.
            const float mean = sum * 0.25f;

            for (int k = 0; k < numCombs; ++k)
            {
                const float target = combGain[(size_t) k] * (t[(size_t) k] - mean);
                dampState[(size_t) k] += (target - dampState[(size_t) k]) * dampCoefficient;
                combs[(size_t) k].write (sanitiseSample (u + dampState[(size_t) k]));
            }

            wetLeft[offset + i] = outputGain * (t[0] - t[1] + t[2] + t[3] - t[4] + t[5] - t[6] + t[7]);
            wetRight[offset + i] = outputGain * (t[0] + t[1] - t[2] + t[3] + t[4] - t[5] - t[6] - t[7]);
        }
    }
}

void StereoReverb::processGated (float* left,
                                 float* right,
                                 int numSamples,
                                 float amount,
                                 float decaySeconds,
                                 float damping,
                                 float preDelayMs,
                                 float gateHoldSeconds,
                                 bool inputActive) noexcept
{
    // A NaN amount would stick in the smoother for good; it counts as no reverb.
    if (! std::isfinite (amount))
        amount = 0.0f;

    if (amount <= 0.0f && amountSmoother.value < 1.0e-4f && idle)
        return;
    idle = false;

    const float decay = std::isfinite (decaySeconds) ? std::max (decaySeconds, 0.05f) : 0.05f;
    damping = clampUnit (damping);
    const int preDelaySamples = std::min (truncToInt (preDelayMs * 0.001f * sampleRate),
                                          preDelay.size() - preDelayMargin);
    const bool gateAlwaysOpen = ! (gateHoldSeconds > 0.0f);
    if (inputActive)
        holdCounter = truncToInt (sampleRate * gateHoldSeconds);

    constexpr int chunk = 128;
    std::array<float, chunk> mid, wetLeft, wetRight;
    for (int offset = 0; offset < numSamples; offset += chunk)
    {
        const int n = std::min (chunk, numSamples - offset);
        float* l = left + offset;
        float* r = right + offset;

        for (int i = 0; i < n; ++i)
            mid[(size_t) i] = (l[i] + r[i]) * 0.5f;
        tickBlock (mid.data(), wetLeft.data(), wetRight.data(), n, decay, damping, preDelaySamples);

        for (int i = 0; i < n; ++i)
        {
            const float a = amountSmoother.step (amount);
            const float gateTarget = (gateAlwaysOpen || inputActive || holdCounter > 0) ? 1.0f : 0.0f;
            const float gate = gateSmoother.step (gateTarget);
            if (holdCounter > 0 && ! inputActive)
                --holdCounter;

            l[i] += a * wetLeft[(size_t) i] * gate;
            r[i] += a * wetRight[(size_t) i] * gate;
        }
    }
}

} // namespace pk::drop
