/*
 * Runs the live preset chain on synthetic voices and checks its derived parameters, its sound, its
 * reaction to onsets and silence, and its memory use. The Chain helper sets the preset and macros
 * before preparing the chain, then feeds it buffers in blocks that are processed in place, so a
 * test reads the output from the vectors it passed in. State carries over between runs: several
 * tests build a timeline of phrases and pauses from successive calls and query the chain between
 * them. The parameter table needs no chain, and the bit-exact test rebuilds part of the chain from
 * its separate kernels.
 */
#include "live/LivePresetChain.h"

#include "AllocationCounter.h"
#include "kernels/Character.h"
#include "kernels/DspBasics.h"
#include "kernels/Dynamics.h"
#include "kernels/Filters.h"
#include "kernels/LookaheadLimiter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace pk::drop;

namespace
{
using Macros = std::array<float, numMacros>;
constexpr float qnan = std::numeric_limits<float>::quiet_NaN();
// The highest output level the tests accept. The bit-exact test also gives it to its own limiter,
// so it has to equal the ceiling the chain uses.
constexpr float ceiling = 0.9661f;

/** A 150 Hz pulse-rich tone with a 5.5 Hz vibrato: a stand-in for a sung or spoken vowel. */
std::vector<float> voicedTone (double sr, double seconds, float level = 0.3f)
{
    std::vector<float> out ((size_t) (sr * seconds));
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = (double) i / sr;
        const double f = 150.0 * (1.0 + 0.02 * std::sin (2.0 * std::numbers::pi * 5.5 * t));
        // The phase is accumulated because the frequency moves between 147 and 153 Hz. Computing
        // the sine from f times t instead would make the pitch swing ever wider as t grows.
        phase += 2.0 * std::numbers::pi * f / sr;
        double s = 0.0;
        for (int k = 1; k <= 12; ++k)
            s += std::sin (k * phase) / k;
        // The twelve harmonics add up to a peak of about 1.73, so the factor 0.6 brings the tone's
        // peak close to `level`.
        out[i] = (float) (level * 0.6 * s);
    }
    return out;
}

// A chain together with its sample rate, so that tests can give durations in seconds.
struct Chain
{
    LivePresetChain chain;
    double sr;

    explicit Chain (double sampleRate, int preset = 0, Macros macros = {}) : sr (sampleRate)
    {
        // Targets and smoothed macros get the same values, so the two agree from the first block
        // and a test does not begin in the middle of a macro move.
        chain.setPreset (preset);
        chain.setMacroTargets (macros);
        chain.setSmoothedMacros (macros);
        chain.prepare (sampleRate);
    }

    /** Runs a constant level (or a copy of `signal`) through the chain in blocks. */
    void run (std::vector<float>& left, std::vector<float>& right, int block = 128)
    {
        // The last block is shortened to what is left. The right vector must be at least as long
        // as the left, whose size alone sets the number of samples.
        for (size_t start = 0; start < left.size(); start += (size_t) block)
            chain.process (left.data() + start, right.data() + start,
                           (int) std::min<size_t> ((size_t) block, left.size() - start));
    }

    // Feeds a constant level and drops the output. It serves to move the chain's state and clock
    // forward: 0.945 s at 48 kHz is 45360 samples.
    void runLevel (double seconds, float level, int block = 128)
    {
        std::vector<float> l ((size_t) (seconds * sr), level), r = l;
        run (l, r, block);
    }
};

bool allFinite (const std::vector<float>& v)
{
    for (const float x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}

// A NaN does not show up here: std::max keeps p when the comparison with NaN is false. Tests that
// may meet bad samples therefore check allFinite first.
float peakOf (const std::vector<float>& v)
{
    float p = 0.0f;
    for (const float x : v)
        p = std::max (p, std::abs (x));
    return p;
}
}

//==============================================================================
TEST (DeriveChainParameters, MacroRowsGiveTheirWorkingValues)
{
    struct Case
    {
        const char* what;
        int row;
        Macros macros; // riser, laser, crush, space, throw
        float tempo;
        float phrase;
        bool reduced;
        // A pointer to the member under test lets one table cover many fields of ChainParameters,
        // with one derived value checked per row.
        float ChainParameters::*field;
        float expected;
        // A tolerance of 0 demands the exact value; it is used where a clamp, a cap or a plain
        // constant is expected.
        float tolerance;
    };

    using P = ChainParameters;
    // Some rows explain each other. A beat lasts 60 / tempo seconds, so throw 0.5 gives 0.5 s at
    // 120; a tempo of 20 counts as 40 and gives 1.5 s, and 600 counts as 300 and gives 0.2 s. A
    // phrase of 0 leaves the riser at the length its macro sets, 1 s shortens it to 0.92 s, and
    // 0.1 s stops at the floor of 0.25 s.
    const Case cases[] = {
        { "laser 0.5 ring at 800 Hz", 0, { 0, 0.5f, 0, 0, 0 }, 120, 0, false, &P::ringHz, 800.0f, 0.01f },
        { "laser 0.5 ring mix 0.7", 0, { 0, 0.5f, 0, 0, 0 }, 120, 0, false, &P::ringMix, 0.7f, 1e-6f },
        { "laser 0.5 shift 220 Hz", 0, { 0, 0.5f, 0, 0, 0 }, 120, 0, false, &P::shiftHz, 220.0f, 1e-3f },
        { "laser 0.5 shift mix 0.8", 0, { 0, 0.5f, 0, 0, 0 }, 120, 0, false, &P::shiftMix, 0.8f, 1e-6f },
        { "laser 0.5 comb 140*2^1.25 Hz", 0, { 0, 0.5f, 0, 0, 0 }, 120, 0, false, &P::combHz, 332.97799f, 1e-3f },
        { "laser 0.5 comb feedback", 0, { 0, 0.5f, 0, 0, 0 }, 120, 0, false, &P::combFeedback, 0.725f, 1e-6f },
        { "laser 1 mixes capped", 0, { 0, 1, 0, 0, 0 }, 120, 0, false, &P::ringMix, 1.0f, 0.0f },
        { "riser 0.7 climbs 7 semitones", 0, { 0.7f, 0, 0, 0, 0 }, 120, 0, false, &P::riserSemitones, 7.0f, 1e-5f },
        { "riser 0.7 takes 1.89 s", 0, { 0.7f, 0, 0, 0, 0 }, 120, 0, false, &P::riserSeconds, 1.89f, 1e-5f },
        { "riser 0.7 cutoff end", 0, { 0.7f, 0, 0, 0, 0 }, 120, 0, false, &P::cutoffEnd, 1540.0f, 1e-2f },
        { "riser 0.7 noise level", 0, { 0.7f, 0, 0, 0, 0 }, 120, 0, false, &P::riserNoiseLevel, 0.7f * 0.16f * 0.49f, 1e-6f },
        { "riser 0.2 filter mix", 0, { 0.2f, 0, 0, 0, 0 }, 120, 0, false, &P::riserFilterMix, 0.5f, 1e-6f },
        { "phrase 1 s shortens the riser", 0, { 0, 0, 0, 0, 0 }, 120, 1.0f, false, &P::riserSeconds, 0.92f, 1e-6f },
        { "short phrase floors at 0.25 s", 0, { 0, 0, 0, 0, 0 }, 120, 0.1f, false, &P::riserSeconds, 0.25f, 1e-6f },
        { "long phrase keeps the riser", 0, { 1, 0, 0, 0, 0 }, 120, 10.0f, false, &P::riserSeconds, 1.2f, 1e-6f },
        { "crush 1 gives 4 bits", 0, { 0, 0, 1, 0, 0 }, 120, 0, false, &P::crushBits, 4.0f, 0.0f },
        { "crush 1 rate 44100*2^-3.7", 0, { 0, 0, 1, 0, 0 }, 120, 0, false, &P::crushRateHz, 3393.4f, 0.5f },
        { "crush 1 drive", 0, { 0, 0, 1, 0, 0 }, 120, 0, false, &P::crushDriveDb, 18.0f, 1e-5f },
        { "crush 0.2 mix", 0, { 0, 0, 0.2f, 0, 0 }, 120, 0, false, &P::crushMix, 0.7f, 1e-6f },
        { "crush 0 rate", 0, { 0, 0, 0, 0, 0 }, 120, 0, false, &P::crushRateHz, 44100.0f, 0.0f },
        { "throw 0 no feedback", 0, { 0, 0, 0, 0.5f, 0 }, 120, 0, false, &P::echoFeedback, 0.0f, 0.0f },
        { "throw 0 no echo", 0, { 0, 0, 0, 0.5f, 0 }, 120, 0, false, &P::echoLevel, 0.0f, 0.0f },
        { "throw 0 tail 0.6 s", 0, { 0, 0, 0, 0, 0 }, 120, 0, false, &P::tailSeconds, 0.6f, 1e-6f },
        { "throw 0.5 at 120 is a beat", 0, { 0, 0, 0, 0, 0.5f }, 120, 0, false, &P::echoSeconds, 0.5f, 1e-6f },
        { "throw 0.1 half a beat", 0, { 0, 0, 0, 0, 0.1f }, 120, 0, false, &P::echoSeconds, 0.25f, 1e-6f },
        { "throw 1 two beats", 0, { 0, 0, 0, 0, 1 }, 120, 0, false, &P::echoSeconds, 1.0f, 1e-6f },
        { "tempo clamps at 40", 0, { 0, 0, 0, 0, 0.5f }, 20, 0, false, &P::echoSeconds, 1.5f, 1e-6f },
        { "tempo clamps at 300", 0, { 0, 0, 0, 0, 0.5f }, 600, 0, false, &P::echoSeconds, 0.2f, 1e-6f },
        { "NaN tempo is 120", 0, { 0, 0, 0, 0, 0.5f }, qnan, 0, false, &P::echoSeconds, 0.5f, 1e-6f },
        { "throw 0.5 space 0.5 feedback", 0, { 0, 0, 0, 0.5f, 0.5f }, 120, 0, false, &P::echoFeedback, 0.535f, 1e-6f },
        { "feedback capped at 0.88", 0, { 0, 0, 0, 1, 1 }, 120, 0, false, &P::echoFeedback, 0.88f, 0.0f },
        { "slap echo level at throw 0", 1, { 0, 0, 0, 0, 0 }, 120, 0, false, &P::echoLevel, 0.28f, 1e-6f },
        { "slap echo time at throw 1", 1, { 0, 0, 0, 0, 1 }, 120, 0, false, &P::echoSeconds, 2.17f * 0.12f, 1e-6f },
        { "space 0.5 reverb amount", 0, { 0, 0, 0, 0.5f, 0 }, 120, 0, false, &P::reverbAmount, 0.275f, 1e-6f },
        { "reduced reverb amount", 0, { 0, 0, 0, 0.5f, 0 }, 120, 0, true, &P::reverbAmount, 0.055f, 1e-6f },
        { "space 0.5 decay", 0, { 0, 0, 0, 0.5f, 0 }, 120, 0, false, &P::reverbDecay, 2.125f, 1e-6f },
        { "space 0.5 damping", 0, { 0, 0, 0, 0.5f, 0 }, 120, 0, false, &P::reverbDamping, 0.255f, 1e-6f },
        { "ungated row holds nothing", 0, { 0, 0, 0, 0.5f, 0 }, 120, 0, false, &P::gateHoldSeconds, 0.0f, 0.0f },
        { "gated row holds", 6, { 0, 0, 0, 0.5f, 0 }, 120, 0, false, &P::gateHoldSeconds, 0.75f, 1e-6f },
        { "space 1 grains", 0, { 0, 0, 0, 1, 0 }, 120, 0, false, &P::grainMs, 1050.0f, 1e-3f },
        { "grain mix from the row", 5, { 0, 0, 0, 0, 0 }, 120, 0, false, &P::grainMix, 0.85f, 1e-6f },
        { "reduced drops grains", 5, { 0, 0, 0, 0, 0 }, 120, 0, true, &P::grainMix, 0.0f, 0.0f },
        { "output gain from the row", 0, { 0, 0, 0, 0, 0 }, 120, 0, false, &P::outputGain, 0.94406f, 1e-5f },
        { "NaN macro counts as 0", 0, { qnan, qnan, qnan, qnan, qnan }, 120, 0, false, &P::riserSemitones, 0.0f, 0.0f },
        { "macros above 1 clamp", 0, { 3, 0, 0, 0, 0 }, 120, 0, false, &P::riserSemitones, 10.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto p = deriveChainParameters (presetRow (c.row), c.macros, c.tempo, c.phrase, c.reduced);
        EXPECT_NEAR (p.*(c.field), c.expected, c.tolerance) << c.what;
    }
}

//==============================================================================
TEST (LivePresetChain, LatencyIsTheLimiterLookahead)
{
    struct Row
    {
        double sr;
        int latency;
    };
    // The first three rows are 1.5 ms in whole samples: 72, 66 (from 66.15) and 144. At 1000 Hz
    // that would be less than two samples, so the expected 4 checks a lower bound.
    for (const auto row : { Row { 48000.0, 72 }, Row { 44100.0, 66 }, Row { 96000.0, 144 }, Row { 1000.0, 4 } })
    {
        LivePresetChain chain;
        chain.prepare (row.sr);
        EXPECT_EQ (chain.getLatencySamples(), row.latency) << row.sr;
    }
}

TEST (LivePresetChain, BadInputGivesFiniteOutputUnderTheCeilingInEveryPreset)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (int preset = 0; preset < numPresets; ++preset)
    {
        SCOPED_TRACE (preset);
        Chain c (48000.0, preset, { 0.8f, 0.6f, 0.7f, 1.0f, 1.0f });
        auto l = voicedTone (48000.0, 1.0, 0.8f);
        auto r = l;
        // Bursts of NaN, infinities and huge values within the voice.
        for (size_t i = 4000; i < 4500; ++i)
        {
            // The left channel is NaN throughout the burst, while the right alternates between
            // infinity and a huge negative value. The channels thus fail in different ways at the
            // same time.
            l[i] = qnan;
            r[i] = (i % 2) != 0 ? inf : -1.0e9f;
        }
        // 20000 is a multiple of 32, so these samples fill one whole 32-sample chunk, the step the
        // bit-exact test below uses. Neither channel has a usable sample in it.
        for (size_t i = 20000; i < 20032; ++i)
            l[i] = r[i] = qnan;
        c.run (l, r);
        ASSERT_TRUE (allFinite (l));
        ASSERT_TRUE (allFinite (r));
        EXPECT_LE (peakOf (l), ceiling + 1.0e-3f);
        EXPECT_LE (peakOf (r), ceiling + 1.0e-3f);
    }
}

TEST (LivePresetChain, AChunkOfNaNAfterResetIsSilent)
{
    Chain c (48000.0);
    std::vector<float> l (32, qnan), r (32, qnan);
    c.run (l, r, 32);
    for (size_t i = 0; i < 32; ++i)
    {
        EXPECT_EQ (l[i], 0.0f);
        EXPECT_EQ (r[i], 0.0f);
    }
}

TEST (LivePresetChain, EveryPresetKeepsAVoiceAudibleAndWithinTheCeiling)
{
    for (int preset = 0; preset < numPresets; ++preset)
    {
        SCOPED_TRACE (preset);
        Chain c (48000.0, preset, presetRow (preset).macros);
        auto l = voicedTone (48000.0, 2.0);
        auto r = l;
        c.run (l, r);
        ASSERT_TRUE (allFinite (l) && allFinite (r));
        double energy = 0.0;
        for (size_t i = 0; i < l.size(); ++i)
            energy += (double) l[i] * l[i] + (double) r[i] * r[i];
        // The divisor counts both channels, so this is the level of an average sample and does not
        // depend on the length of the voice.
        const double rms = std::sqrt (energy / (2.0 * (double) l.size()));
        EXPECT_GT (rms, 0.02);
        EXPECT_LE (std::max (peakOf (l), peakOf (r)), ceiling + 1.0e-3f);
    }
}

TEST (LivePresetChain, ProcessBeforePrepareIsSilent)
{
    LivePresetChain chain;
    // The buffers hold a tone, so a peak of 0 shows that an unprepared chain overwrites them with
    // silence instead of letting the voice through.
    auto l = voicedTone (44100.0, 0.01), r = l;
    chain.process (l.data(), r.data(), (int) l.size());
    EXPECT_EQ (peakOf (l), 0.0f);
    EXPECT_EQ (peakOf (r), 0.0f);
}

TEST (LivePresetChain, WithEveryMacroAt0OnlyTheRowShapesTheVoice)
{
    // Preset 0 uses no grains, tape stop, stutter, de-esser, micro-delay or boom: with all
    // macros at 0 its voice must equal EQ, compressor, widener, output gain and limiter alone,
    // bit for bit, even while the riser runs (climb 0, filter mix 0, noise 0).
    constexpr double sr = 48000.0;
    const auto& row = presetRow (0);
    Chain c (sr, 0);

    // The reference uses its own instances of the same kernels, prepared at the same rate. Their
    // state must stay separate from the chain's and be carried through the whole signal, as a
    // reset between chunks would change the bits.
    EqChain eq;
    Compressor compressor;
    StereoWidener widener;
    LookaheadLimiter limiter;
    eq.prepare (sr);
    compressor.prepare (sr);
    widener.prepare (sr);
    limiter.prepare (sr);
    eq.set ({ row.lowCutHz, row.highCutHz, row.lowShelfHz, row.lowShelfDb, row.midHz, row.midDb,
              row.presenceHz, row.presenceDb, row.airDb });
    const float gain = dbToGain (row.outputDb);

    auto l = voicedTone (sr, 1.2, 0.5f);
    std::vector<float> r (l.size());
    // The right channel is the left one turned by 37 samples and scaled by 0.7. With equal
    // channels the widener would have no side signal to work on, and an exchange of channels would
    // go unnoticed.
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = 0.7f * l[(i + 37) % l.size()];
    // The pause lasts 18000 samples, or 0.375 s, which is longer than the 0.3 s needed to rearm.
    // The voice returning at 48000 gives the second of the two retriggers expected below.
    for (size_t i = 30000; i < 48000; ++i)
        l[i] = r[i] = 0.0f; // a pause, so the voice rearms and retriggers
    auto el = l, er = r;

    c.run (l, r, 128);
    // The reference advances by 32 samples while the chain is handed 128. As 128 is a multiple of
    // 32 and the signal has 57600 samples, the edges line up and no partial chunk occurs.
    for (size_t start = 0; start < el.size(); start += 32)
    {
        const int n = (int) std::min<size_t> (32, el.size() - start);
        float* a = el.data() + start;
        float* b = er.data() + start;
        eq.process (a, b, n);
        compressor.process (a, b, n, row.compThresholdDb, row.compRatio, row.compAttackMs, row.compReleaseMs, row.compMakeupDb);
        widener.process (a, b, n, row.stereoWidth);
        for (int i = 0; i < n; ++i)
        {
            // Gain and sanitising come before the limiter, so the limiter sees the final level.
            // Swapping the steps would change the samples and could lift them above the ceiling.
            a[i] = sanitiseSample (gain * a[i]);
            b[i] = sanitiseSample (gain * b[i]);
        }
        limiter.process (a, b, n, ceiling);
    }

    EXPECT_EQ (c.chain.getRetriggerCount(), 2u);
    for (size_t i = 0; i < l.size(); ++i)
    {
        // ASSERT stops at the first sample that differs and prints its index; EXPECT could report
        // tens of thousands of failures.
        ASSERT_EQ (l[i], el[i]) << i;
        ASSERT_EQ (r[i], er[i]) << i;
    }
}

//==============================================================================
TEST (LivePresetChain, OnsetsRetriggerOnlyAfterMoreThan0_3SecondsOfSilenceAndAtOrAbove0_0056)
{
    struct Row
    {
        const char* what;
        double silence;
        float quiet;
        float onset;
        int expected;
    };
    // The rows lie on both sides of each limit. 0.0056 itself triggers and 0.005 does not; 0.003
    // counts as silence and 0.0035 does not, however long it lasts; 0.35 s is long enough and 0.25
    // s is not.
    const Row rows[] = {
        { "0.35 s silence, 0.006 onset", 0.35, 0.0f, 0.006f, 1 },
        { "0.35 s silence, 0.005 onset", 0.35, 0.0f, 0.005f, 0 },
        { "0.35 s at 0.003, onset at the threshold", 0.35, 0.003f, 0.0056f, 1 },
        { "0.25 s silence is too short", 0.25, 0.0f, 0.5f, 0 },
        { "a level of 0.0035 is not silence", 0.5, 0.0035f, 0.5f, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Chain c (48000.0);
        EXPECT_TRUE (c.chain.isArmed());

        // A first phrase disarms the chain.
        c.runLevel (0.1, 0.2f);
        // The first phrase accounts for one retrigger, so the final count is 1 plus what the row
        // expects. The chain must be disarmed here, or the row would not show that the silence
        // rearmed it.
        ASSERT_EQ (c.chain.getRetriggerCount(), 1u);
        ASSERT_FALSE (c.chain.isArmed());

        c.runLevel (row.silence, row.quiet);
        std::vector<float> l (32, 0.0f), r (32, 0.0f);
        // The onset is a single sample in the middle of a chunk, so it has to be found by its
        // peak; neither the first sample nor the average of the chunk would reveal it.
        l[17] = row.onset;
        c.run (l, r, 32);
        c.runLevel (0.01, 0.0f);
        EXPECT_EQ (c.chain.getRetriggerCount(), 1u + (unsigned) row.expected);
    }
}

TEST (LivePresetChain, TheRiserClimbsToItsEndAndHoldsItUntilTheVoiceFallsSilent)
{
    constexpr double sr = 48000.0;
    Chain c (sr, 0, { 0.7f, 0, 0, 0, 0 });
    // This scales the curve (e^(3x) - 1) / (e^3 - 1) to run from 0 to 1. The climb starts slowly:
    // halfway, at x = 0.5, it has reached about 0.18 of the 7 semitones, or 1.28.
    const float e3 = std::exp (3.0f) - 1.0f;

    c.runLevel (0.945, 0.2f); // half the riser's 1.89 s
    EXPECT_TRUE (c.chain.isRiserRunning());
    EXPECT_NEAR (c.chain.getRiserClimb(), (std::exp (1.5f) - 1.0f) / e3 * 7.0f, 0.02f);

    // The voice has now lasted 2.445 s, past the riser's 1.89 s, so the climb has to stay at its
    // end value instead of growing further.
    c.runLevel (1.5, 0.2f);
    EXPECT_FLOAT_EQ (c.chain.getRiserClimb(), 7.0f);

    c.runLevel (0.2, 0.0f); // not yet 0.3 s
    EXPECT_FLOAT_EQ (c.chain.getRiserClimb(), 7.0f);

    // The two pauses add up to 0.4 s, which passes the 0.3 s limit. The chain rearms, the riser
    // stops and the pitch returns to its start.
    c.runLevel (0.2, 0.0f);
    EXPECT_FALSE (c.chain.isRiserRunning());
    EXPECT_TRUE (c.chain.isArmed());
    EXPECT_EQ (c.chain.getRiserClimb(), 0.0f);
}

TEST (LivePresetChain, TheEchoTailFadesOverTailSecondsOfSilence)
{
    constexpr double sr = 48000.0;
    Chain c (sr, 0, { 0, 0, 0, 0, 0.5f }); // tail 5.4 * 0.5 + 0.6 = 3.3 s
    c.runLevel (0.5, 0.2f);
    EXPECT_EQ (c.chain.getTailGain(), 1.0f);

    // The fade begins after the first 0.3 s of silence and is linear, so half of the 3.3 s tail
    // leaves a gain of 0.5. The tail would reach 0 at 3.6 s, and the next call brings the silence
    // to 3.95 s.
    c.runLevel (0.3 + 1.65, 0.0f);
    EXPECT_NEAR (c.chain.getTailGain(), 0.5f, 0.01f);
    c.runLevel (2.0, 0.0f);
    EXPECT_EQ (c.chain.getTailGain(), 0.0f);

    // A new phrase brings the gain back to exactly 1, without a fade in.
    c.runLevel (0.01, 0.2f);
    EXPECT_EQ (c.chain.getTailGain(), 1.0f);
}

TEST (LivePresetChain, EchoesRepeatAfterThePhraseAndDieOnceTheTailHasFaded)
{
    // Throw 1 on preset 0: a two-beat echo (1 s at 120 BPM) with feedback 0.82 and a 6 s tail.
    constexpr double sr = 48000.0;
    Chain c (sr, 0, { 0, 0, 0, 0, 1.0f });
    auto l = voicedTone (sr, 0.5), r = l;
    c.run (l, r);

    // Feeds silence for the given time and returns the peak of what comes out. Each call moves the
    // clock on, so the order and lengths of the calls below form the timeline: the first echo,
    // from 1.0 to 1.5 s, falls in the window from 0.95 to 1.55 s.
    const auto peakOver = [&] (double seconds) {
        std::vector<float> a ((size_t) (seconds * sr), 0.0f), b = a;
        c.run (a, b);
        return std::max (peakOf (a), peakOf (b));
    };
    peakOver (0.05);                     // the end of the phrase leaves the limiter
    EXPECT_LT (peakOver (0.4), 1.0e-3f); // the gap before the first echo
    EXPECT_GT (peakOver (0.6), 0.1f);    // the first echo, a second after the phrase began
    EXPECT_GT (peakOver (1.0), 0.03f);   // the second
    EXPECT_GT (peakOver (1.0), 0.01f);   // the third
    peakOver (5.5);                      // the tail gain reaches 0 at 0.3 + 6 s of silence
    EXPECT_LT (peakOver (1.0), 1.0e-6f); // 9.5 s: nothing is fed back any more
}

TEST (LivePresetChain, HoursOfSilenceDoNotWrapTheSilenceCounterAndWakeTheVoice)
{
    Chain c (48000.0, 0, { 0, 0, 0, 0, 0.5f });
    c.runLevel (0.5, 0.2f);
    // The tail needs 0.3 + 3.3 = 3.6 s of silence to fade, so 4.5 s leaves its gain at 0 before
    // the counter is moved.
    c.runLevel (4.5, 0.0f); // the echo tail is gone, the chain is armed
    ASSERT_EQ (c.chain.getTailGain(), 0.0f);

    // Jump to just below the largest count, as after some 12 hours of silence at 48 kHz.
    c.chain.setSilenceCounter (INT_MAX - 100);
    // This adds 4800 samples of silence with 100 left below INT_MAX, so the counter must stop at
    // its largest value. A count that wrapped to a negative number would look like a very short
    // silence, and the faded tail could come back.
    c.runLevel (0.1, 0.0f);
    EXPECT_EQ (c.chain.getSilenceCounter(), INT_MAX);
    EXPECT_EQ (c.chain.getTailGain(), 0.0f);
    EXPECT_TRUE (c.chain.isArmed());
    EXPECT_FALSE (c.chain.isRiserRunning());

    // A voice still wakes it.
    c.runLevel (0.01, 0.2f);
    EXPECT_EQ (c.chain.getSilenceCounter(), 0);
    EXPECT_TRUE (c.chain.isRiserRunning());
}

TEST (LivePresetChain, ResetReturnsToTheArmedState)
{
    Chain c (48000.0, 7, { 0.5f, 0, 0, 0, 0 });
    c.runLevel (0.5, 0.3f);
    // The two assertions make sure that the chain has left its starting state; otherwise the
    // checks after the reset would prove nothing.
    ASSERT_FALSE (c.chain.isArmed());
    ASSERT_TRUE (c.chain.isRiserRunning());
    c.chain.reset();
    EXPECT_TRUE (c.chain.isArmed());
    EXPECT_FALSE (c.chain.isRiserRunning());
    EXPECT_EQ (c.chain.getSilenceCounter(), 0);
    EXPECT_EQ (c.chain.getRiserElapsed(), 0.0);
    EXPECT_EQ (c.chain.getTailGain(), 1.0f);
}

TEST (LivePresetChain, TheBoomFiresAtAnOnsetOnlyInRowsWithABoom)
{
    // Preset 7 has a boom; preset 0 has none. After a silent start, one onset sample.
    for (const int preset : { 0, 7 })
    {
        SCOPED_TRACE (preset);
        Chain c (48000.0, preset);
        std::vector<float> l (48000, 0.0f), r (48000, 0.0f);
        // At 0.01 this sample is above the onset threshold of 0.0056, yet too weak to add much
        // energy of its own.
        l[0] = r[0] = 0.01f;
        c.run (l, r);
        float lateEnergy = 0.0f;
        // The sum leaves out the first 2000 samples, about 42 ms, which hold the onset itself and
        // the filters' response to it. What remains is the boom, or close to nothing in a row
        // without one.
        for (size_t i = 2000; i < l.size(); ++i)
            lateEnergy += l[i] * l[i];
        if (presetRow (preset).boomLevel > 0.0f)
            EXPECT_GT (lateEnergy, 1.0f);
        else
            EXPECT_LT (lateEnergy, 1.0e-3f);
    }
}

namespace
{
std::vector<float> sine (double sr, double seconds, double hz, float level)
{
    std::vector<float> v ((size_t) (sr * seconds));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = level * (float) std::sin (2.0 * std::numbers::pi * hz * (double) i / sr);
    return v;
}

double zeroCrossingHz (const std::vector<float>& v, size_t from, size_t to, double sr)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        crossings += (v[i - 1] < 0.0f) != (v[i] < 0.0f);
    // Each cycle changes sign twice, hence the factor 0.5: 60 crossings in 4800 samples at 48 kHz
    // give 300 Hz. Over so short a window, one crossing more or less moves the result by 5 Hz.
    return crossings * 0.5 * sr / (double) (to - from);
}
}

TEST (LivePresetChain, TheTapeStopPresetBrakesTheVoiceToSixTenthsOfItsPitch)
{
    constexpr double sr = 48000.0;
    Chain c (sr, 4); // end speed 0.6 over 2 s, from the first onset
    auto l = sine (sr, 3.0, 300.0, 0.3f), r = l;
    c.run (l, r);
    // The window runs from 0.1 to 0.2 s, so its middle is 0.15 s into the 2 s brake. The speed
    // falls linearly from 1 to 0.6 and is 0.97 there, which makes 291 Hz. With steps of 5 Hz and a
    // tolerance of 3, 58 crossings (290 Hz) pass and 57 or 59 do not.
    EXPECT_NEAR (zeroCrossingHz (l, 4800, 9600, sr), 300.0 * (1.0 - 0.4 * 0.15 / 2.0), 3.0);
    // By 2.2 s the brake has ended, and 300 Hz at speed 0.6 is 180 Hz. The window is 0.7 s long,
    // so one crossing changes the result by about 0.7 Hz.
    EXPECT_NEAR (zeroCrossingHz (l, (size_t) (2.2 * sr), (size_t) (2.9 * sr), sr), 180.0, 3.0);
}

TEST (LivePresetChain, TheStutterPresetMutesWholeSlices)
{
    constexpr double sr = 48000.0;
    Chain c (sr, 6); // amount 1, half-beat slices: 0.25 s at 120 BPM; macros 0: no reverb or echo
    auto l = sine (sr, 4.0, 300.0, 0.3f), r = l;
    c.run (l, r);

    // A slice is 0.25 s at 48 kHz. The loop below starts at the second one, so 15 of the 16 slices
    // in 4 s are judged.
    const size_t slice = 12000;
    int silent = 0, sounding = 0;
    for (size_t start = slice; start + slice <= l.size(); start += slice)
    {
        // The middle of each slice, past the fades and the limiter's delay.
        const float p = peakOf (std::vector<float> (l.begin() + (long) (start + 1000), l.begin() + (long) (start + 10000)));
        silent += p < 1.0e-3f;
        sounding += p > 0.1f;
    }
    EXPECT_GT (silent, 0);
    EXPECT_GT (sounding, 0);
    // No peak can meet both limits, so a sum of 15 means that no slice lies between 0.001 and 0.1:
    // each one is either muted or clearly sounding.
    EXPECT_EQ (silent + sounding, 15);
}

//==============================================================================
TEST (LivePresetChain, ProcessAllocatesNothing)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    for (int preset = 0; preset < numPresets; ++preset)
    {
        SCOPED_TRACE (preset);
        Chain c (48000.0, preset, presetRow (preset).macros);
        auto l = voicedTone (48000.0, 1.5), r = l;
        for (size_t i = 30000; i < 50000; ++i)
            l[i] = r[i] = 0.0f; // a pause that rearms the voice
        // The bad sample comes after the pause, so the measured run covers rearming, a second
        // onset and the handling of NaN as well as steady processing.
        l[60000] = qnan;

        pk::test::AllocationCounts counts;
        {
            // The counter's scope encloses only calls on the chain. The vectors are built before
            // it, and the counts are copied out so that the checks, which may allocate when they
            // fail, run after it has ended.
            pk::test::ScopedAllocationCounter counter;
            // 97 is not a multiple of 32, so the blocks end at changing places within a chunk and
            // partial chunks are measured too.
            for (size_t start = 0, b = 0; start < l.size(); start += 97, ++b)
            {
                // Moving macros and tempo, as the processor hands them on every block.
                c.chain.setMacroTargets ({ (float) (b % 7) / 7.0f, 0.3f, (float) (b % 3) / 3.0f, 0.9f, 0.6f });
                c.chain.setTempo (90.0f + (float) (b % 50));
                c.chain.process (l.data() + start, r.data() + start, (int) std::min<size_t> (97, l.size() - start));
            }
            c.chain.retrigger();
            c.chain.reset();
            counts = counter.counts();
        }
        EXPECT_EQ (counts.allocations, 0u);
        EXPECT_EQ (counts.frees, 0u);
    }
}
