/*
 * Tests the reverb, echo and reverse swell kernels by feeding them seeded noise, impulses or
 * silence and comparing the result with exact sample positions, levels or a second run. The reverb
 * and echo are stateful: each test builds its own object, calls prepare before any audio, and then
 * relies on the state carrying over from block to block until reset. The swell functions instead
 * take a whole source at once and return two channels plus an offset, the number of samples from
 * the swell's start to the source or, for a region, its position on the track. Limits and odd
 * settings are covered by parameterised suites, and the last groups check heap use, bad samples
 * and cancelling.
 */
#include "kernels/EchoDelay.h"
#include "kernels/ReverseSwell.h"
#include "kernels/StereoReverb.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <ostream>
#include <vector>

namespace pk::drop
{
namespace
{

// Most expected sample counts below are worked out for this rate, so changing it means
// recalculating them: 0.1 s is 4800 samples, for instance.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// Used both as a bad audio sample and as a bad setting (amount, time, mix), where it has to end up
// as a defined value.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

std::vector<float> noise (int length, std::uint32_t seed, float level = 0.5f)
{
    // A new generator is seeded on every call, so equal arguments give equal samples. The
    // bit-exact comparisons between separate gatedTail runs depend on this.
    NoiseGenerator generator;
    generator.seed (seed);
    std::vector<float> out ((size_t) length);
    for (auto& s : out)
        s = level * generator.bipolar();
    return out;
}

// Root mean square over the half-open range from..to. The caller must keep the range inside the
// vector, as nothing is checked here.
double rms (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += double (x[(size_t) i]) * double (x[(size_t) i]);
    // The divisor is at least 1, so an empty range gives 0 instead of dividing by zero.
    return std::sqrt (sum / std::max (1, to - from));
}

// The floor of 1e-30 turns a silent signal into -600 dB instead of minus infinity, which keeps
// differences between two levels finite.
double toDb (double level) { return 20.0 * std::log10 (std::max (level, 1.0e-30)); }

// Returns -1 if nothing is found. The comparison is strict, so a threshold of 0 finds the first
// non-zero sample; a NaN compares false and is passed over. Tests whose dry impulse sits at index
// 0 start from 1 to skip it.
int firstAbove (const std::vector<float>& x, float threshold, int from = 0)
{
    for (int i = from; i < (int) x.size(); ++i)
        if (std::abs (x[(size_t) i]) > threshold)
            return i;
    return -1;
}

bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float s) { return std::isfinite (s); });
}

// Compares bytes rather than values, so 0 and -0 count as different and a NaN equals a NaN with
// the same bits. This is stricter than a float comparison and is what "untouched" means in these
// tests.
bool bitEqual (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Runs a stereo signal through a block-wise kernel call in 512-sample blocks.
template <typename Call>
void inBlocks (std::vector<float>& left, std::vector<float>& right, Call&& call)
{
    // The last call gets what is left: 48000 samples make 93 full blocks and one of 384. The
    // length is taken from the left channel, so the right one must be at least as long.
    for (int off = 0; off < (int) left.size(); off += blockSize)
        call (left.data() + off, right.data() + off, std::min (blockSize, (int) left.size() - off));
}

//==============================================================================
// Reverb tail lengths and decay times

struct TailCase
{
    double sampleRate;
    float amount;
    int expectedSamples;
};

// GoogleTest finds a PrintTo by the type of its argument, so it has to stay in the same namespace
// as the struct. Without it a failing case would be shown as raw bytes.
void PrintTo (const TailCase& c, std::ostream* os) { *os << c.sampleRate << " Hz, amount " << c.amount << " -> " << c.expectedSamples; }

class ReverbTailLength : public ::testing::TestWithParam<TailCase>
{};

TEST_P (ReverbTailLength, MatchesDecayPlusMargin)
{
    const auto& c = GetParam();
    EXPECT_EQ (reverbTailSamples (c.sampleRate, c.amount), c.expectedSamples);
}

// The 48 kHz counts fit 0.65 * decay + 0.6 s: amount 0.5 has a decay of 2.125 s, giving 1.98125 s
// or 95100 samples. At 44.1 kHz, 5.6375 s is 248613.75 samples, and the fraction is dropped. A
// rate of 0 gives no tail at all.
INSTANTIATE_TEST_SUITE_P (AmountsAndRates,
                          ReverbTailLength,
                          ::testing::Values (TailCase { 48000.0, 0.0f, 36600 },
                                             TailCase { 48000.0, 0.5f, 95100 },
                                             TailCase { 48000.0, 1.0f, 270600 },
                                             // amounts outside 0..1 (and NaN) are clamped first
                                             TailCase { 48000.0, -3.0f, 36600 },
                                             TailCase { 48000.0, nan, 36600 },
                                             TailCase { 48000.0, 7.0f, 270600 },
                                             TailCase { 44100.0, 1.0f, 248613 },
                                             TailCase { 0.0, 1.0f, 0 }));

// The values follow 0.25 + 7.5 * amount², so half the amount adds only a quarter of the range:
// 0.25 + 1.875 = 2.125 s. NaN falls back to the shortest decay, as in the tail lengths above.
TEST (ReverbDecay, FollowsSquareOfAmount)
{
    EXPECT_FLOAT_EQ (reverbDecaySeconds (0.0f), 0.25f);
    EXPECT_FLOAT_EQ (reverbDecaySeconds (0.5f), 2.125f);
    EXPECT_FLOAT_EQ (reverbDecaySeconds (1.0f), 7.75f);
    EXPECT_FLOAT_EQ (reverbDecaySeconds (nan), 0.25f);
}

//==============================================================================
// StereoReverb: arrival times and the 60 dB decay

// The first wet sample leaves the network after the shortest comb line (plus the pre-delay).
TEST (StereoReverbTick, FirstArrivalIsShortestCombPlusPreDelay)
{
    for (int preDelay : { 0, 1, 480 })
    {
        StereoReverb reverb;
        reverb.prepare (rate);
        // Read from the prepared object because the line lengths depend on the sample rate; before
        // prepare they would not be meaningful here.
        const int shortest = *std::min_element (reverb.combLengths().begin(), reverb.combLengths().end());
        // 0.0297 * 48000 is 1425.6, and the fraction is dropped.
        EXPECT_EQ (shortest, 1425); // 29.7 ms at 48 kHz

        // Long enough for the latest arrival tested, 1425 + 480 = 1905.
        std::vector<float> left (4000), right (4000);
        for (int i = 0; i < 4000; ++i)
        {
            // A single impulse, then silence. tick takes the input, the decay in seconds, the
            // damping and the pre-delay in samples, and returns wet signal only, so the impulse
            // itself never shows up in the output.
            const auto out = reverb.tick (i == 0 ? 1.0f : 0.0f, 1.0f, 0.0f, preDelay);
            left[(size_t) i] = out.left;
            right[(size_t) i] = out.right;
        }
        // With a threshold of 0 even the faintest leak before the expected sample would fail the
        // test.
        EXPECT_EQ (firstAbove (left, 0.0f), shortest + preDelay) << "pre-delay " << preDelay;
        EXPECT_EQ (firstAbove (right, 0.0f), shortest + preDelay) << "pre-delay " << preDelay;
    }
}

// The block form and the gated mix compute exactly what single ticks compute, also at a rate
// where the allpass lines are shorter than the block path's chunks.
TEST (StereoReverbTick, BlockFormAndGatedMixMatchSingleTicks)
{
    for (double sr : { 48000.0, 8000.0 })
    {
        // The decay changes at sample 1700, which shows that a block call picks up the network
        // where the previous one left it and applies its own decay from its first sample.
        const int length = 3000, split = 1700;
        // processGated takes the same 2 ms directly as milliseconds while tick wants samples, here
        // 96 at 48 kHz and 16 at 8 kHz.
        const int preDelay = int (2.0f * 0.001f * float (sr)); // 2 ms
        const auto input = noise (length, 40);
        // Three separate networks fed with the same input: one tick by tick as the reference, one
        // through tickBlock, one through processGated.
        StereoReverb single, block, gated;
        for (auto* r : { &single, &block, &gated })
            r->prepare (sr);

        std::vector<float> expectedLeft ((size_t) length), expectedRight ((size_t) length);
        std::vector<float> wetLeft ((size_t) length), wetRight ((size_t) length);
        for (int i = 0; i < length; ++i)
        {
            const auto out = single.tick (input[(size_t) i], i < split ? 1.2f : 0.7f, 0.4f, preDelay);
            expectedLeft[(size_t) i] = out.left;
            expectedRight[(size_t) i] = out.right;
        }
        // Decay is fixed within one tickBlock call, so the change at the split takes two calls.
        // The pointers are advanced by the same split, which keeps input and output aligned.
        block.tickBlock (input.data(), wetLeft.data(), wetRight.data(), split, 1.2f, 0.4f, preDelay);
        block.tickBlock (input.data() + split, wetLeft.data() + split, wetRight.data() + split, length - split, 0.7f, 0.4f, preDelay);
        EXPECT_TRUE (bitEqual (wetLeft, expectedLeft)) << sr;
        EXPECT_TRUE (bitEqual (wetRight, expectedRight)) << sr;

        // processGated: the mid goes in, the amount is smoothed over 12 ms, the gate stays open.
        auto left = input, right = input;
        // Block sizes run 1, 4, 13, 40, 121, 364, 393, 480, 41 and so on, so block borders fall at
        // irregular places. off moves on by the old n before n is renewed; swapping the two would
        // leave gaps or overlaps.
        for (int off = 0, n = 1; off < length; off += n, n = n * 3 % 700 + 1)
            gated.processGated (left.data() + off, right.data() + off, std::min (n, length - off), 0.8f, 1.2f, 0.4f, 2.0f, 0.0f, true);
        // Rebuilds the amount ramp outside the kernel: the same 12 ms smoother, stepped once per
        // sample towards the same target of 0.8.
        OnePoleSmoother amount;
        amount.setTime (12.0f, sr);
        // Stops at the split because the gated run keeps a decay of 1.2 s throughout, while the
        // reference switches to 0.7 s there.
        for (int i = 0; i < split; ++i)
        {
            const float a = amount.step (0.8f);
            // Exact equality, so the expression has to perform the mix as the kernel does: dry
            // plus smoothed amount times wet. An ASSERT ends the test at the first wrong sample
            // instead of reporting thousands.
            ASSERT_EQ (left[(size_t) i], input[(size_t) i] + a * expectedLeft[(size_t) i]) << sr << " " << i;
            ASSERT_EQ (right[(size_t) i], input[(size_t) i] + a * expectedRight[(size_t) i]) << sr << " " << i;
        }
    }
}

TEST (StereoReverbPrepare, LinesNeverShorterThanTheirFloor)
{
    StereoReverb reverb;
    // Without a floor, 0.0297 * 100 = 2.97 would give a comb line of 2 samples and 0.477 an
    // allpass line of 0, which cannot delay anything.
    reverb.prepare (100.0); // 29.7 ms would be 2 samples, 4.77 ms none at all
    for (int length : reverb.combLengths())
        EXPECT_GE (length, 8);
    for (int length : reverb.allpassLengths())
        EXPECT_GE (length, 4);

    // Still a working, finite network at such a rate.
    for (int i = 0; i < 1000; ++i)
    {
        const auto out = reverb.tick (i == 0 ? 1.0f : 0.0f, 0.5f, 0.5f, 0);
        ASSERT_TRUE (std::isfinite (out.left) && std::isfinite (out.right));
    }
}

class StereoReverbDecay : public ::testing::TestWithParam<float>
{};

// Without damping the tail falls by 60 dB per `decaySeconds`.
TEST_P (StereoReverbDecay, TailFallsSixtyDbPerDecayTime)
{
    const float decay = GetParam();
    StereoReverb reverb;
    reverb.prepare (rate);

    // 0.3 s of noise fills all the lines before the tail is measured, so the level falls smoothly
    // rather than in the sparse echoes a single impulse would give.
    const auto excitation = noise (int (0.3 * rate), 0x7e57ed01);
    const int tailLength = int (decay * rate);
    std::vector<float> tail ((size_t) tailLength);
    for (float x : excitation)
        reverb.tick (x, decay, 0.0f, 0);
    for (auto& s : tail)
    {
        const auto out = reverb.tick (0.0f, decay, 0.0f, 0);
        s = out.left;
    }

    // Each level is averaged over 50 ms, 2400 samples, to even out the fluctuation of the tail.
    const int window = int (0.05 * rate);
    // The two windows start at 10 % and 60 % of the decay time. Half a decay time lies between
    // them, so the expected drop is about 30 dB for each parameter: with 1 s, 60 * (28800 - 4800)
    // / 48000 = 30.
    const int early = int (0.1 * decay * rate);
    const int late = int (0.6 * decay * rate);
    const double dropDb = toDb (rms (tail, early, early + window)) - toDb (rms (tail, late, late + window));
    const double expectedDrop = 60.0 * double (late - early) / (double (decay) * rate);
    // The tolerance is relative, 12 % or about 3.6 dB, as the level of a noise-like tail is only a
    // statistical estimate.
    EXPECT_NEAR (dropDb, expectedDrop, 0.12 * expectedDrop) << "decay " << decay;
}

// The shortest time still leaves room for both windows: at 0.4 s the late one ends at 11520 + 2400
// = 13920 of 19200 samples.
INSTANTIATE_TEST_SUITE_P (DecayTimes, StereoReverbDecay, ::testing::Values (0.4f, 1.0f, 2.5f));

TEST (StereoReverbTick, DampingShortensTheTail)
{
    // Runs a new network each time with the same noise and the same 2 s decay, so damping is the
    // only difference between the two levels compared.
    auto tailLevel = [] (float damping) {
        StereoReverb reverb;
        reverb.prepare (rate);
        for (float x : noise (int (0.2 * rate), 0x51a9c0de))
            reverb.tick (x, 2.0f, damping, 0);
        // The cast applies to rate before the division, giving 24000 samples. The level is read
        // from the last 0.2 s, where the losses of many passes through the lines have added up.
        std::vector<float> tail ((size_t) rate / 2);
        for (auto& s : tail)
            s = reverb.tick (0.0f, 2.0f, damping, 0).left;
        return rms (tail, int (0.3 * rate), int (0.5 * rate));
    };
    EXPECT_LT (tailLevel (1.0f), 0.5 * tailLevel (0.0f));
}

//==============================================================================
// StereoReverb::processGated: idle return, amount fade-out, gate and pre-delay

TEST (StereoReverbGated, IdleWithAmountZeroLeavesBlockUntouched)
{
    StereoReverb reverb;
    reverb.prepare (rate);
    auto left = noise (blockSize, 1), right = noise (blockSize, 2);
    // Copies taken before the call, since processGated works in place and overwrites its input.
    const auto dryLeft = left, dryRight = right;

    // Nothing is ringing yet and no amount is asked for, so the call must leave both channels bit
    // for bit alone and must not start the network.
    reverb.processGated (left.data(), right.data(), blockSize, 0.0f, 2.0f, 0.5f, 20.0f, 0.0f, true);
    EXPECT_TRUE (bitEqual (left, dryLeft));
    EXPECT_TRUE (bitEqual (right, dryRight));
    EXPECT_TRUE (reverb.isIdle());

    // A NaN amount counts as none.
    reverb.processGated (left.data(), right.data(), blockSize, nan, 2.0f, 0.5f, 20.0f, 0.0f, true);
    EXPECT_TRUE (bitEqual (left, dryLeft));
}

TEST (StereoReverbGated, KeepsAddingItsTailOnceStarted)
{
    StereoReverb reverb;
    reverb.prepare (rate);
    auto left = noise (blockSize, 3), right = noise (blockSize, 4);
    // No wet sample comes out in this block: the shortest line is 1425 samples long and the block
    // only 512. What the block does is fill the network.
    reverb.processGated (left.data(), right.data(), blockSize, 1.0f, 2.0f, 0.5f, 0.0f, 0.0f, true);
    EXPECT_FALSE (reverb.isIdle());

    // Amount 0 from here on: the smoothed amount fades over 12 ms while the network keeps ringing.
    std::vector<float> silentLeft (8 * blockSize), silentRight (8 * blockSize);
    // The first wet sample falls at 1425 - 512 = 913 of this silence, about 19 ms into the fade,
    // when the smoothed amount is small but not yet 0. Any non-zero output here is therefore tail.
    inBlocks (silentLeft, silentRight, [&] (float* l, float* r, int n) { reverb.processGated (l, r, n, 0.0f, 2.0f, 0.5f, 0.0f, 0.0f, false); });
    EXPECT_GT (rms (silentLeft, 0, 4 * blockSize), 0.0);
    // Amount 0 alone does not make a running network idle within these 4096 samples; reset does so
    // at once.
    EXPECT_FALSE (reverb.isIdle());

    reverb.reset();
    EXPECT_TRUE (reverb.isIdle());
}

// Runs 0.3 s of noise with the input active, then 1 s of silence with it inactive, and returns
// the right channel of the silent part (only wet signal there).
std::vector<float> gatedTail (float gateHoldSeconds, bool inputActiveDuringTail)
{
    StereoReverb reverb;
    reverb.prepare (rate);
    auto left = noise (int (0.3 * rate), 5), right = noise (int (0.3 * rate), 6);
    // Full amount, 3 s decay, damping 0.2 and 10 ms pre-delay. The settings must match those of
    // the second pass below, so that only the input flag can change between the two.
    inBlocks (left, right, [&] (float* l, float* r, int n) { reverb.processGated (l, r, n, 1.0f, 3.0f, 0.2f, 10.0f, gateHoldSeconds, true); });

    std::vector<float> tailLeft ((size_t) rate), tailRight ((size_t) rate);
    // The flag comes from the caller here, so the silence can also be run with the input still
    // marked active. That is how the tests tell the flag and the hold time apart from the actual
    // signal level.
    inBlocks (tailLeft, tailRight, [&] (float* l, float* r, int n) { reverb.processGated (l, r, n, 1.0f, 3.0f, 0.2f, 10.0f, gateHoldSeconds, inputActiveDuringTail); });
    return tailRight;
}

TEST (StereoReverbGated, GateClosesAfterHoldOnceInputStops)
{
    const auto open = gatedTail (0.0f, false);
    const auto gated = gatedTail (0.1f, false);
    // 4800 samples. The hold is counted from the start of the silent part, where the input flag
    // goes down, so the returned tail can be compared from index 0.
    const int hold = int (0.1 * rate);

    // Identical while the hold lasts, then faded out over 60 ms.
    EXPECT_TRUE (std::equal (open.begin(), open.begin() + hold, gated.begin()));
    // Makes sure the ungated tail is still sounding after the hold; otherwise the comparison below
    // would prove nothing.
    EXPECT_GT (rms (open, hold, hold + 4800), 0.0);
    // Half a second after the hold ends, far beyond the 60 ms fade.
    const int late = int (0.6 * rate);
    // Measured against the open tail at the same place, because a 3 s decay lowers both over time.
    // The gated one has to be at least 60 dB further down.
    EXPECT_LT (rms (gated, late, late + 4800), 1.0e-3 * rms (open, late, late + 4800));
}

TEST (StereoReverbGated, ZeroHoldNeverCloses)
{
    // A hold of 0 switches the gate off rather than closing it at once, so the input flag must
    // make no difference to a single bit.
    EXPECT_TRUE (bitEqual (gatedTail (0.0f, false), gatedTail (0.0f, true)));
    // and an active input holds a gate open whatever its hold time
    EXPECT_TRUE (bitEqual (gatedTail (0.05f, true), gatedTail (0.0f, true)));
}

TEST (StereoReverbGated, PreDelayIsClampedToItsLine)
{
    // 0.2 s fits; 1 s is cut to the pre-delay line's size − 8 (16384 − 8 at 48 kHz).
    for (auto [ms, expected] : { std::pair { 200.0f, 9600 }, std::pair { 1000.0f, 16376 } })
    {
        StereoReverb reverb;
        reverb.prepare (rate);
        // The clamped case arrives at 16376 + 1425 = 17801, so 20000 samples are enough to see it.
        std::vector<float> left (20000), right (20000);
        left[0] = right[0] = 1.0f;
        inBlocks (left, right, [&, delayMs = ms] (float* l, float* r, int n) { reverb.processGated (l, r, n, 1.0f, 1.0f, 0.0f, delayMs, 0.0f, true); });
        // The search starts at 1 to pass over the dry impulse, which processGated leaves in the
        // output at index 0.
        EXPECT_EQ (firstAbove (left, 0.0f, 1), expected + 1425) << ms << " ms";
    }
}

//==============================================================================
// EchoDelay: delay limits, level 0 and the feedback path

struct EchoTimeCase
{
    float timeSeconds;
    float expectedDelay; // smoothed delay in samples
};

void PrintTo (const EchoTimeCase& c, std::ostream* os) { *os << "time " << c.timeSeconds << " s -> " << c.expectedDelay; }

class EchoDelayTime : public ::testing::TestWithParam<EchoTimeCase>
{};

// The tap is read before the current sample is written, so an echo arrives delay + 1 samples
// after its source; the right channel's tap sits 3 % later.
TEST_P (EchoDelayTime, ClampsAndPlacesTheEcho)
{
    // Each case checks the clamped delay twice: as the number the object reports, and as the place
    // where the echo actually lands.
    const auto& c = GetParam();
    EchoDelay echo;
    echo.prepare (rate);

    // Let the level settle at 1 first, over silence.
    std::vector<float> warmLeft (9600), warmRight (9600);
    // 0.2 s of silence lets the smoothed level and delay reach their targets while leaving only
    // zeros in the line. Starting with the impulse would show it through a level still rising.
    inBlocks (warmLeft, warmRight, [&] (float* l, float* r, int n) { echo.process (l, r, n, c.timeSeconds, 0.0f, 1.0f); });
    EXPECT_FLOAT_EQ (echo.currentDelaySamples(), c.expectedDelay);

    // Room for the later right tap as well: at 120000 samples that is 123600, plus 2000 to spare.
    // A stray echo on the right would therefore be seen.
    const int length = int (c.expectedDelay * 1.03f) + 2000;
    std::vector<float> left ((size_t) length), right ((size_t) length);
    left[0] = 1.0f;
    inBlocks (left, right, [&] (float* l, float* r, int n) { echo.process (l, r, n, c.timeSeconds, 0.0f, 1.0f); });

    // For 0.1 s this is 4800 + 1 = 4801.
    const int expectedIndex = int (c.expectedDelay) + 1;
    EXPECT_EQ (firstAbove (left, 1.0e-3f, 1), expectedIndex);
    EXPECT_NEAR (left[(size_t) expectedIndex], 1.0f, 1.0e-3f);
    EXPECT_EQ (firstAbove (right, 1.0e-3f), -1) << "feedback 0: nothing crosses over";
}

// The delay is kept within 8 to 120000 samples, 2.5 s at this rate. Infinity goes to the lower
// end, like NaN, and not to the upper one as a plain clamp would have it.
INSTANTIATE_TEST_SUITE_P (Times,
                          EchoDelayTime,
                          ::testing::Values (EchoTimeCase { 0.0f, 8.0f },
                                             EchoTimeCase { -2.0f, 8.0f },
                                             EchoTimeCase { nan, 8.0f },
                                             EchoTimeCase { 0.1f, 4800.0f },
                                             EchoTimeCase { 2.5f, 120000.0f },
                                             EchoTimeCase { 5.0f, 120000.0f },
                                             EchoTimeCase { inf, 8.0f }));

TEST (EchoDelay, RightEchoIsThreePercentLater)
{
    EchoDelay echo;
    echo.prepare (rate);
    std::vector<float> warmLeft (9600), warmRight (9600);
    inBlocks (warmLeft, warmRight, [&] (float* l, float* r, int n) { echo.process (l, r, n, 0.1f, 0.0f, 1.0f); });

    std::vector<float> left (6000), right (6000);
    right[0] = 1.0f;
    inBlocks (left, right, [&] (float* l, float* r, int n) { echo.process (l, r, n, 0.1f, 0.0f, 1.0f); });
    // 4800 * 1.03 = 4944, and one more because the tap is read before the write.
    EXPECT_EQ (firstAbove (right, 1.0e-3f, 1), 4944 + 1);
}

TEST (EchoDelay, LevelZeroFromResetIsBitExactAndFeedsNothing)
{
    EchoDelay echo;
    echo.prepare (rate);
    auto left = noise (int (0.5 * rate), 7), right = noise (int (0.5 * rate), 8);
    const auto dryLeft = left, dryRight = right;
    // Level 0 with a feedback of 0.7: the dry signal has to pass bit for bit, and the noise must
    // not enter the delay line either.
    inBlocks (left, right, [&] (float* l, float* r, int n) { echo.process (l, r, n, 0.05f, 0.7f, 0.0f); });
    EXPECT_TRUE (bitEqual (left, dryLeft));
    EXPECT_TRUE (bitEqual (right, dryRight));

    // Turning the level up over silence reveals no echo of what went before.
    std::vector<float> silentLeft ((size_t) rate / 2), silentRight ((size_t) rate / 2);
    // The 24000 silent samples cover the 2400-sample delay ten times over, so anything stored
    // during the noise would surface once the level rises.
    inBlocks (silentLeft, silentRight, [&] (float* l, float* r, int n) { echo.process (l, r, n, 0.05f, 0.7f, 1.0f); });
    EXPECT_EQ (firstAbove (silentLeft, 0.0f), -1);
    EXPECT_EQ (firstAbove (silentRight, 0.0f), -1);
}

// Hosts split blocks as they like: the echo must not care.
TEST (EchoDelay, OutputDoesNotDependOnBlockSizes)
{
    const auto inputLeft = noise (20000, 50), inputRight = noise (20000, 51);
    auto run = [&] (bool oddBlocks) {
        EchoDelay echo;
        echo.prepare (rate);
        auto left = inputLeft, right = inputRight;
        // The odd run uses blocks of 512, 580, 455, 181, 66 and so on, the other 512 throughout.
        // The last block is cut to what remains of the 20000 samples.
        for (int off = 0, n = 512; off < (int) left.size(); off += n, n = oddBlocks ? n * 7 % 601 + 1 : 512)
            echo.process (left.data() + off, right.data() + off, std::min (n, (int) left.size() - off), 0.05f, 0.6f, 0.8f);
        // Joins both channels into one vector so that a single comparison covers left and right.
        left.insert (left.end(), right.begin(), right.end());
        return left;
    };
    EXPECT_TRUE (bitEqual (run (false), run (true)));
}

// The feedback runs through a 220 Hz .. 5200 Hz band: repeats of a low tone die out much
// faster than repeats of a mid tone, and full feedback never grows.
TEST (EchoDelay, FeedbackIsBandLimitedAndStable)
{
    auto lateRepeatLevel = [] (float frequency) {
        EchoDelay echo;
        echo.prepare (rate);
        // 50 ms, which holds two full periods at 40 Hz and fifty at 1000 Hz, so both bursts start
        // and end near zero and have the same level.
        const int burst = 2400;
        std::vector<float> left ((size_t) rate * 2), right ((size_t) rate * 2);
        for (int i = 0; i < burst; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.5f * std::sin (2.0f * std::numbers::pi_v<float> * frequency * float (i) / float (rate));
        inBlocks (left, right, [&] (float* l, float* r, int n) { echo.process (l, r, n, 0.1f, 1.0f, 1.0f); });
        // With a delay of 0.1 s this window sees roughly the 15th to 20th repeat, when the band
        // limits have acted many times and any growth would have built up.
        return rms (left, int (1.5 * rate), int (2.0 * rate));
    };
    const double low = lateRepeatLevel (40.0f);
    const double mid = lateRepeatLevel (1000.0f);
    EXPECT_LT (low, 0.1 * mid);
    // The burst is a sine of amplitude 0.5, so its own level is 0.5 * 0.7071, about 0.354.
    EXPECT_LT (mid, 0.5 * 0.7071); // never above the burst's own level
}

//==============================================================================
// Reverse swell

TEST (ReverseSwell, SilentSourceGivesLeadInPlusSourceZeros)
{
    for (int n : { 0, 1, 1000 })
    {
        // Holds at least one sample, so data() points to real storage even in the case where n is
        // 0.
        std::vector<float> silent ((size_t) std::max (1, n));
        const auto swell = renderReverseSwell (silent.data(), silent.data(), n, rate, 0.5f, 0.5f);
        // The lead-in equals the reverb tail for amount 0.5 at 48 kHz and does not depend on the
        // source: even an empty source gives 95100 samples of it.
        EXPECT_EQ (swell.offset, 95100);
        ASSERT_EQ (swell.size(), 95100 + n);
        ASSERT_EQ ((int) swell.right.size(), 95100 + n);
        EXPECT_EQ (firstAbove (swell.left, 0.0f), -1);
        EXPECT_EQ (firstAbove (swell.right, 0.0f), -1);
    }
}

// A short burst: the swell grows towards the source, never exceeds 0.8 of its peak ahead of
// it, starts from silence and carries the dry source unchanged plus some wet signal.
TEST (ReverseSwell, RisesIntoTheSource)
{
    const int n = 2400;
    auto left = noise (n, 9, 0.5f), right = noise (n, 10, 0.5f);
    // The peak is taken over both channels, so the limit of 0.8 is checked against the louder one.
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max ({ peak, std::abs (left[(size_t) i]), std::abs (right[(size_t) i]) });

    const auto swell = renderReverseSwell (left.data(), right.data(), n, rate, 0.0f, 0.3f);
    const int lead = swell.offset;
    ASSERT_EQ (lead, 36600);

    EXPECT_EQ (swell.left[0], 0.0f);
    const int tenth = lead / 10;
    // Compares the last tenth of the rise with the second, 3660 samples each. A factor of 100 is
    // 40 dB.
    EXPECT_GT (rms (swell.left, lead - tenth, lead), 100.0 * rms (swell.left, tenth, 2 * tenth));
    // The small extra term allows for float rounding at the loudest sample, which may sit right on
    // the limit.
    for (int k = 0; k < lead; ++k)
        ASSERT_LE (std::abs (swell.left[(size_t) k]), 0.8f * peak + 1.0e-6f);

    // Over the source the difference from the dry signal is the 0.35-scaled swell only.
    std::vector<float> wet ((size_t) n);
    // Taking the dry source away leaves the wet part, which must be present but stay under 0.35 *
    // 0.8 = 0.28 of the peak.
    for (int j = 0; j < n; ++j)
        wet[(size_t) j] = swell.left[(size_t) (lead + j)] - left[(size_t) j];
    EXPECT_GT (rms (wet, 0, n), 0.0);
    EXPECT_LT (rms (wet, 0, n), 0.35 * 0.8 * peak);
}

struct EmptyRegionCase
{
    const char* name;
    int start;
    int end;
    float mix;
    double sampleRate;
};

void PrintTo (const EmptyRegionCase& c, std::ostream* os) { *os << c.name; }

class ReverseSwellEmptyRegion : public ::testing::TestWithParam<EmptyRegionCase>
{};

TEST_P (ReverseSwellEmptyRegion, GivesNoSamples)
{
    const auto& c = GetParam();
    const auto left = noise (4800, 11), right = noise (4800, 12);
    // The mix and the sample rate come from the case; the 0 after the mix is the lead limit, which
    // means no limit.
    const auto swell = renderRegionSwell (left, right, c.start, c.end, 0.5f, c.sampleRate, c.mix, 0.0f, 0.5f);
    EXPECT_TRUE (swell.empty()) << c.name;
    EXPECT_TRUE (swell.right.empty()) << c.name;
    EXPECT_EQ (swell.offset, 0) << c.name;
}

// Each case breaks one condition and keeps the others valid, so a failure points to a single
// check. The track has 4800 samples, which puts 6000..9000 entirely past its end.
INSTANTIATE_TEST_SUITE_P (Cases,
                          ReverseSwellEmptyRegion,
                          ::testing::Values (EmptyRegionCase { "mix 0", 100, 2000, 0.0f, rate },
                                             EmptyRegionCase { "negative mix", 100, 2000, -1.0f, rate },
                                             EmptyRegionCase { "NaN mix", 100, 2000, nan, rate },
                                             EmptyRegionCase { "empty region", 500, 500, 1.0f, rate },
                                             EmptyRegionCase { "reversed region", 2000, 100, 1.0f, rate },
                                             EmptyRegionCase { "beyond the track", 6000, 9000, 1.0f, rate },
                                             EmptyRegionCase { "before the track", -900, -100, 1.0f, rate },
                                             EmptyRegionCase { "zero rate", 100, 2000, 1.0f, 0.0 },
                                             EmptyRegionCase { "negative rate", 100, 2000, 1.0f, -48000.0 }),
                          [] (const auto& testInfo) {
                              // GoogleTest accepts only letters, digits and underscores in a
                              // parameter name, so "NaN mix" becomes "NaN_mix". The names must
                              // also differ from one another within the suite.
                              std::string name = testInfo.param.name;
                              std::replace (name.begin(), name.end(), ' ', '_');
                              return name;
                          });

struct LeadCase
{
    float maxLeadSeconds;
    int expectedLead;
};

void PrintTo (const LeadCase& c, std::ostream* os) { *os << "max lead " << c.maxLeadSeconds << " s -> " << c.expectedLead; }

class ReverseSwellRegionLead : public ::testing::TestWithParam<LeadCase>
{};

// The region swell: `lead` samples of rise placed before the region, faded in from 0; over
// the region the wet signal scaled by the mix, fading to exactly 0 at its last sample.
TEST_P (ReverseSwellRegionLead, PlacesTheRiseBeforeTheRegion)
{
    const auto& c = GetParam();
    // Checks the length on its own first, since the sizes and positions below are all built on it.
    EXPECT_EQ (swellLeadSamples (0.0f, rate, c.maxLeadSeconds), c.expectedLead);

    const int length = 20000, start = 10000, end = 14800;
    auto left = noise (length, 13), right = noise (length, 14);
    const float mix = 0.5f;
    const auto region = renderRegionSwell (left, right, start, end, 0.0f, rate, mix, c.maxLeadSeconds, 0.4f);
    ASSERT_EQ (region.size(), c.expectedLead + (end - start));
    // May be negative: with a lead of 36600 the rise starts at 10000 - 36600 = -26600, before the
    // track begins. The caller has to deal with that part.
    EXPECT_EQ (region.offset, start - c.expectedLead);
    EXPECT_EQ (region.left[0], 0.0f);
    EXPECT_EQ (region.left.back(), 0.0f);
    EXPECT_EQ (region.right.back(), 0.0f);

    // Same as the full swell of the region: its last `lead` samples of rise, then wet · mix.
    const auto full = renderReverseSwell (left.data() + start, right.data() + start, end - start, rate, 0.0f, 0.4f);
    const int lead = c.expectedLead;
    // The fade-in from 0 alters the first part of the rise, so the comparison with the full swell
    // covers only its second half.
    const int half = std::max (1, lead / 2);
    // Both rises end at the source, so they are lined up from that end: with a lead of 12000,
    // region sample k matches full sample 24600 + k. The step of 97 checks a spread of samples.
    for (int k = half; k < lead; k += 97)
        ASSERT_FLOAT_EQ (region.left[(size_t) k], mix * full.left[(size_t) (full.offset - lead + k)]) << k;
    // The last 480 samples, 10 ms, are left out because the region swell fades to 0 there. The
    // full swell still contains the dry source, so that is subtracted before the mix is applied.
    for (int k = 0; k < end - start - 480; k += 31)
        ASSERT_FLOAT_EQ (region.right[(size_t) (lead + k)],
                         (full.right[(size_t) (full.offset + k)] - right[(size_t) (start + k)]) * mix)
            << k;
}

// 0.25 s is 12000 samples, shorter than the 36600-sample tail, so the limit wins; at 10 s the tail
// wins. The huge value would not fit an int if it were converted to samples before being compared.
INSTANTIATE_TEST_SUITE_P (Limits,
                          ReverseSwellRegionLead,
                          ::testing::Values (LeadCase { 0.0f, 36600 },   // no limit: the whole tail
                                             LeadCase { -1.0f, 36600 },  // a negative limit is none
                                             LeadCase { 0.25f, 12000 },  // cut to the limit
                                             LeadCase { 10.0f, 36600 },  // a limit beyond the tail
                                             LeadCase { 1.0e30f, 36600 } // huge: no overflow
                                             ));

TEST (ReverseSwell, RegionIsClampedToTheTrack)
{
    const auto left = noise (3000, 15), right = noise (3000, 16);
    // -500..99999 is cut to 0..3000. The lead of 0.1 s adds 4800 samples in front, so the swell
    // begins at -4800.
    const auto region = renderRegionSwell (left, right, -500, 99999, 0.0f, rate, 1.0f, 0.1f, 0.5f);
    EXPECT_EQ (region.size(), 4800 + 3000);
    EXPECT_EQ (region.offset, -4800);
    EXPECT_TRUE (allFinite (region.left) && allFinite (region.right));
}

//==============================================================================
// Real-time use: the block calls never touch the heap.

TEST (SpaceKernelsRealtime, ProcessingAllocatesNothing)
{
    // Skips the test in builds where allocations are not counted, as zero counts would mean
    // nothing there.
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    StereoReverb reverb;
    reverb.prepare (rate);
    EchoDelay echo;
    echo.prepare (rate);
    // Kernels and buffers are set up before the counter exists, because prepare and the vectors
    // may allocate. Only the processing and the resets fall within the counted scope.
    auto left = noise (4 * blockSize, 30), right = noise (4 * blockSize, 31);

    const pk::test::ScopedAllocationCounter counter;
    // inBlocks takes the callable as a template parameter, so passing this lambda needs no
    // heap-allocating wrapper that would spoil the count.
    inBlocks (left, right, [&] (float* l, float* r, int n) {
        echo.process (l, r, n, 0.2f, 0.5f, 0.8f);
        reverb.processGated (l, r, n, 0.7f, 2.0f, 0.5f, 20.0f, 0.2f, true);
    });
    reverb.reset();
    echo.reset();
    EXPECT_EQ (counter.counts().allocations, 0u);
    EXPECT_EQ (counter.counts().frees, 0u);
}

//==============================================================================
// Bad input: NaN, infinities and samples of 16 or more never leave the state broken.

struct BadInputCase
{
    const char* name;
    float value;
};

void PrintTo (const BadInputCase& c, std::ostream* os) { *os << c.name; }

class SpaceKernelsBadInput : public ::testing::TestWithParam<BadInputCase>
{};

// A block with bad samples in it, then clean noise: the kernels' own sanitising of what they
// feed back keeps the output finite; after a reset they work as new.
TEST_P (SpaceKernelsBadInput, OutputIsFiniteAfterwards)
{
    const float bad = GetParam().value;
    // Replaces every 37th sample, 14 in a block of 512, starting with the first. The noise in
    // between stays ordinary.
    auto badBlock = [bad] (int seed) {
        auto block = noise (blockSize, (std::uint32_t) seed);
        for (int i = 0; i < blockSize; i += 37)
            block[(size_t) i] = bad;
        return block;
    };
    const auto cleanLeft = noise (int (0.5 * rate), 20), cleanRight = noise (int (0.5 * rate), 21);

    {
        StereoReverb reverb;
        reverb.prepare (rate);
        auto left = badBlock (1), right = badBlock (2);
        // Only the state left behind matters: the output of this block is not checked, since the
        // bad samples are part of its dry signal.
        reverb.processGated (left.data(), right.data(), blockSize, 1.0f, 1.5f, 0.5f, 10.0f, 0.0f, true);

        // Subtracts the clean input to get the wet part, then measures it from 0.1 s on. A network
        // that had gone silent for good would also be finite, so the finite check alone would not
        // notice it.
        auto wetLevel = [&] (const std::vector<float>& processed) {
            std::vector<float> wet (processed.size());
            for (size_t i = 0; i < processed.size(); ++i)
                wet[i] = processed[i] - cleanLeft[i];
            return rms (wet, int (0.1 * rate), int (0.5 * rate));
        };

        auto l = cleanLeft, r = cleanRight;
        inBlocks (l, r, [&] (float* a, float* b, int n) { reverb.processGated (a, b, n, 1.0f, 1.5f, 0.5f, 10.0f, 0.0f, true); });
        EXPECT_TRUE (allFinite (l) && allFinite (r)) << "reverb without reset";
        EXPECT_GT (wetLevel (l), 1.0e-3) << "reverb still rings without reset";

        reverb.reset();
        // Starts again from the clean noise, because the run before it wrote its result into both
        // buffers.
        l = cleanLeft, r = cleanRight;
        inBlocks (l, r, [&] (float* a, float* b, int n) { reverb.processGated (a, b, n, 1.0f, 1.5f, 0.5f, 10.0f, 0.0f, true); });
        EXPECT_TRUE (allFinite (l) && allFinite (r)) << "reverb after reset";
        EXPECT_GT (wetLevel (l), 1.0e-3) << "reverb still rings after reset";
    }

    {
        EchoDelay echo;
        echo.prepare (rate);
        auto left = badBlock (3), right = badBlock (4);
        // 0.01 s is 480 samples, shorter than the block, so the first bad sample already comes
        // back at 481 and can pass through the feedback within this same call.
        echo.process (left.data(), right.data(), blockSize, 0.01f, 0.9f, 1.0f);

        auto l = cleanLeft, r = cleanRight;
        inBlocks (l, r, [&] (float* a, float* b, int n) { echo.process (a, b, n, 0.01f, 0.9f, 1.0f); });
        EXPECT_TRUE (allFinite (l) && allFinite (r)) << "echo without reset";

        echo.reset();
        l = cleanLeft, r = cleanRight;
        inBlocks (l, r, [&] (float* a, float* b, int n) { echo.process (a, b, n, 0.01f, 0.9f, 1.0f); });
        EXPECT_TRUE (allFinite (l) && allFinite (r)) << "echo after reset";
    }

    {
        // The swell copies its source (bad samples too) but its rise ahead of it stays finite.
        auto left = badBlock (5), right = badBlock (6);
        const auto swell = renderReverseSwell (left.data(), right.data(), blockSize, rate, 0.0f, 0.5f);
        // Stops at the offset: beyond it the dry source is mixed in, and its bad samples with it.
        for (int k = 0; k < swell.offset; ++k)
            ASSERT_TRUE (std::isfinite (swell.left[(size_t) k]) && std::isfinite (swell.right[(size_t) k])) << k;
        // The last 0.1 s before the source must still be audible, so bad samples may not simply
        // silence the rise.
        EXPECT_GT (rms (swell.left, swell.offset - 4800, swell.offset), 1.0e-3);
    }
}

// Signs are spelled out as words since these names go straight into the test names, where "+" and
// "-" are not allowed.
INSTANTIATE_TEST_SUITE_P (Values,
                          SpaceKernelsBadInput,
                          ::testing::Values (BadInputCase { "NaN", nan },
                                             BadInputCase { "PlusInfinity", inf },
                                             BadInputCase { "MinusInfinity", -inf },
                                             BadInputCase { "Sixteen", 16.0f },
                                             BadInputCase { "MinusSixteen", -16.0f },
                                             BadInputCase { "Huge", 1.0e30f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A flag that stays down changes no sample of a swell; a raised one gives an empty swell.
TEST (ReverseSwellCancel, FlagDownChangesNothingAndARaisedFlagGivesNothing)
{
    // The flag is passed by pointer as an optional last argument; the plain calls below leave it
    // out.
    const std::atomic<bool> down { false };
    const std::atomic<bool> up { true };
    const auto left = noise (30000, 5);
    const auto right = noise (30000, 6);

    const auto plain = renderReverseSwell (left.data(), right.data(), 20000, rate, 0.6f, 0.4f);
    // Watching a flag must not alter the result, so the same source and settings are rendered with
    // and without it and compared bit for bit.
    const auto watched = renderReverseSwell (left.data(), right.data(), 20000, rate, 0.6f, 0.4f, &down);
    EXPECT_TRUE (bitEqual (plain.left, watched.left));
    EXPECT_TRUE (bitEqual (plain.right, watched.right));
    EXPECT_EQ (plain.offset, watched.offset);
    EXPECT_TRUE (renderReverseSwell (left.data(), right.data(), 20000, rate, 0.6f, 0.4f, &up).empty());

    const auto region = renderRegionSwell (left, right, 5000, 25000, 0.6f, rate, 0.8f, 0.5f, 0.4f);
    // The same check for the region form, with a region of 20000 samples, a mix of 0.8 and a lead
    // limited to 0.5 s.
    const auto watchedRegion = renderRegionSwell (left, right, 5000, 25000, 0.6f, rate, 0.8f, 0.5f, 0.4f, &down);
    EXPECT_TRUE (bitEqual (region.left, watchedRegion.left));
    EXPECT_TRUE (bitEqual (region.right, watchedRegion.right));
    EXPECT_EQ (region.offset, watchedRegion.offset);
    EXPECT_TRUE (renderRegionSwell (left, right, 5000, 25000, 0.6f, rate, 0.8f, 0.5f, 0.4f, &up).empty());
}

} // namespace
} // namespace pk::drop
