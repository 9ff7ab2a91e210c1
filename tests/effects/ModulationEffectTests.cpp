// Doubler, jet, spin and pump: the delays, gains and periods that their modulation lands on,
// and that the timeline position, not the count of calls, sets the phase.

#include "EffectBlockHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

namespace pk::drop::fxtest
{
namespace
{

constexpr double sr = 48000.0;

Stereo impulseAt (std::size_t n, std::size_t at, float value = 1.0f)
{
    Stereo s (n);
    s.left[at] = value;
    s.right[at] = value;
    return s;
}

// ------------------------------------------------------------------------------- doubler

FxSetup doubler (float cents, float delayMs, float spread)
{
    FxSetup setup;
    setup.kind = ZorpKind::doubler;
    setup.params = { { 1, cents }, { 2, delayMs }, { 3, spread } };
    return setup;
}

// Without detune the two voices are fixed delays of 18 ms (864 samples) and 27/19 of that
// (1227.8 samples), mixed 0.85 / 0.15 into their own and the other side at spread 0.7.
TEST (Doubler, WithoutDetunePlaysTwoFixedDelays)
{
    auto fx = makeFx (detail::makeDoublerFx, doubler (0.0f, 18.0f, 0.7f));
    Stereo audio = impulseAt (4000, 100);
    runBlocks (*fx, audio);

    EXPECT_FLOAT_EQ (audio.left[100], 1.0f);
    EXPECT_NEAR (audio.left[100 + 864], 0.85f, 1e-4f);
    EXPECT_NEAR (audio.left[100 + 1227] + audio.left[100 + 1228], 0.15f, 1e-5f);
    EXPECT_NEAR (audio.left[100 + 1228], 0.15f * 0.7895f, 1e-3f); // 0.79 of the way to 1228
    EXPECT_NEAR (audio.right[100 + 1227] + audio.right[100 + 1228], 0.85f, 1e-5f);
    EXPECT_NEAR (audio.right[100 + 864], 0.15f, 1e-5f);

    double elsewhere = 0.0;
    for (std::size_t i = 101; i < audio.size(); ++i)
        if (i != 964 && i != 965 && i != 1327 && i != 1328)
            elsewhere += std::abs (audio.left[i]);
    EXPECT_LT (elsewhere, 1e-6);
}

// 12 cents at 48 kHz swing the left voice by about 171.4 samples around 864.
TEST (Doubler, DetuneSwingsTheLeftDelayByItsDepth)
{
    auto fx = makeFx (detail::makeDoublerFx, doubler (12.0f, 18.0f, 1.0f));

    // Impulses every 0.1 s over one 3.2 s cycle of the 0.31 Hz sine; spread 1 keeps the
    // right voice out of the left channel.
    const std::size_t n = (std::size_t) (3.4 * sr);
    Stereo audio (n);
    const std::size_t step = 4800;
    for (std::size_t at = 0; at + step < n; at += step)
        audio.left[at] = 1.0f;
    runBlocks (*fx, audio);

    double shortest = 1e9, longest = 0.0;
    for (std::size_t at = 0; at + step < n; at += step)
    {
        const std::size_t echo = peakIndex (audio.left, at + 500, at + 1200);
        shortest = std::min (shortest, (double) (echo - at));
        longest = std::max (longest, (double) (echo - at));
    }
    const double depth = (std::pow (2.0, 12.0 / 1200.0) - 1.0) * sr / 1.9477875;
    EXPECT_NEAR (depth, 171.4, 0.1);
    EXPECT_NEAR (longest, 864.0 + depth, 8.0);
    EXPECT_NEAR (shortest, 864.0 - depth, 8.0);
}

// ----------------------------------------------------------------------------------- jet

struct JetScaleCase
{
    float feedback;
    float expectedScale;
};

void PrintTo (const JetScaleCase& c, std::ostream* os) { *os << "feedback " << c.feedback; }

class JetOutputScale : public ::testing::TestWithParam<JetScaleCase>
{};

// The direct sound comes out at (1 - 0.35 feedback) x 0.85, feedback bounded to 0..0.9.
TEST_P (JetOutputScale, ScalesTheDirectSound)
{
    FxSetup setup;
    setup.kind = ZorpKind::jet;
    setup.params = { { 3, GetParam().feedback } };
    auto fx = makeFx (detail::makeJetFx, setup);

    Stereo audio = impulseAt (64, 0);
    runBlocks (*fx, audio);
    EXPECT_FLOAT_EQ (audio.left[0], GetParam().expectedScale);
    EXPECT_FLOAT_EQ (audio.right[0], GetParam().expectedScale);
}

INSTANTIATE_TEST_SUITE_P (Jet, JetOutputScale, ::testing::Values (JetScaleCase { 0.0f, 0.85f }, JetScaleCase { 0.6f, 0.79f * 0.85f }, JetScaleCase { 0.9f, 0.685f * 0.85f }, JetScaleCase { 1.5f, 0.685f * 0.85f }, JetScaleCase { std::nanf (""), 0.85f }));

struct JetDelayCase
{
    const char* what;
    int startOffset;  // where processing starts, relative to the block's first sample
    double leftDelay; // of the first echo, read before the write
    double rightDelay;
};

void PrintTo (const JetDelayCase& c, std::ostream* os) { *os << c.what; }

class JetSweep : public ::testing::TestWithParam<JetDelayCase>
{};

// Rate 0.3 Hz (a period of 160000 samples), depth 0.8 (153.6 samples), minimum 12 samples;
// the right sweep runs a quarter cycle behind the left.
TEST_P (JetSweep, DelayFollowsTheTimelinePhase)
{
    const auto& c = GetParam();
    FxSetup setup;
    setup.kind = ZorpKind::jet;
    setup.firstSample = 50000;
    setup.params = { { 1, 0.3f }, { 2, 0.8f }, { 3, 0.0f } };
    auto fx = makeFx (detail::makeJetFx, setup);

    const int position = setup.firstSample + c.startOffset;
    warmUp (*fx, position - 8192);
    Stereo audio = impulseAt (1024, 0);
    runBlocks (*fx, audio, position);

    auto centre = [] (const std::vector<float>& v) {
        double sum = 0.0, weighted = 0.0;
        for (std::size_t i = 1; i < v.size(); ++i)
        {
            sum += v[i];
            weighted += v[i] * (double) i;
        }
        return weighted / sum;
    };
    EXPECT_NEAR (centre (audio.left), c.leftDelay, 0.5) << c.what;
    EXPECT_NEAR (centre (audio.right), c.rightDelay, 0.5) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Jet, JetSweep, ::testing::Values (JetDelayCase { "at the first sample", 0, 13.0, 12.0 + 76.8 + 1.0 }, JetDelayCase { "half a cycle in", 80000, 12.0 + 153.6 + 1.0, 12.0 + 76.8 + 1.0 }, JetDelayCase { "a quarter cycle in", 40000, 12.0 + 76.8 + 1.0, 13.0 }, JetDelayCase { "three quarters in", 120000, 12.0 + 76.8 + 1.0, 12.0 + 153.6 + 1.0 }, JetDelayCase { "one cycle before", -160000, 13.0, 12.0 + 76.8 + 1.0 }, JetDelayCase { "seven cycles in", 7 * 160000, 13.0, 12.0 + 76.8 + 1.0 }));

// ---------------------------------------------------------------------------------- spin

struct SpinCase
{
    const char* what;
    int offset; // from the block's first sample; the period is 96000 samples at 0.5 Hz
    float left, right;
};

void PrintTo (const SpinCase& c, std::ostream* os) { *os << c.what; }

class SpinPlaces : public ::testing::TestWithParam<SpinCase>
{};

// A steady mono signal of 0.5 with width 1: in front both ears hear it at gain 1, on the right
// the left ear hears nothing and the right sqrt(2) more, and the other way round.
TEST_P (SpinPlaces, EarGainsFollowTheSoundsSide)
{
    const auto& c = GetParam();
    FxSetup setup;
    setup.kind = ZorpKind::spin;
    setup.firstSample = 1000;
    setup.params = { { 1, 0.5f }, { 2, 1.0f } };
    auto fx = makeFx (detail::makeSpinFx, setup);

    const int start = setup.firstSample + c.offset - 256;
    Stereo audio (512);
    std::fill (audio.left.begin(), audio.left.end(), 0.5f);
    std::fill (audio.right.begin(), audio.right.end(), 0.5f);
    runBlocks (*fx, audio, start);

    EXPECT_NEAR (audio.left[256], c.left, 0.005f) << c.what;
    EXPECT_NEAR (audio.right[256], c.right, 0.005f) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Spin, SpinPlaces, ::testing::Values (SpinCase { "in front", 0, 0.5f, 0.5f }, SpinCase { "on the right", 24000, 0.0f, 0.70711f }, SpinCase { "behind", 48000, 0.5f, 0.5f }, SpinCase { "on the left", 72000, 0.70711f, 0.0f }, SpinCase { "on the right, a turn later", 24000 + 96000, 0.0f, 0.70711f }, SpinCase { "on the right, before the first sample", 24000 - 96000, 0.0f, 0.70711f }));

TEST (Spin, SoundsDarkerBehindTheHead)
{
    auto levelAround = [] (int offset) {
        FxSetup setup;
        setup.kind = ZorpKind::spin;
        setup.params = { { 1, 0.05f }, { 2, 1.0f } }; // slow: the place hardly moves
        auto fx = makeFx (detail::makeSpinFx, setup);
        Stereo audio = sine (10000.0, sr, 4800, 0.5f);
        runBlocks (*fx, audio, offset - 2400);
        return rms (audio.left, 1200, 3600);
    };
    // 960000 samples is one turn at 0.05 Hz; half of it is straight behind.
    const double front = levelAround (0);
    const double behind = levelAround (480000);
    EXPECT_GT (20.0 * std::log10 (front / behind), 6.0);
}

// ---------------------------------------------------------------------------------- pump

struct PumpCase
{
    float tempo, beats, release;
    int period, attack, releaseSamples;
};

void PrintTo (const PumpCase& c, std::ostream* os) { *os << c.tempo << " BPM, beats " << c.beats << ", release " << c.release; }

class PumpShape : public ::testing::TestWithParam<PumpCase>
{};

// A steady input of 1 shows the gain: 1 at the start of each period, 0 after the 3 ms attack,
// half-way after half the release, back to 1 at attack + release, the same every period.
TEST_P (PumpShape, PeriodAttackAndRelease)
{
    const auto& c = GetParam();
    FxSetup setup;
    setup.kind = ZorpKind::pump;
    setup.firstSample = 777;
    setup.tempo = c.tempo;
    setup.params = { { 1, c.beats }, { 2, c.release } };
    auto fx = makeFx (detail::makePumpFx, setup);

    // Start one period before the block so the phase before its first sample shows too.
    const int start = setup.firstSample - c.period;
    Stereo audio ((std::size_t) (4 * c.period));
    std::fill (audio.left.begin(), audio.left.end(), 1.0f);
    std::fill (audio.right.begin(), audio.right.end(), 1.0f);
    runBlocks (*fx, audio, start);

    for (int k = 0; k < 3; ++k)
    {
        const auto at = [&] (int t) { return audio.left[(std::size_t) (k * c.period + t)]; };
        EXPECT_NEAR (at (0), 1.0f, 1e-6f) << "period " << k;
        EXPECT_NEAR (at (c.attack / 2), 0.5f, 1e-6f);
        EXPECT_NEAR (at (c.attack), 0.0f, 1e-6f);
        EXPECT_GT (at (c.attack + 1), 0.0f);
        EXPECT_NEAR (at (c.attack + c.releaseSamples / 2), 0.5f, 1e-4f);
        EXPECT_LT (at (c.attack + c.releaseSamples / 2 + 10), 1.0f);
        EXPECT_NEAR (at (c.attack + c.releaseSamples), 1.0f, 1e-6f);
        EXPECT_NEAR (at (c.period - 1), 1.0f, 1e-6f);
    }
    EXPECT_TRUE (audio.left == audio.right);
}

INSTANTIATE_TEST_SUITE_P (Pump, PumpShape, ::testing::Values (PumpCase { 120.0f, 1.0f, 0.6f, 24000, 144, 14256 }, PumpCase { 120.0f, 0.5f, 0.6f, 12000, 144, 7056 }, PumpCase { 40.0f, 0.25f, 1.0f, 18000, 144, 17856 }, PumpCase { 300.0f, 4.0f, 0.1f, 38400, 144, 3696 },
                                                              // 0.25 beats at 300 BPM is exactly the 0.05 s floor.
                                                              PumpCase { 300.0f, 0.25f, 0.5f, 2400, 144, 1056 },
                                                              // Beats and release bounded to 0.25..4 and 0.1..1.
                                                              PumpCase { 120.0f, 10.0f, 5.0f, 96000, 144, 95856 }, PumpCase { 120.0f, 0.0f, 0.0f, 6000, 144, 456 }));

// The phase comes from the full 64-bit distance to the block's first sample: a block that
// starts at the bottom of the int range and is processed at the top of it pumps in step
// with one processed the same distance (modulo the period) from its start.
TEST (Pump, PhaseHoldsAcrossTheWholeIntRange)
{
    constexpr int period = 24000;
    FxSetup far;
    far.kind = ZorpKind::pump;
    far.firstSample = -2147483647 - 1;
    const int start = 2147483647 - 30000;

    FxSetup near = far;
    near.firstSample = 0;
    const auto distance = (std::int64_t) start - (std::int64_t) far.firstSample;
    const int nearStart = (int) (distance % period);

    auto a = makeFx (detail::makePumpFx, far);
    auto b = makeFx (detail::makePumpFx, near);
    Stereo audioA (29999);
    std::fill (audioA.left.begin(), audioA.left.end(), 1.0f);
    std::fill (audioA.right.begin(), audioA.right.end(), 1.0f);
    Stereo audioB = audioA;
    runBlocks (*a, audioA, start);
    runBlocks (*b, audioB, nearStart);
    EXPECT_TRUE (audioA == audioB);
}

// The factory's effect tempo: NaN and infinities act as 120 BPM, 20 as 40 and 999 as 300.
struct TempoCase
{
    float given, actsAs;
};

void PrintTo (const TempoCase& c, std::ostream* os) { *os << c.given << " BPM acts as " << c.actsAs; }

class EffectTempoRule : public ::testing::TestWithParam<TempoCase>
{};

TEST_P (EffectTempoRule, PumpAndEchoThrowUseTheEffectTempo)
{
    auto render = [] (ZorpKind kind, float tempo, std::initializer_list<float> values) {
        const EffectBlock block = makeEffectBlock (kind, values);
        auto fx = makeBlockEffect (block, 1.0f, 0, 2147483647, sr, tempo);
        Stereo audio = noise (60000, 0.5f);
        runBlocks (*fx, audio);
        return audio;
    };
    const auto& c = GetParam();
    EXPECT_TRUE (render (ZorpKind::pump, c.given, {}) == render (ZorpKind::pump, c.actsAs, {}));
    // 0.5 beats of sync, no slap.
    const std::initializer_list<float> sync { 1.0f, 0.25f, 0.0f, 0.3f, 0.6f, 0.5f };
    EXPECT_TRUE (render (ZorpKind::echo_throw, c.given, sync) == render (ZorpKind::echo_throw, c.actsAs, sync));
}

INSTANTIATE_TEST_SUITE_P (Factory, EffectTempoRule, ::testing::Values (TempoCase { std::numeric_limits<float>::quiet_NaN(), 120.0f }, TempoCase { std::numeric_limits<float>::infinity(), 120.0f }, TempoCase { -std::numeric_limits<float>::infinity(), 120.0f }, TempoCase { 20.0f, 40.0f }, TempoCase { 40.0f, 40.0f }, TempoCase { 999.0f, 300.0f }));

} // namespace
} // namespace pk::drop::fxtest
