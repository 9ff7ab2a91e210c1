// The hard-tune effect: its pitch tracker, the choice of the nearest allowed note, and the
// corrected pitch it puts out.

#include "EffectBlockHarness.h"
#include "FrequencyProbe.h"

#include "effects/EffectClasses.h"
#include "effects/YinPitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace pk::drop
{
namespace
{

using fxtest::FxSetup;
using fxtest::Stereo;

constexpr double pi = std::numbers::pi;

//==============================================================================
TEST (YinPitchDetector, SizesFollowTheSampleRate)
{
    struct Case
    {
        double sampleRate;
        int decimation, window, minLag, maxLag, ringLength, hop;
        double rate;
    };
    const std::vector<Case> cases {
        { 48000.0, 4, 300, 13, 171, 473, 240, 12000.0 },
        { 44100.0, 4, 275, 12, 157, 434, 220, 11025.0 },
        { 96000.0, 8, 300, 13, 171, 473, 480, 12000.0 },
        { 8000.0, 1, 200, 8, 114, 316, 40, 8000.0 },
        { 1000.0, 1, 25, 2, 14, 41, 5, 1000.0 },
    };

    for (const auto& c : cases)
    {
        YinPitchDetector d;
        d.init (c.sampleRate);
        EXPECT_EQ (d.getDecimation(), c.decimation) << c.sampleRate;
        EXPECT_DOUBLE_EQ (d.getRate(), c.rate) << c.sampleRate;
        EXPECT_EQ (d.getWindow(), c.window) << c.sampleRate;
        EXPECT_EQ (d.getMinLag(), c.minLag) << c.sampleRate;
        EXPECT_EQ (d.getMaxLag(), c.maxLag) << c.sampleRate;
        EXPECT_EQ (d.getRingLength(), c.ringLength) << c.sampleRate;
        EXPECT_EQ (d.getHop(), c.hop) << c.sampleRate;
    }
}

TEST (YinPitchDetector, FindsTheFrequencyOfASteadySineOnceTheRingIsFull)
{
    struct Case
    {
        double sampleRate, hz;
    };
    const std::vector<Case> cases {
        { 48000.0, 220.0 },
        { 48000.0, 110.0 },
        { 48000.0, 440.0 },
        { 44100.0, 220.0 },
        { 96000.0, 330.0 },
    };

    for (const auto& c : cases)
    {
        YinPitchDetector d;
        d.init (c.sampleRate);
        const int fillSamples = d.getRingLength() * d.getDecimation();

        float pitch = 0.0f;
        for (int i = 0; i < (int) c.sampleRate / 2; ++i)
        {
            pitch = d.push (0.5f * (float) std::sin (2.0 * pi * c.hz * i / c.sampleRate));
            if (i + 1 < fillSamples)
            {
                ASSERT_EQ (pitch, 0.0f) << "no pitch before the ring has filled, sample " << i;
            }
        }
        EXPECT_NEAR (pitch, c.hz, c.hz * 0.002) << c.hz << " Hz at " << c.sampleRate;
    }
}

TEST (YinPitchDetector, ReportsNoPitchForSilenceOrNoise)
{
    YinPitchDetector d;
    d.init (48000.0);
    for (int i = 0; i < 24000; ++i)
        ASSERT_EQ (d.push (0.0f), 0.0f);

    // Very quiet signal: below the mean-square floor of 1e-6.
    for (int i = 0; i < 24000; ++i)
        ASSERT_EQ (d.push (0.0005f * (float) std::sin (2.0 * pi * 220.0 * i / 48000.0)), 0.0f);
}

//==============================================================================
TEST (NearestAllowedNote, PicksTheNearestNoteOfTheScaleAndTheLowerOfATie)
{
    struct Case
    {
        double note;
        int key, scale;
        int expected;
    };
    const std::vector<Case> cases {
        { 61.4, 0, scaleMajor, 62 }, // C sharp and a bit, in C major: D
        { 61.4, 9, scaleMinor, 62 }, // A minor: D
        { 61.0, 9, scaleMinor, 60 }, // C sharp between C and D in A minor: the lower
        { 61.0, 0, scaleMajor, 60 },
        { 64.5, 0, scaleMajor, 64 },  // E and F equally near: E
        { 66.0, 0, scaleMajor, 65 },  // F sharp: F
        { 60.0, 11, scaleMajor, 59 }, // C in B major: B and C sharp tie, B
        { 60.4, 0, scaleChromatic, 60 },
        { 60.6, 0, scaleChromatic, 61 },
        { 60.5, 0, scaleChromatic, 60 }, // rounded up to 61, but the tie goes to 60
        { -1.5, 0, scaleChromatic, -2 },
        { 69.2, 2, scaleMinor, 69 }, // D minor has A
        { 70.0, 2, scaleMinor, 70 }, // and B flat
        { 71.0, 2, scaleMinor, 70 }, // but not B: B flat and C tie, B flat
        { 47.9, 4, scaleMajor, 47 }, // E major has B, not C
    };

    for (const auto& c : cases)
        EXPECT_EQ (nearestAllowedNote (c.note, c.key, c.scale), c.expected)
            << c.note << " key " << c.key << " scale " << c.scale;
}

//==============================================================================
Stereo runHardTune (float key, float scale, float speed, double hz, double seconds = 1.5)
{
    FxSetup setup;
    setup.kind = ZorpKind::hard_tune;
    setup.params = { { 1, key }, { 2, scale }, { 3, speed } };
    auto fx = fxtest::makeFx (detail::makeHardTuneFx, setup);
    fxtest::warmUp (*fx, 0);
    Stereo audio = fxtest::sine (hz, 48000.0, (std::size_t) (seconds * 48000.0));
    fxtest::runBlocks (*fx, audio);
    return audio;
}

TEST (HardTuneFx, MovesAnOffKeyVoiceToTheNearestAllowedNote)
{
    struct Case
    {
        float key, scale;
        double inHz, outHz;
    };
    const double a3 = 220.0;
    const std::vector<Case> cases {
        { 0.0f, 1.0f, a3 * std::pow (2.0, 0.4 / 12.0), a3 },                              // 0.4 st sharp of A in C major
        { 0.0f, 1.0f, a3 * std::pow (2.0, 1.7 / 12.0), a3 * std::pow (2.0, 2.0 / 12.0) }, // near B
        { 0.0f, 0.0f, a3 * std::pow (2.0, -0.3 / 12.0), a3 },                             // chromatic
        { 9.0f, 2.0f, 261.63 * std::pow (2.0, 1.2 / 12.0), 293.66 },                      // 1.2 st over C to D in A minor
    };

    for (const auto& c : cases)
    {
        const Stereo out = runHardTune (c.key, c.scale, 1.0f, c.inHz);
        const double measured = fxtest::zeroCrossingFrequency (out.left, 48000.0, 24000, 72000);
        EXPECT_NEAR (fxtest::semitonesBetween (c.outHz, measured), 0.0, 0.03) << c.inHz << " Hz";
    }
}

TEST (HardTuneFx, LeavesAVoiceOnANoteWhereItIs)
{
    const Stereo out = runHardTune (0.0f, 1.0f, 1.0f, 220.0);
    const double measured = fxtest::zeroCrossingFrequency (out.left, 48000.0, 24000, 72000);
    EXPECT_NEAR (measured, 220.0, 0.5);
    EXPECT_NEAR (fxtest::rms (out.left, 24000, 72000), 0.5 / std::sqrt (2.0), 0.05);
}

TEST (HardTuneFx, SlowSpeedGlidesWhereFullSpeedSnaps)
{
    // 0.4 semitones sharp of A in C major. The detector locks on after about 45 ms (473
    // decimated samples and a hop). From 100 to 200 ms full speed is at A already, while
    // speed 0 (a 150 ms time constant) has covered only about half the way.
    const double inHz = 220.0 * std::pow (2.0, 0.4 / 12.0);
    const Stereo fast = runHardTune (0.0f, 1.0f, 1.0f, inHz, 0.3);
    const Stereo slow = runHardTune (0.0f, 1.0f, 0.0f, inHz, 0.3);

    const double fastHz = fxtest::zeroCrossingFrequency (fast.left, 48000.0, 4800, 9600);
    const double slowHz = fxtest::zeroCrossingFrequency (slow.left, 48000.0, 4800, 9600);
    EXPECT_LT (std::abs (fxtest::semitonesBetween (220.0, fastHz)), 0.03);
    EXPECT_GT (fxtest::semitonesBetween (220.0, slowHz), 0.1);
    EXPECT_LT (fxtest::semitonesBetween (220.0, slowHz), 0.35);
}

TEST (HardTuneFx, CorrectionGlidesBackWhenThePitchIsLost)
{
    // 0.4 semitones sharp of A in C major, corrected to A at full speed; after 0.5 s the voice
    // drops below the tracker's level floor. Once the quiet part fills the ring (about 40 ms)
    // there is no pitch, and the correction returns to 0 with an 80 ms time constant.
    const double inHz = 220.0 * std::pow (2.0, 0.4 / 12.0);
    FxSetup setup;
    setup.kind = ZorpKind::hard_tune;
    setup.params = { { 1, 0.0f }, { 2, 1.0f }, { 3, 1.0f } };
    auto fx = fxtest::makeFx (detail::makeHardTuneFx, setup);

    Stereo audio = fxtest::sine (inHz, 48000.0, 48000);
    for (std::size_t i = 24000; i < audio.size(); ++i)
    {
        audio.left[i] *= 0.001f;
        audio.right[i] *= 0.001f;
    }
    fxtest::runBlocks (*fx, audio);

    const double corrected = fxtest::semitonesBetween (220.0, fxtest::zeroCrossingFrequency (audio.left, 48000.0, 14400, 24000));
    const double gliding = fxtest::semitonesBetween (220.0, fxtest::zeroCrossingFrequency (audio.left, 48000.0, 26400, 28800));
    const double released = fxtest::semitonesBetween (220.0, fxtest::zeroCrossingFrequency (audio.left, 48000.0, 45600, 48000));
    EXPECT_NEAR (corrected, 0.0, 0.03);
    EXPECT_GT (gliding, 0.03);
    EXPECT_LT (gliding, 0.3);
    EXPECT_NEAR (released, 0.4, 0.03);
}

TEST (HardTuneFx, SilenceStaysSilent)
{
    FxSetup setup;
    setup.kind = ZorpKind::hard_tune;
    auto fx = fxtest::makeFx (detail::makeHardTuneFx, setup);
    Stereo audio (48000);
    fxtest::runBlocks (*fx, audio);
    EXPECT_EQ (fxtest::peak (audio.left), 0.0f);
    EXPECT_EQ (fxtest::peak (audio.right), 0.0f);
}

} // namespace
} // namespace pk::drop
