// Converting buffers between sample rates with the windowed-sinc interpolator.

#include "FrequencyProbe.h"

#include "processor/files/Resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
// Converts generated signals with resampleBuffer and compares the results with numbers worked out
// from the two rates, or with one unbroken pass of JUCE's interpolator. The tests cover output
// length, the copy made for nearly equal rates, cancelling, pitch and level, timing, and
// conversion in pieces. Tones come from sine, which shifts each channel by its index in radians,
// so the channels differ and a mix-up shows when they are compared. The tests share no state and
// can run in any order.
juce::AudioBuffer<float> sine (int channels, int length, double hz, double rate)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, (float) (0.5 * std::sin (2.0 * std::numbers::pi * hz * i / rate + ch)));
    return b;
}

std::vector<float> channel (const juce::AudioBuffer<float>& b, int ch)
{
    return { b.getReadPointer (ch), b.getReadPointer (ch) + b.getNumSamples() };
}
}

// A conversion rounds its length up: 7 samples from 96000 to 48000 Hz are 3.5, so 4, and 3 samples
// from 22050 to 96000 Hz are 13.06, so 14. The last row tells a copy from a conversion, because
// rounding up 1234 × 44100.005 / 44100 would give 1235.
TEST (ResampleBuffer, OutputLengths)
{
    const struct
    {
        double from, to;
        int inLength, outLength;
    } cases[] = {
        { 48000.0, 44100.0, 48000, 44100 },
        { 44100.0, 48000.0, 44100, 48000 },
        { 44100.0, 48000.0, 1000, 1089 }, // ceil (1000 × 48000 / 44100) = ceil (1088.43)
        { 96000.0, 48000.0, 7, 4 },
        { 22050.0, 96000.0, 3, 14 },
        { 44100.0, 44100.005, 1234, 1234 }, // closer than 0.01 Hz: a copy
    };
    for (const auto& c : cases)
    {
        const auto in = sine (2, c.inLength, 440.0, c.from);
        const auto out = Plonkwerk::resampleBuffer (in, c.from, c.to, nullptr);
        EXPECT_EQ (out.getNumSamples(), c.outLength) << c.from << " -> " << c.to;
        EXPECT_EQ (out.getNumChannels(), 2);
    }
}

TEST (ResampleBuffer, NearlyEqualRatesAndEmptyInputGiveACopy)
{
    const auto in = sine (3, 777, 300.0, 44100.0);
    const auto same = Plonkwerk::resampleBuffer (in, 44100.0, 44100.005, nullptr);
    ASSERT_EQ (same.getNumChannels(), 3);
    ASSERT_EQ (same.getNumSamples(), 777);
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 777; ++i)
            ASSERT_EQ (same.getSample (ch, i), in.getSample (ch, i));

    // The rates differ here, so it is the missing samples that lead to the early result. The
    // channel count survives, which keeps an empty input apart from a cancelled conversion, whose
    // result has no channels either.
    const auto empty = Plonkwerk::resampleBuffer (juce::AudioBuffer<float> (2, 0), 44100.0, 48000.0, nullptr);
    EXPECT_EQ (empty.getNumSamples(), 0);
    EXPECT_EQ (empty.getNumChannels(), 2);
}

TEST (ResampleBuffer, ACancelGivesAnEmptyBuffer)
{
    // The flag is set before the call, so the conversion has to notice it without help from
    // another thread. One target rate is lower than the source and one higher.
    std::atomic<bool> cancel { true };
    const auto in = sine (2, 48000, 440.0, 48000.0);
    for (const double to : { 44100.0, 96000.0 })
    {
        const auto out = Plonkwerk::resampleBuffer (in, 48000.0, to, &cancel);
        EXPECT_EQ (out.getNumChannels(), 0);
        EXPECT_EQ (out.getNumSamples(), 0);
    }

    // The same flag, now false, lets the conversion finish: it is the flag's value that stops the
    // work, not the presence of a pointer.
    cancel = false;
    EXPECT_EQ (Plonkwerk::resampleBuffer (in, 48000.0, 44100.0, &cancel).getNumSamples(), 44100);
}

TEST (ResampleBuffer, ASineKeepsItsFrequencyAndLevel)
{
    const struct
    {
        double from, to, hz;
    } cases[] = { { 44100.0, 48000.0, 1000.0 }, { 48000.0, 44100.0, 3000.0 }, { 48000.0, 96000.0, 440.0 }, { 96000.0, 44100.0, 5000.0 } };
    for (const auto& c : cases)
    {
        const auto in = sine (2, (int) c.from, c.hz, c.from); // one second
        const auto out = Plonkwerk::resampleBuffer (in, c.from, c.to, nullptr);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto v = channel (out, ch);
            // Measures the middle 80 percent, samples 4800 to 43200 at 48000 Hz, because near both
            // ends the interpolator mixes in the silence around the tone.
            const auto from = (std::size_t) (0.1 * c.to), to = (std::size_t) (0.9 * c.to);
            const double f = pk::drop::fxtest::dominantFrequency (v, c.to, c.hz - 50.0, c.hz + 50.0, from, to);
            EXPECT_NEAR (f, c.hz, 0.1) << c.from << " -> " << c.to << " channel " << ch;

            double sumSquares = 0.0;
            for (auto i = from; i < to; ++i)
                sumSquares += (double) v[i] * v[i];
            // A sine with a peak of 0.5 has a root mean square of 0.5 / √2, about 0.354, whatever
            // its phase, so one number serves both channels.
            EXPECT_NEAR (std::sqrt (sumSquares / (double) (to - from)), 0.5 / std::sqrt (2.0), 0.01);
        }
    }
}

TEST (ResampleBuffer, OutputSampleKLiesAtInputTimeKTimesTheRatio)
{
    // An impulse at input sample 2000 lands at 2000 × target / source in the output, so a
    // resampled vocal stays in time with everything placed on the drop's timeline.
    const struct
    {
        double from, to;
    } cases[] = { { 44100.0, 48000.0 }, { 48000.0, 44100.0 }, { 48000.0, 96000.0 } };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> in (1, 4000);
        in.clear();
        in.setSample (0, 2000, 1.0f);
        const auto out = Plonkwerk::resampleBuffer (in, c.from, c.to, nullptr);
        // The loop starts at 1 because sample 0 is the first candidate. From 44100 to 48000 Hz the
        // impulse belongs at 2176.87, between two output samples, hence the tolerance of one.
        int peak = 0;
        for (int i = 1; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (0, i)) > std::abs (out.getSample (0, peak)))
                peak = i;
        EXPECT_NEAR (peak, 2000.0 * c.to / c.from, 1.0) << c.from << " -> " << c.to;
    }

    // The end of the input is kept: a tone up to the last input sample reaches the output's end.
    const auto in = sine (1, 4410, 441.0, 44100.0);
    const auto out = Plonkwerk::resampleBuffer (in, 44100.0, 48000.0, nullptr);
    float tail = 0.0f;
    // The output has 4800 samples, so this looks at 4760 to 4789. The tone is 43.73 cycles in at
    // 4760, close to a trough of about 0.5, so a peak under 0.3 would mean that the end was lost
    // or faded.
    for (int i = out.getNumSamples() - 40; i < out.getNumSamples() - 10; ++i)
        tail = juce::jmax (tail, std::abs (out.getSample (0, i)));
    EXPECT_GT (tail, 0.3f);
}

TEST (ResampleBuffer, PiecesConvertedSideBySideEqualOneConversionFromTheStart)
{
    // The reference: one interpolator per channel over the whole input, after the 100 samples
    // that line its output up with its input.
    const auto reference = [] (const juce::AudioBuffer<float>& in, double ratio, int outputLength) {
        // The 256 zeros after the input give the interpolator something to read once its lead of
        // 100 samples carries it past the last real sample.
        juce::AudioBuffer<float> padded (in.getNumChannels(), in.getNumSamples() + 256);
        padded.clear();
        juce::AudioBuffer<float> out (in.getNumChannels(), outputLength);
        for (int ch = 0; ch < in.getNumChannels(); ++ch)
        {
            padded.copyFrom (ch, 0, in, ch, 0, in.getNumSamples());
            juce::WindowedSincInterpolator interpolator;
            float discard[100];
            // The second call must use the same interpolator and start at the input position where
            // this one stopped, since the history gathered here is what shapes the first samples
            // kept.
            const int used = interpolator.process (1.0, padded.getReadPointer (ch), discard, 100);
            interpolator.process (ratio, padded.getReadPointer (ch) + used, out.getWritePointer (ch), outputLength,
                                  padded.getNumSamples() - used, 0);
        }
        return out;
    };

    const struct
    {
        int channels;
        int length;
        double from, to;
    } cases[] = { { 1, 300000, 44100.0, 48000.0 }, { 2, 300000, 48000.0, 44100.0 }, { 3, 200000, 44100.0, 96000.0 }, { 2, 70000, 96000.0, 22050.0 } };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> in (c.channels, c.length);
        // The seed is the length, so a failure repeats with the same noise. Noise has no period,
        // so a piece that starts one sample off cannot match by chance.
        juce::Random random (c.length);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.length; ++i)
                in.setSample (ch, i, random.nextFloat() - 0.5f);

        const auto out = Plonkwerk::resampleBuffer (in, c.from, c.to, nullptr);
        const auto expected = reference (in, c.from / c.to, out.getNumSamples());
        // The comparison is exact, without a tolerance: a piece that begins with a slightly
        // different position or history than the single pass fails here. The expected length is
        // taken from the output; OutputLengths checks the length itself.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i))
                    << c.channels << " channels " << c.from << " -> " << c.to << " at " << i;
    }
}
