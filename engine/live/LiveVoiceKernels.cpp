/*
 * Three stereo effects for a live voice share one pattern: each input sample goes into a pair of
 * delay lines, and the output is read back at a changing delay. The tape kernel lets that delay
 * grow, the stutter jumps back by a slice, and the grain kernel sweeps two delays so that sound
 * runs backwards. Output overwrites the input buffers, so a sample must enter the lines before it
 * is replaced. `prepare` sizes the lines and resets the state, so it has to come before `process`.
 * The bypass branches keep filling the lines but leave the counters where they are.
 */
#include "live/LiveVoiceKernels.h"

#include "kernels/GrainCrossfade.h"

#include <algorithm>
#include <cmath>

namespace pk::drop
{

//==============================================================================
void TapeStopKernel::prepare (double sr)
{
    sampleRate = sr;
    // The lag stops growing at about 6.5 s while the lines are sized for 7 s. The spare room also
    // covers the older read point, which slides on for 10 ms during a recovery fade.
    maxLag = 6.5 * sr;
    const int lineSamples = (int) (7.0 * sr);
    lineLeft.prepare (lineSamples);
    lineRight.prepare (lineSamples);
    reset();
}

void TapeStopKernel::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    lag = 0.0;
    brakeCounter = 0.0;
    braking = false;
    released = false;
    releaseCounter = 0.0;
    recoveryLag = 0.0;
    recoveryCount = 0;
    speed = 1.0f;
    outLeft = outRight = 0.0f;
}

void TapeStopKernel::restart() noexcept
{
    // Up to a lag of 1, `process` reads at a delay of 1 anyway, so there is no jump to hide.
    if (lag > 1.0)
    {
        // Crossfade from the old, lagging read point to the live one.
        recoveryLag = lag;
        lag = 0.0;
        recoveryCount = std::max (8, (int) (0.01 * sampleRate));
    }
    braking = true;
    brakeCounter = 0.0;
}

void TapeStopKernel::process (float* left, float* right, int n, float endSpeed, float brakeSeconds,
                              bool inputEnded) noexcept
{
    if (endSpeed >= 0.999f && lag <= 1.0 && recoveryCount == 0)
    {
        for (int i = 0; i < n; ++i)
        {
            lineLeft.write (left[i]);
            lineRight.write (right[i]);
        }
        return;
    }

    if (! inputEnded)
    {
        released = false;
    }
    else if (! released)
    {
        released = true;
        // The counter has a 0.3 s head start, so the snap comes once the read point is at most 0.3
        // s behind the moment the end was reported. At 48 kHz and half speed, a lag of 48000 faces
        // a counter of 14400; the gap of 33600 closes by 0.5 per sample, in 67200 samples.
        releaseCounter = 0.3 * sampleRate;
    }

    const double brakeLength = std::max (1.0, (double) brakeSeconds * sampleRate);
    const int fadeLength = std::max (8, (int) (0.01 * sampleRate));
    const float speedDrop = 1.0f - endSpeed;

    for (int i = 0; i < n; ++i)
    {
        if (braking)
        {
            // The speed falls in a straight line and then holds: with `endSpeed` 0.2, halfway
            // through the brake it is 1 - 0.5 * 0.8 = 0.6.
            speed = 1.0f - (float) std::min (brakeCounter / brakeLength, 1.0) * speedDrop;
            brakeCounter += 1.0;
        }
        else
        {
            speed = 1.0f;
        }
        // Speed 1 makes the step zero, so the lag holds here. After a brake to a full stop the lag
        // grows as fast as `releaseCounter`, and only this hold lets the counter catch up.
        if (lag >= maxLag)
            speed = 1.0f;

        lineLeft.write (left[i]);
        lineRight.write (right[i]);

        const double r = std::max (lag, 1.0);
        float yl = lineLeft.readCubic (r);
        float yr = lineRight.readCubic (r);
        if (recoveryCount > 0)
        {
            const double rr = std::max (recoveryLag, 1.0);
            // `restart` computes its count with the same formula as `fadeLength`, so the old read
            // point starts at weight 1; the two must stay equal.
            const float c = (float) recoveryCount / (float) fadeLength;
            yl = c * lineLeft.readCubic (rr) + (1.0f - c) * yl;
            yr = c * lineRight.readCubic (rr) + (1.0f - c) * yr;
        }

        // The slower the tape, the duller the sound.
        const float a = std::min (0.25f + 0.75f * speed * speed, 1.0f);
        // At speed 1 the coefficient is 1 and the filter passes its input unchanged; at 0.5 it is
        // 0.4375, at 0 it is 0.25.
        outLeft += a * (yl - outLeft);
        outRight += a * (yr - outRight);
        left[i] = outLeft;
        right[i] = outRight;

        const double step = 1.0 - (double) speed;
        if (recoveryCount > 0)
        {
            --recoveryCount;
            // The old read point moves at the same tape speed as the new one, so its lag grows by
            // the same step.
            recoveryLag += step;
        }
        lag += step;

        if (released)
            releaseCounter += 1.0;
        if ((released && lag <= releaseCounter) || endSpeed >= 0.999f)
        {
            lag = 0.0;
            speed = 1.0f;
            braking = false;
            released = false;
        }
    }
}

//==============================================================================
void StutterKernel::prepare (double sr)
{
    sampleRate = sr;
    fadeLength = std::max (8, (int) (0.003 * sr));
    // A repeat reads back by less than `count` plus `sliceLength`, each limited to 1.5 s, so 3.2 s
    // is enough.
    const int lineSamples = (int) (3.2 * sr);
    lineLeft.prepare (lineSamples);
    lineRight.prepare (lineSamples);
    reset();
}

void StutterKernel::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    restart();
}

void StutterKernel::restart() noexcept
{
    // The fixed seed gives the same series of draws after every restart.
    noise.seed (0x51a9c0deu);
    count = 0;
    slicesPassed = 0;
    sliceLength = 0;
    repeatCounter = 0;
    currentMode = pass;
    nextMode = pass;
}

int StutterKernel::sliceLengthFor (float tempoBpm, float sliceBeats) const noexcept
{
    const double bpm = (std::isfinite (tempoBpm) && tempoBpm > 0.0f) ? (double) tempoBpm : 120.0;
    const double longest = std::trunc (1.5 * sampleRate);
    const double shortest = 4.0 * fadeLength;

    // Clamped while still floating point, so that no out-of-range value is converted.
    double samples = std::trunc ((double) sliceBeats * 60.0 / bpm * sampleRate);
    // The negated tests also catch NaN, which ends up as the longest slice. At 48 kHz, half a beat
    // at 120 BPM gives 12000 samples, between the limits of 576 and 72000.
    if (! (samples < longest))
        samples = longest;
    if (! (samples > shortest))
        samples = shortest;
    return (int) samples;
}

void StutterKernel::process (float* left, float* right, int n, float amount, float tempoBpm,
                             float sliceBeats) noexcept
{
    if (! (amount > 0.0f))
    {
        for (int i = 0; i < n; ++i)
        {
            lineLeft.write (left[i]);
            lineRight.write (right[i]);
        }
        return;
    }

    const int F = sliceLengthFor (tempoBpm, sliceBeats);
    const float fade = (float) fadeLength;

    for (int i = 0; i < n; ++i)
    {
        lineLeft.write (left[i]);
        lineRight.write (right[i]);

        if (count >= F)
        {
            // The mode drawn at one slice start plays in the slice after it, so that a repeat
            // always has a whole previous slice behind it.
            currentMode = nextMode;
            ++slicesPassed;
            count = 0;
            repeatCounter = 0;
            sliceLength = F;
            const float u = noise.uniform();
            // One draw decides both cases: with `amount` 0.5 the thresholds are 0.21 and 0.35, so
            // a draw of 0.3 mutes. The first draw falls at the second slice, so the first two
            // slices after a restart pass.
            nextMode = (0.42f * amount > u) ? repeat : (0.7f * amount > u) ? mute
                                                                           : pass;
        }

        float e = 1.0f;
        // Slices are at least four fades long, so the two ramps cannot overlap.
        if (count < fadeLength)
            e = (float) count / fade;
        else if (count > F - fadeLength)
            e = (float) (F - count) / fade;

        if (currentMode == repeat)
        {
            // Normally both counters rise together and the delay stays at `sliceLength`. If the
            // settings lengthen the slice midway, the modulo loops the same material: with length
            // 100 and count 130 the delay is 130 + 100 - 30 = 200. A boundary has set
            // `sliceLength` before any repeat, so it is not zero.
            const int d = count + sliceLength - (repeatCounter % sliceLength);
            left[i] = e * lineLeft.read (d);
            right[i] = e * lineRight.read (d);
            ++repeatCounter;
        }
        else if (currentMode == mute)
        {
            left[i] = 0.0f;
            right[i] = 0.0f;
        }
        else if (slicesPassed > 0 || nextMode != pass)
        {
            left[i] *= e;
            right[i] *= e;
        }

        ++count;
    }
}

//==============================================================================
void ReverseGrains::prepare (double sr)
{
    sampleRate = (float) sr;
    // The longest grain is 1.25 s and its delay sweeps twice that, 2.5 s.
    const int lineSamples = (int) (2.6 * sr);
    lineLeft.prepare (lineSamples);
    lineRight.prepare (lineSamples);
    mixCoefficient = onePoleCoefficient (15.0f, sr);
    reset();
}

void ReverseGrains::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    phase = 0.0f;
    smoothedMix = 0.0f;
}

float ReverseGrains::grainLengthFor (float grainMs) const noexcept
{
    const float g = std::min (grainMs * 0.001f * sampleRate, 1.25f * sampleRate);
    // A zero or NaN grain time would make the phase step infinite.
    return g >= 1.0f ? g : 1.0f;
}

void ReverseGrains::process (float* left, float* right, int n, float grainMs, float mix) noexcept
{
    // After `mix` drops to 0 the loop keeps running until the smoothed mix has faded out, which
    // avoids a click.
    if (! (mix > 0.0f) && smoothedMix < 1.0e-4f)
    {
        for (int i = 0; i < n; ++i)
        {
            lineLeft.write (left[i]);
            lineRight.write (right[i]);
        }
        return;
    }

    const float G = grainLengthFor (grainMs);
    // Over one grain the delay sweeps `2 * G`, so it grows by 2 per sample while the write point
    // advances by 1; the read point therefore moves back one sample each time.
    const float span = 2.0f * G;
    const float step = 1.0f / G;

    for (int i = 0; i < n; ++i)
    {
        smoothedMix += (mix - smoothedMix) * mixCoefficient;
        phase += step;
        if (phase >= 1.0f)
            phase -= 1.0f;
        const auto grains = GrainPair::at (phase);
        const float dry = 1.0f - 0.6f * smoothedMix;

        lineLeft.write (left[i]);
        lineRight.write (right[i]);
        const float dA = span * grains.phaseA;
        const float dB = span * grains.phaseB;
        left[i] = grains.mix (lineLeft, dA, dB) * smoothedMix + dry * left[i];
        right[i] = grains.mix (lineRight, dA, dB) * smoothedMix + dry * right[i];
    }
}

} // namespace pk::drop
