/*
 * Feeds synthetic audio through three voice effects (a tape brake, a random stutter and backwards
 * grains) and checks the results against values worked out by hand. Each kernel is prepared with a
 * sample rate and then processes left and right buffers in place, so a test that compares output
 * with input copies the input first. State carries over between process calls, which lets a test
 * feed one sample, one block or one whole slice at a time and read the getters in between. Noise
 * serves where output must match input exactly, while ramps, sines and impulses serve where the
 * position of a sample matters.
 */
#include "live/LiveVoiceKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

using namespace pk::drop;

namespace
{
// The fixed seed gives the same samples on each run of a build, so a failure can be repeated.
// Values stay within half of full scale.
std::vector<float> noise (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> v (n);
    for (auto& s : v)
        s = dist (rng);
    return v;
}

// A pair of equally long noise channels. The right seed is offset by 100 so that the channels
// differ, and a kernel that mixed them up would fail the exact comparisons.
struct Stereo
{
    std::vector<float> left, right;
    explicit Stereo (size_t n, unsigned seed = 1) : left (noise (n, seed)), right (noise (n, seed + 100)) {}
};

/** Runs `fn (left, right, n)` over the buffers in blocks of `block` samples. */
template <typename Fn>
void inBlocks (Stereo& s, int block, Fn&& fn)
{
    // The last block may be shorter than the rest: 20000 samples in blocks of 37 give 540 full
    // blocks and one of 20. The callback therefore has to use the length it is handed. An empty
    // buffer makes no call at all.
    const int total = (int) s.left.size();
    for (int start = 0; start < total; start += block)
        fn (s.left.data() + start, s.right.data() + start, std::min (block, total - start));
}
}

//==============================================================================
// Tape stop

TEST (TapeStopKernel, EndSpeedOneIsAnExactPassThroughWithOrWithoutRestart)
{
    for (const bool restartFirst : { false, true })
    {
        SCOPED_TRACE (restartFirst ? "after restart" : "no restart");
        TapeStopKernel k;
        k.prepare (48000.0);
        if (restartFirst)
            k.restart();

        Stereo s (20000);
        const auto inL = s.left, inR = s.right;
        // An end speed of 1 leaves nothing to slow down, so even a started brake must not alter a
        // single bit. The odd block size of 37 keeps block edges away from round sample positions.
        inBlocks (s, 37, [&] (float* l, float* r, int n) { k.process (l, r, n, 1.0f, 2.0f, false); });
        EXPECT_EQ (s.left, inL);
        EXPECT_EQ (s.right, inR);
    }
}

TEST (TapeStopKernel, BrakeReachesItsSpeedsAndTheLagGrowsAtTheMissingSpeed)
{
    constexpr double sr = 48000.0;
    TapeStopKernel k;
    k.prepare (sr);
    k.restart();

    // The speed falls in a straight line from 1.0 to 0.6 over the 2 s brake, losing 0.1 every 0.5
    // s. The row at 3 s checks that it then stays at 0.6.
    struct Row
    {
        double seconds;
        float speed;
    };
    const Row rows[] = { { 0.5, 0.9f }, { 1.0, 0.8f }, { 1.5, 0.7f }, { 2.0, 0.6f }, { 3.0, 0.6f } };

    std::vector<float> l (1), r (1);
    long done = 0;
    double lagAt2_5 = 0.0;
    for (const auto& row : rows)
    {
        const long until = (long) (row.seconds * sr);
        // The sample count carries on from row to row, so each row only processes the stretch
        // since the previous one. Single-sample calls let the getters be read at exact times.
        for (; done < until; ++done)
        {
            l[0] = r[0] = 0.1f;
            k.process (l.data(), r.data(), 1, 0.6f, 2.0f, false);
            // This point falls inside the last row, after the ramp has ended, so the lag grows
            // evenly from here to 3 s: about 0.4 * 24000 = 9600 samples.
            if (done == (long) (2.5 * sr))
                lagAt2_5 = k.getLag();
        }
        EXPECT_NEAR (k.getSpeed(), row.speed, 1.0e-4f) << "at " << row.seconds << " s";
    }

    // From 2 s on the tape runs at 0.6: the lag grows by 0.4 samples per sample.
    EXPECT_NEAR (k.getLag() - lagAt2_5, 0.4 * (3.0 - 2.5) * sr, 1.0);
}

TEST (TapeStopKernel, AStoppedTapeHoldsItsReadPointAndTheLagIsCappedAt6_5Seconds)
{
    constexpr double sr = 16000.0;
    TapeStopKernel k;
    k.prepare (sr);
    k.restart();
    EXPECT_DOUBLE_EQ (k.getMaxLag(), 6.5 * sr);

    // Nine seconds are enough to hit the cap. The half-second ramp down to 0 loses 0.25 s and
    // after that the lag grows in real time, so it reaches 6.5 s at about 6.75 s.
    Stereo s ((size_t) (9.0 * sr), 7);
    double largestLag = 0.0;
    bool speedForcedBack = false;
    const int block = 16;
    float maxStepWhileStopped = 0.0f;
    float previous = 0.0f;
    for (int start = 0; start + block <= (int) s.left.size(); start += block)
    {
        k.process (s.left.data() + start, s.right.data() + start, block, 0.0f, 0.5f, false);
        largestLag = std::max (largestLag, k.getLag());
        // At the cap the kernel has to return to speed 1, since any slower speed would push the
        // lag further. The flag records that this was seen at least once, with one sample of slack
        // on the lag.
        if (k.getLag() >= k.getMaxLag() - 1.0 && k.getSpeed() == 1.0f)
            speedForcedBack = true;

        // Between 1 s and 6 s the read point stands still: the output settles on one value.
        if (start > (int) (1.0 * sr) && start < (int) (6.0 * sr))
            for (int i = 0; i < block; ++i)
            {
                // The input is noise, so a read point that crept along would show steps far above
                // the limit of 1.0e-6. Previous carries over block edges, which includes the joins
                // between blocks in the check.
                maxStepWhileStopped = std::max (maxStepWhileStopped, std::abs (s.left[(size_t) (start + i)] - previous));
                previous = s.left[(size_t) (start + i)];
            }
        else
            previous = s.left[(size_t) (start + block - 1)];
    }

    EXPECT_LE (largestLag, k.getMaxLag() + 1.0);
    EXPECT_GE (largestLag, k.getMaxLag() - 1.0);
    EXPECT_TRUE (speedForcedBack);
    EXPECT_LT (maxStepWhileStopped, 1.0e-6f);
}

TEST (TapeStopKernel, AfterTheInputEndsItCatchesUpWithTheSilenceAndSnapsBack)
{
    constexpr double sr = 8000.0;
    TapeStopKernel k;
    k.prepare (sr);
    k.restart();

    std::vector<float> l (1), r (1);
    const auto step = [&] (bool ended) {
        l[0] = r[0] = ended ? 0.0f : 0.2f;
        k.process (l.data(), r.data(), 1, 0.6f, 0.5f, ended);
    };

    // 2 s of phrase: the brake is full after 0.5 s, so the lag is 0.4 * (2 - 0.25) s.
    for (int i = 0; i < (int) (2.0 * sr); ++i)
        step (false);
    const double lagAtRelease = k.getLag();
    // During the ramp the speed averages 0.8, so 0.5 s costs 0.1 s of lag. The other 1.5 s at 0.6
    // cost 0.6 s, which makes 0.7 s or 5600 samples.
    EXPECT_NEAR (lagAtRelease, 0.4 * 1.75 * sr, 2.0);
    ASSERT_TRUE (k.isBraking());

    // The release counter starts at 0.3 s and grows by one per sample, the lag by 0.4.
    const int expectedCatchUp = (int) std::ceil ((lagAtRelease - 0.3 * sr) / 0.6);
    // The counter gains 0.6 on the lag per sample, so (5600 - 2400) / 0.6 gives 5334 steps.
    int steps = 0;
    // The step limit of 10 s ends the loop if the brake never releases, and the step count below
    // then fails instead of the test hanging.
    while (k.isBraking() && steps < (int) (10.0 * sr))
    {
        step (true);
        ++steps;
    }
    EXPECT_NEAR (steps, expectedCatchUp, 2);
    // Exact comparison on purpose: the end of the catch-up must set lag and speed to their rest
    // values, not merely approach them.
    EXPECT_EQ (k.getLag(), 0.0);
    EXPECT_EQ (k.getSpeed(), 1.0f);

    // Back at normal speed the voice plays in real time again, one sample behind the input
    // (the read point never comes closer than one sample while the brake is in use).
    Stereo s (500, 3);
    const auto in = s.left;
    inBlocks (s, 32, [&] (float* a, float* b, int n) { k.process (a, b, n, 0.6f, 0.5f, true); });
    // The sample one behind the first input is the silence fed during the catch-up.
    EXPECT_NEAR (s.left[0], 0.0f, 1.0e-6f);
    for (size_t i = 1; i < in.size(); ++i)
        ASSERT_NEAR (s.left[i], in[i - 1], 1.0e-6f) << i;
}

TEST (TapeStopKernel, ARestartWhileLaggingCrossfadesBackToTheLiveVoice)
{
    constexpr double sr = 48000.0;
    TapeStopKernel k;
    k.prepare (sr);
    k.restart();

    // A slow sine moves by at most 2*pi*50/48000*0.5 (0.0033) per sample.
    const size_t total = (size_t) (3.0 * sr);
    std::vector<float> l (total), r (total);
    for (size_t i = 0; i < total; ++i)
        l[i] = r[i] = 0.5f * (float) std::sin (2.0 * std::numbers::pi * 50.0 * (double) i / sr);

    const size_t restartAt = (size_t) (1.5 * sr) + 123;
    float largestStep = 0.0f;
    for (size_t i = 0; i < total; ++i)
    {
        if (i == restartAt)
        {
            // Makes sure there is a real distance to bridge; with hardly any lag the test would
            // pass without a crossfade.
            ASSERT_GT (k.getLag(), 1000.0);
            k.restart();
            EXPECT_EQ (k.getLag(), 0.0);
        }
        k.process (&l[i], &r[i], 1, 0.3f, 1.0f, false);
        // Processing is in place, so both samples compared here are already output. The window
        // opens 100 samples early to include the ordinary movement before the restart.
        if (i > restartAt - 100 && i < restartAt + 2000)
            largestStep = std::max (largestStep, std::abs (l[i] - l[i - 1]));
    }
    // A hard switch between the two read points would jump by up to a whole amplitude.
    EXPECT_LT (largestStep, 0.01f);
}

//==============================================================================
// Stutter

TEST (StutterKernel, NoAmountIsAnExactPassThrough)
{
    // Negative and NaN amounts must behave like zero. NaN fails every ordered comparison, so it
    // needs its own case.
    for (const float amount : { 0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (amount);
        StutterKernel k;
        k.prepare (48000.0);
        Stereo s (40000, 11);
        const auto inL = s.left, inR = s.right;
        inBlocks (s, 64, [&] (float* l, float* r, int n) { k.process (l, r, n, amount, 120.0f, 0.25f); });
        EXPECT_EQ (s.left, inL);
        EXPECT_EQ (s.right, inR);
        // At 120 bpm a quarter beat is 6000 samples, so 40000 samples would hold six slice starts.
        // None may be counted while the effect is off.
        EXPECT_EQ (k.getSlicesPassed(), 0);
    }
}

TEST (StutterKernel, SliceLengthFollowsTempoWithinItsLimits)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        double sr;
        float bpm;
        float beats;
        int samples;
    };
    // The length is beats * 60 / tempo * sample rate: half a beat at 120 is 0.25 s, or 12000
    // samples at 48000. The limits are 1.5 s at the top and four fades at the bottom. Tiny tempos
    // and infinite beats need the clamp while the value is still floating point, because
    // converting an out-of-range value to an integer is undefined.
    const Row rows[] = {
        { "half a beat at 120", 48000.0, 120.0f, 0.5f, 12000 },
        { "a beat at 90", 44100.0, 90.0f, 1.0f, 29400 },
        { "longer than 1.5 s", 48000.0, 30.0f, 2.0f, 72000 },
        { "shorter than four fades", 48000.0, 300.0f, 0.01f, 4 * 144 },
        { "fade floor of 8 at low rates", 1000.0, 300.0f, 0.01f, 32 },
        { "tempo 0 is 120", 48000.0, 0.0f, 0.5f, 12000 },
        { "negative tempo is 120", 48000.0, -90.0f, 0.5f, 12000 },
        { "NaN tempo is 120", 48000.0, nan, 0.5f, 12000 },
        { "infinite tempo is 120", 48000.0, inf, 0.5f, 12000 },
        { "tiny tempo clamps before converting", 48000.0, 1.0e-30f, 0.5f, 72000 },
        { "infinite beats clamp", 48000.0, 120.0f, inf, 72000 },
        { "negative beats clamp", 48000.0, 120.0f, -1.0f, 576 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        StutterKernel k;
        k.prepare (row.sr);
        EXPECT_EQ (k.sliceLengthFor (row.bpm, row.beats), row.samples);
    }
}

TEST (StutterKernel, SlicesStartEverySliceLength)
{
    StutterKernel k;
    k.prepare (48000.0);
    Stereo s (12000 * 10, 5);
    // The tenth start would fall on sample 120000, just past the end of the buffer.
    inBlocks (s, 100, [&] (float* l, float* r, int n) { k.process (l, r, n, 1.0f, 120.0f, 0.5f); });
    // Slices start when the count reaches 12000: at samples 12000, 24000, ... 108000.
    EXPECT_EQ (k.getSlicesPassed(), 9);
}

TEST (StutterKernel, ModeChancesFollowTheAmount)
{
    struct Row
    {
        float amount;
        double repeat, mute, pass;
    };
    // Repeat and mute scale with the amount and pass takes what is left: at 0.5 that is 0.21, 0.14
    // and 1 - 0.35 = 0.65.
    const Row rows[] = { { 1.0f, 0.42, 0.28, 0.30 }, { 0.5f, 0.21, 0.14, 0.65 }, { 0.2f, 0.084, 0.056, 0.86 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.amount);
        StutterKernel k;
        k.prepare (8000.0);
        const int F = k.sliceLengthFor (300.0f, 0.01f); // the shortest slice
        std::vector<float> l ((size_t) F), r ((size_t) F);

        int counts[3] = {};
        constexpr int slices = 20000;
        for (int i = 0; i < slices; ++i)
        {
            // Each call is exactly one slice long, so every call after the first draws one new
            // mode. The buffer contents do not matter here.
            k.process (l.data(), r.data(), F, row.amount, 300.0f, 0.01f);
            // The mode is used directly as an index, so the three mode values have to stay within
            // 0 to 2.
            ++counts[k.getCurrentMode()];
        }
        // With 20000 slices the random spread is about 0.0035 at most, so 0.015 leaves roughly
        // four times that.
        EXPECT_NEAR (counts[StutterKernel::repeat] / (double) slices, row.repeat, 0.015);
        EXPECT_NEAR (counts[StutterKernel::mute] / (double) slices, row.mute, 0.015);
        EXPECT_NEAR (counts[StutterKernel::pass] / (double) slices, row.pass, 0.015);
    }
}

TEST (StutterKernel, RepeatsReplayThePreviousSliceAndMutesAreSilent)
{
    constexpr double sr = 8000.0;
    StutterKernel k;
    k.prepare (sr);
    const int F = k.sliceLengthFor (120.0f, 0.5f); // 2000 samples
    ASSERT_EQ (F, 2000);
    const int fade = k.getFadeLength();

    // A ramp makes every sample tell where it came from.
    const int total = F * 60;
    std::vector<float> inL ((size_t) total), inR ((size_t) total);
    for (int i = 0; i < total; ++i)
    {
        inL[(size_t) i] = (float) i / (float) total;
        inR[(size_t) i] = -(float) i / (float) total;
    }
    auto outL = inL, outR = inR;

    int repeats = 0, mutes = 0, passes = 0;
    for (int slice = 0; slice < 60; ++slice)
    {
        const size_t start = (size_t) (slice * F);
        // One sample opens the slice (its start falls on this sample), the rest follow.
        k.process (outL.data() + start, outR.data() + start, F, 1.0f, 120.0f, 0.5f);
        if (slice == 0)
        {
            // Before the first slice start the audio passes untouched.
            for (int i = 0; i < F; ++i)
                ASSERT_EQ (outL[start + (size_t) i], inL[start + (size_t) i]);
            continue;
        }
        const int mode = k.getCurrentMode();
        // The edges are skipped because the fades blend two signals there. With a fade of 24
        // samples the check covers 25 to 1975.
        for (int i = fade + 1; i < F - fade; ++i)
        {
            const size_t j = start + (size_t) i;
            if (mode == StutterKernel::repeat)
            {
                // Compared with the input of the slice before, not its output. A repeat after a
                // mute or another repeat must still bring back what was originally fed in.
                ASSERT_FLOAT_EQ (outL[j], inL[j - (size_t) F]) << "slice " << slice << " sample " << i;
                ASSERT_FLOAT_EQ (outR[j], inR[j - (size_t) F]);
            }
            else if (mode == StutterKernel::mute)
            {
                ASSERT_EQ (outL[j], 0.0f);
                ASSERT_EQ (outR[j], 0.0f);
            }
            else
            {
                ASSERT_EQ (outL[j], inL[j]);
            }
        }
        repeats += mode == StutterKernel::repeat;
        mutes += mode == StutterKernel::mute;
        passes += mode == StutterKernel::pass;
    }
    EXPECT_GT (repeats, 0);
    EXPECT_GT (mutes, 0);
    EXPECT_GT (passes, 0);
}

TEST (StutterKernel, RestartBeginsTheSameRandomSequenceAgain)
{
    StutterKernel k;
    k.prepare (8000.0);
    // 96 samples is the shortest slice at 8000 Hz, so each call again covers one slice.
    std::vector<float> l (96), r (96);
    const auto modes = [&] {
        std::vector<int> m;
        for (int i = 0; i < 50; ++i)
        {
            k.process (l.data(), r.data(), 96, 1.0f, 300.0f, 0.01f);
            m.push_back (k.getCurrentMode());
        }
        return m;
    };
    const auto first = modes();
    k.restart();
    EXPECT_EQ (k.getSlicesPassed(), 0);
    // Matching modes also require the restart to reset the position within the slice, or the draws
    // would fall in different calls.
    EXPECT_EQ (modes(), first);
}

//==============================================================================
// Reverse grains

TEST (ReverseGrains, NoMixIsAnExactPassThrough)
{
    ReverseGrains g;
    g.prepare (48000.0);
    Stereo s (30000, 9);
    const auto inL = s.left, inR = s.right;
    inBlocks (s, 32, [&] (float* l, float* r, int n) { g.process (l, r, n, 500.0f, 0.0f); });
    EXPECT_EQ (s.left, inL);
    EXPECT_EQ (s.right, inR);
}

TEST (ReverseGrains, AnImpulseComesBackOneGrainLaterAndGrainsAreCappedAt1_25Seconds)
{
    struct Row
    {
        double sr;
        float grainMs;
        double grain;
    };
    // The cap is 1.25 s, which is 60000 samples at 48000 and 55125 at 44100.
    const Row rows[] = {
        { 48000.0, 500.0f, 24000.0 },
        { 48000.0, 1000.0f, 48000.0 },
        { 48000.0, 2000.0f, 60000.0 }, // capped
        { 44100.0, 5000.0f, 55125.0 }, // capped
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.grainMs);
        ReverseGrains g;
        g.prepare (row.sr);
        EXPECT_FLOAT_EQ (g.grainLengthFor (row.grainMs), (float) row.grain);

        // One and a half grains leave room for the reversed impulse near the end of the first
        // grain length and for a stretch after it.
        const size_t total = (size_t) (row.grain * 1.5);
        std::vector<float> l (total, 0.0f), r (total, 0.0f);
        l[0] = r[0] = 1.0f;
        for (size_t start = 0; start < total; start += 256)
            g.process (l.data() + start, r.data() + start, (int) std::min<size_t> (256, total - start), row.grainMs, 1.0f);

        // The second grain runs backwards over the impulse one grain length after it.
        size_t loudest = 10;
        for (size_t i = 10; i < total; ++i)
            if (std::abs (l[i]) > std::abs (l[loudest]))
                loudest = i;
        EXPECT_NEAR ((double) loudest, row.grain - 2.0, row.grain * 0.01);
        // The position alone would also be found for a faint remnant, so the copy must keep more
        // than half the level of the impulse.
        EXPECT_GT (std::abs (l[loudest]), 0.5f);
    }
}

TEST (ReverseGrains, ZeroOrNaNGrainTimesStayFinite)
{
    // These times give no usable grain length. Full mix sends the grains to the output, where a
    // division by zero or a NaN would show up.
    for (const float ms : { 0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        ReverseGrains g;
        g.prepare (48000.0);
        Stereo s (4096, 2);
        inBlocks (s, 32, [&] (float* l, float* r, int n) { g.process (l, r, n, ms, 1.0f); });
        for (size_t i = 0; i < s.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (s.left[i]) && std::isfinite (s.right[i]));
    }
}
