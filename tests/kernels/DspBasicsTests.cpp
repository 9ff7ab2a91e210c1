#include "kernels/DspBasics.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace pk::drop
{
namespace
{

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// ---------------------------------------------------------------------------------------------
// Conversions and the sanitising rule

struct SanitiseCase
{
    float in;
    float out;
};

TEST (SanitiseSample, KeepsEverythingBelowSixteenAndZeroesTheRest)
{
    const SanitiseCase cases[] = {
        { 15.99f, 15.99f },
        { -15.99f, -15.99f },
        { std::nextafter (16.0f, 0.0f), std::nextafter (16.0f, 0.0f) },
        { 0.0f, 0.0f },
        { 1.0e-38f, 1.0e-38f },
        { 16.0f, 0.0f },
        { -16.0f, 0.0f },
        { 1.0e30f, 0.0f },
        { inf, 0.0f },
        { -inf, 0.0f },
        { nan, 0.0f },
        { -nan, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sanitiseSample (c.in), c.out) << "input " << c.in;
}

TEST (ClampUnit, ClampsAndTakesNanAsZero)
{
    const SanitiseCase cases[] = {
        { -1.0f, 0.0f },
        { 0.0f, 0.0f },
        { 0.25f, 0.25f },
        { 1.0f, 1.0f },
        { 2.0f, 1.0f },
        { inf, 1.0f },
        { -inf, 0.0f },
        { nan, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (clampUnit (c.in), c.out) << "input " << c.in;
}

TEST (GainConversions, SilenceIsMinus140AndGainsRoundTrip)
{
    EXPECT_FLOAT_EQ (gainToDb (0.0f), -140.0f);
    EXPECT_FLOAT_EQ (gainToDb (-1.0f), -140.0f);
    EXPECT_FLOAT_EQ (gainToDb (nan), -140.0f);
    EXPECT_FLOAT_EQ (gainToDb (1.0f), 0.0f);
    EXPECT_NEAR (gainToDb (0.5f), -6.0206f, 1e-4f);
    EXPECT_NEAR (gainToDb (10.0f), 20.0f, 1e-5f);

    EXPECT_FLOAT_EQ (dbToGain (0.0f), 1.0f);
    EXPECT_NEAR (dbToGain (20.0f), 10.0f, 1e-5f);
    EXPECT_NEAR (dbToGain (-6.0206f), 0.5f, 1e-5f);

    for (float db : { -120.0f, -60.0f, -15.0f, -0.3f, 0.0f, 6.0f, 24.0f })
        EXPECT_NEAR (gainToDb (dbToGain (db)), db, 1e-3f) << db << " dB";
}

TEST (Lerp, InterpolatesBetweenEnds)
{
    EXPECT_EQ (lerp (2.0f, 6.0f, 0.0f), 2.0f);
    EXPECT_EQ (lerp (2.0f, 6.0f, 1.0f), 6.0f);
    EXPECT_EQ (lerp (2.0f, 6.0f, 0.25f), 3.0f);
}

// ---------------------------------------------------------------------------------------------
// One-pole smoothing

TEST (OnePoleCoefficient, FollowsTheTimeConstantAndNeverExceedsOneStep)
{
    // 10 ms at 48 kHz: what is left of a step falls to 1/e in 480 samples.
    EXPECT_NEAR (std::pow (1.0 - onePoleCoefficient (10.0f, 48000.0), 480.0), std::exp (-1.0), 1.0e-5);
    // Times under one sample give the one-sample follower, not a coefficient above 1 - 1/e.
    const float oneSample = 1.0f - std::exp (-1.0f);
    for (float ms : { 0.0f, -5.0f, 0.01f, nan })
        EXPECT_FLOAT_EQ (onePoleCoefficient (ms, 48000.0), oneSample) << ms << " ms";
}

TEST (OnePoleSmoother, ReachesOneMinusOneOverEAfterItsTime)
{
    OnePoleSmoother s;
    s.setTime (10.0f, 48000.0);
    EXPECT_EQ (s.value, 0.0f);

    float v = 0.0f;
    for (int i = 0; i < 480; ++i)
        v = s.step (1.0f);
    EXPECT_NEAR (v, 1.0f - std::exp (-1.0f), 2e-3f);
    EXPECT_EQ (v, s.value);

    s.reset (0.25f);
    EXPECT_EQ (s.value, 0.25f);
}

// ---------------------------------------------------------------------------------------------
// Noise

TEST (NoiseGenerator, XorshiftSequenceFromSeedOne)
{
    NoiseGenerator n;
    n.seed (1);
    const std::uint32_t expected[] = { 270369u, 67634689u, 2647435461u, 307599695u };
    for (auto e : expected)
        EXPECT_EQ (n.next(), e);
}

TEST (NoiseGenerator, SeedZeroBehavesAsTheReplacementSeed)
{
    NoiseGenerator zero, replacement;
    zero.seed (0);
    replacement.seed (0x1234567u);
    EXPECT_EQ (zero.state, 0x1234567u);

    const std::uint32_t expected[] = { 0x587da5a0u, 0x75f3ab44u, 0x13fe4a29u };
    for (auto e : expected)
    {
        EXPECT_EQ (replacement.next(), e);
        EXPECT_EQ (zero.next(), e);
    }
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (zero.next(), replacement.next());
}

TEST (NoiseGenerator, UniformAndBipolarUseTheTop24Bits)
{
    NoiseGenerator n;
    n.seed (1);
    EXPECT_EQ (n.uniform(), (float) (270369u >> 8) / 16777216.0f);
    EXPECT_EQ (n.bipolar(), 2.0f * ((float) (67634689u >> 8) / 16777216.0f) - 1.0f);

    // States with all top bits set give the largest draws, still below 1.
    n.state = 0xffffffffu;
    NoiseGenerator copy = n;
    const std::uint32_t s = copy.next();
    EXPECT_EQ (n.uniform(), (float) (s >> 8) / 16777216.0f);

    n.seed (0x51a9c0de);
    double sum = 0.0;
    float lo = 1.0f, hi = -1.0f;
    for (int i = 0; i < 100000; ++i)
    {
        const float b = n.bipolar();
        lo = std::min (lo, b);
        hi = std::max (hi, b);
        sum += b;
    }
    EXPECT_GE (lo, -1.0f);
    EXPECT_LT (hi, 1.0f);
    EXPECT_LT (lo, -0.999f);
    EXPECT_GT (hi, 0.999f);
    EXPECT_NEAR (sum / 100000.0, 0.0, 0.01);
}

// ---------------------------------------------------------------------------------------------
// Delay line

struct SizeCase
{
    int maxDelay;
    int margin;
    int size;
};

TEST (DelayLine, SizeIsThePowerOfTwoThatHoldsDelayAndMargin)
{
    const SizeCase cases[] = {
        { 100, 8, 128 },
        { 120, 8, 128 },
        { 121, 8, 256 },
        { 0, 8, 16 },
        { 8, 8, 16 },
        { 9, 8, 32 },
        { -50, 8, 16 },
        { 118, 10, 128 },
        { 119, 10, 256 }, // the reverb's margin
        { 116, 12, 128 },
        { 117, 12, 256 }, // the limiter's margin
        { 104, 24, 128 },
        { 105, 24, 256 }, // the pitch shifter's margin
        { 128, 0, 128 },
        { 129, 0, 256 },
        { 3, 0, 16 }, // a ring sized to a length
        { 48000, 8, 65536 },
        { 65528, 8, 65536 },
        { 65529, 8, 131072 },
    };
    for (const auto& c : cases)
    {
        DelayLine line;
        line.prepare (c.maxDelay, c.margin);
        EXPECT_EQ (line.size(), c.size) << "maxDelay " << c.maxDelay << " margin " << c.margin;
    }

    DelayLine fresh;
    EXPECT_EQ (fresh.size(), 16);
    DelayLine defaultMargin;
    defaultMargin.prepare (121);
    EXPECT_EQ (defaultMargin.size(), 256);
}

TEST (DelayLine, WriteThenReadDelaysByExactlyD)
{
    DelayLine line;
    line.prepare (100);
    for (int d : { 0, 1, 7, 100, 127 })
    {
        line.clear();
        std::vector<float> out;
        for (int i = 0; i < 200; ++i)
        {
            line.write (i == 3 ? 1.0f : 0.0f);
            out.push_back (line.read (d));
        }
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ (out[(std::size_t) i], i == 3 + d ? 1.0f : 0.0f) << "d " << d << " at " << i;
    }
}

TEST (DelayLine, FractionalReadsFollowARampExactly)
{
    // Both the linear and the Catmull-Rom read reproduce a straight line: on a ramp that rises
    // by 1 per sample, reading d samples back gives the latest value minus d. (Below d = 1 the
    // cubic has no newer neighbour and repeats the newest sample; the next test covers that.)
    DelayLine line;
    line.prepare (64);
    for (int i = 0; i < 100; ++i)
        line.write ((float) i);

    for (double d : { 0.0, 0.25, 0.5, 1.0, 1.75, 10.5, 30.125 })
        EXPECT_NEAR (line.readLinear ((float) d), 99.0 - d, 1e-4) << "linear d " << d;
    for (double d : { 0.0, 1.0, 1.25, 1.75, 10.5, 30.125 })
        EXPECT_NEAR (line.readCubic (d), 99.0 - d, 1e-4) << "cubic d " << d;
}

TEST (DelayLine, CubicReadHitsTheSamplesAndFollowsAQuadraticBetweenThem)
{
    // Written oldest first: read(d) = f(99 - d) for a quadratic f. A Catmull-Rom cubic passes
    // through its samples and reproduces any quadratic between them, wherever it has its four
    // neighbours.
    const auto f = [] (double x) { return 0.5 + 0.02 * x - 0.0002 * x * x; };
    DelayLine line;
    line.prepare (128);
    for (int k = 0; k < 100; ++k)
        line.write ((float) f (k));

    for (int d = 0; d < 99; ++d)
        EXPECT_NEAR (line.readCubic (d), line.read (d), 1.0e-6) << d;
    for (double d : { 1.25, 1.5, 2.75, 10.5, 40.125, 97.9 })
        EXPECT_NEAR (line.readCubic (d), f (99.0 - d), 1.0e-6) << "d " << d;
}

TEST (DelayLine, CubicReadHoldsTheNewestSampleForItsMissingNeighbour)
{
    // Within the newest step (d below 1) there is no newer sample: the newest one stands in for
    // it, exactly as if it had been written twice.
    const float samples[] = { 5.0f, -1.0f, 2.0f, 4.0f };
    DelayLine once, twice;
    once.prepare (16);
    twice.prepare (16);
    for (float x : samples)
    {
        once.write (x);
        twice.write (x);
    }
    twice.write (samples[3]);

    for (double d : { 0.0, 0.25, 0.5, 0.75, 0.875 })
        EXPECT_EQ (once.readCubic (d), twice.readCubic (d + 1.0)) << "d " << d;
}

TEST (DelayLine, ClearAndPrepareSilenceTheRing)
{
    DelayLine line;
    line.prepare (30);
    for (int i = 0; i < 50; ++i)
        line.write (1.0f);
    line.clear();
    for (int d = 0; d < line.size(); ++d)
        ASSERT_EQ (line.read (d), 0.0f);

    for (int i = 0; i < 50; ++i)
        line.write (1.0f);
    line.prepare (200);
    EXPECT_EQ (line.size(), 256);
    for (int d = 0; d < line.size(); ++d)
        ASSERT_EQ (line.read (d), 0.0f);
}

TEST (DelayLine, WritesAndReadsDoNotAllocate)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    DelayLine line;
    line.prepare (1000);
    test::ScopedAllocationCounter counter;
    float acc = 0.0f;
    for (int i = 0; i < 5000; ++i)
    {
        line.write ((float) i);
        acc += line.read (3) + line.readLinear (10.5f) + line.readCubic (200.25);
    }
    EXPECT_EQ (counter.counts().allocations, 0u);
    EXPECT_TRUE (std::isfinite (acc));
}

// ---------------------------------------------------------------------------------------------
// Bad input: values that are not audio never leave the basic kernels unusable for good.

TEST (DspBasicsBadInput, StateIsFiniteAgainAfterResetOrSanitising)
{
    const float bad[] = { nan, inf, -inf, 16.0f, -16.0f, 1.0e30f };
    for (float x : bad)
    {
        // Smoother: taken over by the bad target, back to finite after reset.
        OnePoleSmoother s;
        s.setTime (5.0f, 48000.0);
        s.step (x);
        s.reset();
        EXPECT_TRUE (std::isfinite (s.step (0.5f))) << x;

        // Delay line: a bad sample in the ring is gone after clear; one passed through the
        // sanitising rule never gets in.
        DelayLine line;
        line.prepare (64);
        for (int i = 0; i < 10; ++i)
            line.write (x);
        line.clear();
        line.write (0.5f);
        for (int d = 0; d < line.size(); ++d)
            ASSERT_TRUE (std::isfinite (line.read (d))) << x;

        DelayLine guarded;
        guarded.prepare (64);
        for (int i = 0; i < 10; ++i)
            guarded.write (sanitiseSample (x));
        EXPECT_TRUE (std::isfinite (guarded.readLinear (3.5f))) << x;
        EXPECT_TRUE (std::isfinite (guarded.readCubic (3.5))) << x;
    }
}

TEST (DspBasicsBadInput, FractionalDelaysOutsideTheRingStayInside)
{
    // A NaN, negative or huge delay must not turn into an undefined index.
    DelayLine line;
    line.prepare (64);
    for (int i = 0; i < line.size(); ++i)
        line.write (1.0f);
    for (float d : { nan, -3.0f, -inf, inf, 1.0e9f, 1.0e20f })
    {
        EXPECT_EQ (line.readLinear (d), 1.0f) << d;
        EXPECT_EQ (line.readCubic ((double) d), 1.0f) << d;
    }
}

} // namespace
TEST (RoundHalfAway, GivesStdRoundsFloatForEveryKindOfInput)
{
    std::vector<float> inputs { 0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, 0.49999997f, -0.49999997f, 0.3f, -0.3f,
                                8388607.5f, -8388607.5f, 8388608.0f, 16777217.0f, 1.0e30f, -1.0e30f, 1.0e-40f, -1.0e-40f,
                                inf, -inf, std::numeric_limits<float>::quiet_NaN() };
    std::mt19937 rng (42u);
    std::uniform_real_distribution<float> wide (-300.0f, 300.0f);
    for (int i = 0; i < 100000; ++i)
        inputs.push_back (wide (rng));
    for (int i = -1000; i <= 1000; ++i)
        inputs.push_back ((float) i * 0.5f); // every half
    for (const float x : inputs)
    {
        const float a = pk::drop::roundHalfAway (x), b = std::round (x);
        if (std::isnan (b))
            EXPECT_TRUE (std::isnan (a));
        else
            EXPECT_EQ (std::memcmp (&a, &b, sizeof a), 0) << x;
    }
}

} // namespace pk::drop
