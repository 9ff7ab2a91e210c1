/*
 * Measures a state-variable filter, a biquad section and a stereo EQ chain against their theory.
 * Sines are sent through a filter and the settled output level is compared with the analogue
 * prototype or with the gain expected at that frequency. Other checks read coefficients and state
 * directly or demand bit-exact samples, for clamping, neutral settings, channel separation and
 * block splitting. Coefficients are set before audio runs, and filter memory persists between
 * calls until a reset, which the last test relies on to recover from bad samples.
 */
#include "kernels/Filters.h"

#include "AllocationCounter.h"
#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace pk::drop
{
namespace
{

// SvfModel reads this rate directly, so its predictions hold only for filters that are measured at
// the default rate.
constexpr double sr = 48000.0;
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

/** The steady-state gain in dB of a mono filter at `hz`: a one-second sine in, the amplitude
    of the same frequency over the second half of the output. */
template <typename Tick>
double measuredGainDb (Tick&& tick, double hz, double sampleRate = sr)
{
    // One second of signal leaves the first half for the filter to settle. The caller's tick owns
    // the filter state, so a filter that has already run would bring its old memory into the
    // measurement.
    const int n = (int) sampleRate;
    auto signal = test::makeSine (hz, sampleRate, n, 0.5f);
    for (auto& s : signal)
        s = tick (s);
    // Dividing by the 0.5 input amplitude puts unity gain at 0 dB.
    return test::amplitudeToDb (test::amplitudeAt (signal, hz, sampleRate, n / 2, n) / 0.5);
}

/** |H| of the analogue second-order prototype (cutoff 1 rad/s, damping k) at the frequency
    that the bilinear transform with prewarping maps `hz` to: r = tan(pi f/sr) / g. */
struct SvfModel
{
    // For a filter under test, g is tan(pi * cutoff / sr) and k is 1 / Q.
    double g, k;

    // The ratio is exactly 1 at the cutoff, where both tangents are equal.
    double ratio (double hz) const { return std::tan (std::numbers::pi * hz / sr) / g; }
    // At r = 1 the first term vanishes and k is left, so all three outputs have the gain 1 / k = Q
    // there. With Q = 2 that is +6.02 dB, with Q = 0.707 it is -3.01 dB.
    double denominator (double r) const { return std::sqrt ((1.0 - r * r) * (1.0 - r * r) + k * k * r * r); }
    double lowDb (double hz) const { return test::amplitudeToDb (1.0 / denominator (ratio (hz))); }
    double highDb (double hz) const
    {
        const double r = ratio (hz);
        return test::amplitudeToDb (r * r / denominator (r));
    }
    // The band output is not multiplied by k, which is why its peak is Q and not 1.
    double bandDb (double hz) const
    {
        const double r = ratio (hz);
        return test::amplitudeToDb (r / denominator (r));
    }
};

// ---------------------------------------------------------------------------------------------
// State-variable filter

struct SvfClampCase
{
    float cutoff;
    float q;
    // The clamped cutoff is not read from the filter itself; it is turned into the g it should
    // produce and compared with getG().
    float expectedCutoff;
    float expectedK;
};

TEST (StateVariableFilter, SetupClampsCutoffAndQ)
{
    // The upper limit follows the sample rate: 0.45 * 48000 = 21600 Hz. Staying below half the
    // rate keeps the tangent finite and positive.
    const float top = 0.45f * (float) sr;
    // Cutoffs are held between 10 Hz and the top, and Q is at least 0.1, so k never exceeds 10.
    // NaN lands on the lower limit in both cases, while an infinite cutoff goes to the upper one.
    const SvfClampCase cases[] = {
        { 0.0f, 0.707f, 10.0f, 1.0f / 0.707f },
        { -100.0f, 0.707f, 10.0f, 1.0f / 0.707f },
        { nan, 0.707f, 10.0f, 1.0f / 0.707f },
        { 10.0f, 0.707f, 10.0f, 1.0f / 0.707f },
        { 1000.0f, 0.707f, 1000.0f, 1.0f / 0.707f },
        { top, 2.0f, top, 0.5f },
        { 30000.0f, 2.0f, top, 0.5f },
        { inf, 2.0f, top, 0.5f },
        { 1000.0f, 0.0f, 1000.0f, 10.0f },
        { 1000.0f, -1.0f, 1000.0f, 10.0f },
        { 1000.0f, nan, 1000.0f, 10.0f },
        { 1000.0f, 0.1f, 1000.0f, 10.0f },
    };
    for (const auto& c : cases)
    {
        StateVariableFilter f;
        f.init (sr);
        f.setup (c.cutoff, c.q);
        EXPECT_FLOAT_EQ (f.getG(), std::tan (std::numbers::pi_v<float> * c.expectedCutoff / (float) sr))
            << "cutoff " << c.cutoff << " Q " << c.q;
        EXPECT_FLOAT_EQ (f.getK(), c.expectedK) << "cutoff " << c.cutoff << " Q " << c.q;
    }
}

TEST (StateVariableFilter, InitStartsAtOneKilohertzAndButterworthQ)
{
    StateVariableFilter f;
    f.init (sr);
    StateVariableFilter g;
    // The first init at another rate must leave no trace: the second one has to recompute
    // everything for 48 kHz, or the exact comparisons with f fail.
    g.init (96000.0);
    g.init (sr);
    g.setup (1000.0f, 0.707f);
    EXPECT_EQ (f.getG(), g.getG());
    EXPECT_EQ (f.getK(), g.getK());
    EXPECT_EQ (f.getSampleRate(), (float) sr);

    // A default filter already works at 44.1 kHz.
    StateVariableFilter fresh;
    // This filter never had init() called, so the values come from its construction alone.
    EXPECT_EQ (fresh.getSampleRate(), 44100.0f);
    EXPECT_FLOAT_EQ (fresh.getG(), std::tan (std::numbers::pi_v<float> * 1000.0f / 44100.0f));
}

struct ResponseCase
{
    float cutoff;
    float q;
};

TEST (StateVariableFilter, ResponseMatchesTheSecondOrderPrototype)
{
    // Measured with sines below, at and above the cutoff for each of the three outputs. At the
    // cutoff with Q 0.707 the low and high outputs are 3.01 dB down; the band output peaks at Q.
    const ResponseCase cases[] = { { 100.0f, 0.707f }, { 1000.0f, 0.707f }, { 1000.0f, 2.0f }, { 5000.0f, 0.5f }, { 15000.0f, 0.707f } };
    for (const auto& c : cases)
    {
        StateVariableFilter probe;
        probe.init (sr);
        probe.setup (c.cutoff, c.q);
        // The model is computed in double from the same cutoff and Q, independently of the
        // filter's own float coefficients.
        const SvfModel model { std::tan (std::numbers::pi * c.cutoff / sr), 1.0 / c.q };

        for (double hz : { 0.5 * c.cutoff, (double) c.cutoff, 1.5 * c.cutoff })
        {
            // Only the 15 kHz cutoff gets here, with its probe at 22500 Hz, above the 21600 Hz
            // limit.
            if (hz > 0.45 * sr)
                continue;
            const std::string where = "cutoff " + std::to_string (c.cutoff) + " Q " + std::to_string (c.q)
                + " at " + std::to_string (hz) + " Hz";
            // Copies take over the coefficients and the still empty memory, so each output is
            // measured from a clean start.
            StateVariableFilter low = probe, high = probe, band = probe;
            EXPECT_NEAR (measuredGainDb ([&] (float x) { return low.tickLow (x); }, hz), model.lowDb (hz), 0.02) << where;
            EXPECT_NEAR (measuredGainDb ([&] (float x) { return high.tickHigh (x); }, hz), model.highDb (hz), 0.02) << where;
            EXPECT_NEAR (measuredGainDb ([&] (float x) { return band.tickBand (x); }, hz), model.bandDb (hz), 0.02) << where;
        }
    }

    StateVariableFilter butterworth;
    butterworth.init (sr);
    butterworth.setup (1000.0f, 0.707f);
    EXPECT_NEAR (measuredGainDb ([&] (float x) { return butterworth.tickLow (x); }, 1000.0), -3.01, 0.02);
}

TEST (StateVariableFilter, OutputsSumBackToTheInput)
{
    // low + k·band + high = x for every sample: the three outputs split the signal.
    StateVariableFilter f;
    f.init (sr);
    f.setup (700.0f, 1.3f);
    NoiseGenerator noise;
    noise.seed (99);
    for (int i = 0; i < 2000; ++i)
    {
        const float x = noise.bipolar();
        const auto o = f.tick (x);
        // The band has to be weighted by k, because the high output is what remains of the input
        // after low and k times band are taken away. The tolerance covers float rounding.
        ASSERT_NEAR (o.low + f.getK() * o.band + o.high, x, 1e-5f);
    }
}

TEST (StateVariableFilter, EntryPointsShareOneState)
{
    // Both filters get the same settings and input; one always uses the full tick, the other
    // changes its entry point with every sample.
    StateVariableFilter a, b;
    a.init (sr);
    b.init (sr);
    a.setup (2000.0f, 0.9f);
    b.setup (2000.0f, 0.9f);
    NoiseGenerator noise;
    noise.seed (7);
    for (int i = 0; i < 500; ++i)
    {
        const float x = noise.bipolar();
        const auto all = a.tick (x);
        // If one of the short forms left out part of the state update, the mismatch would show on
        // a following sample, when another form reads that state.
        const float one = (i % 3 == 0) ? b.tickLow (x) : (i % 3 == 1) ? b.tickBand (x)
                                                                      : b.tickHigh (x);
        ASSERT_EQ (one, (i % 3 == 0) ? all.low : (i % 3 == 1) ? all.band
                                                              : all.high);
    }
}

// ---------------------------------------------------------------------------------------------
// Biquad

struct BiquadResponseCase
{
    BiquadType type;
    double freq;
    double q;
    double gainDb;
    // The frequency of the test sine, which need not be the frequency the section is set to.
    double probeHz;
    double expectedDb;
    // It is wider where a shelf is probed near its plateau, because the response only approaches
    // the full gain there.
    double tolerance;
};

TEST (Biquad, CookbookShapesHaveTheirGainsWhereTheyShould)
{
    const BiquadResponseCase cases[] = {
        // Peaks reach their gain at their frequency and leave far frequencies alone.
        { BiquadType::peaking, 2000.0, 0.8, 6.0, 2000.0, 6.0, 0.02 },
        { BiquadType::peaking, 500.0, 1.1, -9.0, 500.0, -9.0, 0.02 },
        { BiquadType::peaking, 2000.0, 0.8, 6.0, 30.0, 0.0, 0.05 },
        // Shelves are half-way (in dB) at their frequency and reach the full gain far inside.
        { BiquadType::lowShelf, 300.0, 0.707, 12.0, 300.0, 6.0, 0.02 },
        { BiquadType::lowShelf, 300.0, 0.707, 12.0, 20.0, 12.0, 0.1 },
        { BiquadType::lowShelf, 300.0, 0.707, 12.0, 12000.0, 0.0, 0.02 },
        { BiquadType::highShelf, 3000.0, 0.707, -6.0, 3000.0, -3.0, 0.02 },
        { BiquadType::highShelf, 3000.0, 0.707, -6.0, 20000.0, -6.0, 0.1 },
        { BiquadType::highShelf, 3000.0, 0.707, -6.0, 100.0, 0.0, 0.02 },
    };
    for (const auto& c : cases)
    {
        Biquad b;
        b.set (c.type, sr, c.freq, c.q, c.gainDb);
        EXPECT_NEAR (measuredGainDb ([&] (float x) { return b.process (x); }, c.probeHz), c.expectedDb, c.tolerance)
            << "type " << (int) c.type << " at " << c.freq << " Hz, probe " << c.probeHz << " Hz";
    }
}

TEST (Biquad, SetClampsFrequencyAndQ)
{
    // Compares the five coefficients and leaves out the state, which set() does not touch.
    const auto same = [] (const Biquad& a, const Biquad& b) {
        return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
    };
    for (auto type : { BiquadType::lowShelf, BiquadType::highShelf, BiquadType::peaking })
    {
        Biquad above, atLimit, qZero, qLimit;
        // 40 kHz is beyond half the sample rate, so it must give the same coefficients as the
        // 21600 Hz limit.
        above.set (type, sr, 40000.0, 0.7, 5.0);
        atLimit.set (type, sr, 0.45 * sr, 0.7, 5.0);
        EXPECT_TRUE (same (above, atLimit)) << (int) type;
        // Q is a divisor in the cookbook formulas, so zero has to be raised to 0.1 before it is
        // used.
        qZero.set (type, sr, 1000.0, 0.0, 5.0);
        qLimit.set (type, sr, 1000.0, 0.1, 5.0);
        EXPECT_TRUE (same (qZero, qLimit)) << (int) type;
    }
    // Pins the numeric values, so reordering the enumerators fails here.
    EXPECT_EQ ((int) BiquadType::lowShelf, 0);
    EXPECT_EQ ((int) BiquadType::highShelf, 1);
    EXPECT_EQ ((int) BiquadType::peaking, 2);
}

TEST (Biquad, ZeroGainAndANewSectionPassAudioBitExact)
{
    NoiseGenerator noise;
    noise.seed (3);
    Biquad fresh;
    // One section of each type at 0 dB. There the cookbook numerator and denominator are the same,
    // so the section must return its input whatever its frequency and Q.
    Biquad flat[3];
    flat[0].set (BiquadType::lowShelf, sr, 200.0, 0.707, 0.0);
    flat[1].set (BiquadType::highShelf, sr, 9000.0, 0.707, 0.0);
    flat[2].set (BiquadType::peaking, sr, 1000.0, 0.8, 0.0);
    for (int i = 0; i < 1000; ++i)
    {
        const float x = noise.bipolar();
        ASSERT_EQ (fresh.process (x), x);
        for (auto& b : flat)
            ASSERT_EQ (b.process (x), x);
    }
}

TEST (Biquad, SetKeepsStateAndResetClearsIt)
{
    Biquad b;
    b.set (BiquadType::peaking, sr, 1000.0, 0.8, 6.0);
    // A single sample is enough to put something into both memories' update, and the assertion
    // below confirms that z1 is not zero before the checks rely on it.
    b.process (1.0f);
    const float z1 = b.z1, z2 = b.z2;
    ASSERT_NE (z1, 0.0f);
    // New coefficients must continue from the old memory, so that settings can change in the
    // middle of a signal without restarting the filter.
    b.set (BiquadType::peaking, sr, 1200.0, 0.8, 3.0);
    EXPECT_EQ (b.z1, z1);
    EXPECT_EQ (b.z2, z2);
    b.reset();
    EXPECT_EQ (b.z1, 0.0f);
    EXPECT_EQ (b.z2, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// EQ chain

EqChain::Settings neutralEq() { return { 25.0f, 18000.0f, 120.0f, 0.0f, 1000.0f, 0.0f, 3000.0f, 0.0f, 0.0f }; }

// The flags tell whether each cut should run. The limits themselves count as off: 25 Hz is off and
// 25.01 Hz is on, 18000 Hz is off and 17999 Hz is on. NaN must switch neither on.
struct CutFlagCase
{
    float lowCut;
    float highCut;
    bool lowOn;
    bool highOn;
};

TEST (EqChain, CutsSwitchOnlyInsideTheirLimits)
{
    const CutFlagCase cases[] = {
        { 25.0f, 18000.0f, false, false },
        { 25.01f, 17999.0f, true, true },
        { 0.0f, 20000.0f, false, false },
        { 80.0f, 18000.0f, true, false },
        { 25.0f, 6000.0f, false, true },
        { nan, nan, false, false },
    };
    for (const auto& c : cases)
    {
        EqChain eq;
        eq.prepare (sr);
        auto s = neutralEq();
        // The first two settings are the low and high cut frequencies; the rest stay neutral.
        s[0] = c.lowCut;
        s[1] = c.highCut;
        eq.set (s);
        EXPECT_EQ (eq.isLowCutOn(), c.lowOn) << c.lowCut;
        EXPECT_EQ (eq.isHighCutOn(), c.highOn) << c.highCut;
    }
}

TEST (EqChain, NeutralSettingsPassAudioBitExact)
{
    // Neither cut runs at 25 Hz and 18 kHz, and 0 dB sections are exact identities: any
    // filter that ran would change the low end of this noise.
    EqChain eq;
    eq.prepare (sr);
    eq.set (neutralEq());
    NoiseGenerator noise;
    noise.seed (11);
    std::vector<float> left (4096), right (4096);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        // Both channels draw in turn from one generator, so they carry different noise and a
        // mix-up would be seen.
        left[i] = noise.bipolar();
        right[i] = noise.bipolar();
    }
    auto l = left, r = right;
    eq.process (l.data(), r.data(), (int) l.size());
    EXPECT_EQ (l, left);
    EXPECT_EQ (r, right);
}

struct EqResponseCase
{
    const char* name;
    // Position in the settings array: 0 and 1 are the cut frequencies, 3, 5 and 7 the gains of low
    // shelf, mid and presence, and 8 the air gain. Positions 2, 4 and 6 hold the band frequencies,
    // which keep their neutral values here.
    int index;
    float value;
    double probeHz;
    double expectedDb;
    double tolerance;
};

TEST (EqChain, EachBandShapesTheResponseWhereItShould)
{
    // Predicts one of the two equal filters in a cut. They run in series, so their dB values add
    // and the table doubles them: at 50 Hz, two octaves below a 200 Hz cut, about -48 dB.
    const auto cutAt = [] (float hz) {
        return SvfModel { std::tan (std::numbers::pi * hz / sr), StateVariableFilter::butterworthK };
    };
    const auto lowCut = cutAt (200.0f);
    const auto highCut = cutAt (4000.0f);

    const EqResponseCase cases[] = {
        // Two Butterworth high-passes: 6.02 dB down at the cut, 24 dB per octave below it.
        { "low cut at", 0, 200.0f, 200.0, 2.0 * lowCut.highDb (200.0), 0.03 },
        { "low cut below", 0, 200.0f, 50.0, 2.0 * lowCut.highDb (50.0), 0.05 },
        { "low cut above", 0, 200.0f, 2000.0, 2.0 * lowCut.highDb (2000.0), 0.02 },
        { "high cut at", 1, 4000.0f, 4000.0, 2.0 * highCut.lowDb (4000.0), 0.03 },
        { "high cut above", 1, 4000.0f, 12000.0, 2.0 * highCut.lowDb (12000.0), 0.05 },
        { "high cut below", 1, 4000.0f, 500.0, 2.0 * highCut.lowDb (500.0), 0.02 },
        { "low shelf", 3, 6.0f, 120.0, 3.0, 0.03 },
        { "low shelf far", 3, 6.0f, 8000.0, 0.0, 0.02 },
        { "mid", 5, 6.0f, 1000.0, 6.0, 0.03 },
        { "presence", 7, -4.0f, 3000.0, -4.0, 0.03 },
        { "air at 9 kHz", 8, 6.0f, 9000.0, 3.0, 0.03 },
        { "air far below", 8, 6.0f, 100.0, 0.0, 0.02 },
    };
    for (const auto& c : cases)
    {
        EqChain eq;
        eq.prepare (sr);
        auto s = neutralEq();
        // Only this one setting leaves neutral. The other bands pass audio unchanged, so the
        // measured response belongs to the band under test.
        s[(std::size_t) c.index] = c.value;
        eq.set (s);
        float unused = 0.0f;
        // Feeds the stereo chain one sample at a time through the left channel, with silence on
        // the right, so it can be measured like a mono filter.
        const double db = measuredGainDb ([&] (float x) { eq.process (&x, &unused, 1); return x; }, c.probeHz);
        EXPECT_NEAR (db, c.expectedDb, c.tolerance) << c.name;
    }
    // Ties the model to a known number, as the table above would otherwise compare the chain only
    // with the model's own formula.
    EXPECT_NEAR (2.0 * lowCut.highDb (200.0), -6.02, 0.01);
}

TEST (EqChain, ChannelsKeepTheirOwnStates)
{
    EqChain eq;
    eq.prepare (sr);
    // Both cuts and all gains are active, so every section has memory that could leak between
    // channels.
    eq.set ({ 100.0f, 8000.0f, 120.0f, 4.0f, 1000.0f, 3.0f, 3000.0f, 2.0f, 3.0f });
    auto left = test::makeSine (440.0, sr, 2048);
    std::vector<float> right (2048, 0.0f);
    eq.process (left.data(), right.data(), 2048);
    // The right side must be exactly zero, since even a tiny leak from the left would leave a
    // nonzero sample.
    for (float r : right)
        ASSERT_EQ (r, 0.0f);

    // The right channel, fed the same signal from now on, matches a fresh chain exactly.
    EqChain fresh;
    fresh.prepare (sr);
    fresh.set ({ 100.0f, 8000.0f, 120.0f, 4.0f, 1000.0f, 3.0f, 3000.0f, 2.0f, 3.0f });
    auto a = test::makeSine (440.0, sr, 512), b = a, c = a, d = a;
    eq.process (a.data(), b.data(), 512);
    fresh.process (c.data(), d.data(), 512);
    // Only the right sides are compared: the left one still carries memory from the first 2048
    // samples and is expected to differ from the fresh chain.
    EXPECT_EQ (b, d);
}

TEST (EqChain, OutputDoesNotDependOnTheBlockSplit)
{
    const EqChain::Settings settings { 100.0f, 8000.0f, 120.0f, 4.0f, 1000.0f, 3.0f, 3000.0f, 2.0f, 3.0f };
    EqChain whole, split;
    whole.prepare (sr);
    split.prepare (sr);
    whole.set (settings);
    split.set (settings);

    auto l1 = test::makeSine (230.0, sr, 9000), r1 = test::makeSine (5100.0, sr, 9000);
    auto l2 = l1, r2 = r1;
    whole.process (l1.data(), r1.data(), 9000);

    NoiseGenerator sizes;
    sizes.seed (5);
    for (int start = 0; start < 9000;)
    {
        const int n = std::min (9000 - start, 1 + (int) (sizes.next() % 700u));
        // Settings are applied again before each block, while the other chain got them once.
        // Repeating the same values must therefore neither clear nor disturb the memory.
        split.set (settings);
        split.process (l2.data() + start, r2.data() + start, n);
        start += n;
    }
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);
}

TEST (EqChain, ProcessDoesNotAllocate)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    EqChain eq;
    eq.prepare (sr);
    eq.set ({ 100.0f, 8000.0f, 120.0f, 4.0f, 1000.0f, 3.0f, 3000.0f, 2.0f, 3.0f });
    std::vector<float> l (512, 0.1f), r (512, 0.1f);
    // Counting starts after prepare() and set(), so the check covers processing alone.
    test::ScopedAllocationCounter counter;
    for (int i = 0; i < 10; ++i)
        eq.process (l.data(), r.data(), 512);
    EXPECT_EQ (counter.counts().allocations, 0u);
}

// ---------------------------------------------------------------------------------------------
// Bad input

struct StereoKernel
{
    std::string name;
    std::function<void (float*, float*, int)> process;
    std::function<void()> reset;
};

TEST (FiltersBadInput, OutputIsFiniteAgainAfterReset)
{
    // These two filters are mono, so each needs a pair of instances, one for each channel; the EQ
    // chain handles both by itself.
    StateVariableFilter svf[2];
    Biquad biquad[2];
    EqChain eq;
    for (auto& f : svf)
    {
        // init() goes back to 1 kHz and Q 0.707, so setup() has to come after it.
        f.init (sr);
        f.setup (800.0f, 4.0f);
    }
    for (auto& b : biquad)
        b.set (BiquadType::peaking, sr, 1000.0, 0.8, 9.0);
    eq.prepare (sr);
    eq.set ({ 100.0f, 8000.0f, 120.0f, 4.0f, 1000.0f, 3.0f, 3000.0f, 2.0f, 3.0f });

    // The lambdas refer to the filters above and give all three kinds the same stereo interface
    // for the loop.
    const StereoKernel kernels[] = {
        { "state-variable filter",
          [&] (float* l, float* r, int n) { for (int i = 0; i < n; ++i) { l[i] = svf[0].tickLow (l[i]); r[i] = svf[1].tickBand (r[i]); } },
          [&] { svf[0].reset(); svf[1].reset(); } },
        { "biquad",
          [&] (float* l, float* r, int n) { for (int i = 0; i < n; ++i) { l[i] = biquad[0].process (l[i]); r[i] = biquad[1].process (r[i]); } },
          [&] { biquad[0].reset(); biquad[1].reset(); } },
        { "EQ chain", [&] (float* l, float* r, int n) { eq.process (l, r, n); }, [&] { eq.reset(); } },
    };

    // The filters feed their output back into their memory, so a single NaN or infinity would stay
    // there for good without a reset.
    const float bad[] = { nan, inf, -inf, 16.0f, -1.0e30f };
    for (const auto& k : kernels)
        for (float x : bad)
        {
            auto l = test::makeSine (300.0, sr, 512), r = l;
            l[100] = x;
            r[200] = x;
            k.process (l.data(), r.data(), 512);
            // Nothing is asked of the damaged block itself. The clean sine that follows must be
            // finite throughout, and the same instances are then reused for the next bad value.
            k.reset();

            auto l2 = test::makeSine (300.0, sr, 512), r2 = l2;
            k.process (l2.data(), r2.data(), 512);
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (l2[(std::size_t) i]) && std::isfinite (r2[(std::size_t) i]))
                    << k.name << " after " << x << " at sample " << i;
        }
}

} // namespace
} // namespace pk::drop
