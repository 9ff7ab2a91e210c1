/*
 * Checks resampling, WSOLA stretching, length fitting and pitch shifting by feeding in sines and
 * seeded noise and measuring the length, pitch and rms that come out. Pitch tells the two basic
 * methods apart: resampling moves it along with the length, WSOLA leaves it alone, so the path
 * that fitToLength chose shows in the measured frequency. Noise serves the tests where only
 * lengths, copies, bounds or cancelling matter. The stretching and fitting functions write to two
 * output vectors and return false when the cancel flag stops them, while shiftPitch changes its
 * two channels in place.
 */
#include "offline/Resampling.h"
#include "offline/TimeStretch.h"

#include "PitchProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace
{

using pk::drop::fitMinimumLength;
using pk::drop::fitToLength;
using pk::drop::resampleToLength;
using pk::drop::shiftPitch;
using pk::drop::wsolaSizes;
using pk::drop::wsolaStretch;
using pk::test::makeSine;
using pk::test::measurePitchHz;
using pk::test::rms;

// Window and search times in seconds become sample counts through this rate, so 0.04 s is 1920
// samples. Many lengths and limits written into the cases below depend on it.
constexpr double sr = 48000.0;

// The fixed seed gives the same samples on each run, and no magnitude exceeds 0.5, which the WSOLA
// bounds test relies on.
std::vector<float> noise (std::size_t length, unsigned seed = 3)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> out (length);
    for (auto& s : out)
        s = dist (rng);
    return out;
}

/** The pitch in the middle of a signal, away from its edges. */
double middlePitch (const std::vector<float>& x)
{
    // An eighth is left out at each end, so 48000 samples are measured from 6000 to 42000.
    return measurePitchHz (x, sr, x.size() / 8, x.size() - x.size() / 8);
}

// ---------------------------------------------------------------------------------------------
// Resampling

TEST (ResampleToLength, CopyEmptyAndZeroCases)
{
    const auto source = noise (1000);
    EXPECT_EQ (resampleToLength (source, 1000, sr), source);
    EXPECT_TRUE (resampleToLength (source, 0, sr).empty());
    EXPECT_TRUE (resampleToLength (source, -5, sr).empty());
    // An empty source still has to honour the asked length, so it gives silence rather than an
    // empty result.
    EXPECT_EQ (resampleToLength ({}, 300, sr), std::vector<float> (300, 0.0f));
    EXPECT_TRUE (resampleToLength ({}, 0, sr).empty());
    EXPECT_EQ (resampleToLength (source, 1, sr).size(), 1u);
}

TEST (ResampleToLength, PitchMovesWithTheLength)
{
    struct Case
    {
        int length;
        double pitch;
    };
    // The pitch scales by old length over new length: 48000 samples squeezed into 24000 turn 440
    // Hz into 440 * 2 = 880 Hz, and spread over 60000 they give 440 * 0.8 = 352 Hz.
    const Case cases[] = { { 24000, 880.0 }, { 96000, 220.0 }, { 32000, 660.0 }, { 60000, 352.0 } };
    const auto sine = makeSine (48000, 440.0, sr);
    for (const auto& c : cases)
    {
        const auto out = resampleToLength (sine, c.length, sr);
        ASSERT_EQ (out.size(), static_cast<std::size_t> (c.length));
        EXPECT_NEAR (middlePitch (out), c.pitch, c.pitch * 0.002) << c.length;
        // The change of speed must not change the level. The outer 1000 samples are skipped so
        // that edge effects do not count.
        EXPECT_NEAR (rms (out, 1000, out.size() - 1000), rms (sine), 0.02) << c.length;
    }
}

TEST (ResampleToLength, ShorteningFiltersWhatWouldAlias)
{
    // Halving the length puts the filter at 0.225·sr (10.8 kHz): a 1 kHz tone passes, a 16 kHz
    // tone, which would fold down to 16 kHz of the shorter sound's band, is cut.
    // An 8 kHz tone sits at 0.75 of the warped cutoff, where a Butterworth response keeps
    // 95.5 % of the level (no resonant bump).
    const auto low = resampleToLength (makeSine (48000, 1000.0, sr), 24000, sr);
    const auto edge = resampleToLength (makeSine (48000, 8000.0, sr), 24000, sr);
    const auto high = resampleToLength (makeSine (48000, 16000.0, sr), 24000, sr);
    // 0.3536 is 0.5 / sqrt (2), the rms of a sine that peaks at 0.5.
    EXPECT_NEAR (rms (low, 1000, 23000), 0.3536, 0.01);
    EXPECT_NEAR (rms (edge, 1000, 23000), 0.3536 * 0.955, 0.01);
    // A fifth of the level asks for a cut of about 14 dB.
    EXPECT_LT (rms (high, 1000, 23000), 0.3536 * 0.2);
}

TEST (ResampleToLength, OutputIsSanitised)
{
    std::vector<float> source (1000, 0.25f);
    // Unless replaced, a NaN would spread to each output sample computed from it. The spike of
    // 1000 checks that large finite values are limited too.
    source[500] = std::numeric_limits<float>::quiet_NaN();
    source[600] = 1000.0f;
    const auto out = resampleToLength (source, 1500, sr);
    for (float s : out)
        ASSERT_TRUE (std::isfinite (s) && std::abs (s) < 16.0f);
}

// ---------------------------------------------------------------------------------------------
// WSOLA

TEST (WsolaSizes, FollowWindowSearchAndRate)
{
    struct Case
    {
        double rate, window, search;
        int quarter, hop, frame, radius;
    };
    // The quarter is an eighth of the window in samples, rounded; the hop is four quarters and the
    // frame two hops. At 44100 Hz, 0.04 s is 1764 samples, and 1764 / 8 = 220.5 rounds to 221, so
    // the frame becomes 1768. The radius is rate times search, here 441. The quarter never drops
    // below 2 nor the radius below 4, and NaN ends at those minimums as well.
    const Case cases[] = {
        { 48000.0, 0.04, 0.01, 240, 960, 1920, 480 },
        { 44100.0, 0.04, 0.01, 221, 884, 1768, 441 },
        { 48000.0, 0.136, 0.058, 816, 3264, 6528, 2784 },
        { 1000.0, 0.001, 0.001, 2, 8, 16, 4 }, // raised to their minimums
        { 48000.0, 0.0005, 0.00008, 3, 12, 24, 4 },
        { 48000.0, std::nan (""), std::nan (""), 2, 8, 16, 4 },
    };
    for (const auto& c : cases)
    {
        const auto s = wsolaSizes (c.rate, c.window, c.search);
        EXPECT_EQ (s.quarter, c.quarter) << c.rate << " " << c.window;
        EXPECT_EQ (s.hop, c.hop) << c.rate << " " << c.window;
        EXPECT_EQ (s.frame, c.frame) << c.rate << " " << c.window;
        EXPECT_EQ (s.searchRadius, c.radius) << c.rate << " " << c.search;
    }
}

TEST (WsolaStretch, EmptyAndShortInputsGiveBoundedOutput)
{
    struct Case
    {
        std::size_t inputLength;
        int target;
    };
    // The frame is 1920 samples at these settings, so inputs of up to 1919 samples cannot fill
    // even one. The last case has enough input but asks for no output.
    const Case cases[] = { { 0, 5000 }, { 1, 5000 }, { 7, 20000 }, { 100, 50000 }, { 1919, 9000 }, { 2000, 0 } };
    for (const auto& c : cases)
    {
        const auto left = noise (c.inputLength, 1), right = noise (c.inputLength, 2);
        // The stale 9.0 must be replaced, not appended to; left in place, it would break the
        // length or the 0.5 bound checked below.
        std::vector<float> outL { 9.0f }, outR;
        EXPECT_TRUE (wsolaStretch (left, right, c.target, sr, 0.04, 0.01, nullptr, outL, outR));
        ASSERT_EQ (outL.size(), static_cast<std::size_t> (c.target));
        ASSERT_EQ (outR.size(), static_cast<std::size_t> (c.target));
        // A weighted mix whose weights are not negative and sum to 1 cannot exceed its loudest
        // input, so noise within 0.5 has to stay within 0.5.
        for (std::size_t i = 0; i < outL.size(); ++i)
            ASSERT_TRUE (std::abs (outL[i]) <= 0.5f && std::abs (outR[i]) <= 0.5f) << c.inputLength << " at " << i;
        if (c.inputLength == 0)
        {
            EXPECT_EQ (outL, std::vector<float> (static_cast<std::size_t> (c.target), 0.0f));
        }
    }
}

TEST (WsolaStretch, StopsOnTheCancelFlag)
{
    const auto source = makeSine (48000, 440.0, sr);
    std::atomic<bool> cancel { true };
    std::vector<float> outL, outR;
    EXPECT_FALSE (wsolaStretch (source, source, 96000, sr, 0.04, 0.01, &cancel, outL, outR));
    // The same buffers serve again after a cancelled run, which shows that a stopped call leaves
    // nothing behind that hinders the next one.
    cancel = false;
    EXPECT_TRUE (wsolaStretch (source, source, 96000, sr, 0.04, 0.01, &cancel, outL, outR));
}

struct StretchCase
{
    double factor;
    double hz;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of its
// struct. Without it, a failure would show the parameter as raw bytes.
void PrintTo (const StretchCase& c, std::ostream* os) { *os << "factor " << c.factor << " at " << c.hz << " Hz"; }

class WsolaKeepsPitch : public ::testing::TestWithParam<StretchCase>
{};

TEST_P (WsolaKeepsPitch, StretchedSineKeepsItsPitchAndLevel)
{
    const auto [factor, hz] = GetParam();
    const auto left = makeSine (48000, hz, sr), right = makeSine (48000, hz, sr, 0.5f, 1.0);
    // Rounding keeps a product that lands just below a whole number, as a factor like 0.3 may
    // give, from losing a sample in the cast.
    const int target = static_cast<int> (std::lround (48000 * factor));
    std::vector<float> outL, outR;
    ASSERT_TRUE (wsolaStretch (left, right, target, sr, 0.04, 0.01, nullptr, outL, outR));
    ASSERT_EQ (outL.size(), static_cast<std::size_t> (target));
    EXPECT_NEAR (middlePitch (outL), hz, hz * 0.005);
    EXPECT_NEAR (middlePitch (outR), hz, hz * 0.005);
    EXPECT_NEAR (rms (outL, 2000, outL.size() - 2000), rms (left), 0.005); // the windows sum to 1
}

INSTANTIATE_TEST_SUITE_P (Factors, WsolaKeepsPitch,
                          ::testing::Values (StretchCase { 1.5, 440.0 }, StretchCase { 2.0, 440.0 }, StretchCase { 4.0, 440.0 },
                                             StretchCase { 0.5, 440.0 }, StretchCase { 0.3, 440.0 }, StretchCase { 1.5, 130.0 }));

// ---------------------------------------------------------------------------------------------
// fitToLength

struct FitCase
{
    int sourceLength;
    int target;
    double pitch; // of a 440 Hz source after the fit
    const char* path;
};

void PrintTo (const FitCase& c, std::ostream* os) { *os << c.path; }

class FitToLengthPath : public ::testing::TestWithParam<FitCase>
{};

TEST_P (FitToLengthPath, LengthIsExactAndPitchShowsThePathTaken)
{
    const auto c = GetParam();
    const auto left = makeSine (static_cast<std::size_t> (c.sourceLength), 440.0, sr);
    const auto right = makeSine (static_cast<std::size_t> (c.sourceLength), 440.0, sr, 0.5f, 0.5);
    std::vector<float> outL, outR;
    ASSERT_TRUE (fitToLength (left, right, c.target, sr, outL, outR, nullptr, 0.04, 0.01));
    ASSERT_EQ (outL.size(), static_cast<std::size_t> (c.target)) << c.path;
    ASSERT_EQ (outR.size(), static_cast<std::size_t> (c.target)) << c.path;
    EXPECT_NEAR (middlePitch (outL), c.pitch, c.pitch * 0.006) << c.path;
}

// Sources under 3840 samples are only resampled, so 3000 to 6000 halves 440 Hz to 220. Otherwise
// WSOLA covers factors up to 4 either way and resampling takes the rest. Stretching 24000 to
// 240000 goes through 96000, and the remaining 2.5 lowers the pitch to 440 / 2.5 = 176 Hz.
// Squeezing 96000 to 9600 resamples to 38400 first, giving 440 * 2.5 = 1100 Hz.
INSTANTIATE_TEST_SUITE_P (Paths, FitToLengthPath,
                          ::testing::Values (
                              FitCase { 3000, 6000, 220.0, "short source: resampled, an octave down" },
                              FitCase { 3000, 1500, 880.0, "short source squeezed: resampled, an octave up" },
                              FitCase { 48000, 72000, 440.0, "stretch by 1.5: time-stretched only" },
                              FitCase { 48000, 192000, 440.0, "stretch by 4: time-stretched only" },
                              FitCase { 24000, 240000, 176.0, "stretch by 10: by 4, then resampled by 2.5" },
                              FitCase { 48000, 24000, 440.0, "squeeze by 2: time-stretched only" },
                              FitCase { 96000, 9600, 1100.0, "squeeze by 10: resampled by 2.5, then by 4" }));

TEST (FitToLength, KeepsLengthsExactly)
{
    const auto left = noise (10000, 5), right = noise (10000, 6);
    // The targets crowd around the points where the path changes for a source of 10000: a quarter
    // (2500), the same length, and four times (40000). An off-by-one in splitting the work would
    // show there.
    for (int target : { 0, 1, 17, 2499, 2500, 2501, 9999, 10000, 10001, 39999, 40000, 40001, 123457 })
    {
        std::vector<float> outL, outR;
        EXPECT_TRUE (fitToLength (left, right, target, sr, outL, outR, nullptr, 0.04, 0.01));
        EXPECT_EQ (outL.size(), static_cast<std::size_t> (target));
        EXPECT_EQ (outR.size(), static_cast<std::size_t> (target));
    }
}

TEST (FitToLength, SameLengthIsACopy)
{
    const auto left = noise (10000, 5), right = noise (10000, 6);
    std::vector<float> outL, outR;
    ASSERT_TRUE (fitToLength (left, right, 10000, sr, outL, outR, nullptr, 0.04, 0.01));
    // Exact equality rules out any filtering or overlapping, and the different seeds would reveal
    // swapped channels.
    EXPECT_EQ (outL, left);
    EXPECT_EQ (outR, right);
}

TEST (FitToLength, OutputsMayBeTheSources)
{
    auto left = makeSine (48000, 440.0, sr), right = makeSine (48000, 440.0, sr);
    // The sources are also the outputs, so the function must not overwrite or resize them while it
    // still has to read them.
    fitToLength (left, right, 72000, sr, left, right, nullptr, 0.04, 0.01);
    ASSERT_EQ (left.size(), 72000u);
    EXPECT_NEAR (middlePitch (left), 440.0, 2.5);
}

TEST (FitToLength, CancelStopsEveryPath)
{
    std::atomic<bool> cancel { true };
    std::vector<float> outL, outR;
    const auto shortSource = noise (1000); // resampled tape-style only
    EXPECT_FALSE (fitToLength (shortSource, shortSource, 4000, sr, outL, outR, &cancel, 0.04, 0.01));
    const auto longSource = noise (48000);
    EXPECT_FALSE (fitToLength (longSource, longSource, 96000, sr, outL, outR, &cancel, 0.04, 0.01));
    // Squeezing by 12 is beyond the WSOLA limit of 4, so this call covers the path that resamples
    // first.
    EXPECT_FALSE (fitToLength (longSource, longSource, 4000, sr, outL, outR, &cancel, 0.04, 0.01));
    // The minimum is two frames of 1920 samples, which confirms that the 1000-sample source above
    // counts as short.
    EXPECT_EQ (fitMinimumLength (sr, 0.04), 3840);
}

// ---------------------------------------------------------------------------------------------
// shiftPitch

class ShiftPitch : public ::testing::TestWithParam<double>
{};

TEST_P (ShiftPitch, MovesASineByTheAskedIntervalAndKeepsItsLength)
{
    const double semitones = GetParam();
    auto left = makeSine (48000, 440.0, sr), right = makeSine (48000, 440.0, sr, 0.5f, 2.0);
    shiftPitch (left, right, static_cast<float> (semitones), sr);
    ASSERT_EQ (left.size(), 48000u);
    ASSERT_EQ (right.size(), 48000u);
    // Twelve semitones double the frequency, so +7 gives 440 * 2^(7/12), about 659.3 Hz, and -12
    // gives 220 Hz.
    const double expected = 440.0 * std::pow (2.0, std::clamp (semitones, -12.0, 12.0) / 12.0);
    EXPECT_NEAR (middlePitch (left), expected, expected * 0.005) << semitones;
    EXPECT_NEAR (middlePitch (right), expected, expected * 0.005) << semitones;
    // The untouched sine has an rms near 0.354, so this leaves room for a small loss but catches
    // gaps or overlaps that cancel out.
    EXPECT_GT (rms (left, 4000, 44000), 0.3);
}

INSTANTIATE_TEST_SUITE_P (Intervals, ShiftPitch, ::testing::Values (7.0, -5.0, 12.0, -12.0, 1.0, -0.5, 3.3));

TEST (ShiftPitchLimits, ZeroNonFiniteAndUnusableChannelsChangeNothing)
{
    const auto sine = makeSine (10000, 440.0, sr);
    // NaN has no meaningful interval and counts as no shift; infinity, by contrast, is clamped to
    // an octave in the test further down.
    for (float semitones : { 0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        auto left = sine, right = sine;
        shiftPitch (left, right, semitones, sr);
        EXPECT_EQ (left, sine) << semitones;
    }

    // A single sample is too short to shift and has to come back as it was.
    std::vector<float> one { 0.5f }, otherOne { 0.25f };
    shiftPitch (one, otherOne, 5.0f, sr);
    EXPECT_EQ (one, std::vector<float> { 0.5f });

    auto left = sine;
    // Channels of unequal length are refused as a pair: neither is resized to match the other.
    std::vector<float> shorter (9000, 0.1f);
    shiftPitch (left, shorter, 5.0f, sr);
    EXPECT_EQ (left, sine);
    EXPECT_EQ (shorter.size(), 9000u);
}

TEST (ShiftPitchLimits, ShiftsBeyondAnOctaveActAsAnOctave)
{
    const auto sine = makeSine (10000, 440.0, sr);
    auto a = sine, b = sine, c = sine, d = sine;
    shiftPitch (a, b, 20.0f, sr);
    shiftPitch (c, d, 12.0f, sr);
    // The clamped shift must take the same route as a plain 12, so the samples are compared
    // exactly, without a tolerance.
    EXPECT_EQ (a, c);
    auto e = sine, f = sine, g = sine, h = sine;
    shiftPitch (e, f, -std::numeric_limits<float>::infinity(), sr);
    shiftPitch (g, h, -12.0f, sr);
    EXPECT_EQ (e, g);
}

} // namespace
