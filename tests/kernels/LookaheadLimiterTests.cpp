/*
 * Feeds synthetic stereo buffers through the lookahead limiter and checks what comes back in the
 * same buffers. Output sample i belongs to input sample i minus the lookahead, so a test either
 * compares shifted input with output or divides the output by a known level to read the applied
 * gain. The limiter carries its delay lines, gain and sample counter from one process call to the
 * next, which is why most runs are cut into random blocks: the split must not show in the result.
 * Apart from the test of the unprepared state, prepare comes first, since it sets the lookahead
 * for the sample rate.
 */
#include "kernels/LookaheadLimiter.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace pk::drop
{
namespace
{

// Used by each process call here. The steady beds of 0.25 and 0.5 lie below it and pass at unity
// gain, while the lowest impulse, 1.0, lies just above it and needs a gain of 0.9661.
constexpr float ceiling = 0.9661f;

// The seed fixes the sequence, so a failure repeats. Values stay within ±amplitude, which lets a
// caller guarantee a signal that does not exceed the ceiling.
std::vector<float> noise (int length, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out ((size_t) length);
    for (auto& s : out)
        s = dist (rng);
    return out;
}

/** Runs the limiter over the whole buffers in blocks of varying size (1..700 samples), the
    way hosts split their callbacks. */
void processInRandomBlocks (LookaheadLimiter& limiter, std::vector<float>& left, std::vector<float>& right, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> blockSize (1, 700);
    const int total = (int) left.size();
    // The last block is cut to what is left, so the run ends exactly at the buffer's end. The
    // right buffer must be at least as long as the left, whose size sets the total.
    for (int start = 0; start < total;)
    {
        const int n = std::min (blockSize (rng), total - start);
        limiter.process (left.data() + start, right.data() + start, n, ceiling);
        start += n;
    }
}

/** How far a peak of `height` may come out above the ceiling: the moving average already
    holds one value of the recovering gain when the peak leaves the delay, which is at most
    (1 − release) above the peak's own gain. */
float overshootBound (double sampleRate, int lookahead, float height)
{
    // One sample's share of a 120 ms exponential recovery. At 48 kHz that is exp(-1/5760), so 1 −
    // release is about 1.74e-4; a peak of 2.0 with 72 samples of lookahead may then exceed the
    // ceiling by 2 × 1.74e-4 / 72, about 4.8e-6, plus 1e-6 for float rounding.
    const double release = std::exp (-1.0 / (0.12 * sampleRate));
    return (float) (height * (1.0 - release) / lookahead) + 1.0e-6f;
}

float peakOf (const std::vector<float>& left, const std::vector<float>& right)
{
    float peak = 0.0f;
    for (size_t i = 0; i < left.size(); ++i)
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
    return peak;
}

//==============================================================================
struct LookaheadCase
{
    double sampleRate;
    int lookahead;
};

// GoogleTest finds this by argument-dependent lookup and uses it to label the parameter in its
// messages, so it has to stay in the namespace of the struct.
void PrintTo (const LookaheadCase& c, std::ostream* os) { *os << c.sampleRate << " Hz -> " << c.lookahead; }

class LimiterLookahead : public ::testing::TestWithParam<LookaheadCase>
{
};

TEST_P (LimiterLookahead, IsOnePointFiveMillisecondsAndAtLeastFour)
{
    LookaheadLimiter limiter;
    limiter.prepare (GetParam().sampleRate);
    EXPECT_EQ (limiter.getLookahead(), GetParam().lookahead);
}

// 1.5 ms is 66.15 samples at 44.1 kHz, rounded to 66, and exactly 72 and 144 at the next two
// rates. At 1000 Hz and 100 Hz it is only 1.5 and 0.15 samples, so the minimum of four takes over.
INSTANTIATE_TEST_SUITE_P (Rates,
                          LimiterLookahead,
                          ::testing::Values (LookaheadCase { 44100.0, 66 },
                                             LookaheadCase { 48000.0, 72 },
                                             LookaheadCase { 96000.0, 144 },
                                             LookaheadCase { 1000.0, 4 },
                                             LookaheadCase { 100.0, 4 }));

TEST (LookaheadLimiter, WorksBeforePrepareWithSixtyFourSamplesOfLookahead)
{
    LookaheadLimiter limiter;
    EXPECT_EQ (limiter.getLookahead(), 64);

    // Both first samples are below the ceiling, so they must reappear unscaled at index 64, the
    // default lookahead.
    std::vector<float> left (200, 0.0f), right (200, 0.0f);
    left[0] = 0.5f;
    right[0] = -0.25f;
    limiter.process (left.data(), right.data(), 200, ceiling);
    EXPECT_EQ (left[64], 0.5f);
    EXPECT_EQ (right[64], -0.25f);
}

//==============================================================================
class LimiterAtRate : public ::testing::TestWithParam<double>
{
};

TEST_P (LimiterAtRate, SignalUnderTheCeilingComesOutBitExactAfterTheLookahead)
{
    LookaheadLimiter limiter;
    limiter.prepare (GetParam());
    const int lookahead = limiter.getLookahead();

    const int length = 20000;
    // Noise right up to the ceiling is the limiting case: a peak that merely reaches it must leave
    // the gain at exactly 1, or the exact comparisons below would fail.
    const auto inL = noise (length, ceiling, 1);
    const auto inR = noise (length, ceiling, 2);
    auto left = inL;
    auto right = inR;
    processInRandomBlocks (limiter, left, right, 3);

    // Until the first input has crossed the delay, the output is the silence that prepare left in
    // the lines.
    for (int i = 0; i < lookahead; ++i)
    {
        ASSERT_EQ (left[(size_t) i], 0.0f) << i;
        ASSERT_EQ (right[(size_t) i], 0.0f) << i;
    }
    for (int i = lookahead; i < length; ++i)
    {
        ASSERT_EQ (left[(size_t) i], inL[(size_t) (i - lookahead)]) << i;
        ASSERT_EQ (right[(size_t) i], inR[(size_t) (i - lookahead)]) << i;
    }
}

TEST_P (LimiterAtRate, LoudNoiseStaysUnderTheCeiling)
{
    LookaheadLimiter limiter;
    limiter.prepare (GetParam());

    // The channels differ in loudness, so the left one mostly drives the shared gain; its
    // amplitude of 4.0 is therefore the height given to the bound.
    auto left = noise (30000, 4.0f, 4);
    auto right = noise (30000, 1.0f, 5);
    processInRandomBlocks (limiter, left, right, 6);
    EXPECT_LE (peakOf (left, right), ceiling + overshootBound (GetParam(), limiter.getLookahead(), 4.0f));
    // Limiting must not simply mute: the loud noise still comes out near the ceiling.
    EXPECT_GT (peakOf (left, right), 0.9f * ceiling);
}

// 1000 Hz brings in the four-sample minimum lookahead, where the averaging is shortest and the
// permitted overshoot largest: 4 × 0.0083 / 4, about 0.0083.
INSTANTIATE_TEST_SUITE_P (Rates, LimiterAtRate, ::testing::Values (1000.0, 44100.0, 48000.0, 96000.0));

//==============================================================================
struct ImpulseCase
{
    double sampleRate;
    float height;
    bool onRightChannel;
};

void PrintTo (const ImpulseCase& c, std::ostream* os) { *os << c.sampleRate << " Hz, height " << c.height << (c.onRightChannel ? ", right" : ", left"); }

class LimiterImpulse : public ::testing::TestWithParam<ImpulseCase>
{
};

TEST_P (LimiterImpulse, NeverExceedsTheCeilingAndRampsDownAheadOfThePeak)
{
    const auto param = GetParam();
    LookaheadLimiter limiter;
    limiter.prepare (param.sampleRate);
    const int lookahead = limiter.getLookahead();

    // A quiet bed on both channels shows the gain that is applied around the peak.
    const float bed = 0.25f;
    const int length = lookahead * 4 + 4000;
    // Far beyond the longest lookahead in the cases, so the delay already puts out the bed, not
    // its initial silence, when the ramp begins.
    const int impulseAt = 1000;
    std::vector<float> left ((size_t) length, bed), right ((size_t) length, bed);
    (param.onRightChannel ? right : left)[(size_t) impulseAt] = param.height;

    processInRandomBlocks (limiter, left, right, 7);

    const float peak = peakOf (left, right);
    EXPECT_LE (peak, ceiling + overshootBound (param.sampleRate, lookahead, param.height));
    if (param.height == 2.0f && param.sampleRate >= 44100.0)
    {
        // The general bound is about 5.8e-6 at 48 kHz and 6.7e-6 at 44.1 kHz for this height, so a
        // fixed 1e-5 holds there. At 1000 Hz it is about 0.004, hence the rate condition.
        EXPECT_LE (peak, ceiling + 1.0e-5f);
    }

    const int out = impulseAt + lookahead;
    const float expectedGain = ceiling / param.height;
    const float peakOut = (param.onRightChannel ? right : left)[(size_t) out];
    // A height of 2.0 needs a gain of 0.48305. The tolerance is one lookahead-th of that, about
    // 0.0067 at 72 samples, because one averaged value already belongs to the recovery.
    EXPECT_NEAR (peakOut / param.height, expectedGain, expectedGain / (float) lookahead);

    // The other channel gets the same gain: the detector is linked.
    const float otherOut = (param.onRightChannel ? left : right)[(size_t) out];
    EXPECT_NEAR (otherOut / bed, peakOut / param.height, 1.0e-6f);

    // Linear ramp over the lookahead before the peak leaves the delay.
    for (int k = 0; k < lookahead; ++k)
    {
        // Each new sample puts one more reduced value into the moving average. With a gain of
        // 0.48305 and 72 samples, k = 0 expects 1 − 0.51695/72 = 0.9928 and k = 71 expects
        // 0.48305. The left channel serves for both impulse sides, as the impulse itself leaves
        // only at k = lookahead.
        const float expected = 1.0f - (1.0f - expectedGain) * (float) (k + 1) / (float) lookahead;
        ASSERT_NEAR (left[(size_t) (impulseAt + k)] / bed, expected, 1.0e-4f) << k;
    }
    // One sample before the impulse enters, the gain must still be 1: the ramp cannot start before
    // the detector has seen the peak.
    EXPECT_NEAR (left[(size_t) (impulseAt - 1)], bed, 1.0e-7f);
}

INSTANTIATE_TEST_SUITE_P (Peaks,
                          LimiterImpulse,
                          ::testing::Values (ImpulseCase { 48000.0, 2.0f, false },
                                             ImpulseCase { 44100.0, 2.0f, true },
                                             ImpulseCase { 1000.0, 2.0f, false },
                                             ImpulseCase { 48000.0, 1.0f, true },
                                             ImpulseCase { 48000.0, 15.9f, false }));

TEST (LookaheadLimiter, GainRecoversExactlyToUnityAfterAPeak)
{
    LookaheadLimiter limiter;
    limiter.prepare (48000.0);
    const int length = 48000 * 3;
    std::vector<float> left ((size_t) length, 0.5f), right ((size_t) length, 0.5f);
    left[100] = 2.0f;
    processInRandomBlocks (limiter, left, right, 8);

    // 120 ms release: still well down 60 ms later, and after three seconds the bed passes
    // bit-exact again (a gain that stalls just below 1 would not).
    EXPECT_LT (left[3000], 0.4f);
    // The peak pulled the gain down to 0.483. Some 2900 samples later, about half a time constant
    // of 5760, it has climbed to roughly 0.68, which puts the 0.5 bed near 0.34.
    EXPECT_GT (left[3000], 0.3f);
    for (int i = length - 1000; i < length; ++i)
    {
        ASSERT_EQ (left[(size_t) i], 0.5f) << i;
        ASSERT_EQ (right[(size_t) i], 0.5f) << i;
    }
}

//==============================================================================
TEST (LookaheadLimiter, OutputIsUnchangedAcrossTheSampleCounterRebase)
{
    LookaheadLimiter reference;
    LookaheadLimiter rebased;
    reference.prepare (48000.0);
    rebased.prepare (48000.0);

    // Bring the second limiter to just before the rebase with the same queue contents.
    const int before = 300;
    // Must come before any audio is processed. With 300 samples left to the limit, the rebase
    // falls inside the 3000-sample run.
    rebased.advanceSampleCounter (LookaheadLimiter::counterRebaseLimit - before);

    // Loud bursts around the rebase make the sliding minimum depend on its timestamps.
    const int length = 3000;
    auto refL = noise (length, 3.0f, 9);
    auto refR = noise (length, 0.5f, 10);
    // Stretches of 97 samples alternate: 0 to 96 shrink to at most 0.6, below the ceiling, and 97
    // to 193 keep their peaks of up to 3.0.
    for (int i = 0; i < length; ++i)
        if ((i / 97) % 2 == 0)
            refL[(size_t) i] *= 0.2f;
    auto rebL = refL;
    auto rebR = refR;

    processInRandomBlocks (reference, refL, refR, 11);
    // A different block seed from the reference run, so the rebase also meets other block
    // boundaries.
    processInRandomBlocks (rebased, rebL, rebR, 12);

    // Proves that the rebase took place; a counter that had only gone on counting would now stand
    // 2700 past the limit.
    EXPECT_LT (rebased.getSampleCounter(), length);
    for (int i = 0; i < length; ++i)
    {
        ASSERT_EQ (rebL[(size_t) i], refL[(size_t) i]) << i;
        ASSERT_EQ (rebR[(size_t) i], refR[(size_t) i]) << i;
    }
}

TEST (LookaheadLimiter, ResetReturnsToUnityGainAndSilentLines)
{
    LookaheadLimiter limiter;
    limiter.prepare (48000.0);
    auto left = noise (5000, 5.0f, 13);
    auto right = noise (5000, 5.0f, 14);
    limiter.process (left.data(), right.data(), 5000, ceiling);

    limiter.reset();
    std::vector<float> l (300, 0.0f), r (300, 0.0f);
    l[0] = 0.7f;
    r[0] = -0.7f;
    limiter.process (l.data(), r.data(), 300, ceiling);
    for (int i = 0; i < 300; ++i)
    {
        // The single sample must return at 72, the lookahead at 48 kHz, at its full value. A gain
        // still held down by the loud noise would shrink it, and leftover delay contents would
        // show up as non-zero samples around it.
        ASSERT_EQ (l[(size_t) i], i == 72 ? 0.7f : 0.0f) << i;
        ASSERT_EQ (r[(size_t) i], i == 72 ? -0.7f : 0.0f) << i;
    }
}

TEST (LookaheadLimiter, ProcessAndResetNeitherAllocateNorFree)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    LookaheadLimiter limiter;
    limiter.prepare (48000.0);
    auto left = noise (4096, 3.0f, 19);
    auto right = noise (4096, 3.0f, 20);

    // Opened only after prepare and the noise buffers, which allocate. The counts thus cover 64
    // process calls on noise loud enough to need limiting, and one reset.
    pk::test::ScopedAllocationCounter counter;
    for (int start = 0; start < 4096; start += 64)
        limiter.process (left.data() + start, right.data() + start, 64, ceiling);
    limiter.reset();
    EXPECT_EQ (counter.counts().allocations, 0u);
    EXPECT_EQ (counter.counts().frees, 0u);
}

//==============================================================================
class LimiterBadInput : public ::testing::TestWithParam<float>
{
};

TEST_P (LimiterBadInput, OutputIsFiniteAgainAfterTheLookaheadOrAReset)
{
    const float bad = GetParam();
    for (const bool withReset : { false, true })
    {
        LookaheadLimiter limiter;
        limiter.prepare (48000.0);
        auto left = noise (512, 0.5f, 15);
        auto right = noise (512, 0.5f, 16);
        left[10] = bad;
        right[200] = bad;
        left[300] = bad;
        // The bad value reaches the detector on the left alone, on the right alone and, here, on
        // both channels at once with opposite signs.
        right[300] = -bad;
        limiter.process (left.data(), right.data(), 512, ceiling);
        if (withReset)
            limiter.reset();

        auto l = noise (4096, 0.5f, 17);
        auto r = noise (4096, 0.5f, 18);
        limiter.process (l.data(), r.data(), 4096, ceiling);
        // Without a reset, the first outputs still come from the previous buffer. From the
        // lookahead on only the new, quiet noise leaves the delay, so a non-finite result would
        // have to come from state that the bad samples left behind, such as the gain.
        for (int i = limiter.getLookahead(); i < 4096; ++i)
        {
            ASSERT_TRUE (std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i])) << "reset " << withReset << " at " << i;
            ASSERT_LE (std::max (std::abs (l[(size_t) i]), std::abs (r[(size_t) i])), ceiling + 1.0e-5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Values,
                          LimiterBadInput,
                          ::testing::Values (std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity(),
                                             16.0f,
                                             -1.0e30f,
                                             std::numeric_limits<float>::max()));

} // namespace
} // namespace pk::drop
