// Blort placement: the sound of one Blort (stretch, pitch, filter, level, fades, width, pan) and
// where it lands (its own track or the bus, the sends, the pre-roll, the track's edges).

#include "RenderTestSupport.h"

#include "offline/BlortSynthesis.h"
#include "offline/Resampling.h"
#include "render/BlortPlacement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>

namespace pk::drop
{
namespace
{

using namespace pk::drop::testing;

// The rate of all tests here. The literal sample counts below depend on it: 240 is 5 ms, 4800 is
// 0.1 s and 96000 is 2 s.
constexpr double sr = 48000.0;

// On a constant input each output sample shows the gain applied to it. The length is rounded, not
// truncated, so that a product such as 0.1 * 48000 can't lose a sample to floating-point error.
StereoBuffer constantSample (float value, double seconds)
{
    const auto n = static_cast<std::size_t> (std::llround (seconds * sr));
    return { std::vector<float> (n, value), std::vector<float> (n, value) };
}

/** A sine on the left and a cosine of another frequency on the right: two different channels. */
StereoBuffer stereoSample (double seconds, double leftHz = 440.0, double rightHz = 660.0)
{
    const auto n = static_cast<std::size_t> (std::llround (seconds * sr));
    StereoBuffer b;
    b.left.resize (n);
    b.right.resize (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Time is computed from the index instead of being summed, so the phase error doesn't grow
        // along the sample. The left starts at 0 and the right at its peak of 0.5.
        const double t = static_cast<double> (i) / sr;
        b.left[i] = static_cast<float> (0.5 * std::sin (2.0 * std::numbers::pi * leftHz * t));
        b.right[i] = static_cast<float> (0.5 * std::cos (2.0 * std::numbers::pi * rightHz * t));
    }
    return b;
}

struct Placed
{
    std::vector<float> left;
    std::vector<float> right;
};

// Renders one Blort by itself, without a bus or track. Start and end are in seconds, and the
// result begins at the Blort's own first sample, not at the start of the drop. The sample may be
// null for kinds that are synthesised.
Placed place (const SoundBlock& blort, const StereoBuffer* sample, double start, double end)
{
    // The last field is the Blort's own track. Null means that it has none, and placeBlorts then
    // adds the sound to the bus.
    ScheduledBlort scheduled { &blort, sample, start, end, 0, nullptr };
    Placed p;
    // Denormals are flushed while this object lives, so it has to be declared before the render
    // call.
    const ScopedFlushToZero noDenormals;
    EXPECT_TRUE (renderPlacedBlort (scheduled, sr, nullptr, p.left, p.right));
    return p;
}

// A sample Blort with no level change, the starting point that tests alter one setting at a time.
// The path is never opened, because the audio comes from the pointer given to place(). The block's
// own 0 and 10 s don't set the length either: the start and end passed to place() do.
SoundBlock plainSample()
{
    auto b = makeSoundBlock (BlortKind::sample, 0.0, 10.0, 0.0f);
    b.samplePath = "s.wav";
    return b;
}

// Zero counts as positive, so passing from negative through an exact 0 to positive is one
// crossing. A sine of f Hz gives about 2f crossings per second, 880 for 440 Hz.
int zeroCrossings (const std::vector<float>& x)
{
    int count = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
            ++count;
    return count;
}

// --- Sources --------------------------------------------------------------------------------

TEST (BlortPlacement, CutSampleOnAShorterBlockFadesItsLastFiveMilliseconds)
{
    // The sample lasts 3 s and its block 2 s, so it is cut in mid-sound, and a fade has to prevent
    // a click.
    const auto sample = constantSample (0.5f, 3.0);
    const auto blort = plainSample();
    const auto p = place (blort, &sample, 0.0, 2.0);

    ASSERT_EQ (p.left.size(), 96000u);
    constexpr int m = 240;
    for (int k = 0; k < m; ++k)
    {
        // The gain is linear and includes both ends: 239/239 = 1 at the first faded sample and
        // 0/239 = 0 at the last.
        const float expected = 0.5f * static_cast<float> (m - 1 - k) / (m - 1);
        ASSERT_NEAR (p.left[static_cast<std::size_t> (96000 - m + k)], expected, 1e-6f) << k;
        ASSERT_NEAR (p.right[static_cast<std::size_t> (96000 - m + k)], expected, 1e-6f) << k;
    }
    EXPECT_EQ (p.left.back(), 0.0f);
    // The sample just before the fade must be untouched, which fixes the fade's length from the
    // other side.
    EXPECT_EQ (p.left[96000 - m - 1], 0.5f);
}

TEST (BlortPlacement, CutSampleOnALongerBlockPlaysWholeAndUnfaded)
{
    const auto sample = stereoSample (3.0);
    const auto blort = plainSample();
    // The sample ends by itself after 3 s of a 4 s block. The result is its own 144000 samples,
    // with no fade and no silence added up to the block's end.
    const auto p = place (blort, &sample, 0.0, 4.0);
    EXPECT_TRUE (sameSamples (p.left, sample.left));
    EXPECT_TRUE (sameSamples (p.right, sample.right));
}

TEST (BlortPlacement, StretchWithoutANaturalLengthIsACut)
{
    const auto sample = stereoSample (3.0);
    auto cut = plainSample();
    const auto expected = place (cut, &sample, 0.0, 2.0);
    for (auto mode : { StretchMode::keep_pitch, StretchMode::tape })
    {
        auto blort = plainSample();
        blort.stretch = mode;
        // With a natural length of 0 there is no ratio to stretch by, so both modes must give
        // exactly what the plain cut gives, its closing fade included.
        blort.naturalSeconds = 0.0;
        const auto p = place (blort, &sample, 0.0, 2.0);
        EXPECT_TRUE (sameSamples (p.left, expected.left)) << (int) mode;
        EXPECT_TRUE (sameSamples (p.right, expected.right)) << (int) mode;
    }
}

TEST (BlortPlacement, StretchedSamplesFillTheirBlock)
{
    const auto sample = stereoSample (1.0);
    struct Case
    {
        StretchMode mode;
        double crossingRatio; // pitch after / before
    };
    for (const auto& c : { Case { StretchMode::tape, 0.5 }, Case { StretchMode::keep_pitch, 1.0 } })
    {
        auto blort = plainSample();
        blort.stretch = c.mode;
        // A natural length of 1 s in a 2 s block asks for twice the duration.
        blort.naturalSeconds = 1.0;
        const auto p = place (blort, &sample, 0.0, 2.0);
        ASSERT_EQ (p.left.size(), 96000u) << (int) c.mode;
        // Crossings per second: tape at half speed halves the pitch; keep-pitch keeps it.
        const double ratio = (zeroCrossings (p.left) / 2.0) / zeroCrossings (sample.left);
        // The sample has about 880 crossings in its one second. Tape still has about 880, now
        // spread over 2 s, which gives 0.5. Keeping the pitch needs about 1760 and gives 1.0. The
        // tolerance allows for small irregularities of the stretch.
        EXPECT_NEAR (ratio, c.crossingRatio, 0.05) << (int) c.mode;
    }
}

TEST (BlortPlacement, TapeSynthesisUsesTheNaturalLengthExceptForReese)
{
    // Whoosh is made at its natural 3 s and squeezed into 1.5 s, so it sounds twice as fast. Reese
    // ignores the natural length and is synthesised at the block's length.
    for (auto kind : { BlortKind::reese, BlortKind::whoosh })
    {
        auto blort = makeSoundBlock (kind, 0.0, 1.5, 0.0f);
        blort.stretch = StretchMode::tape;
        blort.naturalSeconds = 3.0;
        const auto p = place (blort, nullptr, 0.0, 1.5);

        std::vector<float> left, right;
        if (kind == BlortKind::reese)
        {
            synthesiseBlort (kind, 1.5, sr, left, right);
        }
        else
        {
            // The reference repeats the two steps with the same functions, 144000 samples
            // resampled to 72000, so the result can be compared exactly.
            synthesiseBlort (kind, 3.0, sr, left, right);
            left = resampleToLength (left, 72000, sr);
            right = resampleToLength (right, 72000, sr);
        }
        EXPECT_TRUE (sameSamples (p.left, left)) << blortKindId (kind);
        EXPECT_TRUE (sameSamples (p.right, right)) << blortKindId (kind);
    }
}

TEST (BlortPlacement, PitchShiftKeepsTheLength)
{
    const auto sample = stereoSample (1.0, 440.0, 440.0);
    auto blort = plainSample();
    // Twelve semitones are an octave, so about 880 crossings become 1760 while the sample count
    // stays the same.
    blort.pitchSemitones = 12.0f;
    const auto p = place (blort, &sample, 0.0, 1.0);
    ASSERT_EQ (p.left.size(), sample.left.size());
    const double ratio = static_cast<double> (zeroCrossings (p.left)) / zeroCrossings (sample.left);
    EXPECT_NEAR (ratio, 2.0, 0.1);
}

// --- Filter and level --------------------------------------------------------------------------

TEST (BlortPlacement, LowPassIsOffFromNineteenThousandNineHundredNinetyNineHertz)
{
    // Both tones lie high in the spectrum, so even a cutoff near 20 kHz changes them measurably if
    // the filter runs.
    const auto sample = stereoSample (0.5, 15000.0, 17000.0);
    struct Case
    {
        float hz;
        bool filtered;
    };
    // The limit itself belongs to the unfiltered side: 19999 leaves the samples bit for bit alone,
    // while 19998.9 already filters.
    for (const auto& c : { Case { 20000.0f, false }, Case { 19999.0f, false }, Case { 19998.9f, true } })
    {
        auto blort = plainSample();
        blort.filterHz = c.hz;
        const auto p = place (blort, &sample, 0.0, 0.5);
        EXPECT_EQ (! sameSamples (p.left, sample.left), c.filtered) << c.hz;
    }
}

TEST (BlortPlacement, LowPassDampsWhatLiesAboveItsCutoff)
{
    const auto sample = stereoSample (0.5, 5000.0, 100.0);
    auto blort = plainSample();
    blort.filterHz = 500.0f;
    const auto p = place (blort, &sample, 0.0, 0.5);
    // Two poles a decade above the cutoff: about -40 dB; the 100 Hz side passes.
    EXPECT_LT (rmsOf (p.left, 2400, 24000), 0.02 * rmsOf (sample.left, 2400, 24000));
    // Measuring starts at sample 2400, 50 ms in, to leave out the filter's onset. The bound of
    // 0.02 for the left side is -34 dB, which leaves room above the expected -40 dB.
    EXPECT_NEAR (rmsOf (p.right, 2400, 24000), rmsOf (sample.right, 2400, 24000), 0.02);
}

TEST (BlortPlacement, LevelScalesByDecibels)
{
    const auto sample = constantSample (0.5f, 0.1);
    // The range runs from 0.5 * 0.001 = 0.0005 at -60 dB to about 1.99 at +12 dB, so the test also
    // shows that a loud Blort isn't clipped at 1 at this stage.
    for (float db : { -60.0f, -6.0f, 0.0f, 12.0f })
    {
        auto blort = plainSample();
        blort.levelDb = db;
        const auto p = place (blort, &sample, 0.0, 0.1);
        EXPECT_NEAR (p.left[100], 0.5f * std::pow (10.0f, db / 20.0f), 1e-5f) << db;
    }
}

// --- Fades ------------------------------------------------------------------------------------

TEST (BlortPlacement, FadesLongerThanTheBlortShareIt)
{
    const auto sample = constantSample (0.5f, 1.0);
    auto blort = plainSample();
    // Together the fades ask for 4 s of a 1 s Blort. Each gets half of it, 24000 samples, so they
    // meet in the middle without overlapping.
    blort.fadeInSeconds = 2.0f;
    blort.fadeOutSeconds = 2.0f;
    const auto p = place (blort, &sample, 0.0, 1.0);
    ASSERT_EQ (p.left.size(), 48000u);

    constexpr int half = 24000;
    for (int j : { 0, 1, 6000, 12000, 23999 })
    {
        // The curve is a quarter sine, not a line: halfway, at 12000, the gain is sin(pi/4) =
        // 0.707 and the sample about 0.354.
        const float g = 0.5f * static_cast<float> (std::sin (j * std::numbers::pi / 2.0 / half));
        EXPECT_NEAR (p.left[static_cast<std::size_t> (j)], g, 1e-5f) << j;
        // The fade-out is the mirror image of the fade-in, read from the last sample backwards on
        // the other channel.
        EXPECT_NEAR (p.right[static_cast<std::size_t> (47999 - j)], g, 1e-5f) << j;
    }
    EXPECT_EQ (p.left.front(), 0.0f);
    EXPECT_EQ (p.left.back(), 0.0f);
}

TEST (BlortPlacement, FadeInAloneLeavesTheEnd)
{
    const auto sample = constantSample (0.5f, 1.0);
    auto blort = plainSample();
    blort.fadeInSeconds = 0.1f;
    const auto p = place (blort, &sample, 0.0, 1.0);
    EXPECT_EQ (p.left[0], 0.0f);
    EXPECT_NEAR (p.left[2400], 0.5f * std::sin (std::numbers::pi / 4.0), 1e-5);
    // The fade covers 4800 samples, and from the next one on the gain is exactly 1.
    EXPECT_EQ (p.left[4800], 0.5f);
    EXPECT_EQ (p.left.back(), 0.5f);
}

// --- Width and pan -----------------------------------------------------------------------------

/** The mid (L + R) / 2 and the side (L - R) / 2 of a pair of channels. */
struct MidSide
{
    std::vector<float> mid, side;
};

// The right channel must be at least as long as the left, whose length sets the loop. Left is mid
// + side and right is mid - side, so the pair loses nothing but rounding.
MidSide midSideOf (const std::vector<float>& left, const std::vector<float>& right)
{
    MidSide m;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        m.mid.push_back ((left[i] + right[i]) * 0.5f);
        m.side.push_back ((left[i] - right[i]) * 0.5f);
    }
    return m;
}

TEST (BlortPlacement, WidthZeroMakesBothChannelsTheMidAndOneLeavesTheSound)
{
    const auto sample = stereoSample (0.5);
    const auto in = midSideOf (sample.left, sample.right);

    auto mono = plainSample();
    mono.width = 0.0f;
    const auto folded = place (mono, &sample, 0.0, 0.5);
    // Exact equality, since at width 0 nothing of the side may remain to tell the channels apart.
    EXPECT_TRUE (sameSamples (folded.left, folded.right));
    for (std::size_t i = 0; i < folded.left.size(); ++i)
        ASSERT_NEAR (folded.left[i], in.mid[i], 1.0e-6f) << i;

    auto kept = plainSample();
    kept.width = 1.0f;
    const auto same = place (kept, &sample, 0.0, 0.5);
    // Width 1 must return the input bit for bit. A detour through mid and side could change the
    // last bits.
    EXPECT_TRUE (sameSamples (same.left, sample.left));
    EXPECT_TRUE (sameSamples (same.right, sample.right));
}

TEST (BlortPlacement, WidthScalesTheSideAndKeepsTheMid)
{
    // Below 1 the side shrinks by the width at once; 2 doubles it once the widener's 10 ms
    // smoothing has settled, adding a decorrelated share of the mid to the side only. At every
    // width the mid is the sound's own.
    const auto sample = stereoSample (0.5);
    const auto in = midSideOf (sample.left, sample.right);
    const std::size_t settled = 7200; // 150 ms, fifteen time constants

    for (const float width : { 0.25f, 0.5f, 2.0f })
    {
        auto blort = plainSample();
        blort.width = width;
        const auto p = place (blort, &sample, 0.0, 0.5);
        const auto out = midSideOf (p.left, p.right);
        ASSERT_EQ (out.mid.size(), in.mid.size());
        for (std::size_t i = 0; i < out.mid.size(); ++i)
            ASSERT_NEAR (out.mid[i], in.mid[i], 1.0e-6f) << width << " at " << i;
        // The side can be predicted sample by sample only below 1. At 2 it also holds the
        // decorrelated share of the mid, so here only the mid is checked, and the doubling is
        // tested below.
        if (width < 1.0f)
        {
            for (std::size_t i = 0; i < out.side.size(); ++i)
                ASSERT_NEAR (out.side[i], width * in.side[i], 1.0e-6f) << width << " at " << i;
        }
    }

    // Doubling is seen alone on a sound that is all side (its mid is 0, so nothing is added).
    StereoBuffer sideOnly = sample;
    // With the right as the negated left, the mid is 0 and the side equals the left channel.
    for (std::size_t i = 0; i < sideOnly.right.size(); ++i)
        sideOnly.right[i] = -sideOnly.left[i];
    auto wide = plainSample();
    wide.width = 2.0f;
    const auto p = place (wide, &sideOnly, 0.0, 0.5);
    const auto out = midSideOf (p.left, p.right);
    // After fifteen time constants what remains of the smoothing is about e^-15, or 3e-7, far
    // below the tolerance of 1e-4.
    for (std::size_t i = settled; i < out.side.size(); ++i)
    {
        ASSERT_NEAR (out.side[i], 2.0f * sideOnly.left[i], 1.0e-4f) << i;
        ASSERT_EQ (out.mid[i], 0.0f) << i;
    }
}

TEST (BlortPlacement, PanIsEqualPowerWithUnityInTheCentre)
{
    const auto sample = constantSample (0.5f, 0.1);
    struct Case
    {
        float pan;
        float left;
        float right;
    };
    // A hard pan raises the remaining side by the square root of 2, from 0.5 to about 0.707. The
    // power stays the same: 0.25 + 0.25 in the centre, 0.5 on one side.
    const float sqrt2 = std::numbers::sqrt2_v<float>;
    for (const auto& c : { Case { -1.0f, 0.5f * sqrt2, 0.0f }, Case { 0.0f, 0.5f, 0.5f }, Case { 1.0f, 0.0f, 0.5f * sqrt2 } })
    {
        auto blort = plainSample();
        // Both ends are set to the same value, because a different panEnd would make the pan move
        // during the Blort.
        blort.pan = blort.panEnd = c.pan;
        const auto p = place (blort, &sample, 0.0, 0.1);
        EXPECT_NEAR (p.left[10], c.left, 1e-6f) << c.pan;
        EXPECT_NEAR (p.right[10], c.right, 1e-6f) << c.pan;
    }
}

TEST (BlortPlacement, PanSweepsFromFirstSampleToLast)
{
    const auto sample = constantSample (0.5f, 0.1);
    auto blort = plainSample();
    blort.pan = -1.0f;
    blort.panEnd = 1.0f;
    const auto p = place (blort, &sample, 0.0, 0.1);
    EXPECT_NEAR (p.right.front(), 0.0f, 1e-7f);
    EXPECT_NEAR (p.left.back(), 0.0f, 1e-6f);
    // Of 4800 samples the true centre lies between 2399 and 2400, so the pan at this index is
    // slightly right of 0, about 0.0002. The tolerance of 1e-3 covers that.
    const auto middle = p.left.size() / 2;
    EXPECT_NEAR (p.left[middle], p.right[middle], 1e-3f);
    EXPECT_NEAR (p.left[middle], 0.5f, 1e-3f);
}

// --- Where the sound lands ------------------------------------------------------------------

TEST (BlortPlacement, SendsTakeThePlacedSoundAlsoFromBlortsWithTheirOwnTrack)
{
    const auto sample = stereoSample (0.5);
    auto blort = plainSample();
    blort.reverbSend = 0.5f;
    constexpr int length = 48000;

    BlortTrack track;
    track.index = 0;
    // The Blort starts at 0.1 s, which is sample 4800, and has a track of its own, so its dry
    // sound must stay off the bus while its send still goes there.
    const std::vector<ScheduledBlort> blorts { { &blort, &sample, 0.1, 0.6, 0, &track } };
    BlortBus bus;
    RenderInput input;
    ASSERT_TRUE (placeBlorts (blorts, 0, length, sr, input, bus));
    // The track keeps the placed sound until it is sized, and only then holds a whole track.
    EXPECT_TRUE (track.left.empty());
    EXPECT_EQ (track.placed.offset, 4800);
    // This must come after placeBlorts and before anything reads the track's channels. It moves
    // the placed sound to its offset in a track of full length and leaves the placed part empty.
    ASSERT_TRUE (sizeBlortTrack (track, length, nullptr));
    EXPECT_EQ (track.left.size(), static_cast<std::size_t> (length));
    EXPECT_TRUE (track.placed.empty());

    const auto p = place (blort, &sample, 0.1, 0.6);
    EXPECT_TRUE (bus.reverbUsed);
    EXPECT_FALSE (bus.echoUsed);
    EXPECT_TRUE (bus.echo.empty());
    // The send spans only the Blort that feeds it.
    EXPECT_EQ (bus.reverb.offset, 4800);
    EXPECT_EQ (bus.reverb.size(), static_cast<std::int64_t> (p.left.size()));
    EXPECT_EQ (bus.left.size(), static_cast<std::size_t> (length));
    EXPECT_EQ (rmsOf (bus.left, 0, length) + rmsOf (bus.right, 0, length), 0.0); // the track has it

    for (std::size_t j = 0; j < p.left.size(); j += 101)
    {
        // The track is indexed from the start of the drop, but the send buffer from its own
        // offset, so sample j of the Blort is at 4800 + j in one and at j in the other.
        const std::size_t t = 4800 + j;
        ASSERT_EQ (track.left[t], p.left[j]) << j;
        ASSERT_EQ (track.right[t], p.right[j]) << j;
        ASSERT_EQ (bus.reverb.left[j], 0.5f * p.left[j]) << j;
        ASSERT_EQ (bus.reverb.right[j], 0.5f * p.right[j]) << j;
    }
    EXPECT_EQ (track.left[4799], 0.0f);
}

TEST (BlortPlacement, BlortAtTheStartOfThePreRollWritesFromSampleZero)
{
    const auto sample = constantSample (0.5f, 3.0);
    auto blort = plainSample();
    blort.echoSend = 1.0f;
    // Times are relative to the drop, and the pre-roll passed below is 96000 samples. A start of
    // -2 s therefore lands on sample -96000 + 96000 = 0, the earliest that exists.
    const std::vector<ScheduledBlort> blorts { { &blort, &sample, -2.0, 1.0, 0, nullptr } };
    BlortBus bus;
    RenderInput input;
    ASSERT_TRUE (placeBlorts (blorts, 96000, 200000, sr, input, bus));
    EXPECT_EQ (bus.left[0], 0.5f);
    EXPECT_EQ (bus.echo.offset, 0);
    EXPECT_EQ (bus.echo.left[0], 0.5f);
    EXPECT_TRUE (bus.reverb.empty());
}

TEST (BlortPlacement, SamplesOutsideTheTrackAreDropped)
{
    const auto sample = constantSample (0.5f, 2.0);
    auto blort = plainSample();
    // In samples the first Blort covers -48000 to 48000 and the second 24000 to 120000, on a track
    // of 48000. One sticks out at the front, the other at the back.
    const std::vector<ScheduledBlort> blorts { { &blort, &sample, -1.0, 1.0, 0, nullptr },
                                               { &blort, &sample, 0.5, 2.5, 0, nullptr } };
    BlortBus bus;
    RenderInput input;
    constexpr int length = 48000;
    ASSERT_TRUE (placeBlorts (blorts, 0, length, sr, input, bus));
    ASSERT_EQ (bus.left.size(), static_cast<std::size_t> (length));
    EXPECT_EQ (bus.left[0], 0.5f);          // the second half of the first Blort
    // Overlapping Blorts add up, 0.5 + 0.5, and the bus isn't limited to the level of one.
    EXPECT_EQ (bus.left[length - 1], 1.0f); // both overlap at the end
}

TEST (BlortPlacement, CancelStopsBeforeTheNextBlort)
{
    const auto sample = constantSample (0.5f, 1.0);
    auto blort = plainSample();
    const std::vector<ScheduledBlort> blorts { { &blort, &sample, 0.0, 1.0, 0, nullptr } };
    // The flag is set before the call, so the first check already stops the work. placeBlorts then
    // returns false, and the bus holds no sound. The input keeps only a pointer, so the flag must
    // outlive the call.
    const std::atomic<bool> cancel { true };
    BlortBus bus;
    RenderInput input;
    input.cancel = &cancel;
    EXPECT_FALSE (placeBlorts (blorts, 0, 48000, sr, input, bus));
    EXPECT_EQ (rmsOf (bus.left, 0, bus.left.size()), 0.0);
}

TEST (BlortPlacement, SampleWithUnequalChannelsIsCutToTheShorter)
{
    auto sample = stereoSample (1.0);
    // The right channel now has 0.5 s against 1 s on the left. Reading both to the left's length
    // would run past the end of the right.
    sample.right.resize (24000);
    for (auto mode : { StretchMode::cut, StretchMode::keep_pitch, StretchMode::tape })
    {
        auto blort = plainSample();
        blort.stretch = mode;
        blort.naturalSeconds = 1.0;
        const auto p = place (blort, &sample, 0.0, 2.0);
        EXPECT_EQ (p.left.size(), p.right.size()) << (int) mode;
        // A cut plays the 24000 samples that both channels have and doesn't fill the 2 s block.
        // The stretching modes still fill all 96000 samples from the shortened sound.
        EXPECT_EQ (p.left.size(), mode == StretchMode::cut ? 24000u : 96000u) << (int) mode;
    }
}

TEST (BlortPlacement, BadSampleValuesBecomeSilence)
{
    auto sample = constantSample (0.5f, 0.1);
    sample.left[10] = std::numeric_limits<float>::quiet_NaN();
    // This value is finite but far outside the range of audio. Like NaN it becomes 0 instead of
    // being clamped, so it can't leave a full-scale click.
    sample.right[20] = 40.0f;
    auto blort = plainSample();
    const auto p = place (blort, &sample, 0.0, 0.1);
    EXPECT_EQ (p.left[10], 0.0f);
    EXPECT_EQ (p.right[20], 0.0f);
    // Only the bad values are replaced. The rest of the channel plays on unchanged.
    EXPECT_EQ (p.left[30], 0.5f);
}

} // namespace
} // namespace pk::drop
