/*
 * Checks a stereo compressor and de-esser by running known signals through them in place and
 * comparing the buffers and the reported gain reduction or envelope with values worked out by
 * hand. A kernel is prepared first and then processes blocks, with its envelope and filter memory
 * carried from one call to the next. Where a kernel must not act, the comparison is bit-exact;
 * where it settles to a formula, a small tolerance is allowed. The last tests put both kernels
 * through shared lambdas for block splitting and recovery from bad samples.
 */
#include "kernels/Dynamics.h"

#include "AllocationCounter.h"
#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace pk::drop
{
namespace
{

constexpr double sr = 48000.0;
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The seed fixes the sequence. Callers give left and right different seeds, so a kernel that mixed
// or swapped the channels would fail an exact comparison.
std::vector<float> noiseBlock (std::uint32_t seed, int n, float amplitude = 0.8f)
{
    NoiseGenerator noise;
    noise.seed (seed);
    std::vector<float> out ((std::size_t) n);
    for (auto& s : out)
        s = amplitude * noise.bipolar();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Compressor

TEST (Compressor, RatioAtOrBelowOneLeavesAudioBitExact)
{
    // A ratio of 1.001 already counts as no compression, and NaN has to take the same way out as
    // the ratios below one.
    for (float ratio : { 1.0f, 1.001f, 0.5f, 0.0f, -4.0f, nan })
    {
        Compressor c;
        c.prepare (sr);
        const auto left = noiseBlock (1, 2048), right = noiseBlock (2, 2048);
        auto l = left, r = right;
        // The noise lies far above the -40 dB threshold and 12 dB of makeup is requested, so
        // unchanged samples show that the makeup gain is skipped too, not just the reduction.
        c.process (l.data(), r.data(), 2048, -40.0f, ratio, 1.0f, 50.0f, 12.0f);
        EXPECT_EQ (l, left) << "ratio " << ratio;
        EXPECT_EQ (r, right) << "ratio " << ratio;
        EXPECT_EQ (c.gainReductionDb(), 0.0f) << "ratio " << ratio;
    }
}

// Full scale is 20 dB above the -20 dB threshold. A 4:1 ratio removes 1 - 1/4 of that, so 20 *
// 0.75 = 15 dB.
TEST (Compressor, SettlesAtFifteenDbForFullScaleAtFourToOne)
{
    Compressor c;
    c.prepare (sr);
    std::vector<float> l (48000, 1.0f), r (48000, 1.0f);
    // 48000 is not a multiple of 512: after 93 full blocks the last call gets the remaining 384
    // samples.
    for (int i = 0; i < 48000; i += 512)
        c.process (l.data() + i, r.data() + i, std::min (512, 48000 - i), -20.0f, 4.0f, 5.0f, 80.0f, 0.0f);
    EXPECT_NEAR (c.gainReductionDb(), 15.0f, 1e-3f);
    // The output carries the reduction: 0 dBFS in, -15 dBFS out.
    EXPECT_NEAR (gainToDb (l.back()), -15.0f, 1e-3f);
    EXPECT_EQ (l.back(), r.back());
}

// Levels are in dB relative to the threshold, and reductions are positive dB, so the output is
// expected to fall by that amount.
struct KneeCase
{
    float levelAboveThreshold;
    float expectedReductionDb;
};

TEST (Compressor, SoftKneeSpansSixDecibels)
{
    // The slope is the reduction in dB for each dB above the threshold, here 0.75 for 4:1.
    const float s = 1.0f - 1.0f / 4.0f;
    const KneeCase cases[] = {
        { -12.0f, 0.0f },
        { -3.0f, 0.0f },
        { -1.5f, 1.5f * 1.5f * s / 12.0f },
        { 0.0f, 9.0f * s / 12.0f }, // the middle of the knee
        { 1.5f, 4.5f * 4.5f * s / 12.0f },
        { 3.0f, 3.0f * s }, // the knee meets the straight line
        { 10.0f, 10.0f * s },
    };
    const float thresholdDb = -24.0f;
    for (const auto& k : cases)
    {
        EXPECT_NEAR (Compressor::staticReductionDb (k.levelAboveThreshold, s), k.expectedReductionDb, 1e-6f)
            << k.levelAboveThreshold;

        // A steady input at that level settles at that reduction.
        Compressor c;
        c.prepare (sr);
        const float in = dbToGain (thresholdDb + k.levelAboveThreshold);
        // The right channel is the left one inverted, so the detector has to work on magnitudes:
        // adding the two channels would give silence and no reduction. 24000 samples are 250
        // attack constants of 2 ms, enough to settle.
        std::vector<float> l (24000, in), r (24000, -in);
        c.process (l.data(), r.data(), 24000, thresholdDb, 4.0f, 2.0f, 30.0f, 0.0f);
        EXPECT_NEAR (c.gainReductionDb(), k.expectedReductionDb, 2e-3f) << k.levelAboveThreshold;
        EXPECT_NEAR (gainToDb (l.back()) - gainToDb (in), -k.expectedReductionDb, 2e-3f) << k.levelAboveThreshold;
    }

    // The curve is continuous at both ends of the knee.
    EXPECT_NEAR (Compressor::staticReductionDb (std::nextafter (3.0f, 4.0f), s), 3.0f * s, 1e-5f);
    // The neighbouring float just inside the lower end must still give almost nothing; the line
    // before steps just outside the upper end in the same way.
    EXPECT_NEAR (Compressor::staticReductionDb (std::nextafter (-3.0f, 0.0f), s), 0.0f, 1e-5f);
}

TEST (Compressor, MakeupGainAppliesBelowTheKnee)
{
    Compressor c;
    c.prepare (sr);
    // 0.01 is -40 dBFS, 27 dB below the lower end of the knee at -13 dB. The reduction is
    // therefore exactly zero and only the 6 dB makeup is left in the output.
    std::vector<float> l (1000, 0.01f), r (1000, 0.01f);
    c.process (l.data(), r.data(), 1000, -10.0f, 4.0f, 5.0f, 50.0f, 6.0f);
    EXPECT_EQ (c.gainReductionDb(), 0.0f);
    EXPECT_FLOAT_EQ (l.back(), 0.01f * dbToGain (6.0f));
}

TEST (Compressor, DetectorIsLinkedAcrossChannels)
{
    Compressor c;
    c.prepare (sr);
    // Left is at full scale and right at -20 dBFS, just at the threshold. Separate detectors would
    // take 17.5 dB off the left and only about 0.66 dB off the right, so the 10:1 relation between
    // the samples would break.
    std::vector<float> l (4800, 1.0f), r (4800, 0.1f);
    c.process (l.data(), r.data(), 4800, -20.0f, 8.0f, 1.0f, 50.0f, 0.0f);
    for (std::size_t i = 0; i < l.size(); ++i)
        ASSERT_FLOAT_EQ (r[i], 0.1f * l[i]) << i;

    // The loud channel drives the detector whichever side it is on.
    Compressor mirrored;
    mirrored.prepare (sr);
    std::vector<float> l2 (4800, 0.1f), r2 (4800, 1.0f);
    mirrored.process (l2.data(), r2.data(), 4800, -20.0f, 8.0f, 1.0f, 50.0f, 0.0f);
    EXPECT_EQ (c.gainReductionDb(), mirrored.gainReductionDb());
}

// The cases include an attack longer than the release, so mixing up the two times cannot go
// unnoticed.
struct TimingCase
{
    float attackMs;
    float releaseMs;
};

TEST (Compressor, AttackAndReleaseFollowTheirTimeConstants)
{
    // After one time constant the envelope has covered 1 - 1/e of the way.
    const TimingCase cases[] = { { 1.0f, 50.0f }, { 10.0f, 200.0f }, { 30.0f, 20.0f } };
    for (const auto& t : cases)
    {
        Compressor c;
        c.prepare (sr);
        // The block is exactly one attack constant long, for example 480 samples for 10 ms at 48
        // kHz.
        const int attackSamples = (int) std::lround (t.attackMs * 0.001 * sr);
        std::vector<float> l ((std::size_t) attackSamples, 1.0f), r = l;
        c.process (l.data(), r.data(), attackSamples, -20.0f, 4.0f, t.attackMs, t.releaseMs, 0.0f);
        // The envelope moves in dB from 0 towards 15, so after one constant it stands at 15 *
        // 0.632 = 9.48 dB.
        EXPECT_NEAR (c.gainReductionDb(), 15.0f * (1.0f - std::exp (-1.0f)), 0.02f) << t.attackMs;

        // Settle, then drop to silence for one release time.
        std::vector<float> hold (48000, 1.0f), hold2 = hold;
        // The same compressor carries on from the attack block. One second is more than 30 of the
        // longest attack constants, so the release starts from the full 15 dB.
        c.process (hold.data(), hold2.data(), 48000, -20.0f, 4.0f, t.attackMs, t.releaseMs, 0.0f);
        const int releaseSamples = (int) std::lround (t.releaseMs * 0.001 * sr);
        std::vector<float> quiet ((std::size_t) releaseSamples, 0.0f), quiet2 = quiet;
        c.process (quiet.data(), quiet2.data(), releaseSamples, -20.0f, 4.0f, t.attackMs, t.releaseMs, 0.0f);
        // Silence asks for no reduction, so what remains is the decay alone: 15 * 0.368 = 5.52 dB.
        EXPECT_NEAR (c.gainReductionDb(), 15.0f * std::exp (-1.0f), 0.02f) << t.releaseMs;
    }
}

TEST (Compressor, NonPositiveTimesFollowAtOnceAndStayFinite)
{
    // Dividing by such a time would give an infinite, growing or NaN coefficient, so these values
    // have to end up as an immediate jump to the target.
    for (float ms : { 0.0f, -5.0f, nan })
    {
        Compressor c;
        c.prepare (sr);
        std::vector<float> l (64, 1.0f), r (64, 1.0f);
        c.process (l.data(), r.data(), 64, -20.0f, 4.0f, ms, ms, 0.0f);
        EXPECT_FLOAT_EQ (c.gainReductionDb(), 15.0f) << ms;
        for (float x : l)
            ASSERT_TRUE (std::isfinite (x)) << ms;
    }
}

TEST (Compressor, ResetAndPrepareClearTheEnvelope)
{
    Compressor c;
    c.prepare (sr);
    std::vector<float> l (4800, 1.0f), r (4800, 1.0f);
    c.process (l.data(), r.data(), 4800, -20.0f, 4.0f, 1.0f, 50.0f, 0.0f);
    // Makes sure there is an envelope to clear; otherwise the zero checks below would pass without
    // proving anything.
    ASSERT_GT (c.gainReductionDb(), 10.0f);
    c.reset();
    EXPECT_EQ (c.gainReductionDb(), 0.0f);
    c.process (l.data(), r.data(), 4800, -20.0f, 4.0f, 1.0f, 50.0f, 0.0f);
    c.prepare (96000.0);
    EXPECT_EQ (c.gainReductionDb(), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// De-esser

TEST (DeEsser, AmountZeroOrLessPassesBitExactAndKeepsItsState)
{
    for (float amount : { 0.0f, -0.5f, nan })
    {
        // Both start from the same prepared state, and only one of them is given the inactive
        // block.
        DeEsser used, fresh;
        used.prepare (sr);
        fresh.prepare (sr);

        const auto left = noiseBlock (5, 2048), right = noiseBlock (6, 2048);
        auto l = left, r = right;
        used.process (l.data(), r.data(), 2048, amount);
        EXPECT_EQ (l, left) << amount;
        EXPECT_EQ (r, right) << amount;

        // Nothing advanced: the next active block matches a de-esser that never saw the first.
        auto a = noiseBlock (7, 1024), b = noiseBlock (8, 1024), c = a, d = b;
        used.process (a.data(), b.data(), 1024, 0.8f);
        fresh.process (c.data(), d.data(), 1024, 0.8f);
        EXPECT_EQ (a, c) << amount;
        EXPECT_EQ (b, d) << amount;
    }
}

TEST (DeEsser, LeavesAudioWithoutHighContentUnchanged)
{
    // A 200 Hz tone puts nothing near -30 dB into the 5 kHz band: the de-esser must not touch it.
    DeEsser d;
    // The samples are compared for equality, so the gain must be exactly one when the detector
    // finds nothing, even with the amount at its full 1.0.
    d.prepare (sr);
    const auto left = test::makeSine (200.0, sr, 9600, 0.7f);
    const auto right = test::makeSine (150.0, sr, 9600, 0.5f);
    auto l = left, r = right;
    for (int i = 0; i < 9600; i += 480)
        d.process (l.data() + i, r.data() + i, 480, 1.0f);
    EXPECT_EQ (l, left);
    EXPECT_EQ (r, right);
}

TEST (DeEsser, TurnsDownSibilanceAndSparesTheLowBand)
{
    // The band is taken from the unchanged signal by a high-pass whose phase differs from the
    // input's, so even full reduction leaves part of a 12 kHz tone: about 6 dB is the most.
    struct Case
    {
        float amount;
        double minCutDb;
        double maxCutDb;
    };
    // The two ranges overlap between 4 and 5 dB, so the comparison with previousCut is what proves
    // that a higher amount cuts more.
    const Case cases[] = { { 0.25f, 1.5f, 5.0f }, { 1.0f, 4.0f, 9.0f } };
    double previousCut = 0.0;
    for (const auto& c : cases)
    {
        DeEsser d;
        d.prepare (sr);
        const int n = 24000;
        auto low = test::makeSine (300.0, sr, n, 0.3f);
        auto high = test::makeSine (12000.0, sr, n, 0.3f);
        std::vector<float> l ((std::size_t) n), r ((std::size_t) n);
        for (int i = 0; i < n; ++i)
            l[(std::size_t) i] = r[(std::size_t) i] = low[(std::size_t) i] + high[(std::size_t) i];
        d.process (l.data(), r.data(), n, c.amount);

        // Only the second half is measured, after the envelope has settled. Its 0.25 s hold 75
        // whole cycles of 300 Hz and 3000 of 12 kHz, so neither tone disturbs the other's reading.
        const double lowDb = test::amplitudeToDb (test::amplitudeAt (l, 300.0, sr, n / 2, n) / 0.3);
        const double highCut = -test::amplitudeToDb (test::amplitudeAt (l, 12000.0, sr, n / 2, n) / 0.3);
        EXPECT_NEAR (lowDb, 0.0, 0.2) << c.amount;
        EXPECT_GT (highCut, c.minCutDb) << c.amount;
        EXPECT_LT (highCut, c.maxCutDb) << c.amount;
        EXPECT_GT (highCut, previousCut) << "more amount cuts more";
        previousCut = highCut;
        EXPECT_EQ (l, r);
    }
}

TEST (DeEsser, ResetClearsFiltersAndEnvelope)
{
    DeEsser d, fresh;
    d.prepare (sr);
    fresh.prepare (sr);
    auto l = noiseBlock (9, 1024), r = noiseBlock (10, 1024);
    d.process (l.data(), r.data(), 1024, 1.0f);
    ASSERT_GT (d.getEnvelope(), 0.0f);
    d.reset();
    EXPECT_EQ (d.getEnvelope(), 0.0f);

    auto a = noiseBlock (11, 512), b = noiseBlock (12, 512), c = a, e = b;
    d.process (a.data(), b.data(), 512, 1.0f);
    fresh.process (c.data(), e.data(), 512, 1.0f);
    // The envelope getter says nothing about the filter memories; only a bit-exact match with a
    // fresh de-esser shows that they were cleared as well.
    EXPECT_EQ (a, c);
    EXPECT_EQ (b, e);
}

// ---------------------------------------------------------------------------------------------
// Both kernels

TEST (Dynamics, ProcessDoesNotAllocate)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    Compressor c;
    DeEsser d;
    c.prepare (sr);
    d.prepare (sr);
    auto l = noiseBlock (13, 512), r = noiseBlock (14, 512);
    // Starts counting only after the buffers exist and both kernels are prepared, since those
    // steps may allocate.
    test::ScopedAllocationCounter counter;
    for (int i = 0; i < 10; ++i)
    {
        c.process (l.data(), r.data(), 512, -20.0f, 4.0f, 5.0f, 50.0f, 3.0f);
        d.process (l.data(), r.data(), 512, 0.7f);
    }
    EXPECT_EQ (counter.counts().allocations, 0u);
}

TEST (Dynamics, OutputDoesNotDependOnTheBlockSplit)
{
    // Hosts split blocks unpredictably: one long block and blocks of random sizes must give
    // the same samples.
    struct Case
    {
        const char* name;
        // Each entry receives both kernels and uses one, which lets a single loop drive two
        // different parameter lists.
        std::function<void (Compressor&, DeEsser&, float*, float*, int)> run;
    };
    const Case cases[] = {
        { "compressor", [] (Compressor& c, DeEsser&, float* l, float* r, int n) { c.process (l, r, n, -24.0f, 5.0f, 3.0f, 70.0f, 4.0f); } },
        { "de-esser", [] (Compressor&, DeEsser& d, float* l, float* r, int n) { d.process (l, r, n, 0.9f); } },
    };
    for (const auto& c : cases)
    {
        Compressor c1, c2;
        DeEsser d1, d2;
        c1.prepare (sr);
        c2.prepare (sr);
        d1.prepare (sr);
        d2.prepare (sr);
        auto l1 = noiseBlock (21, 9000), r1 = noiseBlock (22, 9000);
        auto l2 = l1, r2 = r1;
        c.run (c1, d1, l1.data(), r1.data(), 9000);

        NoiseGenerator sizes;
        sizes.seed (23);
        for (int start = 0; start < 9000;)
        {
            // Sizes run from 1 to 700 samples, and the minimum trims the last block to end at
            // 9000.
            const int n = std::min (9000 - start, 1 + (int) (sizes.next() % 700u));
            c.run (c2, d2, l2.data() + start, r2.data() + start, n);
            start += n;
        }
        // Exact equality rules out work done once per call, such as a gain updated only at block
        // starts.
        EXPECT_EQ (l1, l2) << c.name;
        EXPECT_EQ (r1, r2) << c.name;
    }
}

// The lambdas hold references to the kernels, so the kernels must outlive these entries.
struct StereoKernel
{
    std::string name;
    std::function<void (float*, float*, int)> process;
    std::function<void()> reset;
};

TEST (DynamicsBadInput, OutputIsFiniteAgainAfterReset)
{
    Compressor compressor;
    DeEsser deEsser;
    compressor.prepare (sr);
    deEsser.prepare (sr);

    const StereoKernel kernels[] = {
        { "compressor", [&] (float* l, float* r, int n) { compressor.process (l, r, n, -20.0f, 4.0f, 5.0f, 50.0f, 3.0f); },
          [&] { compressor.reset(); } },
        { "de-esser", [&] (float* l, float* r, int n) { deEsser.process (l, r, n, 1.0f); }, [&] { deEsser.reset(); } },
    };

    // 16 is merely far too loud, while -1e30 is finite but its square no longer fits in a float.
    const float bad[] = { nan, inf, -inf, 16.0f, -1.0e30f };
    for (const auto& k : kernels)
        for (float x : bad)
        {
            auto l = noiseBlock (15, 512, 0.5f), r = noiseBlock (16, 512, 0.5f);
            // The bad sample reaches the channels at different times, so from 100 to 299 only the
            // left one has been hit.
            l[100] = x;
            r[300] = x;
            k.process (l.data(), r.data(), 512);
            // The output of the damaged block is deliberately not checked; only reset() is
            // required to bring the kernel back. The same kernel then goes on to the next bad
            // value.
            k.reset();

            auto l2 = noiseBlock (17, 512, 0.5f), r2 = noiseBlock (18, 512, 0.5f);
            k.process (l2.data(), r2.data(), 512);
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (l2[(std::size_t) i]) && std::isfinite (r2[(std::size_t) i]))
                    << k.name << " after " << x << " at sample " << i;
        }
}

} // namespace
} // namespace pk::drop
