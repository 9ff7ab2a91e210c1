// The kernel-chain effects: polish, tin can, pitch, crush and laser.

#include "EffectBlockHarness.h"
#include "FrequencyProbe.h"

#include "effects/EffectClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pk::drop
{
namespace
{

using fxtest::FxSetup;
using fxtest::Stereo;

Stereo run (fxtest::Maker maker, const FxSetup& setup, Stereo audio)
{
    auto fx = fxtest::makeFx (maker, setup);
    fxtest::runBlocks (*fx, audio);
    return audio;
}

//==============================================================================
TEST (PitchFx, ShiftsBySemitonesPlusCentsAtEveryRate)
{
    // The shifter's two grains are 70 ms long and half a grain apart. For a tone of 30 / 0.07 Hz
    // both grains read the input in phase, so the output is a clean tone at the shifted
    // pitch; for other tones the cross-fades between out-of-phase grains smear the pitch by
    // up to a grain rate.
    const double inHz = 30.0 / 0.07;

    struct Case
    {
        float semitones, cents;
        double sampleRate;
    };
    const std::vector<Case> cases {
        { -12.0f, 50.0f, 48000.0 },
        { -12.0f, 50.0f, 44100.0 },
        { -12.0f, 50.0f, 96000.0 },
        { 7.0f, 0.0f, 48000.0 },
        { 0.0f, -50.0f, 48000.0 },
        { 12.0f, -50.0f, 44100.0 },
    };

    for (const auto& c : cases)
    {
        const double wanted = c.semitones + 0.01 * c.cents;
        FxSetup setup;
        setup.kind = ZorpKind::pitch;
        setup.sampleRate = c.sampleRate;
        setup.params = { { 1, c.semitones }, { 2, c.cents } };

        const auto n = (std::size_t) (2.0 * c.sampleRate);
        const Stereo out = run (detail::makePitchFx, setup, fxtest::sine (inHz, c.sampleRate, n));
        const double measured = fxtest::zeroCrossingFrequency (out.left, c.sampleRate, n / 4, n);
        EXPECT_NEAR (fxtest::semitonesBetween (inHz, measured), wanted, 0.01)
            << c.semitones << " st " << c.cents << " ct at " << c.sampleRate;
    }
}

//==============================================================================
TEST (PolishFx, OutputGainScalesTheStrip)
{
    // With compression, de-essing and widening off and the EQ flat, only the output gain is left.
    for (const float gainDb : { -12.0f, 0.0f, 6.0f })
    {
        FxSetup setup;
        setup.kind = ZorpKind::polish;
        setup.params = { { 1, 20.0f }, { 2, 0.0f }, { 3, 0.0f }, { 10, gainDb } };
        const Stereo in = fxtest::sine (1000.0, 48000.0, 24000);
        const Stereo out = run (detail::makePolishFx, setup, in);
        const double ratio = fxtest::rms (out.left, 4800, 24000) / fxtest::rms (in.left, 4800, 24000);
        EXPECT_NEAR (ratio, std::pow (10.0, 0.05 * gainDb), 0.003) << gainDb;
    }
}

TEST (PolishFx, DefaultCompressionSettlesAtTheKneeFormula)
{
    // A steady DC level of 1.0 passes the flat EQ untouched, so the compressor alone decides
    // the output: 18 dB over the -18 dB threshold at ratio 2.5 is 10.8 dB of reduction, and
    // 3 dB of make-up leaves 7.8 dB below the input.
    FxSetup setup;
    setup.kind = ZorpKind::polish;
    setup.params = { { 1, 20.0f }, { 2, 0.0f } };
    Stereo in (48000);
    std::fill (in.left.begin(), in.left.end(), 1.0f);
    std::fill (in.right.begin(), in.right.end(), 1.0f);
    const Stereo out = run (detail::makePolishFx, setup, in);
    EXPECT_NEAR (out.left.back(), std::pow (10.0, -7.8 / 20.0), 0.002);
    EXPECT_NEAR (out.right.back(), std::pow (10.0, -7.8 / 20.0), 0.002);
}

//==============================================================================
TEST (RadioFx, CompressionFlattensLevelChanges)
{
    struct Case
    {
        float compression;
        double lowDb, highDb; // allowed output difference for a 20 dB input step
    };
    const std::vector<Case> cases {
        { 0.0f, 19.9, 20.1 }, // ratio 1: the compressor does nothing
        { 0.8f, 1.5, 6.0 },   // ratio 6.6 above a -26 dB threshold
    };

    for (const auto& c : cases)
    {
        FxSetup setup;
        setup.kind = ZorpKind::radio;
        setup.params = { { 4, c.compression } };
        const Stereo loud = run (detail::makeRadioFx, setup, fxtest::sine (1000.0, 48000.0, 24000, 0.5f));
        const Stereo quiet = run (detail::makeRadioFx, setup, fxtest::sine (1000.0, 48000.0, 24000, 0.05f));
        const double differenceDb = 20.0 * std::log10 (fxtest::rms (loud.left, 12000, 24000) / fxtest::rms (quiet.left, 12000, 24000));
        EXPECT_GT (differenceDb, c.lowDb) << c.compression;
        EXPECT_LT (differenceDb, c.highDb) << c.compression;
    }
}

TEST (RadioFx, KeepsOnlyTheSpeakerBand)
{
    FxSetup setup;
    setup.kind = ZorpKind::radio;
    setup.params = { { 4, 0.0f } };
    struct Case
    {
        double hz;
        bool passes;
    };
    for (const auto& c : std::vector<Case> { { 100.0, false }, { 1000.0, true }, { 12000.0, false } })
    {
        const Stereo in = fxtest::sine (c.hz, 48000.0, 24000);
        const Stereo out = run (detail::makeRadioFx, setup, in);
        const double gain = fxtest::rms (out.left, 12000, 24000) / fxtest::rms (in.left, 12000, 24000);
        if (c.passes)
        {
            EXPECT_GT (gain, 0.7) << c.hz;
        }
        else
        {
            EXPECT_LT (gain, 0.15) << c.hz;
        }
    }
}

//==============================================================================
TEST (CrushFx, QuantisesAndHoldsAsSet)
{
    struct Case
    {
        float bits, rateHz;
        int holdSamples; // at 48 kHz
        float step;      // output values are whole multiples of this
    };
    const std::vector<Case> cases {
        { 4.0f, 48000.0f, 1, 1.0f / 8.0f },
        { 8.0f, 12000.0f, 4, 1.0f / 128.0f },
        { 6.0f, 6000.0f, 8, 1.0f / 32.0f },
    };

    for (const auto& c : cases)
    {
        FxSetup setup;
        setup.kind = ZorpKind::crush;
        setup.params = { { 1, c.bits }, { 2, c.rateHz }, { 3, 0.0f } };
        const Stereo out = run (detail::makeCrushFx, setup, fxtest::noise (19200, 0.8f));

        // The crusher fades its mix in over 8 ms: look after 200 ms. Its smoothed mix settles
        // a hair below 1 in single precision, so the output x + mix (held - x) can miss the
        // held value by about 1e-5.
        for (std::size_t i = 9600; i < out.size(); ++i)
        {
            const float steps = out.left[i] / c.step;
            ASSERT_NEAR (steps, std::round (steps), 0.005) << "bits " << c.bits << " sample " << i;
            // The first sample is taken at once; after it a new one every holdSamples samples,
            // the first of them at holdSamples - 1.
            const auto hold = (std::size_t) c.holdSamples;
            if (i % hold != hold - 1)
            {
                ASSERT_NEAR (out.left[i], out.left[i - 1], 1e-4) << "rate " << c.rateHz << " sample " << i;
            }
        }
    }
}

//==============================================================================
TEST (LaserFx, ShiftsBelowHalfAHertzLeaveTheShifterOut)
{
    auto render = [] (float shiftHz, float shiftMix) {
        FxSetup setup;
        setup.kind = ZorpKind::laser;
        setup.params = { { 2, shiftHz }, { 5, shiftMix } };
        return run (detail::makeLaserFx, setup, fxtest::noise (8192));
    };
    EXPECT_TRUE (render (0.4f, 1.0f) == render (0.4f, 0.0f));
    EXPECT_TRUE (render (0.5f, 1.0f) == render (0.5f, 0.0f));
    EXPECT_FALSE (render (0.6f, 1.0f) == render (0.6f, 0.0f));
}

TEST (LaserFx, EachStageMovesTheSpectrumAsExpected)
{
    // A 1 kHz sine through one stage at a time.
    struct Case
    {
        const char* name;
        float ringMix, shiftMix, metal;
        std::vector<double> present, absent;
    };
    const std::vector<Case> cases {
        { "ring 800 Hz", 1.0f, 0.0f, 0.0f, { 200.0, 1800.0 }, { 1000.0 } },
        { "shift 220 Hz", 0.0f, 1.0f, 0.0f, { 1220.0 }, { 780.0, 1000.0 } },
        { "nothing", 0.0f, 0.0f, 0.0f, { 1000.0 }, { 200.0, 1220.0 } },
    };

    for (const auto& c : cases)
    {
        FxSetup setup;
        setup.kind = ZorpKind::laser;
        setup.params = { { 1, 800.0f }, { 2, 220.0f }, { 3, c.metal }, { 4, c.ringMix }, { 5, c.shiftMix } };
        const Stereo out = run (detail::makeLaserFx, setup, fxtest::sine (1000.0, 48000.0, 48000, 0.5f));
        for (const double hz : c.present)
            EXPECT_GT (fxtest::levelAt (out.left, hz, 48000.0, 9600, 48000), 0.15) << c.name << " at " << hz;
        for (const double hz : c.absent)
            EXPECT_LT (fxtest::levelAt (out.left, hz, 48000.0, 9600, 48000), 0.01) << c.name << " at " << hz;
    }
}

} // namespace
} // namespace pk::drop
