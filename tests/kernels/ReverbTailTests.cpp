// The reverb tail length is the exact count trunc(min(6, decay·0.65 + 0.6)·sr) for the float
// decay of an amount, checked against rational arithmetic over a grid of rates and amounts.

#include "kernels/ReverseSwell.h"
#include "kernels/StereoReverb.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <random>

namespace pk::drop
{
namespace
{
using Wide = unsigned __int128;

/** Whether `samples` is the floor of min(6, decay·65/100 + 60/100)·(twiceRate/2), all exact:
    the decay is F·2^(e − 24) with a whole F, so every term is a whole number over a power of
    two times 200. */
::testing::AssertionResult isExactTail (int samples, std::uint64_t twiceRate, float amount)
{
    int e = 0;
    const double mantissa = std::frexp ((double) reverbDecaySeconds (amount), &e);
    const auto F = (Wide) std::ldexp (mantissa, 24);
    const int scale = 24 - e; // decay = F / 2^scale, scale >= 0 for decays below 2^24
    const Wide power = Wide { 1 } << scale;
    Wide seconds = 65 * F + 60 * power; // seconds = this / (100 · 2^scale)
    if (seconds > 600 * power)
        seconds = 600 * power;

    const Wide numerator = seconds * twiceRate;
    const Wide denominator = 200 * power;
    const Wide t = (Wide) samples;
    if (t * denominator <= numerator && numerator < (t + 1) * denominator)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << samples << " samples at " << (double) twiceRate / 2.0 << " Hz, amount "
                                         << amount << ", exact " << (double) (numerator / denominator);
}

TEST (ReverbTailExact, GridOfRatesAndAmounts)
{
    const double rates[] = { 1000, 8000, 11025, 16000, 22050, 24000, 32000, 44100, 47999.5, 48000, 88200,
                             96000, 168000, 176400, 192000, 352800, 384000, 705600, 768000, 1000000 };
    for (const double rate : rates)
        for (int k = 0; k <= 400; ++k)
        {
            const float amount = (float) k / 400.0f;
            ASSERT_TRUE (isExactTail (reverbTailSamples (rate, amount), (std::uint64_t) (2.0 * rate), amount));
        }
}

TEST (ReverbTailExact, RandomRatesAndAmounts)
{
    std::mt19937_64 rng (1112u);
    for (int round = 0; round < 200000; ++round)
    {
        const auto twiceRate = 2000 + rng() % 1998001; // 1 kHz to 1 MHz in half hertz
        const float amount = round % 3 == 0 ? (float) (rng() % 1001) / 1000.0f
                                            : std::uniform_real_distribution<float> (0.0f, 1.0f) (rng);
        ASSERT_TRUE (isExactTail (reverbTailSamples ((double) twiceRate / 2.0, amount), twiceRate, amount));
    }
}

TEST (ReverbTailExact, WholeNumberCountsAreNotCutShort)
{
    // Each of these is a whole number of samples exactly; single or double precision falls short.
    EXPECT_EQ (reverbTailSamples (48000.0, 0.75f), 168225); // 3.5046875 s
    EXPECT_EQ (reverbTailSamples (8000.0, 0.5f), 15850);    // 1.98125 s
    EXPECT_EQ (reverbTailSamples (168000.0, 0.0f), 128100); // 0.7625 s
    EXPECT_EQ (reverbTailSamples (48000.0, 0.5f), 95100);
    EXPECT_EQ (reverbTailSamples (48000.0, 1.0f), 270600);
}

TEST (ReverbTailExact, RatesThatAreNotUsable)
{
    EXPECT_EQ (reverbTailSamples (0.0, 1.0f), 0);
    EXPECT_EQ (reverbTailSamples (-48000.0, 1.0f), 0);
    EXPECT_EQ (reverbTailSamples (std::nan (""), 1.0f), 0);
    EXPECT_EQ (reverbTailSamples (1e-300, 1.0f), 0);
    EXPECT_EQ (reverbTailSamples (1e12, 1.0f), INT_MAX);
    EXPECT_EQ (reverbTailSamples (1e300, 1.0f), INT_MAX);
    EXPECT_EQ (reverbTailSamples (HUGE_VAL, 1.0f), INT_MAX);
}

TEST (ReverbTailExact, SwellLeadFollowsTheTail)
{
    EXPECT_EQ (swellLeadSamples (0.75f, 48000.0, 0.0f), 168225);
    EXPECT_EQ (swellLeadSamples (0.75f, 48000.0, 10.0f), 168225);
    EXPECT_EQ (swellLeadSamples (0.75f, 48000.0, 0.4f), 19200);
}
} // namespace
} // namespace pk::drop
