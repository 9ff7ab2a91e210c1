/*
 * Checks the built-in sound synthesis from the outside: exact lengths, silence, level,
 * repeatability, channel differences, measured loudness and pitch, and stored reference values.
 * The tests get their audio through one helper that starts from empty buffers and hands back both
 * channels; the last test also calls the library-math version and compares the two sample by
 * sample. The loudness helper and the fixed window positions count in samples at 48 kHz, so they
 * fit only sounds made at the default rate. The stored rows can be printed afresh by the same test
 * that checks them.
 */
#include "offline/BlortSynthesis.h"

#include "PitchProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{

using pk::drop::BlortKind;
using pk::drop::blortNoiseSeed;
using pk::drop::synthesiseBlort;
using pk::test::brightnessHz;
using pk::test::peakOf;
using pk::test::rms;

constexpr double sr = 48000.0;

const BlortKind allKinds[] = { BlortKind::whoosh, BlortKind::reese, BlortKind::laser_shot, BlortKind::explosion,
                               BlortKind::impact, BlortKind::riser_sweep, BlortKind::downlifter, BlortKind::sample };
// Leaves out the sample kind: it is silent, so the 0.85 peak, the channel difference and the
// reference energy could not hold for it. A kind added here also needs a row in goldenRows, or the
// reference test fails.
const BlortKind builtInKinds[] = { BlortKind::whoosh, BlortKind::reese, BlortKind::laser_shot, BlortKind::explosion,
                                   BlortKind::impact, BlortKind::riser_sweep, BlortKind::downlifter };

std::string nameOf (BlortKind kind) { return pk::drop::blortKindId (kind); }

struct Sound
{
    std::vector<float> left, right;
};

// No cancel flag is passed and the returned bool is dropped, so a caller notices a failed call
// only through the size or content of the buffers.
Sound synth (BlortKind kind, double seconds, double rate = sr)
{
    Sound s;
    synthesiseBlort (kind, seconds, rate, s.left, s.right);
    return s;
}

TEST (BlortSynthesisShape, LengthIsTheRoundedSampleCountAndAtLeastOne)
{
    struct Case
    {
        double seconds, rate;
        std::size_t samples;
    };
    // The length is seconds times rate, rounded, then raised to at least 1. The 1.5 and 2.5 sample
    // cases give 2 and 3, so halves go up and not to the nearest even number; 0.4 of a sample
    // rounds to 0 and is raised to 1, as is the negative length.
    const Case cases[] = {
        { 1.0, 48000.0, 48000 },
        { 0.25, 44100.0, 11025 },
        { 0.0, 48000.0, 1 },
        { 0.4 / 48000.0, 48000.0, 1 },
        { 1.5 / 44100.0, 44100.0, 2 },
        { 2.5 / 48000.0, 48000.0, 3 },
        { 0.1, 96000.0, 9600 },
        { -1.0, 48000.0, 1 },
    };
    for (const auto& c : cases)
        for (auto kind : allKinds)
        {
            const auto s = synth (kind, c.seconds, c.rate);
            EXPECT_EQ (s.left.size(), c.samples) << nameOf (kind) << " " << c.seconds;
            EXPECT_EQ (s.right.size(), c.samples) << nameOf (kind) << " " << c.seconds;
        }
}

TEST (BlortSynthesisShape, ZeroSecondsGivesOneSilentSample)
{
    for (auto kind : allKinds)
    {
        const auto s = synth (kind, 0.0);
        // Has to be an ASSERT: the next lines read element 0, which an empty buffer does not have.
        ASSERT_EQ (s.left.size(), 1u);
        EXPECT_EQ (s.left[0], 0.0f) << nameOf (kind);
        EXPECT_EQ (s.right[0], 0.0f) << nameOf (kind);
    }
}

TEST (BlortSynthesisShape, SampleKindIsSilent)
{
    const auto s = synth (BlortKind::sample, 1.0);
    EXPECT_EQ (s.left, std::vector<float> (48000, 0.0f));
    EXPECT_EQ (s.right, std::vector<float> (48000, 0.0f));
}

TEST (BlortSynthesisShape, EveryLengthEndsOnZero)
{
    // The shortest length, 0.003 s, is 144 samples and so shorter than the 240 samples of the 5 ms
    // fade-out. Even then the last sample has to be exactly 0, or the sound would end in a click.
    for (double seconds : { 0.003, 0.2, 1.0, 2.0 })
        for (auto kind : builtInKinds)
        {
            const auto s = synth (kind, seconds);
            EXPECT_EQ (s.left.back(), 0.0f) << nameOf (kind) << " " << seconds;
            EXPECT_EQ (s.right.back(), 0.0f) << nameOf (kind) << " " << seconds;
        }
}

TEST (BlortSynthesisLevel, PeaksAtMost085AndExactlyThereWhenThePeakIsBeforeTheFade)
{
    // The riser peaks right at its end, inside the 5 ms fade-out; every other kind peaks early
    // enough for the normalised 0.85 to survive.
    for (double seconds : { 0.3, 1.0, 2.0 })
        for (auto kind : builtInKinds)
        {
            const auto s = synth (kind, seconds);
            // The louder of the two channels counts. Requiring 0.85 of each channel would be wrong
            // for a sound that is louder on one side.
            const float peak = std::max (peakOf (s.left), peakOf (s.right));
            EXPECT_LE (peak, 0.85f + 1e-6f) << nameOf (kind) << " " << seconds;
            if (kind != BlortKind::riser_sweep)
                EXPECT_NEAR (peak, 0.85f, 1e-5f) << nameOf (kind) << " " << seconds;
            else
                EXPECT_GT (peak, 0.5f);
        }
}

TEST (BlortSynthesisLevel, EverySampleIsFinite)
{
    for (double rate : { 8000.0, 22050.0, 44100.0, 192000.0 })
        for (auto kind : builtInKinds)
        {
            const auto s = synth (kind, 0.5, rate);
            int bad = 0;
            // Counts bad positions and checks once after the loop, so a broken sound gives one
            // failure and not thousands.
            for (std::size_t i = 0; i < s.left.size(); ++i)
                bad += ! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]);
            EXPECT_EQ (bad, 0) << nameOf (kind) << " at " << rate;
            // The wide tolerance accepts peaks from 0.5 to 1.2, which leaves room for the riser,
            // whose peak the fade-out lowers.
            EXPECT_NEAR (std::max (peakOf (s.left), peakOf (s.right)), 0.85f, 0.35f) << nameOf (kind) << " at " << rate;
        }
}

TEST (BlortSynthesisIdentity, SameArgumentsGiveTheSameSound)
{
    for (auto kind : builtInKinds)
    {
        // Compares two separate calls bit for bit, so the synthesis may not carry state, such as a
        // running noise generator, from one call to the next.
        const auto a = synth (kind, 0.7);
        const auto b = synth (kind, 0.7);
        EXPECT_EQ (a.left, b.left) << nameOf (kind);
        EXPECT_EQ (a.right, b.right) << nameOf (kind);
    }
}

TEST (BlortSynthesisIdentity, ChannelsDiffer)
{
    // Different noise seeds, detunings or phases on the two sides.
    for (auto kind : builtInKinds)
    {
        const auto s = synth (kind, 1.0);
        // Two equal channels would give a difference of pure zeros. The limit of 0.002 is about 54
        // dB below full scale, far above rounding noise.
        std::vector<float> difference (s.left.size());
        for (std::size_t i = 0; i < s.left.size(); ++i)
            difference[i] = s.left[i] - s.right[i];
        EXPECT_GT (rms (difference), 0.002) << nameOf (kind);
    }
}

TEST (BlortSynthesisIdentity, NoiseSeedsFollowKindAndChannel)
{
    EXPECT_EQ (blortNoiseSeed (BlortKind::explosion, 0), 0xfec9b12fu);
    EXPECT_EQ (blortNoiseSeed (BlortKind::impact, 0), 0x9d012ae0u);
    EXPECT_EQ (blortNoiseSeed (BlortKind::whoosh, 0), 606290972u);
    // The subtraction runs in unsigned 32-bit arithmetic and wraps below zero: 606290972 -
    // 2048144789 + 2^32 = 2853113479. These seeds are fixed values, since another seed changes the
    // noise and with it the sound.
    EXPECT_EQ (blortNoiseSeed (BlortKind::whoosh, 1), static_cast<std::uint32_t> (606290972u - 2048144789u));
    for (auto kind : builtInKinds)
        EXPECT_NE (blortNoiseSeed (kind, 0), blortNoiseSeed (kind, 1)) << nameOf (kind);
}

// ---------------------------------------------------------------------------------------------
// The character of each sound, measured.

double levelOver (const Sound& s, double fromSeconds, double toSeconds)
{
    const auto from = static_cast<std::size_t> (fromSeconds * sr), to = static_cast<std::size_t> (toSeconds * sr);
    // Averages the power of the two channels, not their levels. With 0.3 on the left and 0.4 on
    // the right the result is sqrt (0.5 * (0.09 + 0.16)), about 0.354.
    return std::sqrt (0.5 * (std::pow (rms (s.left, from, to), 2.0) + std::pow (rms (s.right, from, to), 2.0)));
}

TEST (BlortSynthesisCharacter, EnvelopesRiseOrFallAsTheirNamesSay)
{
    struct Case
    {
        BlortKind kind;
        double seconds;
        bool louderAtTheEnd;
        double ratio;
    };
    const Case cases[] = {
        { BlortKind::riser_sweep, 2.0, true, 4.0 },
        { BlortKind::downlifter, 1.5, false, 4.0 },
        { BlortKind::impact, 1.0, false, 10.0 },
        { BlortKind::explosion, 1.5, false, 4.0 },
        { BlortKind::laser_shot, 0.4, false, 2.0 },
    };
    for (const auto& c : cases)
    {
        const auto s = synth (c.kind, c.seconds);
        const double early = levelOver (s, 0.0, c.seconds * 0.25);
        // The late window stops at 95 % of the length to stay clear of the fade-out, which would
        // make any sound look quieter at its end. For the shortest case, 0.4 s, the part left out
        // is 20 ms against a fade of 5 ms.
        const double late = levelOver (s, c.seconds * 0.7, c.seconds * 0.95);
        if (c.louderAtTheEnd)
            EXPECT_GT (late, early * c.ratio) << nameOf (c.kind);
        else
            EXPECT_GT (early, late * c.ratio) << nameOf (c.kind);
    }
}

TEST (BlortSynthesisCharacter, WhooshSweepsFromLeftToRightAndSwellsInTheMiddle)
{
    const auto s = synth (BlortKind::whoosh, 1.2);
    // A quarter of the 1.2 s sound is 14400 samples, so the two comparisons below cover its first
    // and its last quarter.
    const auto quarter = static_cast<std::size_t> (0.3 * sr);
    EXPECT_GT (rms (s.left, 0, quarter), 1.3 * rms (s.right, 0, quarter));
    EXPECT_GT (rms (s.right, 3 * quarter, 4 * quarter), 1.3 * rms (s.left, 3 * quarter, 4 * quarter));
    EXPECT_GT (levelOver (s, 0.5, 0.7), 3.0 * levelOver (s, 0.0, 0.1));
}

TEST (BlortSynthesisCharacter, ReeseIsABassAndTheLaserFallsInPitch)
{
    const auto reese = synth (BlortKind::reese, 2.0);
    EXPECT_LT (brightnessHz (reese.left, sr, 4800, 96000), 400.0);

    const auto laser = synth (BlortKind::laser_shot, 1.0);
    const double start = brightnessHz (laser.left, sr, 0, 960);       // first 20 ms
    const double later = brightnessHz (laser.left, sr, 19200, 38400); // 0.4 .. 0.8 s
    EXPECT_GT (start, 1500.0);
    EXPECT_LT (later, 600.0);

    const auto riser = synth (BlortKind::riser_sweep, 2.0);
    // Compares 1.8 to 1.95 s with 0.2 to 0.4 s. The late window ends 50 ms before the sound does,
    // which keeps the fade-out out of the measurement.
    EXPECT_GT (brightnessHz (riser.left, sr, 86400, 93600), 2.0 * brightnessHz (riser.left, sr, 9600, 19200));
}

TEST (BlortSynthesisCharacter, LaserDecaysWithItsLengthAndSettlesAt200Hz)
{
    // The saturated carrier keeps a steady level once its pitch has settled, so the decay
    // time constant A shows as the level ratio of two windows: e^(0.3 / A) over 0.3 s.
    struct Case
    {
        // The early window starts at `from`, the late one `gap` seconds after it, and both last
        // `window` seconds. `from` must lie behind the pitch fall, because the level only follows
        // the decay once the pitch is steady.
        double seconds, A, from, gap, window;
    };
    const Case cases[] = {
        { 1.0, 0.3, 0.35, 0.3, 0.05 },  // A = 0.3·length
        { 0.2, 0.1, 0.08, 0.05, 0.02 }, // A at its floor of 0.1 s
        { 3.0, 0.6, 0.5, 0.6, 0.1 },    // A at its ceiling of 0.6 s
    };
    for (const auto& c : cases)
    {
        const auto s = synth (BlortKind::laser_shot, c.seconds);
        const double early = levelOver (s, c.from, c.from + c.window);
        const double late = levelOver (s, c.from + c.gap, c.from + c.gap + c.window);
        // The ratio may be 5 % off. The first and third case expect e^1, about 2.718, and the
        // second e^0.5, about 1.649. Without the floor, A would be 0.3 * 0.2 = 0.06 in the second
        // case and the ratio would come out near 2.3.
        EXPECT_NEAR (early / late, std::exp (c.gap / c.A), 0.05 * std::exp (c.gap / c.A)) << c.seconds;
    }

    const auto s = synth (BlortKind::laser_shot, 1.0);
    EXPECT_NEAR (pk::test::measurePitchHz (s.left, sr, 24000, 43200), 200.0, 1.0);
}

} // namespace

namespace
{

// Reference excerpts of every built-in sound (0.25 s at 48 kHz), so that a later optimisation
// can show it changed no output. Run with PK_PRINT_GOLDEN=1 to print fresh rows, and paste them here only on purpose.
struct GoldenRow
{
    BlortKind kind;
    // Six single samples pin down the waveform at a few places; the energy reacts to changes
    // anywhere between them.
    float samples[6]; // left at 100, 1000, 5000; right at 100, 1000, 5000
    double energy;    // sum of squares over both channels
};

const GoldenRow goldenRows[] = {
    { BlortKind::whoosh, { -6.07845359e-05f, -0.0308121741f, 0.140204042f, 0.000144823236f, 0.00589697249f, 0.235569313f }, 544.878976431 },
    { BlortKind::reese, { -0.00214465591f, -0.0265789628f, -0.185060278f, 0.000118244025f, -0.278601229f, -0.174370706f }, 1559.66726187 },
    { BlortKind::laser_shot, { 0.8382411f, 0.692583025f, -0.272790134f, 0.839420676f, 0.683483481f, -0.294330537f }, 2721.25116175 },
    { BlortKind::explosion, { 0.300668925f, -0.0154987657f, 0.00428572902f, -0.0432796329f, -0.0696797147f, 0.0386418067f }, 303.530351829 },
    { BlortKind::impact, { 0.755312264f, 0.651762903f, -0.125956506f, 0.788132966f, 0.632175446f, -0.0867355466f }, 1358.10811352 },
    { BlortKind::riser_sweep, { 9.75345074e-07f, -0.000674156123f, -0.0466920547f, -1.13026442e-06f, 2.12896666e-05f, 0.0140857399f }, 295.142704692 },
    { BlortKind::downlifter, { -0.000129351698f, 0.265724212f, 0.100363515f, 0.0686667114f, 0.193038553f, 0.0975889862f }, 265.370793866 },
};

TEST (BlortSynthesisGolden, MatchesTheReferenceExcerpts)
{
    // Only the presence of the variable counts, so PK_PRINT_GOLDEN=0 prints as well. While
    // printing, the loop skips the comparisons and the test passes whatever the sounds are.
    const bool print = std::getenv ("PK_PRINT_GOLDEN") != nullptr;
    for (auto kind : builtInKinds)
    {
        const auto s = synth (kind, 0.25);
        const float samples[6] = { s.left[100], s.left[1000], s.left[5000], s.right[100], s.right[1000], s.right[5000] };
        double energy = 0.0;
        for (std::size_t i = 0; i < s.left.size(); ++i)
            energy += static_cast<double> (s.left[i]) * s.left[i] + static_cast<double> (s.right[i]) * s.right[i];

        if (print)
        {
            // Nine significant digits are enough to read a float back to the same value, and the
            // output has the form of a table row.
            std::printf ("    { BlortKind::%s, { %.9gf, %.9gf, %.9gf, %.9gf, %.9gf, %.9gf }, %.12g },\n", nameOf (kind).c_str(),
                         samples[0], samples[1], samples[2], samples[3], samples[4], samples[5], energy);
            continue;
        }

        const GoldenRow* row = nullptr;
        for (const auto& r : goldenRows)
            if (r.kind == kind)
                row = &r;
        ASSERT_NE (row, nullptr) << nameOf (kind);
        // The tolerance is absolute. For very small entries, such as the riser's 9.75e-07, it only
        // asks that the sound is still close to silence there. The energy below is compared
        // relatively, to one part in 10000.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (samples[i], row->samples[i], 2e-5f) << nameOf (kind) << " excerpt " << i;
        EXPECT_NEAR (energy, row->energy, 1e-4 * row->energy) << nameOf (kind);
    }
}

} // namespace

namespace
{

// The renders' synthesis uses quick inline forms of sin, cos, tan and exp; the C library's give
// the reference. The sounds may differ in the last bit of a float sample now and then, and the
// difference stays more than 120 dB under the sound, at every length and rate.
TEST (BlortSynthesisQuickMath, StaysWithinMinus120DecibelsOfTheLibraryMathSound)
{
    struct Case
    {
        double seconds;
        double rate;
    };
    for (const Case c : { Case { 0.25, sr }, Case { 2.0, sr }, Case { 3.0, 44100.0 }, Case { 1.0, 96000.0 }, Case { 0.4, 8000.0 } })
    {
        for (auto kind : builtInKinds)
        {
            const auto fast = synth (kind, c.seconds, c.rate);
            Sound reference;
            ASSERT_TRUE (pk::drop::synthesiseBlortWithLibraryMath (kind, c.seconds, c.rate, reference.left, reference.right));
            ASSERT_EQ (fast.left.size(), reference.left.size());

            double signal = 0.0, difference = 0.0, worst = 0.0;
            int differing = 0;
            for (std::size_t i = 0; i < fast.left.size(); ++i)
            {
                // Takes the left pair and then the right pair of position i, so the sums and the
                // count cover both channels together.
                for (const auto& [a, b] : { std::pair { fast.left[i], reference.left[i] }, std::pair { fast.right[i], reference.right[i] } })
                {
                    signal += static_cast<double> (b) * b;
                    const double d = static_cast<double> (a) - b;
                    difference += d * d;
                    worst = std::max (worst, std::abs (d));
                    differing += a != b ? 1 : 0;
                }
            }
            const auto label = nameOf (kind) + " " + std::to_string (c.seconds) + " s at " + std::to_string (c.rate);
            // The report is printed for the 2 s case only, one line per kind, and decides nothing.
            // Identical sounds take the first branch, since the logarithm of a worst difference of
            // 0 would be minus infinity.
            if (c.seconds == 2.0 && differing == 0)
                std::printf ("[ quick    ] %s: bit for bit the same\n", nameOf (kind).c_str());
            else if (c.seconds == 2.0)
                std::printf ("[ quick    ] %s: %d of %zu samples differ, worst %.1f dB under the peak\n", nameOf (kind).c_str(),
                             differing, 2 * fast.left.size(), 20.0 * std::log10 (worst / 0.85));
            // A silent reference would make the ratio below divide by zero, so the test stops here
            // first.
            ASSERT_GT (signal, 0.0) << label;
            // Energies use 10 * log10 and amplitudes 20 * log10: -120 dB means a ratio of 1e-12
            // here and of 1e-6 in the next check, where the worst sample may be off by 0.85e-6.
            // The floor of 1e-300 keeps the logarithm finite when nothing differs.
            EXPECT_LT (10.0 * std::log10 (std::max (difference, 1.0e-300) / signal), -120.0) << label;
            EXPECT_LT (20.0 * std::log10 (std::max (worst, 1.0e-300) / 0.85), -120.0) << label << ", " << differing << " samples differ";
        }
    }
}

} // namespace
