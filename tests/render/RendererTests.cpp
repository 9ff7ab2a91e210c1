// The whole offline render from its input to the rendered drop: rates, cancels, missing
// samples, the schedule of Blorts, pre-roll, lengths, the master ceiling, progress and
// determinism.

#include "FullDrop.h"
#include "RenderTestSupport.h"
#include "SyntheticVocal.h"

#include "document/PresetTable.h"
#include "document/TreatmentOps.h"
#include "render/OfflineRenderer.h"
#include "render/RenderPlan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <ostream>
#include <thread>

namespace pk::drop
{
namespace
{

using namespace pk::drop::testing;

// Equals the default rate of inputFor, so tests that name no rate can count samples with it: 50 ms
// is 2400 samples.
constexpr double sr = 48000.0;
constexpr float ceiling = 0.9661f;

// Plans without rendering, which lets a test read the schedule, the pre-roll and the lengths
// directly. It sanitises the caller's Treatment in place, the same object the input usually points
// to; macros already copied into the input are not touched by that.
RenderPlan planFor (const RenderInput& input, Treatment& treatment)
{
    sanitiseTreatment (treatment);
    return planRender (input, treatment);
}

// --- Input limits ------------------------------------------------------------------------------

struct RateCase
{
    double rate;
    bool renders;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo (const RateCase& c, std::ostream* os) { *os << c.rate << (c.renders ? " renders" : " refused"); }

class SampleRateLimits : public ::testing::TestWithParam<RateCase>
{};

// Both limits are inclusive: 1000 and 1000000 render, while 999 and 1000001 are refused.
TEST_P (SampleRateLimits, OnlyRatesFromOneThousandToOneMillionRender)
{
    const auto [rate, renders] = GetParam();
    // The vocal needs a usable rate even when the case has none, because a NaN or infinite sample
    // count cannot be rounded to an integer. Such cases fall back to 1000 Hz and get ten samples.
    const auto vocal = sineVocal (100.0, 0.5f, 0.01, std::isfinite (rate) && rate > 0.0 && rate < 2.0e6 ? rate : 1000.0);
    const auto treatment = bareTreatment (false, 0.05);
    const auto drop = render (inputFor (vocal, treatment, rate));

    // A refused rate is told apart from a cancel: the drop is empty but the flag stays off.
    EXPECT_FALSE (drop.cancelled);
    if (renders)
    {
        // 50 samples at 1000 Hz, 50000 at 1 MHz.
        const auto expected = static_cast<std::size_t> (std::llround (0.05 * rate));
        EXPECT_EQ (drop.left.size(), expected);
        EXPECT_EQ (drop.right.size(), expected);
        EXPECT_GT (peakOf (drop), 0.1f);
    }
    else
    {
        EXPECT_TRUE (drop.left.empty());
        EXPECT_TRUE (drop.right.empty());
        EXPECT_EQ (drop.preRollSeconds, 0.0);
    }
}

// NaN compares false with both limits, so a range check that only asks "too low or too high" would
// let it through; its case guards against that.
INSTANTIATE_TEST_SUITE_P (Renderer, SampleRateLimits,
                          ::testing::Values (RateCase { 999.0, false }, RateCase { 1000001.0, false },
                                             RateCase { 1000.0, true }, RateCase { 1000000.0, true },
                                             RateCase { std::numeric_limits<double>::quiet_NaN(), false },
                                             RateCase { std::numeric_limits<double>::infinity(), false },
                                             RateCase { 0.0, false }, RateCase { -48000.0, false }));

TEST (Renderer, CancelAlreadySetGivesCancelledResultWithoutMissingSamples)
{
    auto treatment = bareTreatment();
    // With no provider this path would be reported as missing if scheduling were reached, so the
    // empty list below shows that it was not.
    treatment.sounds.push_back (sampleBlort ("gone.wav", 0.0, 1.0));
    const auto vocal = sineVocal (200.0, 0.5f, 0.5, sr);
    const std::atomic<bool> cancel { true };
    // Starts outside the range of 0 to 1, so that even a report of 0 would be noticed.
    std::atomic<float> progress { -1.0f };

    auto input = inputFor (vocal, treatment);
    input.cancel = &cancel;
    input.progress = &progress;
    const auto drop = render (input);

    EXPECT_TRUE (drop.cancelled);
    EXPECT_TRUE (drop.left.empty());
    EXPECT_TRUE (drop.missingSamples.empty());
    EXPECT_EQ (drop.preRollSeconds, 0.0);
    EXPECT_EQ (progress.load(), -1.0f); // nothing was rendered, nothing reported
}

TEST (Renderer, CancelSeenDuringTheRenderDropsEverything)
{
    // The provider raises the flag while the Blorts are scheduled; placement sees it.
    auto treatment = bareTreatment();
    // Starting a second early, this Blort would bring a pre-roll of 1 s; the zero expected at the
    // end shows that a cancel clears what was already worked out.
    treatment.sounds.push_back (makeSoundBlock (BlortKind::whoosh, -1.0, 1.0, 0.0f));
    treatment.sounds.push_back (sampleBlort ("gone.wav", 0.0, 1.0));
    const auto vocal = sineVocal (200.0, 0.5f, 0.5, sr);
    std::atomic<bool> cancel { false };

    auto input = inputFor (vocal, treatment);
    input.cancel = &cancel;
    input.sampleProvider = [&] (const std::string&) -> const StereoBuffer* {
        // Returning null would normally put the path on the missing list, which a cancelled drop
        // must leave empty.
        cancel = true;
        return nullptr;
    };
    const auto drop = render (input);

    EXPECT_TRUE (drop.cancelled);
    EXPECT_TRUE (drop.left.empty());
    EXPECT_TRUE (drop.missingSamples.empty());
    EXPECT_EQ (drop.preRollSeconds, 0.0);
}

// There are two ways to have no vocal: a null left pointer with a count, and real samples with a
// count of zero. Both must give the same drop.
TEST (Renderer, WithoutAVocalTheDropIsItsBlorts)
{
    auto treatment = bareTreatment();
    treatment.sounds.push_back (makeSoundBlock (BlortKind::impact, 0.0, 1.0, -6.0f));
    // Loud enough to be noticed in the comparison if the zero count were ignored.
    const std::vector<float> someSamples (4800, 0.7f);

    // Built without inputFor, so the rate and macros keep the defaults of RenderInput; the length
    // checks below count on that rate being 48 kHz.
    RenderInput nullLeft;
    nullLeft.treatment = &treatment;
    nullLeft.numSamples = 4800; // ignored without samples

    RenderInput zeroCount;
    zeroCount.left = someSamples.data();
    zeroCount.right = someSamples.data();
    zeroCount.numSamples = 0;
    zeroCount.treatment = &treatment;

    const auto a = render (nullLeft);
    const auto b = render (zeroCount);
    EXPECT_TRUE (identicalDrops (a, b));
    EXPECT_EQ (a.preRollSeconds, 0.0);
    EXPECT_GT (peakOf (a), 0.1f);

    // V is 0: the Blort's end (1 s) decides the length, 50 ms after it at the least.
    EXPECT_GE (a.left.size(), static_cast<std::size_t> (std::llround (1.05 * sr)));
    // Leaves up to 1.45 s for the sound to ring on after those 50 ms.
    EXPECT_LT (a.left.size(), static_cast<std::size_t> (std::llround (2.5 * sr)));
}

TEST (Renderer, NullRightChannelUsesTheLeftOnBothSides)
{
    auto vocal = sineVocal (300.0, 0.6f, 0.5, sr);
    for (auto& x : vocal.right)
        x = -x; // would show up if it were read

    const auto treatment = bareTreatment (false, 0.6);
    auto input = inputFor (vocal, treatment);
    input.right = nullptr;
    const auto drop = render (input);

    // The reference is the same voice with the left channel really copied to the right, so the
    // shortcut for null has to match it exactly.
    auto mono = vocal;
    mono.right = mono.left;
    const auto expected = render (inputFor (mono, treatment));

    EXPECT_TRUE (identicalDrops (drop, expected));
    EXPECT_TRUE (sameSamples (drop.left, drop.right));
    // Two silent or empty drops would match too; this rules them out.
    EXPECT_GT (peakOf (drop), 0.5f);
}

// Replaces only the offending samples: NaN, infinity and magnitudes of 16 or more in this test,
// with 16.0 itself already out. The positions lie well before the final fade, which starts at
// sample 7200 of 9600, so an error there cannot come from the fade.
TEST (Renderer, BadVocalSamplesBecomeSilence)
{
    auto vocal = constantVocal (0.25f, 0.2, sr);
    vocal.left[100] = std::numeric_limits<float>::quiet_NaN();
    vocal.left[200] = std::numeric_limits<float>::infinity();
    vocal.right[300] = 16.0f;
    vocal.right[400] = -20.0f;
    const auto treatment = bareTreatment (false, 0.2);
    const auto drop = render (inputFor (vocal, treatment));

    ASSERT_EQ (drop.left.size(), vocal.left.size());
    EXPECT_NEAR (drop.left[100], 0.0f, 1e-6f);
    EXPECT_NEAR (drop.left[200], 0.0f, 1e-6f);
    EXPECT_NEAR (drop.right[300], 0.0f, 1e-6f);
    EXPECT_NEAR (drop.right[400], 0.0f, 1e-6f);
    // A sample between two bad ones keeps its value, so the damage does not spread to its
    // neighbours.
    EXPECT_NEAR (drop.left[150], 0.25f, 1e-5f);
}

// --- Missing samples ---------------------------------------------------------------------------

TEST (Renderer, MissingSamplePathsAreReportedOnceInFirstSeenOrder)
{
    // A buffer without samples is reported like one that was not found, although the provider
    // returned a pointer.
    const StereoBuffer emptySample;
    auto treatment = bareTreatment();
    // The order is that of the list, not of time or name: by start time empty.wav would come
    // before a.wav, and by name a.wav would lead. The second b.wav and a.wav add nothing.
    treatment.sounds.push_back (sampleBlort ("b.wav", 0.0, 1.0));
    treatment.sounds.push_back (makeSoundBlock (BlortKind::laser_shot, 0.2, 0.6, -6.0f));
    treatment.sounds.push_back (sampleBlort ("a.wav", 0.5, 1.0));
    treatment.sounds.push_back (sampleBlort ("b.wav", 1.0, 2.0));
    treatment.sounds.push_back (sampleBlort ("empty.wav", 0.0, 1.0));
    treatment.sounds.push_back (sampleBlort ("a.wav", 0.0, 3.0));

    const auto vocal = sineVocal (200.0, 0.3f, 0.5, sr);
    auto input = inputFor (vocal, treatment);
    input.sampleProvider = [&] (const std::string& path) -> const StereoBuffer* { return path == "empty.wav" ? &emptySample : nullptr; };
    const auto drop = render (input);

    EXPECT_EQ (drop.missingSamples, (std::vector<std::string> { "b.wav", "a.wav", "empty.wav" }));

    // The drop renders without them, exactly as if they were not there.
    auto onlyLaser = bareTreatment();
    // Index 1 is the laser shot, the one Blort of the list that needs no file.
    onlyLaser.sounds.push_back (treatment.sounds[1]);
    auto expected = render (inputFor (vocal, onlyLaser));
    // The reference has no sample Blorts and so no missing paths; taking over the list lets
    // identicalDrops judge the audio, the pre-roll and the flag.
    expected.missingSamples = drop.missingSamples;
    EXPECT_TRUE (identicalDrops (drop, expected));
}

TEST (Renderer, EmptyProviderCountsEverySampleAsMissing)
{
    auto treatment = bareTreatment();
    treatment.sounds.push_back (sampleBlort ("x.wav", 0.0, 1.0));
    const auto vocal = sineVocal (200.0, 0.3f, 0.2, sr);
    // inputFor sets no provider, so there is nothing to ask and the path has to be counted as
    // missing without a call.
    const auto drop = render (inputFor (vocal, treatment));
    EXPECT_EQ (drop.missingSamples, std::vector<std::string> { "x.wav" });
    EXPECT_FALSE (drop.left.empty());
}

// --- Schedule and pre-roll ---------------------------------------------------------------------

struct ScheduleCase
{
    const char* name;
    double start;
    double end;
    bool scheduled;
    // Seconds; not read when the Blort is expected to be left out.
    double scheduledEnd;
    // Samples at 48 kHz, so 2 s are 96000.
    std::int64_t preRoll;
};

void PrintTo (const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class BlortSchedule : public ::testing::TestWithParam<ScheduleCase>
{};

// The start alone decides whether a Blort is scheduled. With a vocal of 1 s the reach runs from
// -60 s to 61 s, which is 60 s on either side of the voice.
TEST_P (BlortSchedule, ReachPreRollAndLength)
{
    const auto& c = GetParam();
    const auto vocal = sineVocal (200.0, 0.3f, 1.0, sr);
    auto treatment = bareTreatment();
    treatment.sounds.push_back (makeSoundBlock (BlortKind::whoosh, c.start, c.end, -6.0f));
    auto input = inputFor (vocal, treatment);
    const auto plan = planFor (input, treatment);

    // An assert, since the next checks read the first Blort.
    ASSERT_EQ (plan.blorts.size(), c.scheduled ? 1u : 0u) << c.name;
    EXPECT_EQ (plan.preRoll, c.preRoll) << c.name;
    if (c.scheduled)
    {
        EXPECT_DOUBLE_EQ (plan.blorts[0].end, c.scheduledEnd) << c.name;
        // The last end is never negative: the Blort that stops at -59 s leaves it at 0.
        EXPECT_DOUBLE_EQ (plan.lastEnd, std::max (0.0, c.scheduledEnd)) << c.name;
    }
    else
    {
        EXPECT_EQ (plan.lastEnd, 0.0) << c.name;
        // With no Blort left, the vocal of 1 s decides the content.
        EXPECT_EQ (plan.contentEnd, 1.0) << c.name;
    }
}

// The pre-roll is the time before zero: 60 s times 48000 gives 2880000 samples. The case that
// starts at -60.5 is left out although its end, 0.5, lies inside the drop. A synthesised Blort
// from 0 to 90 s is cut to end at its start plus 60 s.
INSTANTIATE_TEST_SUITE_P (Renderer, BlortSchedule,
                          ::testing::Values (ScheduleCase { "two seconds early", -2.0, 0.5, true, 0.5, 96000 },
                                             ScheduleCase { "at the reach", -60.0, -59.0, true, -59.0, 2880000 },
                                             ScheduleCase { "too early", -60.5, 0.5, false, 0.0, 0 },
                                             ScheduleCase { "too late", 61.5, 62.0, false, 0.0, 0 },
                                             ScheduleCase { "late but within reach", 60.5, 61.0, true, 61.0, 0 },
                                             ScheduleCase { "long synthesis cut to 60 s", 0.0, 90.0, true, 60.0, 0 }),
                          [] (const auto& testInfo) {
                              // GoogleTest accepts only letters, digits and underscores in these
                              // names. The cast matters because isalnum is undefined for negative
                              // char values.
                              std::string s = testInfo.param.name;
                              for (auto& ch : s)
                                  if (! std::isalnum (static_cast<unsigned char> (ch)))
                                      ch = '_';
                              return s;
                          });

struct SwellCase
{
    const char* name;
    ZorpTarget target;
    // Index into the Treatment's sounds, used when the target is a single Blort; -1 elsewhere.
    int sound;
    double start;
    double end;
    // When true, start and end are ignored and the region is the whole vocal.
    bool spans;
    std::int64_t preRoll;
};

void PrintTo (const SwellCase& c, std::ostream* os) { *os << c.name; }

class SwellPreRoll : public ::testing::TestWithParam<SwellCase>
{};

TEST_P (SwellPreRoll, LeavesRoomForTheRiseBeforeItsRegion)
{
    // A 400 ms swell limit: the rise needs 19200 samples before the region it swells into.
    const auto& c = GetParam();
    const auto vocal = sineVocal (200.0, 0.3f, 1.0, sr);
    auto treatment = bareTreatment();
    // The only Blort starts at 0.1 s, sample 4800, which is where the regions of the Blort cases
    // can begin at the earliest.
    treatment.sounds.push_back (makeSoundBlock (BlortKind::impact, 0.1, 0.9, -6.0f));
    // The second value is the swell limit in milliseconds.
    auto swell = zorpAt (ZorpKind::reverse_swell, c.start, c.end, { 1.0f, 400.0f, 0.8f, 0.3f });
    swell.spansVocal = c.spans;
    swell.target = c.target;
    swell.sound = c.sound;
    treatment.effects.push_back (swell);
    auto input = inputFor (vocal, treatment);
    const auto plan = planFor (input, treatment);
    EXPECT_EQ (plan.preRoll, c.preRoll) << c.name;
}

// The pre-roll is 19200 less the first sample of the region, and never below 0. A region at 0.3 s
// starts at 14400 and leaves 4800; one at 0.5 s starts at 24000 and needs none. A start of -2 s is
// clipped to 0, which asks for the full 19200. On the Blorts the region cannot begin before their
// sound, so a start of 0 counts as 0.1 s and gives 14400. A Zorp on its own Blort takes that
// Blort's start and ignores its own times.
INSTANTIATE_TEST_SUITE_P (Renderer, SwellPreRoll,
                          ::testing::Values (SwellCase { "spanning", ZorpTarget::vocal, -1, 0.0, 0.0, true, 19200 },
                                             SwellCase { "late", ZorpTarget::vocal, -1, 0.3, 0.9, false, 4800 },
                                             SwellCase { "later than its rise", ZorpTarget::vocal, -1, 0.5, 0.9, false, 0 },
                                             SwellCase { "clipped to the vocal", ZorpTarget::vocal, -1, -2.0, 0.5, false, 19200 },
                                             SwellCase { "outside the vocal", ZorpTarget::vocal, -1, 1.5, 2.0, false, 0 },
                                             SwellCase { "on the Blorts", ZorpTarget::blorts, -1, 0.0, 1.0, false, 14400 },
                                             SwellCase { "on the Blorts late", ZorpTarget::blorts, -1, 0.2, 1.0, false, 9600 },
                                             SwellCase { "on its Blort", ZorpTarget::blort, 0, 0.0, 0.0, false, 14400 },
                                             SwellCase { "on a Blort that is gone", ZorpTarget::blort, 5, 0.0, 1.0, false, 0 }),
                          [] (const auto& testInfo) {
                              // Replacing spaces is enough here, as the names hold nothing else
                              // but letters.
                              std::string s = testInfo.param.name;
                              for (auto& ch : s)
                                  if (ch == ' ')
                                      ch = '_';
                              return s;
                          });

TEST (Renderer, PreRollPutsTheVocalAfterAnEarlyBlort)
{
    const auto vocal = constantVocal (0.3f, 0.5, sr);
    auto treatment = bareTreatment (false, 3.0);
    // The start at -2 s sets the pre-roll, while the level of -60 keeps the impact too faint to
    // disturb the samples read below.
    auto early = makeSoundBlock (BlortKind::impact, -2.0, -1.5, -60.0f);
    treatment.sounds.push_back (early);
    const auto drop = render (inputFor (vocal, treatment));

    EXPECT_DOUBLE_EQ (drop.preRollSeconds, 2.0);
    ASSERT_EQ (drop.left.size(), 144000u); // the pre-roll lies inside the fixed 3 s
    // Vocal time zero falls on sample 96000. Ten samples earlier there must be silence; 1000
    // samples later the voice must stand at its own level.
    EXPECT_NEAR (drop.left[95990], 0.0f, 1e-3f);
    EXPECT_NEAR (drop.left[96000 + 1000], 0.3f, 1e-3f);
}

TEST (Renderer, UnscheduledBlortsLeaveTheDropUntouched)
{
    const auto vocal = sineVocal (220.0, 0.4f, 1.0, sr);
    const auto bare = bareTreatment();
    const auto expected = render (inputFor (vocal, bare));

    // Just outside the reach on either side, then far outside. A Blort that is left out must not
    // lengthen the drop or add a pre-roll either.
    for (double start : { -60.5, 61.01, -300.0 })
    {
        auto treatment = bareTreatment();
        treatment.sounds.push_back (makeSoundBlock (BlortKind::explosion, start, start + 2.0, 0.0f));
        EXPECT_TRUE (identicalDrops (render (inputFor (vocal, treatment)), expected)) << start;
    }
}

TEST (Renderer, SampleBlortsEndWithTheirSoundUnlessStretched)
{
    // 48000 frames last 1 s at the render rate, against a block of 5 s, so the two possible ends
    // are far apart.
    const StereoBuffer oneSecond { std::vector<float> (48000, 0.2f), std::vector<float> (48000, 0.2f) };
    struct Case
    {
        StretchMode stretch;
        double natural;
        double expectedEnd;
    };
    // A stretch needs both a stretching mode and a natural length above zero; only then does the
    // sound fill its block to 5.5 s. Otherwise it ends after its own second, at 0.5 + 1.0 = 1.5.
    // Cut ignores the natural length.
    for (const auto& c : { Case { StretchMode::cut, 0.0, 1.5 }, Case { StretchMode::cut, 2.0, 1.5 },
                           Case { StretchMode::keep_pitch, 0.0, 1.5 }, Case { StretchMode::tape, 0.0, 1.5 },
                           Case { StretchMode::keep_pitch, 2.0, 5.5 }, Case { StretchMode::tape, 0.5, 5.5 } })
    {
        auto treatment = bareTreatment();
        treatment.sounds.push_back (sampleBlort ("one.wav", 0.5, 5.5, c.stretch, c.natural));
        // An empty vocal becomes null pointers in inputFor, so the plan holds the Blort alone.
        TestVocal none;
        auto input = inputFor (none, treatment);
        input.sampleProvider = [&] (const std::string&) { return &oneSecond; };
        const auto plan = planFor (input, treatment);
        ASSERT_EQ (plan.blorts.size(), 1u);
        EXPECT_DOUBLE_EQ (plan.blorts[0].end, c.expectedEnd) << (int) c.stretch << " " << c.natural;
    }
}

TEST (Renderer, ZorpsOnBlortsThatDoNotPlayHaveNoTrack)
{
    auto treatment = bareTreatment();
    treatment.sounds.push_back (makeSoundBlock (BlortKind::whoosh, 0.0, 1.0, -6.0f));
    auto off = makeSoundBlock (BlortKind::reese, 0.2, 0.8, -6.0f);
    off.enabled = false;
    treatment.sounds.push_back (off);
    treatment.sounds.push_back (sampleBlort ("gone.wav", 0.1, 0.9));
    // One Zorp for each Blort: the first plays, the second is disabled and the third has no file.
    // Tracks are made for Blorts that play, so two of these Zorps find no target.
    for (int index : { 0, 1, 2 })
    {
        auto z = zorpAt (ZorpKind::crush, 0.0, 1.0);
        z.target = ZorpTarget::blort;
        z.sound = index;
        treatment.effects.push_back (z);
    }

    const auto vocal = sineVocal (200.0, 0.3f, 1.0, sr);
    auto input = inputFor (vocal, treatment);
    const auto plan = planFor (input, treatment);
    ASSERT_EQ (plan.blortTracks.size(), 1u);
    // The index is the Blort's place in the Treatment, not in the schedule.
    EXPECT_EQ (plan.blortTracks[0].index, 0);
    // The scheduled Blort points into the plan's own list of tracks, so adding to or reordering
    // that list after the link is made would leave the pointer wrong.
    EXPECT_EQ (plan.blorts[0].track, &plan.blortTracks[0]);
}

TEST (Renderer, ZorpOnADisabledBlortChangesNothing)
{
    auto base = bareTreatment();
    base.sounds.push_back (makeSoundBlock (BlortKind::whoosh, 0.0, 1.5, -6.0f));
    auto off = makeSoundBlock (BlortKind::reese, 0.5, 1.0, -6.0f);
    off.enabled = false;
    base.sounds.push_back (off);

    auto withZorp = base;
    // The block ends at 1.0 s, before the whoosh ends at 1.5 s, so its end alone cannot lengthen
    // the drop.
    auto verb = zorpAt (ZorpKind::reverb, 0.5, 1.0, { 1.0f, 3.0f });
    verb.target = ZorpTarget::blort;
    verb.sound = 1;
    withZorp.effects.push_back (verb);

    const auto vocal = sineVocal (200.0, 0.3f, 1.0, sr);
    EXPECT_TRUE (identicalDrops (render (inputFor (vocal, withZorp)), render (inputFor (vocal, base))));
}

// --- Lengths ---------------------------------------------------------------------------------

TEST (Renderer, FixedLengthIsExactAndEndsInALinearFade)
{
    // Longer than the fixed length, so the voice is still at full level when the fade begins.
    // Being constant, it shows the fade's shape directly.
    const auto vocal = constantVocal (0.5f, 5.0, sr);
    const auto treatment = bareTreatment (false, 4.0);
    const auto drop = render (inputFor (vocal, treatment));

    ASSERT_EQ (drop.left.size(), 192000u);
    ASSERT_EQ (drop.right.size(), 192000u);
    EXPECT_EQ (drop.left.back(), 0.0f);
    EXPECT_EQ (drop.right.back(), 0.0f);
    // The fade takes the last 50 ms. Its gain is (m - 1 - k) / (m - 1): exactly 1 at k = 0, so the
    // first faded sample is still 0.5, and exactly 0 at k = 2399, the last sample.
    constexpr int m = 2400;
    for (int k = 0; k < m; k += 37)
        EXPECT_NEAR (drop.left[static_cast<std::size_t> (192000 - m + k)], 0.5f * static_cast<float> (m - 1 - k) / (m - 1), 1e-5f) << k;
    // The sample just before the fade must be untouched.
    EXPECT_NEAR (drop.left[192000 - m - 1], 0.5f, 1e-5f);
}

// The fixed length covers the whole drop: 1 s of pre-roll leaves 3 s from the start of the voice,
// and the total stays at 192000.
TEST (Renderer, FixedLengthCountsThePreRoll)
{
    const auto vocal = sineVocal (200.0, 0.4f, 3.0, sr);
    auto treatment = bareTreatment (false, 4.0);
    treatment.sounds.push_back (makeSoundBlock (BlortKind::whoosh, -1.0, 0.5, -6.0f));
    const auto drop = render (inputFor (vocal, treatment));
    EXPECT_DOUBLE_EQ (drop.preRollSeconds, 1.0);
    EXPECT_EQ (drop.left.size(), 192000u);
    EXPECT_EQ (drop.left.back(), 0.0f);
}

TEST (Renderer, ShortFixedLengthIsPaddedWithSilence)
{
    TestVocal none;
    // 10 ms are 480 samples, fewer than the 2400 of the usual fade, and there is no content at
    // all; the drop must still have its exact length.
    const auto treatment = bareTreatment (false, 0.01);
    const auto drop = render (inputFor (none, treatment));
    ASSERT_EQ (drop.left.size(), 480u);
    EXPECT_EQ (peakOf (drop), 0.0f);
}

TEST (Renderer, AutomaticLengthEndsFiftyMillisecondsAfterTheLastSound)
{
    auto vocal = sineVocal (300.0, 0.5f, 1.0, sr);
    // Trailing zeros in the vocal are not sound, so the end has to be found from the audio, not
    // from the vocal's length.
    vocal.left.resize (96000, 0.0f); // a second of silence after the voice
    vocal.right.resize (96000, 0.0f);
    const auto treatment = bareTreatment (true);
    const auto drop = render (inputFor (vocal, treatment));

    const long last = lastAbove (drop, 1.0e-4f);
    ASSERT_GT (last, 40000);
    ASSERT_LT (last, 48000);
    // One is added to turn an index into a count, then 50 ms. If the last audible sample were
    // 47999, the drop would have 50400 samples.
    EXPECT_EQ (static_cast<long> (drop.left.size()), last + 1 + 2400);
    EXPECT_EQ (drop.left.back(), 0.0f);
}

TEST (Renderer, AutomaticLengthReachesTheLastBlockEnd)
{
    // A 1 s vocal: the final loop runs until a second of silence has passed its content end,
    // 96000 samples and the rest of that block. A Zorp that ends before then keeps the drop
    // going to its end plus 50 ms; one that ends later is cut where the loop stopped, before its
    // end; one that
    // spans the vocal does not count.
    const auto vocal = sineVocal (300.0, 0.5f, 1.0, sr);
    struct Case
    {
        double zorpEnd;
        bool spans;
        // Both bounds are inclusive, and equal bounds demand an exact length.
        std::size_t shortest;
        std::size_t longest;
    };
    // 1.5 s is 72000 samples, plus 2400 gives 74400; 1.9 s gives 93600 in the same way. An end of
    // 3 s would ask for 146400, more than the loop delivers, so the length stays below that. The
    // spanning Zorp leaves the length to the voice, which ends at 48000 at the latest.
    for (const auto& c : { Case { 1.5, false, 74400, 74400 }, Case { 1.9, false, 93600, 93600 },
                           Case { 3.0, false, 96001, 146400 - 1 }, Case { 3.0, true, 48000, 48000 + 2400 } })
    {
        auto treatment = bareTreatment();
        auto z = zorpAt (ZorpKind::polish, 0.0, c.zorpEnd);
        // Set after zorpAt, which clears it.
        z.spansVocal = c.spans;
        treatment.effects.push_back (z);
        const auto drop = render (inputFor (vocal, treatment));
        EXPECT_GE (drop.left.size(), c.shortest) << c.zorpEnd << " " << c.spans;
        EXPECT_LE (drop.left.size(), c.longest) << c.zorpEnd << " " << c.spans;
        EXPECT_EQ (drop.left.back(), 0.0f);
    }
}

TEST (Renderer, LongSynthesisedBlortPlaysSixtySeconds)
{
    // At this rate 60 s are 240000 samples instead of 2880000, and the drop comes to 240200 with
    // its last 50 ms.
    constexpr double lowRate = 4000.0;
    TestVocal none;
    auto treatment = bareTreatment();
    treatment.sounds.push_back (makeSoundBlock (BlortKind::whoosh, 0.0, 90.0, -6.0f));
    const auto drop = render (inputFor (none, treatment, lowRate));
    EXPECT_EQ (drop.left.size(), static_cast<std::size_t> (std::llround (60.05 * lowRate)));
}

struct RiserCase
{
    const char* name;
    double start;
    double end;
    // Length of the sweep in seconds; 0 fits it to the block.
    float sweep;
    double contentEnd;
};

void PrintTo (const RiserCase& c, std::ostream* os) { *os << c.name; }

class RiserContentEnd : public ::testing::TestWithParam<RiserCase>
{};

// The content ends at the later of the vocal's end and the sweep's end, and the tracks run 12000
// samples, 250 ms, beyond it. For the fitted case, 3.84 s are 184320 content samples and 196320
// track samples.
TEST_P (RiserContentEnd, SweepEndLengthensEveryTrack)
{
    const auto& c = GetParam();
    const auto vocal = sineVocal (300.0, 0.5f, 1.0, sr);
    auto treatment = bareTreatment();
    treatment.effects.push_back (zorpAt (ZorpKind::riser, c.start, c.end, { 1.0f, 7.0f, c.sweep }));
    auto input = inputFor (vocal, treatment);
    const auto plan = planFor (input, treatment);

    EXPECT_NEAR (plan.contentEnd, c.contentEnd, 1e-9) << c.name;
    EXPECT_EQ (plan.contentSamples, std::llround (c.contentEnd * sr)) << c.name;
    EXPECT_EQ (plan.trackSamples, std::llround (c.contentEnd * sr) + 12000) << c.name;
}

// A fitted sweep takes 92 percent of its block, so 2 s of block end at 3.84 s. A sweep of 1 s ends
// at 3 s, and one of 8 s is cut at the end of the block. In the fourth case the sweep is over
// before the vocal, which then decides. The last is capped at 61 s, the vocal plus 60 s.
INSTANTIATE_TEST_SUITE_P (Renderer, RiserContentEnd,
                          ::testing::Values (RiserCase { "fit", 2.0, 4.0, 0.0f, 2.0 + 0.92 * 2.0 },
                                             RiserCase { "timed", 2.0, 4.0, 1.0f, 3.0 },
                                             RiserCase { "longer than block", 2.0, 4.0, 8.0f, 4.0 },
                                             RiserCase { "inside vocal", 0.0, 0.5, 0.0f, 1.0 },
                                             RiserCase { "beyond reach", 70.0, 80.0, 0.0f, 61.0 }),
                          [] (const auto& testInfo) {
                              std::string s = testInfo.param.name;
                              for (auto& ch : s)
                                  if (ch == ' ')
                                      ch = '_';
                              return s;
                          });

// --- The master output -------------------------------------------------------------------------

TEST (Renderer, EveryPresetStaysUnderTheCeilingOverALoudVocal)
{
    // An amplitude of 8 is about 18 dB over full scale, yet below the 16 that is silenced as a bad
    // sample.
    const auto loud = sineVocal (440.0, 8.0f, 1.5, sr);
    const auto voice = makeSyntheticVocal (1.5, sr, 0.5f);
    TestVocal speech { voice.left, voice.right };

    for (int preset = 0; preset < numPresets; ++preset)
    {
        const auto treatment = treatmentFromRecipe (preset);
        const auto drop = render (inputFor (loud, treatment));
        ASSERT_FALSE (drop.left.empty()) << preset;
        EXPECT_LE (peakOf (drop), ceiling) << presetRow (preset).name;

        // On a speaking voice every preset gives a clearly audible, finite drop of sensible length.
        const auto spoken = render (inputFor (speech, treatment));
        // Counts the pre-roll and the tail too, and the level below is averaged over all of it.
        const auto length = spoken.left.size();
        EXPECT_GT (length, static_cast<std::size_t> (1.2 * sr)) << presetRow (preset).name;
        EXPECT_LT (length, static_cast<std::size_t> (12.0 * sr)) << presetRow (preset).name;
        EXPECT_LE (peakOf (spoken), ceiling) << presetRow (preset).name;
        EXPECT_GT (rmsOf (spoken.left, 0, length), 0.02) << presetRow (preset).name;
        EXPECT_EQ (spoken.left.back(), 0.0f) << presetRow (preset).name;
    }
}

TEST (Renderer, WithoutBlocksAQuietVocalPassesUnchangedAndALoudOneIsHeldUnderTheCeiling)
{
    const auto treatment = bareTreatment (false, 0.5);
    // Only samples before the fade can be compared with the input. The vocals last 0.7 s, longer
    // than the drop, so the voice runs through the whole range.
    const std::size_t fadeStart = 24000 - 2400;

    // Under the ceiling the master limiter leaves the voice alone, its lookahead compensated.
    const auto quiet = sineVocal (330.0, 0.5f, 0.7, sr);
    const auto kept = render (inputFor (quiet, treatment));
    ASSERT_EQ (kept.left.size(), 24000u);
    for (std::size_t j = 0; j < fadeStart; ++j)
    {
        // Exact equality, so a gain other than 1 or a shift by a single sample fails here.
        ASSERT_EQ (kept.left[j], quiet.left[j]) << j;
        ASSERT_EQ (kept.right[j], quiet.right[j]) << j;
    }

    // Ten dB over it: held at the ceiling, still at full level, still the same tone.
    const auto loud = sineVocal (330.0, 3.0f, 0.7, sr);
    const auto held = render (inputFor (loud, treatment));
    ASSERT_EQ (held.left.size(), 24000u);
    EXPECT_LE (peakOf (held), ceiling);
    EXPECT_GT (peakOf (held), 0.9f);
    int crossingsIn = 0, crossingsOut = 0;
    // Starts 50 ms in, past the first moments of limiting, and stops at the fade. A change of sign
    // adds one: 330 Hz over these 0.4 s gives about 264 crossings.
    for (std::size_t j = 2400; j < fadeStart; ++j)
    {
        crossingsIn += (loud.left[j - 1] < 0.0f) != (loud.left[j] < 0.0f);
        crossingsOut += (held.left[j - 1] < 0.0f) != (held.left[j] < 0.0f);
    }
    // Two crossings of slack allow for small shifts at either end of the range.
    EXPECT_NEAR (crossingsOut, crossingsIn, 2);
}

// --- Progress and determinism -------------------------------------------------------------------

TEST (Renderer, ProgressRisesToOne)
{
    const auto voice = makeSyntheticVocal (2.0, sr);
    TestVocal vocal { voice.left, voice.right };
    const auto treatment = makeFullDropTreatment();
    const auto sample = makeFullDropSample (sr);
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> finished { false };

    auto input = inputFor (vocal, treatment);
    input.progress = &progress;
    // Any path gets the sample, so no Blort drops out of the work being measured.
    input.sampleProvider = [&] (const std::string&) { return &sample; };

    std::vector<float> seen;
    // Polls from a second thread and keeps a value only when it differs from the last. It may miss
    // steps, so the checks below ask for order and range, not for a number of steps. The vector
    // belongs to this thread until the join.
    std::thread watcher ([&] {
        while (! finished.load())
        {
            const float p = progress.load();
            if (seen.empty() || seen.back() != p)
                seen.push_back (p);
            std::this_thread::yield();
        }
    });
    const auto drop = render (input);
    // Has to come before the join, or the watcher would never leave its loop.
    finished = true;
    watcher.join();

    ASSERT_FALSE (drop.cancelled);
    // Read from the atomic itself, since the watcher may stop before it sees the last value.
    EXPECT_EQ (progress.load(), 1.0f);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE (seen[i - 1], seen[i]) << i;
    for (float p : seen)
    {
        EXPECT_GE (p, 0.0f);
        EXPECT_LE (p, 1.0f);
    }
}

TEST (Renderer, RenderingTwiceOrAtOnceGivesTheSameDrop)
{
    const auto voice = makeSyntheticVocal (2.0, sr);
    TestVocal vocal { voice.left, voice.right };
    const auto treatment = makeFullDropTreatment();
    const auto sample = makeFullDropSample (sr);
    auto input = inputFor (vocal, treatment);
    // Answers only the exact path. It reads and changes nothing, so two renders can call it at
    // once.
    input.sampleProvider = [&] (const std::string& path) { return path == fullDropSamplePath ? &sample : nullptr; };

    const auto first = render (input);
    // Without this, repeated silence would pass as the same drop.
    ASSERT_GT (peakOf (first), 0.1f);
    EXPECT_TRUE (first.missingSamples.empty());
    EXPECT_TRUE (identicalDrops (render (input), first));

    // Both threads share the input, the vocal, the Treatment and the sample, and each writes a
    // drop of its own. State kept between renders or shared by them would show as a difference
    // from the first result.
    RenderedDrop a, b;
    std::thread ta ([&] { a = render (input); });
    std::thread tb ([&] { b = render (input); });
    ta.join();
    tb.join();
    EXPECT_TRUE (identicalDrops (a, first));
    EXPECT_TRUE (identicalDrops (b, first));
}

// --- Tape stop with nothing to do ------------------------------------------------------------

TEST (Renderer, TapeStopOfAmountZeroDoesNothing)
{
    const auto voice = makeSyntheticVocal (1.5, sr);
    TestVocal vocal { voice.left, voice.right };
    auto base = bareTreatment();
    // The base already has a chain of Zorps, so a tape stop that does nothing is tested among
    // others that do.
    base.effects.push_back (makeEffectBlock (ZorpKind::polish));
    base.effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.3f }));
    const auto expected = render (inputFor (vocal, base));

    struct Case
    {
        float amount;
        bool spans;
        bool identical;
    };
    // A negative amount counts as zero, with or without the span. 0.02 must already change the
    // drop, which shows that the comparison can tell the two apart.
    for (const auto& c : { Case { 0.0f, true, true }, Case { 0.0f, false, true }, Case { -1.0f, true, true },
                           Case { 0.02f, true, false }, Case { 1.0f, false, false } })
    {
        auto treatment = base;
        auto stop = zorpAt (ZorpKind::tape_stop, 0.2, 1.2, { c.amount, 0.6f, 0.5f });
        stop.spansVocal = c.spans;
        treatment.effects.push_back (stop);
        const auto drop = render (inputFor (vocal, treatment));
        // AssertionResult converts to bool only explicitly; the cast lets one line expect a match
        // in some cases and a difference in others.
        EXPECT_EQ (static_cast<bool> (identicalDrops (drop, expected)), c.identical) << c.amount << " " << c.spans;
    }
}

} // namespace
} // namespace pk::drop
