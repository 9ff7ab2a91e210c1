/*
 * Drives the audio kernels with noise, sines and impulses and checks both the properties they
 * share and the exact sound of each one. For the shared properties, KernelCase factories build
 * kernels behind the KernelUnderTest interface, so one test body can run them with a single
 * control value. The tests of single kernels call them directly, mostly through inBlocks, and
 * measure the result with amplitudeAt or sample by sample. Kernels are prepared before they
 * process, and they write over their input, so a test that needs the input keeps a copy.
 * Measurements usually start well into the signal, once smoothed settings have settled.
 */
#include "kernels/CharacterKernels.h"
#include "kernels/PitchShifter.h"
#include "kernels/ResonantFilter.h"
#include "kernels/StereoWideners.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace pk::drop
{
namespace
{

// Both sine and amplitudeAt convert Hz with this rate, so a kernel whose output they measure must
// be prepared with it too. MetalCombDelay sets rates of its own and therefore counts samples
// instead.
constexpr double sampleRate = 48000.0;
constexpr double pi = std::numbers::pi;

// The same length, amplitude and seed give the same samples again within a run. Tests rely on this
// when they call noise a second time to get back an input that a kernel has overwritten.
std::vector<float> noise (int length, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out ((size_t) length);
    for (auto& s : out)
        s = dist (rng);
    return out;
}

// Each phase is computed from the index in double precision, so no error builds up over long
// signals. The default amplitude of 0.5 is the reference behind many expected levels below.
std::vector<float> sine (int length, double frequency, float amplitude = 0.5f)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * frequency * i / sampleRate);
    return out;
}

/** Amplitude of the component at `frequency` over samples [start, end), by correlation with a
    Hann-windowed complex sine (the oscillators run as rotations, so this is cheap). */
double amplitudeAt (const std::vector<float>& x, double frequency, int start, int end)
{
    // The range must not be empty, since n divides below. Its length sets the resolution: 12000
    // samples at 48 kHz give bins of 4 Hz, and the Hann window's main lobe reaches two bins, or 8
    // Hz, to either side of a line.
    const int n = end - start;
    const double step = 2.0 * pi * frequency / sampleRate;
    const double windowStep = 2.0 * pi / n;
    double c = 1.0, s = 0.0;   // cos, sin of the probe
    double wc = 1.0, ws = 0.0; // cos, sin of the window phase
    const double dc = std::cos (step), ds = std::sin (step);
    const double dwc = std::cos (windowStep), dws = std::sin (windowStep);
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // With wc starting at 1 the window starts at 0 and rises to 1 in the middle of the range,
        // which keeps distant lines from leaking into the probe.
        const double w = 0.5 - 0.5 * wc;
        const double v = w * x[(size_t) (start + i)];
        re += v * c;
        im += v * s;
        windowSum += w;
        // The new cosine waits in nc because the sine update still needs the old one. The window's
        // pair is turned in the same way.
        const double nc = c * dc - s * ds;
        s = s * dc + c * ds;
        c = nc;
        const double nwc = wc * dwc - ws * dws;
        ws = ws * dwc + wc * dws;
        wc = nwc;
    }
    // A sine of amplitude A at the probed frequency correlates to A / 2 times the window sum,
    // hence the factor 2. An amplitude of 0.5 gives a magnitude of 0.25 * windowSum and comes back
    // as 0.5.
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

/** Energy of the components between `low` and `high` Hz, probed every 1 Hz. */
double bandEnergy (const std::vector<float>& x, double low, double high, int start, int end)
{
    // Probes 1 Hz apart overlap when the window's main lobe is wider than that, so one line is
    // counted by several probes. The sum is therefore a relative figure, comparable only between
    // ranges of the same length.
    double sum = 0.0;
    for (double f = std::ceil (low); f <= high; f += 1.0)
        sum += std::pow (amplitudeAt (x, f, start, end), 2.0);
    return sum;
}

// The floor turns a ratio of 0 into -240 dB instead of minus infinity.
double toDb (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-12)); }

// Samples before `from` are ignored, which lets a test allow for a recovery time. `from` must not
// exceed the size of the vector.
bool allFinite (const std::vector<float>& x, int from = 0)
{
    return std::all_of (x.begin() + from, x.end(), [] (float s) { return std::isfinite (s); });
}

//==============================================================================
/** One kernel behind a common face: `process` passes `control` as the kernel's mix, amount,
    width, or for the pitch shifter a shift in semitones, with fixed other settings. */
struct KernelUnderTest
{
    // Needed because adapters are destroyed through a unique_ptr to this base.
    virtual ~KernelUnderTest() = default;
    virtual void prepare (double rate) = 0;
    virtual void reset() = 0;
    virtual void process (float* left, float* right, int n, float control) = 0;
};

// Joins a kernel, held by value, with a callable that supplies the kernel's fixed settings and
// decides what `control` means. The callable keeps its own type, so one generic lambda form serves
// kernels whose process functions take different arguments.
template <typename Kernel, typename Call>
struct Adapter final : KernelUnderTest
{
    explicit Adapter (Call c) : call (c) {}
    void prepare (double rate) override { kernel.prepare (rate); }
    void reset() override { kernel.reset(); }
    void process (float* left, float* right, int n, float control) override { call (kernel, left, right, n, control); }

    Kernel kernel;
    Call call;
};

// Kernel comes first because it must be written out at the call, while Call is deduced from the
// lambda.
template <typename Kernel, typename Call>
std::unique_ptr<KernelUnderTest> adapt (Call call)
{
    return std::make_unique<Adapter<Kernel, Call>> (call);
}

// Holds a factory instead of a kernel: GoogleTest copies its parameters, and most tests need two
// or more independent instances of the same kernel.
struct KernelCase
{
    std::string name;
    std::function<std::unique_ptr<KernelUnderTest>()> make;
    bool isMixKernel;          // returns untouched at mix 0
    bool recoversWithoutReset; // bad input leaves its state once it has passed through
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo (const KernelCase& c, std::ostream* os) { *os << c.name; }

// The single list behind both suites, so a kernel added here gets the shared tests. The pitch
// shifter has no mix: control 1 means 5 semitones and 0.8 means 4. Entries whose last flag is
// false are tested with bad input only when a reset follows.
std::vector<KernelCase> allKernels()
{
    return {
        { "ResonantFilter", [] { return adapt<ResonantFilter> ([] (auto& k, float* l, float* r, int n, float m) { k.process (l, r, n, 1500.0f, 4.0f, m); }); }, true, false },
        { "RingModulator", [] { return adapt<RingModulator> ([] (auto& k, float* l, float* r, int n, float m) { k.process (l, r, n, 440.0f, m); }); }, true, true },
        { "FrequencyShifter", [] { return adapt<FrequencyShifter> ([] (auto& k, float* l, float* r, int n, float m) { k.process (l, r, n, 220.0f, m); }); }, true, false },
        { "MetalComb", [] { return adapt<MetalComb> ([] (auto& k, float* l, float* r, int n, float m) { k.process (l, r, n, 300.0f, 0.9f, m); }); }, true, true },
        { "Crusher", [] { return adapt<Crusher> ([] (auto& k, float* l, float* r, int n, float m) { k.process (l, r, n, 6.0f, 8000.0f, 6.0f, m); }); }, true, true },
        { "MicroDelayWidener", [] { return adapt<MicroDelayWidener> ([] (auto& k, float* l, float* r, int n, float m) { k.process (l, r, n, m); }); }, true, true },
        { "StereoWidener", [] { return adapt<StereoWidener> ([] (auto& k, float* l, float* r, int n, float m) { k.process (l, r, n, m); }); }, true, false },
        { "PitchShifter", [] { return adapt<PitchShifter> ([] (auto& k, float* l, float* r, int n, float m) { k.process (l, r, n, 5.0f * m); }); }, false, true },
    };
}

// Selects by flag, which leaves out the pitch shifter and keeps the other seven.
std::vector<KernelCase> mixKernels()
{
    auto all = allKernels();
    std::erase_if (all, [] (const KernelCase& c) { return ! c.isMixKernel; });
    return all;
}

// Carries no state of its own. It is separate from EveryMixKernel because each suite is
// instantiated with a different list.
class EveryKernel : public ::testing::TestWithParam<KernelCase>
{
};

class EveryMixKernel : public ::testing::TestWithParam<KernelCase>
{
};

// GoogleTest requires these names to be unique and made of letters, digits or underscores, so
// KernelCase names must follow that too.
std::string kernelName (const ::testing::TestParamInfo<KernelCase>& info) { return info.param.name; }

TEST_P (EveryMixKernel, MixZeroAfterResetPassesBitExactAndAdvancesNoState)
{
    auto idle = GetParam().make();
    auto fresh = GetParam().make();
    idle->prepare (sampleRate);
    fresh->prepare (sampleRate);

    // Mix 0 from reset: the block comes back untouched.
    const auto inL = noise (3000, 0.5f, 1);
    const auto inR = noise (3000, 0.5f, 2);
    auto l = inL;
    auto r = inR;
    for (int start = 0; start < 3000; start += 500)
        idle->process (l.data() + start, r.data() + start, 500, 0.0f);
    ASSERT_EQ (l, inL);
    ASSERT_EQ (r, inR);

    // Had anything moved (phase, lines, filters, accumulator), the idle kernel would now
    // differ from a fresh one.
    auto idleL = noise (2000, 0.5f, 3);
    auto idleR = noise (2000, 0.5f, 4);
    auto freshL = idleL;
    auto freshR = idleR;
    // Both kernels now get identical input at full mix. Exact equality is a fair demand because
    // the same state and the same input take the same arithmetic path.
    idle->process (idleL.data(), idleR.data(), 2000, 1.0f);
    fresh->process (freshL.data(), freshR.data(), 2000, 1.0f);
    EXPECT_EQ (idleL, freshL);
    EXPECT_EQ (idleR, freshR);
    // Seed 3 rebuilds the input of the left channel. Without this check, a kernel that never
    // changed anything would satisfy every comparison above.
    EXPECT_NE (idleL, noise (2000, 0.5f, 3)) << "the kernel did nothing at mix 1";
}

// The first 5000 samples fill the delay lines, filters and smoothers with loud noise. After reset,
// anything left of them would make the used kernel differ from the fresh one in at least one bit.
TEST_P (EveryKernel, ResetAfterActivityGivesTheSameOutputAsAFreshKernel)
{
    auto used = GetParam().make();
    auto fresh = GetParam().make();
    used->prepare (sampleRate);
    fresh->prepare (sampleRate);

    auto l = noise (5000, 0.8f, 5);
    auto r = noise (5000, 0.8f, 6);
    used->process (l.data(), r.data(), 5000, 1.0f);
    used->reset();

    auto usedL = noise (3000, 0.5f, 7);
    auto usedR = noise (3000, 0.5f, 8);
    auto freshL = usedL;
    auto freshR = usedR;
    used->process (usedL.data(), usedR.data(), 3000, 1.0f);
    fresh->process (freshL.data(), freshR.data(), 3000, 1.0f);
    EXPECT_EQ (usedL, freshL);
    EXPECT_EQ (usedR, freshR);
}

TEST_P (EveryKernel, BadInputNeverLeavesTheStateNonFiniteForGood)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Covers values that are not finite as well as finite ones far beyond full scale, because a
    // check for NaN and infinity alone would let 1e30 into a feedback path.
    for (const float bad : { nan, inf, -inf, 16.0f, -16.0f, 1.0e30f })
    {
        for (const bool withReset : { true, false })
        {
            // Without a reset, only kernels marked as recovering by themselves are held to this.
            // With a reset, every kernel is.
            if (! withReset && ! GetParam().recoversWithoutReset)
                continue;

            auto kernel = GetParam().make();
            kernel->prepare (sampleRate);

            auto l = noise (512, 0.5f, 9);
            auto r = noise (512, 0.5f, 10);
            // Warm up so the bad values meet running filters, lines and smoothers.
            kernel->process (l.data(), r.data(), 512, 1.0f);
            l = noise (512, 0.5f, 11);
            r = noise (512, 0.5f, 12);
            for (const int at : { 3, 100, 101, 400 })
                l[(size_t) at] = bad;
            // Sample 100 is bad in both channels at once, while 250 is bad only on the right and
            // with the opposite sign. On the left, 100 and 101 give two bad samples in a row.
            r[100] = bad;
            r[250] = -bad;
            kernel->process (l.data(), r.data(), 512, 1.0f);

            if (withReset)
                kernel->reset();

            // A second of ordinary audio; without a reset the first 0.2 s may still carry the
            // bad samples out of the kernel's lines.
            const int length = (int) sampleRate;
            auto afterL = noise (length, 0.5f, 13);
            auto afterR = noise (length, 0.5f, 14);
            for (int start = 0; start < length; start += 512)
            {
                const int n = std::min (512, length - start);
                kernel->process (afterL.data() + start, afterR.data() + start, n, 1.0f);
            }
            // A fifth of the 48000 samples is 9600, the 0.2 s allowed for draining. After a reset
            // there is no allowance: the very first sample must be finite.
            const int from = withReset ? 0 : length / 5;
            EXPECT_TRUE (allFinite (afterL, from) && allFinite (afterR, from))
                << "bad value " << bad << (withReset ? " with reset" : " without reset");
        }
    }
}

// Exact equality only holds if smoothing, phases and delay positions advance by the sample and not
// by the call. Anything updated once per block would show up as a difference here.
TEST_P (EveryKernel, BlockSizesDoNotChangeTheOutput)
{
    auto whole = GetParam().make();
    auto split = GetParam().make();
    whole->prepare (sampleRate);
    split->prepare (sampleRate);

    const int length = 12000;
    auto wholeL = noise (length, 0.5f, 50);
    auto wholeR = noise (length, 0.5f, 51);
    auto splitL = wholeL;
    auto splitR = wholeR;
    whole->process (wholeL.data(), wholeR.data(), length, 0.8f);

    std::mt19937 rng (52);
    std::uniform_int_distribution<int> blockSize (1, 600);
    for (int start = 0; start < length;)
    {
        // At least one sample is taken each time, so the loop always moves on, and the minimum
        // keeps the last block inside the buffers.
        const int n = std::min (blockSize (rng), length - start);
        split->process (splitL.data() + start, splitR.data() + start, n, 0.8f);
        start += n;
    }
    EXPECT_EQ (splitL, wholeL);
    EXPECT_EQ (splitR, wholeR);
}

// The kernel, its preparation and the test buffers come before the counter, so prepare may
// allocate. Only process and reset are held to no heap use.
TEST_P (EveryKernel, ProcessNeitherAllocatesNorFrees)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    auto kernel = GetParam().make();
    kernel->prepare (sampleRate);
    auto l = noise (4096, 0.5f, 15);
    auto r = noise (4096, 0.5f, 16);

    pk::test::ScopedAllocationCounter counter;
    // The first eight blocks run at control 1 and the next eight at 0, so the fade towards the
    // untouched path is counted as well as normal processing. The later call at 0.7 covers
    // starting again after a reset.
    for (int start = 0; start < 4096; start += 256)
        kernel->process (l.data() + start, r.data() + start, 256, start < 2048 ? 1.0f : 0.0f);
    kernel->reset();
    kernel->process (l.data(), r.data(), 256, 0.7f);
    EXPECT_EQ (counter.counts().allocations, 0u);
    EXPECT_EQ (counter.counts().frees, 0u);
}

// The suite prefix, fixture, test and kernel name make up the full name, for example
// Kernels/EveryKernel.BlockSizesDoNotChangeTheOutput/Crusher, which can be given to a test filter.
INSTANTIATE_TEST_SUITE_P (Kernels, EveryKernel, ::testing::ValuesIn (allKernels()), kernelName);
INSTANTIATE_TEST_SUITE_P (Kernels, EveryMixKernel, ::testing::ValuesIn (mixKernels()), kernelName);

//==============================================================================
/** Runs a kernel call over whole buffers in 512-sample blocks. */
template <typename Fn>
void inBlocks (std::vector<float>& left, std::vector<float>& right, Fn&& fn)
{
    // The length comes from the left channel, so the right must be at least as long. The last
    // block may be short: 12000 samples make 23 full blocks and one of 224.
    const int total = (int) left.size();
    for (int start = 0; start < total; start += 512)
        fn (left.data() + start, right.data() + start, std::min (512, total - start));
}

struct FilterResponseCase
{
    float cutoff;
    float q;
    double probe;
    double expectedDb;
    double toleranceDb;
};

void PrintTo (const FilterResponseCase& c, std::ostream* os) { *os << "cutoff " << c.cutoff << ", q " << c.q << " at " << c.probe << " Hz -> " << c.expectedDb << " dB"; }

class ResonantFilterResponse : public ::testing::TestWithParam<FilterResponseCase>
{
};

// The gain is the output level divided by the input level at the same probe, both over the second
// half of one second, after the mix and the filter's own ringing have settled. The final equality
// shows that both channels are filtered alike.
TEST_P (ResonantFilterResponse, IsAResonantHighPassAtFullMix)
{
    const auto param = GetParam();
    ResonantFilter filter;
    filter.prepare (sampleRate);

    const int length = 48000;
    const auto input = sine (length, param.probe);
    auto left = input;
    auto right = input;
    inBlocks (left, right, [&] (float* l, float* r, int n) { filter.process (l, r, n, param.cutoff, param.q, 1.0f); });

    const double gainDb = toDb (amplitudeAt (left, param.probe, 24000, length) / amplitudeAt (input, param.probe, 24000, length));
    EXPECT_NEAR (gainDb, param.expectedDb, param.toleranceDb);
    EXPECT_EQ (left, right);
}

INSTANTIATE_TEST_SUITE_P (Responses,
                          ResonantFilterResponse,
                          ::testing::Values (FilterResponseCase { 1000.0f, 0.707f, 1000.0, -3.01, 0.1 },
                                             FilterResponseCase { 1000.0f, 4.0f, 1000.0, 12.04, 0.1 },
                                             FilterResponseCase { 1000.0f, 0.707f, 100.0, -40.0, 0.5 },
                                             FilterResponseCase { 1000.0f, 0.707f, 8000.0, 0.0, 0.1 },
                                             FilterResponseCase { 0.0f, 0.707f, 10.0, -3.01, 0.3 },          // cutoff floor 10 Hz
                                             FilterResponseCase { 30000.0f, 0.707f, 10000.0, -36.6, 0.3 })); // cutoff capped at 0.45·sr

// The filtered copy of a 100 Hz sine lies 40 dB down, so at mix 0.5 it adds at most 0.5 * 0.5 *
// 0.01 = 0.0025 to the dry 0.25. The tolerance of 0.01 covers that whatever its phase.
TEST (ResonantFilter, MixFadesBetweenDryAndFiltered)
{
    ResonantFilter filter;
    filter.prepare (sampleRate);
    const int length = 24000;
    const auto input = sine (length, 100.0);
    auto left = input;
    auto right = input;
    inBlocks (left, right, [&] (float* l, float* r, int n) { filter.process (l, r, n, 1000.0f, 0.707f, 0.5f); });
    // Half the dry sine plus an almost silent high-passed copy.
    EXPECT_NEAR (amplitudeAt (left, 100.0, 12000, length), 0.25, 0.01);
}

//==============================================================================
TEST (RingModulator, MovesASineToTheSumAndDifferenceFrequencies)
{
    RingModulator ring;
    ring.prepare (sampleRate);
    const int length = 24000;
    auto left = sine (length, 1000.0);
    auto right = sine (length, 1000.0, 0.25f);
    inBlocks (left, right, [&] (float* l, float* r, int n) { ring.process (l, r, n, 300.0f, 1.0f); });

    // The product of two sines splits into two lines of half the amplitude, at 1000 - 300 and 1000
    // + 300 Hz. An input of 0.5 therefore gives 0.25 in each, and the right channel's 0.25 gives
    // 0.125. The input line itself must vanish at full mix.
    EXPECT_NEAR (amplitudeAt (left, 700.0, 12000, length), 0.25, 0.005);
    EXPECT_NEAR (amplitudeAt (left, 1300.0, 12000, length), 0.25, 0.005);
    EXPECT_LT (amplitudeAt (left, 1000.0, 12000, length), 0.002);
    EXPECT_NEAR (amplitudeAt (right, 1300.0, 12000, length), 0.125, 0.003);
}

TEST (RingModulator, PhaseStaysWithinOneTurn)
{
    // One second at 2345 Hz takes the oscillator through 2345 turns, so the phase must have been
    // wrapped many times to stay in range. The upper bound is inclusive to allow for float
    // rounding at the wrap.
    RingModulator ring;
    ring.prepare (sampleRate);
    std::vector<float> left (48000, 0.1f), right (48000, 0.1f);
    inBlocks (left, right, [&] (float* l, float* r, int n) { ring.process (l, r, n, 2345.0f, 1.0f); });
    EXPECT_GE (ring.getPhase(), 0.0f);
    EXPECT_LE (ring.getPhase(), 2.0f * std::numbers::pi_v<float>);
}

//==============================================================================
struct ShiftCase
{
    double input;
    float shift;
};

void PrintTo (const ShiftCase& c, std::ostream* os) { *os << c.input << " Hz shifted by " << c.shift; }

class FrequencyShifterSideband : public ::testing::TestWithParam<ShiftCase>
{
};

// Unlike a ring modulator, which halves the level into two lines, this must put the full 0.5 into
// the upper one. For 400 Hz shifted by 55, the line belongs at 455 Hz, and both 345 Hz and the
// original 400 Hz must lie at least 30 dB below it, about 3 percent of its amplitude.
TEST_P (FrequencyShifterSideband, MovesEveryComponentUpByTheShiftAndSuppressesTheMirror)
{
    const auto param = GetParam();
    FrequencyShifter shifter;
    shifter.prepare (sampleRate);
    const int length = 24000;
    auto left = sine (length, param.input);
    auto right = left;
    inBlocks (left, right, [&] (float* l, float* r, int n) { shifter.process (l, r, n, param.shift, 1.0f); });

    const double wanted = amplitudeAt (left, param.input + param.shift, 12000, length);
    const double mirror = amplitudeAt (left, param.input - param.shift, 12000, length);
    EXPECT_NEAR (wanted, 0.5, 0.02);
    EXPECT_LT (toDb (mirror / wanted), -30.0);
    EXPECT_LT (toDb (amplitudeAt (left, param.input, 12000, length) / wanted), -30.0);
}

INSTANTIATE_TEST_SUITE_P (Shifts,
                          FrequencyShifterSideband,
                          ::testing::Values (ShiftCase { 1000.0, 200.0f }, ShiftCase { 400.0, 55.0f }, ShiftCase { 3000.0, 1000.0f }));

TEST (FrequencyShifter, ZeroShiftGivesChainAOneSampleLateAndKeepsThePhaseAtZero)
{
    FrequencyShifter shifter;
    shifter.prepare (sampleRate);
    const int length = 48000;
    const auto input = sine (length, 500.0);
    auto left = input;
    auto right = input;
    inBlocks (left, right, [&] (float* l, float* r, int n) { shifter.process (l, r, n, 0.0f, 1.0f); });
    // A shift of 0 Hz adds nothing to the phase, so the comparison can be exact.
    EXPECT_EQ (shifter.getPhase(), 0.0f);

    // Chain A is an allpass: the sine keeps its level, only its phase moves.
    EXPECT_NEAR (amplitudeAt (left, 500.0, 24000, length), 0.5, 0.005);
}

//==============================================================================
struct CombDelayCase
{
    double rate;
    float frequency;
    int expectedDelay;
};

void PrintTo (const CombDelayCase& c, std::ostream* os) { *os << c.rate << " Hz, comb " << c.frequency << " Hz -> " << c.expectedDelay; }

class MetalCombDelay : public ::testing::TestWithParam<CombDelayCase>
{
};

// An impulse makes the recirculation visible sample by sample: the first echo must come after one
// delay at full level and the second after two delays at half level, as the feedback is 0.5. The
// delay glides from its starting value to the target, which is why 0.6 s of silence runs first.
TEST_P (MetalCombDelay, FirstEchoArrivesOnePeriodLater)
{
    const auto param = GetParam();
    MetalComb comb;
    comb.prepare (param.rate);

    // Let the delay and the mix settle on silence, then send one impulse.
    const int settle = (int) (param.rate * 0.6);
    std::vector<float> left ((size_t) settle + 4000, 0.0f), right = left;
    left[(size_t) settle] = 1.0f;
    inBlocks (left, right, [&] (float* l, float* r, int n) { comb.process (l, r, n, param.frequency, 0.5f, 1.0f); });

    // The interpolated tap may spread an echo over two neighbours; its centre is the delay.
    const int halfWidth = param.expectedDelay >= 5 ? 2 : 1;
    // Returns the centre of gravity of the echo and puts its total level into `sum`. An echo split
    // as 0.3 at sample 99 and 0.7 at sample 100 gives 99.7 and a level of 1. For a delay of 2 the
    // narrower window keeps the echo at 4 out of the window around 2.
    auto echoAround = [&] (int centre, double& sum) {
        double weighted = 0.0;
        sum = 0.0;
        for (int k = std::max (1, centre - halfWidth); k <= centre + halfWidth; ++k)
        {
            sum += left[(size_t) (settle + k)];
            weighted += k * left[(size_t) (settle + k)];
        }
        return weighted / sum;
    };

    const int d = param.expectedDelay;
    EXPECT_NEAR (comb.getDelaySamples(), (float) d, 0.1f);
    double first = 0.0, second = 0.0;
    EXPECT_NEAR (echoAround (d, first), d, 0.1);
    EXPECT_NEAR (first, 1.0, 1.0e-3);
    EXPECT_NEAR (echoAround (2 * d, second), 2 * d, 0.2);
    EXPECT_NEAR (second, 0.5, 1.0e-3); // feedback 0.5
    // The check stops short of d - 1 because interpolation may spread the echo that far. Up to
    // there, and on the silent right channel throughout, the output must be exactly 0, so the
    // channels do not feed each other.
    for (int k = 1; k < d - 1; ++k)
        ASSERT_EQ (left[(size_t) (settle + k)], 0.0f) << k;
    for (int k = 0; k < 3 * d; ++k)
        ASSERT_EQ (right[(size_t) (settle + k)], 0.0f) << k;
}

// The delay is the rate divided by the frequency: 48000 / 480 = 100. Frequencies of 20 and -5 are
// raised to 40 Hz, giving 1200, and 60000 Hz would give 0.8 samples, which is raised to 2.
INSTANTIATE_TEST_SUITE_P (Frequencies,
                          MetalCombDelay,
                          ::testing::Values (CombDelayCase { 48000.0, 480.0f, 100 },
                                             CombDelayCase { 48000.0, 20.0f, 1200 }, // floor of 40 Hz
                                             CombDelayCase { 48000.0, -5.0f, 1200 },
                                             CombDelayCase { 48000.0, 60000.0f, 2 }, // delay floor of 2 samples
                                             CombDelayCase { 44100.0, 441.0f, 100 }));

// 48000 / 300 = 160. It is read before any processing, so this is the value from which the delay
// glides towards the first requested frequency.
TEST (MetalComb, StartsFromADelayOfOneThreeHundredthOfTheRate)
{
    MetalComb comb;
    comb.prepare (sampleRate);
    EXPECT_FLOAT_EQ (comb.getDelaySamples(), 160.0f);
}

//==============================================================================
struct CrushStepCase
{
    // The number of levels on each side of zero is 2 to the power (bits - 1), with bits held at 2
    // or above. So 4 bits give 8 and 16 bits give 32768, while 1 and -3 both give 2.
    float bits;
    float levels;
};

void PrintTo (const CrushStepCase& c, std::ostream* os) { *os << "bits " << c.bits << " -> " << c.levels << " levels"; }

class CrusherSteps : public ::testing::TestWithParam<CrushStepCase>
{
};

// A crush rate equal to the sample rate takes every sample, and 0 dB of drive leaves the level
// alone, so only tanh and the rounding remain.
TEST_P (CrusherSteps, RoundsTanhToTheLevelGrid)
{
    const auto param = GetParam();
    Crusher crusher;
    crusher.prepare (sampleRate);

    const int length = 20000;
    const auto input = noise (length, 0.3f, 20);
    auto left = input;
    auto right = input;
    inBlocks (left, right, [&] (float* l, float* r, int n) { crusher.process (l, r, n, param.bits, 48000.0f, 0.0f, 1.0f); });

    // Once the mix has settled the output is the rounded tanh of the same sample.
    for (int i = 10000; i < length; ++i)
    {
        // With 8 levels an input of 0.2 becomes tanh 0.1974, times 8 is 1.58, rounds to 2 and
        // comes out as 0.25. The tolerance of a tenth of a step is too tight for a neighbouring
        // level to pass.
        const float expected = std::round (std::tanh (input[(size_t) i]) * param.levels) / param.levels;
        ASSERT_NEAR (left[(size_t) i], expected, 0.1f / param.levels) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Bits,
                          CrusherSteps,
                          ::testing::Values (CrushStepCase { 1.0f, 2.0f },
                                             CrushStepCase { -3.0f, 2.0f },
                                             CrushStepCase { 2.0f, 2.0f },
                                             CrushStepCase { 4.0f, 8.0f },
                                             CrushStepCase { 16.0f, 32768.0f }));

// At 24 bits the rounding is too fine to matter within the tolerance, so the output shows which
// input sample is being held. The check starts at 4000 to let the mix settle first.
TEST (Crusher, RateBelowTheSampleRateHoldsEachTakenSample)
{
    Crusher crusher;
    crusher.prepare (sampleRate);
    const int length = 4800;
    const auto input = noise (length, 0.5f, 21);
    auto left = input;
    auto right = input;
    inBlocks (left, right, [&] (float* l, float* r, int n) { crusher.process (l, r, n, 24.0f, 12000.0f, 0.0f, 1.0f); });

    // A quarter of the rate: one new value every four samples. The first is taken at once
    // (the accumulator starts full), the next when the accumulator reaches 1 again at sample 3.
    for (int i = 4000; i < length; ++i)
    {
        // Samples are taken at 0, 3, 7, 11 and so on. For i = 4002 the remainder of 4003 by 4 is
        // 3, so the held sample is 3999; at i = 4003 the remainder is 0 and a new one is taken.
        const int taken = i - (i + 1) % 4;
        ASSERT_NEAR (left[(size_t) i], std::tanh (input[(size_t) taken]), 5.0e-5f) << i;
    }
}

// 12 dB is a gain of 3.98 and its square root is 1.995, so an input of 0.01 should settle at about
// 0.01995. The input is kept this small so that tanh stays close to linear.
TEST (Crusher, DriveIsNormalisedByItsSquareRoot)
{
    Crusher crusher;
    crusher.prepare (sampleRate);
    std::vector<float> left (20000, 0.01f), right = left;
    inBlocks (left, right, [&] (float* l, float* r, int n) { crusher.process (l, r, n, 24.0f, 48000.0f, 12.0f, 1.0f); });
    // A small signal sees the gain drive / sqrt(drive) = sqrt(drive): +6 dB for 12 dB of drive.
    EXPECT_NEAR (left.back(), 0.01f * std::sqrt (dbToGain (12.0f)), 1.0e-4f);
}

//==============================================================================
TEST (MicroDelayWidener, EchoesStayWithinTheirSweptDelays)
{
    MicroDelayWidener widener;
    widener.prepare (sampleRate);

    // An impulse every 0.1 s over two LFO periods; the dry impulse stays, the echo follows.
    // Each echo must carry the impulse once: a sweep that jumps (as at a phase wrap) reads the
    // same input twice or skips it.
    const int spacing = 4800;
    // The first impulse comes at 24000, after half a second for the mix to settle. The longest
    // echo, 29.1 ms or about 1397 samples, ends well before the next impulse 4800 samples later,
    // so each echo can be measured alone.
    const int length = (int) (sampleRate * 6.6);
    std::vector<float> left ((size_t) length, 0.0f), right = left;
    for (int at = 24000; at + spacing <= length; at += spacing)
        left[(size_t) at] = right[(size_t) at] = 1.0f;
    const auto input = left;
    inBlocks (left, right, [&] (float* l, float* r, int n) { widener.process (l, r, n, 1.0f); });

    // Counting from k = 1 leaves out the dry impulse at `at` itself. The sum checks that the echo
    // carries the impulse once, and the centroid gives its delay in samples even when
    // interpolation spreads it.
    auto centroid = [&] (const std::vector<float>& y, int at) {
        double sum = 0.0, weighted = 0.0;
        for (int k = 1; k < spacing; ++k)
        {
            sum += y[(size_t) (at + k)];
            weighted += k * y[(size_t) (at + k)];
        }
        EXPECT_NEAR (sum, 1.0, 1.0e-2);
        return weighted / sum;
    };

    double minL = 1.0e9, maxL = 0.0, minR = 1.0e9, maxR = 0.0;
    for (int at = 24000; at + spacing <= length; at += spacing)
    {
        ASSERT_FLOAT_EQ (left[(size_t) at], 1.0f);
        const double dl = centroid (left, at) / sampleRate;
        const double dr = centroid (right, at) / sampleRate;
        minL = std::min (minL, dl);
        maxL = std::max (maxL, dl);
        minR = std::min (minR, dr);
        maxR = std::max (maxR, dr);
    }
    const double oneSample = 1.0 / sampleRate;
    // The left echo sweeps 1.6 ms to either side of 19 ms and the right one 2.1 ms around 27 ms.
    // One sample more is allowed for interpolation.
    EXPECT_GE (minL, 0.019 - 0.0016 - oneSample);
    EXPECT_LE (maxL, 0.019 + 0.0016 + oneSample);
    EXPECT_GE (minR, 0.027 - 0.0021 - oneSample);
    EXPECT_LE (maxR, 0.027 + 0.0021 + oneSample);
    // The sweep uses most of its range.
    EXPECT_GT (maxL - minL, 0.0025);
    // The full swings are 3.2 ms on the left and 4.2 ms on the right. A delay that stood still
    // would pass the limits above but fail these two checks.
    EXPECT_GT (maxR - minR, 0.0030);
}

//==============================================================================
TEST (StereoWidener, NearZeroWidthRebuildsTheInputFromMidAndSide)
{
    StereoWidener widener;
    widener.prepare (sampleRate);

    // A width just above 0 keeps the kernel running with a smoothed width of almost nothing:
    // L = M + S and R = M − S must give the input back.
    const auto inL = noise (4000, 0.5f, 30);
    const auto inR = noise (4000, 0.5f, 31);
    auto l = inL;
    auto r = inR;
    // Width 0 from a fresh start returns the block untouched and would not reach the mid and side
    // sums at all. The tolerance allows for the rounding in taking the signal apart and adding it
    // up again.
    widener.process (l.data(), r.data(), 4000, 1.0e-9f);
    for (int i = 0; i < 4000; ++i)
    {
        ASSERT_NEAR (l[(size_t) i], inL[(size_t) i], 1.0e-6f) << i;
        ASSERT_NEAR (r[(size_t) i], inR[(size_t) i], 1.0e-6f) << i;
    }
}

class StereoWidenerSide : public ::testing::TestWithParam<float>
{
};

// With right equal to minus left the mid is 0, so the delayed mid adds nothing and only the gain
// on the side is seen. A width of 0.25 must raise 0.5 to 0.625 in both channels.
TEST_P (StereoWidenerSide, RaisesThePureSideByOnePlusWidth)
{
    const float width = GetParam();
    StereoWidener widener;
    widener.prepare (sampleRate);
    const int length = 12000;
    auto left = sine (length, 700.0);
    auto right = left;
    for (auto& s : right)
        s = -s;
    inBlocks (left, right, [&] (float* l, float* r, int n) { widener.process (l, r, n, width); });
    EXPECT_NEAR (amplitudeAt (left, 700.0, 6000, length), 0.5 * (1.0 + width), 1.0e-3);
    EXPECT_NEAR (amplitudeAt (right, 700.0, 6000, length), 0.5 * (1.0 + width), 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P (Widths, StereoWidenerSide, ::testing::Values (0.25f, 0.5f, 1.0f));

TEST (StereoWidener, SpreadsMonoWithTheDelayedHighPassedMid)
{
    StereoWidener widener;
    widener.prepare (sampleRate);
    const int length = 12000;
    // Mono: the side is 0, so all width comes from the delayed mid.
    auto low = sine (length, 60.0);
    auto high = sine (length, 3000.0);
    auto lowR = low;
    auto highR = high;
    inBlocks (low, lowR, [&] (float* l, float* r, int n) { widener.process (l, r, n, 1.0f); });
    // Clears the delay line, filter and smoothed width, so the 60 Hz run leaves nothing behind in
    // the 3 kHz one.
    widener.reset();
    inBlocks (high, highR, [&] (float* l, float* r, int n) { widener.process (l, r, n, 1.0f); });

    std::vector<float> sideLow (low.size()), sideHigh (high.size());
    for (size_t i = 0; i < low.size(); ++i)
    {
        // Half the difference of the channels cancels the mid they share and leaves only the side
        // that the widener has added.
        sideLow[i] = 0.5f * (low[i] - lowR[i]);
        sideHigh[i] = 0.5f * (high[i] - highR[i]);
    }
    // Side = 0.7·w·highpass(mid): nearly the full 0.7 at 3 kHz, little at 60 Hz.
    EXPECT_NEAR (amplitudeAt (sideHigh, 3000.0, 6000, length), 0.7 * 0.5, 0.01);
    // The bound is 5 percent of the full 0.35, or 0.0175, which the high-pass has to reach at 60
    // Hz.
    EXPECT_LT (amplitudeAt (sideLow, 60.0, 6000, length), 0.7 * 0.5 * 0.05);
}

//==============================================================================
class PitchShifterRatio : public ::testing::TestWithParam<float>
{
};

TEST_P (PitchShifterRatio, MovesTheEnergyToTheShiftedPitch)
{
    const float semitones = GetParam();
    PitchShifter shifter;
    shifter.prepare (sampleRate);
    const int length = 32768;
    const double inputHz = 440.0;
    auto left = sine (length, inputHz);
    auto right = left;
    inBlocks (left, right, [&] (float* l, float* r, int n) { shifter.process (l, r, n, semitones); });

    // The grain restarts put sidebands around the shifted line (strongest an octave down, where
    // the grains restart every 0.14 s), so compare the energy in bands one semitone wide: the
    // band at the shifted pitch holds more than either neighbour, and the input pitch is gone.
    const int start = 8192;
    // Half a semitone is a factor of 2^(1/24), about 1.029. For a shift of 12 semitones the wanted
    // band is centred on 880 Hz and runs from about 855 to 906 Hz.
    const double halfSemitone = std::pow (2.0, 1.0 / 24.0);
    auto bandAt = [&] (double semis) {
        const double centre = inputHz * std::pow (2.0, semis / 12.0);
        return bandEnergy (left, centre / halfSemitone, centre * halfSemitone, start, length);
    };
    const double wanted = bandAt (semitones);
    // An absolute floor, so that the ratios below cannot be met by an output that is nearly silent
    // everywhere. It is on the scale of bandEnergy for this range of 24576 samples.
    EXPECT_GT (wanted, 0.2);
    EXPECT_GT (wanted, 2.0 * bandAt (semitones - 1.0));
    EXPECT_GT (wanted, 2.0 * bandAt (semitones + 1.0));
    EXPECT_GT (wanted, 1000.0 * bandAt (0.0));
}

INSTANTIATE_TEST_SUITE_P (Shifts, PitchShifterRatio, ::testing::Values (12.0f, 7.0f, -5.0f, -12.0f));

struct ThresholdCase
{
    float semitones;
    bool active;
};

void PrintTo (const ThresholdCase& c, std::ostream* os) { *os << c.semitones << " semitones, " << (c.active ? "active" : "inactive"); }

class PitchShifterThreshold : public ::testing::TestWithParam<ThresholdCase>
{
};

// The cases place the limit between 0.03 semitones, still inactive, and 0.04, active, and show
// that it applies to the size of the shift whatever its sign.
TEST_P (PitchShifterThreshold, TinyShiftsFadeOutAndThenPassTheInputUntouched)
{
    const auto param = GetParam();
    PitchShifter shifter;
    shifter.prepare (sampleRate);

    // Start from a real shift so the wet signal is on, then switch to the probe.
    auto l = noise (4800, 0.5f, 40);
    auto r = noise (4800, 0.5f, 41);
    // A real shift of 3 semitones brings the on-level up first. Without it, the inactive cases
    // would start out untouched and the fade would never be exercised.
    shifter.process (l.data(), r.data(), 4800, 3.0f);
    ASSERT_GT (shifter.getOnLevel(), 0.9f);

    const int length = 24000;
    const auto inL = noise (length, 0.5f, 42);
    const auto inR = noise (length, 0.5f, 43);
    auto left = inL;
    auto right = inR;
    inBlocks (left, right, [&] (float* a, float* b, int n) { shifter.process (a, b, n, param.semitones); });

    // Only the second half is compared, which gives the fade 0.25 s to finish. From there an
    // inactive shifter must hand back the input bit for bit in both channels, not merely close to
    // it.
    const std::vector<float> tailL (left.begin() + length / 2, left.end());
    const std::vector<float> tailIn (inL.begin() + length / 2, inL.end());
    const std::vector<float> tailR (right.begin() + length / 2, right.end());
    const std::vector<float> tailInR (inR.begin() + length / 2, inR.end());
    if (param.active)
    {
        EXPECT_GT (shifter.getOnLevel(), 0.99f);
        EXPECT_NE (tailL, tailIn);
    }
    else
    {
        EXPECT_LT (shifter.getOnLevel(), 1.0e-4f);
        EXPECT_EQ (tailL, tailIn);
        EXPECT_EQ (tailR, tailInR);
    }
}

INSTANTIATE_TEST_SUITE_P (Semitones,
                          PitchShifterThreshold,
                          ::testing::Values (ThresholdCase { 0.02f, false },
                                             ThresholdCase { -0.02f, false },
                                             ThresholdCase { 0.03f, false },
                                             ThresholdCase { 0.0f, false },
                                             ThresholdCase { 0.04f, true },
                                             ThresholdCase { -0.05f, true }));

TEST (PitchShifter, WindowIsSeventyMillisecondsAndTheLinesHoldIt)
{
    // 0.07 s at 48 kHz is 3360 samples.
    PitchShifter shifter;
    shifter.prepare (sampleRate);
    EXPECT_FLOAT_EQ (shifter.getWindowSamples(), 3360.0f);

    // The longest read is the whole window: an impulse shifted down comes out after about W
    // samples, not wrapped around a short line.
    const int length = 8000;
    std::vector<float> left ((size_t) length, 0.0f), right = left;
    std::vector<float> warm (4800, 0.0f), warmR = warm;
    // Silence at the same shift raises the on-level and leaves the lines empty, so whatever
    // follows comes from the single impulse.
    shifter.process (warm.data(), warmR.data(), 4800, -12.0f);
    left[0] = 1.0f;
    shifter.process (left.data(), right.data(), length, -12.0f);
    double energyLate = 0.0;
    // The sum starts 40 samples past the window. Energy from there on would mean that the impulse
    // was read again later than the longest delay allows.
    for (int i = 3400; i < length; ++i)
        energyLate += left[(size_t) i] * left[(size_t) i];
    EXPECT_LT (energyLate, 1.0e-12);
}

} // namespace
} // namespace pk::drop
