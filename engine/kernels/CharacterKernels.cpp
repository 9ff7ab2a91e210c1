/*
 * Four stereo effects that rewrite the left and right buffers in place: multiplication by a sine,
 * a single-sideband shift, a tuned feedback delay, and a sample-and-hold with quantising. Each
 * constructor prepares for 44.1 kHz, so an object is set up before its owner gives the real rate;
 * prepare stores the rate and smoothing times, then resets. Once the smoothed mix has faded out,
 * process returns early with the state frozen rather than cleared, so raising the mix resumes from
 * the old phase, delay contents or held samples.
 */
#include "kernels/CharacterKernels.h"

#include "kernels/FloatLanes.h"
#include "kernels/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace pk::drop
{

namespace
{
// This is 80 dB below full mix. Until the smoothed mix falls under it, a mix of 0 still runs the
// loop, so the effect fades out instead of cutting off.
constexpr float mixFloor = 1.0e-4f;

// Takes off at most one turn per call, which is enough for increments from 0 to 2π, that is
// frequencies from 0 to the sample rate.
inline void wrapPhase (float& phase) noexcept
{
    if (phase > twoPi<float>)
        phase -= twoPi<float>;
}

// Niemitalo's Hilbert pair: chain A lags chain B by 90 degrees (after A's extra sample of delay)
// across most of the audio band.
constexpr std::array<float, FrequencyShifter::numSections> chainACoefficients { 0.4794009f, 0.8762185f, 0.97659755f, 0.9974992f };
constexpr std::array<float, FrequencyShifter::numSections> chainBCoefficients { 0.1617585f, 0.7330289f, 0.94534963f, 0.99059916f };
} // namespace

//==============================================================================
RingModulator::RingModulator()
{
    prepare (44100.0);
}

void RingModulator::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    mixSmoother.setTime (8.0f, newSampleRate);
    reset();
}

void RingModulator::reset() noexcept
{
    phase = 0.0f;
    mixSmoother.reset (0.0f);
}

void RingModulator::process (float* left, float* right, int numSamples, float frequencyHz, float mix) noexcept
{
    if (mix <= 0.0f && mixSmoother.value < mixFloor)
        return;

    // Radians per sample: 441 Hz at 44.1 kHz gives about 0.0628, one turn in 100 samples.
    const float increment = frequencyHz * twoPi<float> / sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixSmoother.step (mix);
        const float s = std::sin (phase);
        phase += increment;
        wrapPhase (phase);

        const float dryL = left[i];
        const float dryR = right[i];
        left[i] = dryL + m * (dryL * s - dryL);
        right[i] = dryR + m * (dryR * s - dryR);
    }
}

//==============================================================================
FrequencyShifter::FrequencyShifter()
{
    prepare (44100.0);
}

void FrequencyShifter::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    mixSmoother.setTime (8.0f, newSampleRate);
    reset();
}

void FrequencyShifter::reset() noexcept
{
    phase = 0.0f;
    sections = {};
    delayedA = {};
    mixSmoother.reset (0.0f);
}

void FrequencyShifter::process (float* left, float* right, int numSamples, float shiftHz, float mix) noexcept
{
    if (mix <= 0.0f && mixSmoother.value < mixFloor)
        return;

    const float increment = shiftHz * twoPi<float> / sampleRate;

    // Lanes: chain A left, chain B left, chain A right, chain B right.
    Float4 coefficient[numSections], x1[numSections], x2[numSections], y1[numSections], y2[numSections];
    // The state lives in local vectors during the block, so it must be stored back after the loop.
    for (int s = 0; s < numSections; ++s)
    {
        const auto i = static_cast<std::size_t> (s);
        coefficient[s] = Float4 { chainACoefficients[i], chainBCoefficients[i], chainACoefficients[i], chainBCoefficients[i] };
        x1[s] = loadFloat4 (sections.x1[i].data());
        x2[s] = loadFloat4 (sections.x2[i].data());
        y1[s] = loadFloat4 (sections.y1[i].data());
        y2[s] = loadFloat4 (sections.y2[i].data());
    }
    float delayedLeft = delayedA[0], delayedRight = delayedA[1];
    auto smoother = mixSmoother;
    float ph = phase;

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = smoother.step (mix);
        const float co = std::cos (ph);
        const float si = std::sin (ph);
        ph += increment;
        wrapPhase (ph);

        const float dryL = left[i];
        const float dryR = right[i];
        Float4 x { dryL, dryL, dryR, dryR };
        for (int s = 0; s < numSections; ++s)
        {
            // The output needs the values from two samples ago, so the histories shift only
            // afterwards, the older slot first. An impulse of 1 through c = 0.479 gives 0.479, 0,
            // then c² − 1 = −0.770.
            const Float4 y = coefficient[s] * (x + y2[s]) - x2[s];
            x2[s] = x1[s];
            x1[s] = x;
            y2[s] = y1[s];
            y1[s] = y;
            x = y;
        }

        // Uses chain A's output from the previous sample, so the delayed values are replaced only
        // after both channels are mixed. With B as cos(wt) and delayed A as sin(wt), the sum is
        // sin((w + p)t) for oscillator phase pt: a positive shift moves the sound up.
        const float wetL = x[1] * si + delayedLeft * co;
        const float wetR = x[3] * si + delayedRight * co;
        delayedLeft = x[0];
        delayedRight = x[2];
        left[i] = dryL + m * (wetL - dryL);
        right[i] = dryR + m * (wetR - dryR);
    }

    for (int s = 0; s < numSections; ++s)
    {
        const auto i = static_cast<std::size_t> (s);
        storeFloat4 (sections.x1[i].data(), x1[s]);
        storeFloat4 (sections.x2[i].data(), x2[s]);
        storeFloat4 (sections.y1[i].data(), y1[s]);
        storeFloat4 (sections.y2[i].data(), y2[s]);
    }
    delayedA = { delayedLeft, delayedRight };
    mixSmoother = smoother;
    phase = ph;
}

//==============================================================================
MetalComb::MetalComb()
{
    prepare (44100.0);
}

void MetalComb::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    // 2205 samples at 44.1 kHz, twice the longest delay process asks for (1102.5 samples at the 40
    // Hz floor).
    const int maxDelay = (int) (0.05 * newSampleRate);
    lineLeft.prepare (maxDelay);
    lineRight.prepare (maxDelay);
    mixSmoother.setTime (8.0f, newSampleRate);
    delaySmoother.setTime (30.0f, newSampleRate);
    reset();
}

void MetalComb::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    mixSmoother.reset (0.0f);
    // Needs the current sampleRate, so prepare sets that first. After a reset the delay glides
    // from here (147 samples at 44.1 kHz) to the requested pitch.
    delaySmoother.reset (sampleRate / 300.0f);
}

void MetalComb::process (float* left, float* right, int numSamples, float frequencyHz, float feedback, float mix) noexcept
{
    if (mix <= 0.0f && mixSmoother.value < mixFloor)
        return;

    const float targetDelay = std::max (sampleRate / std::max (40.0f, frequencyHz), 2.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        const float d = delaySmoother.step (targetDelay);
        const float m = mixSmoother.step (mix);

        // Reading d − 1 before the write puts the tap d samples before the current sample.
        const float tapL = lineLeft.readLinear (d - 1.0f);
        const float tapR = lineRight.readLinear (d - 1.0f);

        const float dryL = left[i];
        const float dryR = right[i];
        // The feedback path ignores the mix, so the resonance builds at full strength even during
        // a fade. With a steady delay of 100 samples and feedback 0.5, an impulse returns after
        // 100, 200 and 300 samples at 1, 0.5 and 0.25.
        lineLeft.write (sanitiseSample (tapL * feedback + dryL));
        lineRight.write (sanitiseSample (tapR * feedback + dryR));
        left[i] = dryL + tapL * m;
        right[i] = dryR + tapR * m;
    }
}

//==============================================================================
Crusher::Crusher()
{
    prepare (44100.0);
}

void Crusher::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    mixSmoother.setTime (8.0f, newSampleRate);
    reset();
}

void Crusher::reset() noexcept
{
    accumulator = 1.0f;
    heldLeft = 0.0f;
    heldRight = 0.0f;
    mixSmoother.reset (0.0f);
}

void Crusher::process (float* left, float* right, int numSamples, float bits, float rateHz, float driveDb, float mix) noexcept
{
    if (mix <= 0.0f && mixSmoother.value < mixFloor)
        return;

    const float levels = std::exp2 (std::max (bits - 1.0f, 1.0f));
    const float drive = dbToGain (driveDb);
    // Dividing by the root of the drive offsets only part of its gain: a drive gain of 4 doubles
    // quiet input and limits peaks to 0.5.
    const float norm = std::sqrt (drive);
    const float step = std::min (rateHz / sampleRate, 1.0f);

    // With 8 bits (128 levels) and a drive gain of 1, 0.5 becomes 0.462, then 59.15 steps, and
    // comes out as 59/128.
    const auto quantise = [&] (float x) noexcept {
        return roundHalfAway (std::tanh (drive * x) / norm * levels) / levels;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixSmoother.step (mix);
        const float dryL = left[i];
        const float dryR = right[i];

        accumulator += step;
        // As step is capped at 1, one subtraction is enough, and the remainder keeps the average
        // rate exact. A step of 0.25 after a reset captures samples 0, 3, 7 and 11.
        if (accumulator >= 1.0f)
        {
            accumulator -= 1.0f;
            heldLeft = quantise (dryL);
            heldRight = quantise (dryR);
        }

        left[i] = dryL + m * (heldLeft - dryL);
        right[i] = dryR + m * (heldRight - dryR);
    }
}

} // namespace pk::drop
