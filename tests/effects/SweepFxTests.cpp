// The riser and the filter sweep: effects that move through their block from its first
// sample to its end.

#include "EffectBlockHarness.h"
#include "FrequencyProbe.h"

#include "effects/EffectClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pk::drop
{
namespace
{

using fxtest::FxSetup;
using fxtest::Stereo;

constexpr double rate = 48000.0;

/** RMS of the left channel in consecutive windows of `window` samples. */
std::vector<double> envelope (const Stereo& s, std::size_t window = 480)
{
    std::vector<double> e;
    for (std::size_t i = 0; i + window <= s.size(); i += window)
        e.push_back (fxtest::rms (s.left, i, i + window));
    return e;
}

double timeOfLoudest (const Stereo& s)
{
    const auto e = envelope (s);
    std::size_t best = 0;
    for (std::size_t i = 0; i < e.size(); ++i)
        if (e[i] > e[best])
            best = i;
    return ((double) best + 0.5) * 0.01;
}

/** The time at which a swelling level first falls below a quarter of the highest level
    before it, in 5 ms windows; -1 when it never does. */
double timeOfFall (const Stereo& s)
{
    const auto e = envelope (s, 240);
    double highest = 0.0;
    for (std::size_t i = 0; i < e.size(); ++i)
    {
        if (highest > 1e-3 && e[i] < 0.25 * highest)
            return (double) i * 0.005;
        highest = std::max (highest, e[i]);
    }
    return -1.0;
}

Stereo runRiser (std::vector<std::pair<int, float>> params, float amount, int first, int end, Stereo audio, int position)
{
    FxSetup setup;
    setup.kind = ZorpKind::riser;
    setup.params = std::move (params);
    setup.amount = amount;
    setup.firstSample = first;
    setup.endSample = end;
    auto fx = fxtest::makeFx (detail::makeRiserFx, setup);
    fxtest::warmUp (*fx, position - 8192);
    fxtest::runBlocks (*fx, audio, position);
    return audio;
}

//==============================================================================
TEST (RiserFx, NoiseSwellsUntilTheSweepEndsThenFades)
{
    // On silence only the noise is heard: it grows with the square of the progress while the
    // sweep runs and fades with a 25 ms smoothing after it.
    struct Case
    {
        float sweepSeconds;
        double blockSeconds;
        double expectedEnd;
    };
    const std::vector<Case> cases {
        { 0.0f, 4.0, 3.68 }, // fitted to the block: 0.92 of it
        { 2.0f, 4.0, 2.0 },
        { 0.0f, 1.0, 0.92 },
        { 1.5f, 1.0, 1.5 }, // a set time may outlast the block
    };

    for (const auto& c : cases)
    {
        const int first = 1000;
        const int end = first + (int) (c.blockSeconds * rate);
        const Stereo out = runRiser ({ { 2, c.sweepSeconds }, { 3, 1.0f } }, 1.0f, first, end,
                                     Stereo ((std::size_t) (4.5 * rate)), first);

        // The level falls to a quarter 35 ms (25 ms x ln 4) after the sweep ends.
        EXPECT_NEAR (timeOfFall (out), c.expectedEnd + 0.035, 0.01) << c.sweepSeconds << " s on " << c.blockSeconds << " s";

        const auto e = envelope (out);
        const auto top = (std::size_t) (c.expectedEnd * 100.0);
        EXPECT_LT (e[top + 20], 0.01 * e[top - 1]) << "faded 200 ms after the sweep";
        EXPECT_LT (e[top / 2], 0.4 * e[top - 1]) << "half-way is a quarter of the top level";
    }
}

TEST (RiserFx, AmountZeroPassesTheAudioBitExact)
{
    const Stereo in = fxtest::noise ((std::size_t) (4.5 * rate));
    const Stereo out = runRiser ({ { 2, 0.0f } }, 0.0f, 0, (int) (4.0 * rate), in, 0);
    EXPECT_TRUE (out == in);
}

TEST (RiserFx, NoiseIsSeededByTheBlocksFirstSample)
{
    auto noiseOf = [] (int first) {
        return runRiser ({ { 2, 1.0f } }, 1.0f, first, first + 48000, Stereo (48000), first);
    };
    EXPECT_TRUE (noiseOf (5000) == noiseOf (5000));
    EXPECT_FALSE (noiseOf (5000) == noiseOf (5001));
    // The seed that would be 0 after mixing with the salt still gives noise.
    EXPECT_GT (fxtest::rms (noiseOf ((int) 0x7E57ED01).left, 24000, 48000), 1e-3);
}

TEST (RiserFx, PitchClimbsToTheFullAmountAndStays)
{
    // 12 semitones at amount 1, 0.5 at amount 0.5; the filter is kept at its 70 Hz floor.
    const double inHz = 30.0 / 0.07; // in phase across the shifter's grains: a clean tone
    struct Case
    {
        float amount;
        double semitones;
    };
    for (const auto& c : std::vector<Case> { { 1.0f, 12.0 }, { 0.5f, 6.0 } })
    {
        const Stereo out = runRiser ({ { 1, 12.0f }, { 2, 0.5f }, { 3, 0.0f }, { 4, 70.0f } }, c.amount, 0, 96000,
                                     fxtest::sine (inHz, rate, 96000), 0);
        const double measured = fxtest::zeroCrossingFrequency (out.left, rate, 48000, 96000);
        EXPECT_NEAR (fxtest::semitonesBetween (inHz, measured), c.semitones, 0.02) << c.amount;
    }
}

//==============================================================================
Stereo runSweep (std::vector<std::pair<int, float>> params, int first, int end, Stereo audio, int position, int blockSize = 512)
{
    FxSetup setup;
    setup.kind = ZorpKind::filter_sweep;
    setup.params = std::move (params);
    setup.firstSample = first;
    setup.endSample = end;
    auto fx = fxtest::makeFx (detail::makeFilterSweepFx, setup);
    fxtest::runBlocks (*fx, audio, position, blockSize);
    return audio;
}

TEST (FilterSweepFx, PassesAToneWhereTheCutoffCrossesIt)
{
    // A narrow band-pass swept from 300 Hz to 12 kHz over 4 s passes a tone most strongly
    // when its cutoff, 300 x 40^p, reaches the tone: 1897 Hz half-way, 600 Hz at p = 0.188.
    struct Case
    {
        double hz;
        double expectedSeconds;
    };
    for (const auto& c : std::vector<Case> { { 1897.37, 2.0 }, { 600.0, 4.0 * std::log (2.0) / std::log (40.0) } })
    {
        const int first = 2000;
        const Stereo out = runSweep ({ { 1, 2.0f }, { 2, 300.0f }, { 3, 12000.0f }, { 4, 1.0f } }, first, first + 192000,
                                     fxtest::sine (c.hz, rate, 192000), first);
        EXPECT_NEAR (timeOfLoudest (out), c.expectedSeconds, 0.05) << c.hz;
    }
}

TEST (FilterSweepFx, ModeIsRoundedAndBounded)
{
    auto render = [] (float mode) {
        return runSweep ({ { 1, mode } }, 0, 48000, fxtest::noise (24000), 0);
    };
    const Stereo lowPass = render (0.0f), highPass = render (1.0f), bandPass = render (2.0f);
    EXPECT_FALSE (lowPass == highPass);
    EXPECT_FALSE (highPass == bandPass);

    struct Case
    {
        float mode;
        const Stereo* expected;
    };
    const std::vector<Case> cases {
        { 1.5f, &bandPass },
        { 0.49f, &lowPass },
        { 0.5f, &highPass },
        { -3.0f, &lowPass },
        { 7.0f, &bandPass },
        { std::nanf (""), &lowPass },
        { INFINITY, &lowPass },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (render (c.mode) == *c.expected) << c.mode;
}

TEST (FilterSweepFx, ModesKeepTheirOwnSideOfTheCutoff)
{
    // A fixed cutoff of 1 kHz (from = to): 200 Hz and 5 kHz tones, each mode on its own.
    struct Case
    {
        float mode;
        double hz;
        bool passes;
    };
    const std::vector<Case> cases {
        { 0.0f, 200.0, true },
        { 0.0f, 5000.0, false },
        { 1.0f, 200.0, false },
        { 1.0f, 5000.0, true },
        { 2.0f, 1000.0, true },
        { 2.0f, 200.0, false },
        { 2.0f, 5000.0, false },
    };
    for (const auto& c : cases)
    {
        const Stereo in = fxtest::sine (c.hz, rate, 24000);
        const Stereo out = runSweep ({ { 1, c.mode }, { 2, 1000.0f }, { 3, 1000.0f }, { 4, 0.5f } }, 0, 24000, in, 0);
        const double gain = fxtest::rms (out.left, 12000, 24000) / fxtest::rms (in.left, 12000, 24000);
        if (c.passes)
        {
            EXPECT_GT (gain, 0.7) << c.mode << " at " << c.hz;
        }
        else
        {
            EXPECT_LT (gain, 0.2) << c.mode << " at " << c.hz;
        }
    }
}

TEST (FilterSweepFx, FollowsTheTimelineNotTheCalls)
{
    // Sub-blocks restart at every call, so block sizes that are multiples of 32 give the same
    // cutoffs at the same timeline samples, whichever way the caller cuts its blocks.
    const Stereo in = fxtest::noise (48000);
    const Stereo a = runSweep ({}, 10000, 58000, in, 10000, 512);
    const Stereo b = runSweep ({}, 10000, 58000, in, 10000, 64);
    EXPECT_TRUE (a == b);
}

TEST (FilterSweepFx, HugeBlockRangesDoNotWrap)
{
    // The live chain passes 0 .. 2147483647; a block range from far below 0 would overflow an
    // int length.
    const Stereo in = fxtest::noise (4800);
    const Stereo out = runSweep ({}, -2000000000, 2000000000, in, 0);
    EXPECT_TRUE (fxtest::allFinite (out));
    // Half-way through such a block the low-pass sits near 1897 Hz: a 10 kHz tone is cut.
    const Stereo tone = runSweep ({}, -2000000000, 2000000000, fxtest::sine (10000.0, rate, 24000), 0);
    EXPECT_LT (fxtest::rms (tone.left, 12000, 24000), 0.05);
}

} // namespace
} // namespace pk::drop
