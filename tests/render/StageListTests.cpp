// Zorp stage lists: which Zorps a track gets and in what order, the samples an entry covers,
// warm-up, how in-place effects and tails are blended and retired, the time edits' wiring,
// the stutter seed, and the reverse swells.

#include "RenderTestSupport.h"
#include "SyntheticVocal.h"

#include "document/TreatmentOps.h"
#include "offline/TimeEdits.h"
#include "render/StageList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace pk::drop
{
namespace
{

using namespace pk::drop::testing;

// The literal sample numbers in the tests follow from this rate: 0.1 s is 4800 samples, half a
// second is 24000, and the ramp of 384 samples lasts 8 ms. Changing it would invalidate those
// literals, which are written out and not computed from it.
constexpr double sr = 48000.0;

/** A stand-in effect that records every call and writes `gain` times its input plus `offset`. */
struct SpyLog
{
    // One entry for each process() call, in call order, so a test can read off which blocks
    // reached the effect and when the calls stopped.
    std::vector<int> positions;
    // The peak over both channels as it stood before the effect overwrote the buffer. It stays 0
    // only if the input was silent in the calls so far.
    float largestInput = 0.0f;
};

// Gain and offset pick the wet signal a test needs: gain 0 with an offset gives a constant
// whatever the input, and gain 1 with offset 0 passes the input through. The log is held by
// reference, so it must outlive the effect; the tests declare it before the entry or list that
// owns the effect.
class SpyEffect final : public BlockEffect
{
public:
    SpyEffect (SpyLog& logTo, float gainToUse, float offsetToUse, int hold)
        : log (logTo), gain (gainToUse), offset (offsetToUse), holdSamples (hold) {}

    void process (float* left, float* right, int numSamples, int position) noexcept override
    {
        log.positions.push_back (position);
        for (int k = 0; k < numSamples; ++k)
        {
            // The input has to be measured before the two lines below replace it, since the effect
            // works in place.
            log.largestInput = std::max (log.largestInput, std::max (std::abs (left[k]), std::abs (right[k])));
            left[k] = gain * left[k] + offset;
            right[k] = gain * right[k] + offset;
        }
    }

    // For a tail this is how many silent samples must pass, once its input is over, before the
    // entry retires. The tests set it to a multiple of the 512-sample block so that the retiring
    // block can be counted by hand.
    int silenceHoldSamples() const noexcept override { return holdSamples; }

private:
    SpyLog& log;
    float gain, offset;
    int holdSamples;
};

// Builds an entry by hand, without buildStageList, so that a test controls the edge times, mix and
// wet signal exactly. The class decides the rest: a tail goes to stage 4 as a reverb, anything
// else to stage 0 as a polish. The entry owns its effect through a unique_ptr, so it can be moved
// into a list but not copied.
ScheduledZorp spyEntry (SpyLog& log, EditClass editClass, int start, int end, float mix,
                        float gain, float offset, int hold = 0)
{
    ScheduledZorp e;
    e.kind = editClass == EditClass::tail ? ZorpKind::reverb : ZorpKind::polish;
    e.stage = editClass == EditClass::tail ? 4 : 0;
    e.editClass = static_cast<std::uint8_t> (editClass);
    e.start = start;
    e.end = end;
    e.ramp = 384;
    e.mix = mix;
    e.amount = mix;
    // The same half-second lead that buildStageList gives its entries, as EntryTimesInTrackSamples
    // checks. It may be negative for a block near the track's start.
    e.preStart = start - 24000;
    e.effect = std::make_unique<SpyEffect> (log, gain, offset, hold);
    return e;
}

// The pre-roll is in samples while the vocal's length is in seconds. Tempo and input macros keep
// their defaults; tests that depend on them set them on the returned value.
StageListSettings settingsFor (double vocalSeconds, int preRoll)
{
    StageListSettings s;
    s.vocalSeconds = vocalSeconds;
    s.preRoll = preRoll;
    s.sampleRate = sr;
    s.ramp = 384;
    return s;
}

std::vector<ZorpKind> kindsOf (const StageList& list)
{
    std::vector<ZorpKind> kinds;
    for (const auto& e : list.entries)
        kinds.push_back (e.kind);
    return kinds;
}

// A plain stereo pair that copies by value, so a test can keep the dry track and compare it with
// an edited copy.
struct Track
{
    std::vector<float> left;
    std::vector<float> right;
};

Track voiceTrack (double seconds)
{
    const auto v = makeSyntheticVocal (seconds, sr);
    return { v.left, v.right };
}

// --- Building the list -------------------------------------------------------------------------

TEST (StageList, SortedByStageInTreatmentOrderWithinAStage)
{
    // The blocks are added out of stage order on purpose. Radio comes before crush and both are
    // stage 2, so the expected list also shows that sorting keeps the Treatment's order among
    // equals.
    Treatment t = bareTreatment();
    t.effects.push_back (makeEffectBlock (ZorpKind::radio));   // stage 2
    t.effects.push_back (makeEffectBlock (ZorpKind::reverb));  // stage 4
    t.effects.push_back (makeEffectBlock (ZorpKind::polish));  // stage 0
    t.effects.push_back (makeEffectBlock (ZorpKind::stutter)); // stage 3
    t.effects.push_back (makeEffectBlock (ZorpKind::crush));   // stage 2
    t.effects.push_back (makeEffectBlock (ZorpKind::pitch));   // stage 1
    // Neither of the last two may show up in the vocal list: the laser is disabled, and the jet is
    // aimed at the Blorts. The jet must then be the only entry of the Blorts list.
    auto off = makeEffectBlock (ZorpKind::laser);
    off.enabled = false;
    t.effects.push_back (off);
    auto onBlorts = makeEffectBlock (ZorpKind::jet);
    onBlorts.target = ZorpTarget::blorts;
    t.effects.push_back (onBlorts);

    // The index is -1 because this target is not one particular Blort; only ZorpTarget::blort
    // lists name a sound.
    const auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 1.0, settingsFor (1.0, 0));
    EXPECT_EQ (kindsOf (list), (std::vector<ZorpKind> { ZorpKind::polish, ZorpKind::pitch, ZorpKind::radio, ZorpKind::crush, ZorpKind::stutter, ZorpKind::reverb }));

    const auto blorts = buildStageList (t, ZorpTarget::blorts, -1, 0.0, 1.0, settingsFor (1.0, 0));
    EXPECT_EQ (kindsOf (blorts), std::vector<ZorpKind> { ZorpKind::jet });
}

TEST (StageList, BlortListsTakeOnlyTheirOwnBlortsZorps)
{
    Treatment t = bareTreatment();
    t.sounds.push_back (makeSoundBlock (BlortKind::whoosh, 0.0, 1.0, 0.0f));
    t.sounds.push_back (makeSoundBlock (BlortKind::impact, 0.0, 1.0, 0.0f));
    // The second value is the position in t.sounds. Sound 1 gets crush and then polish, with a
    // Zorp for sound 0 between them, so its list has to be both filtered by sound and sorted by
    // stage to come out as polish, crush.
    for (auto [kind, sound] : { std::pair { ZorpKind::crush, 1 }, std::pair { ZorpKind::radio, 0 }, std::pair { ZorpKind::polish, 1 } })
    {
        auto z = makeEffectBlock (kind);
        z.target = ZorpTarget::blort;
        z.sound = sound;
        t.effects.push_back (z);
    }
    sanitiseTreatment (t);

    EXPECT_EQ (kindsOf (buildStageList (t, ZorpTarget::blort, 1, 0.0, 1.0, settingsFor (1.0, 0))),
               (std::vector<ZorpKind> { ZorpKind::polish, ZorpKind::crush }));
    EXPECT_EQ (kindsOf (buildStageList (t, ZorpTarget::blort, 0, 0.0, 1.0, settingsFor (1.0, 0))),
               std::vector<ZorpKind> { ZorpKind::radio });
}

TEST (StageList, SpanningZorpCoversTheWholeVocal)
{
    Treatment t = bareTreatment();
    auto z = makeEffectBlock (ZorpKind::crush);
    // With this flag the block's own 5 to 9 s must be ignored, although they lie wholly outside
    // the 2 s vocal. The entry runs from the pre-roll of 1000 for 2 s, that is 96000 samples.
    z.spansVocal = true;
    z.start = 5.0;
    z.end = 9.0;
    t.effects.push_back (z);

    const auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 2.0, settingsFor (2.0, 1000));
    ASSERT_EQ (list.entries.size(), 1u);
    EXPECT_EQ (list.entries[0].start, 1000);
    EXPECT_EQ (list.entries[0].end, 1000 + 96000);
    EXPECT_EQ (list.entries[0].seedBase, 0);
}

TEST (StageList, EntryTimesInTrackSamples)
{
    Treatment t = bareTreatment();
    t.effects.push_back (zorpAt (ZorpKind::crush, 1.0, 2.5, { 0.4f }));
    // The window begins half a second before the vocal, which is exactly the pre-roll of 24000
    // samples, so it starts at track sample 0. Its end is 3 s, or 144000 samples, after the
    // pre-roll.
    const auto list = buildStageList (t, ZorpTarget::vocal, -1, -0.5, 3.0, settingsFor (3.0, 24000));
    ASSERT_EQ (list.entries.size(), 1u);
    const auto& e = list.entries[0];
    EXPECT_EQ (e.start, 24000 + 48000);
    EXPECT_EQ (e.end, 24000 + 120000);
    EXPECT_EQ (e.preStart, e.start - 24000);
    EXPECT_EQ (e.ramp, 384);
    // Unlike start and end, the seed base leaves out the pre-roll: 1 s into the vocal is 48000,
    // not 72000. A random pattern seeded from it therefore does not change with the length of the
    // pre-roll.
    EXPECT_EQ (e.seedBase, 48000);
    EXPECT_EQ (e.windowStart, 0);
    EXPECT_EQ (e.windowEnd, 24000 + 144000);
    EXPECT_FLOAT_EQ (e.amount, 0.4f);
    EXPECT_NE (e.effect, nullptr);
}

TEST (StageList, RiserAndBeefBlendFullyWhateverTheirAmount)
{
    struct Case
    {
        ZorpKind kind;
        float expectedMix;
    };
    // Crush, reverb and stutter use their amount as the mix. Riser and beef are mixed in at 1
    // whatever the amount, yet the entry must still carry the 0.3, which is why both fields are
    // checked.
    for (const auto& c : { Case { ZorpKind::riser, 1.0f }, Case { ZorpKind::beef, 1.0f }, Case { ZorpKind::crush, 0.3f },
                           Case { ZorpKind::reverb, 0.3f }, Case { ZorpKind::stutter, 0.3f } })
    {
        Treatment t = bareTreatment();
        t.effects.push_back (makeEffectBlock (c.kind, { 0.3f }));
        const auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 1.0, settingsFor (1.0, 0));
        ASSERT_EQ (list.entries.size(), 1u);
        EXPECT_FLOAT_EQ (list.entries[0].mix, c.expectedMix) << zorpKindId (c.kind);
        EXPECT_FLOAT_EQ (list.entries[0].amount, 0.3f) << zorpKindId (c.kind);
    }
}

TEST (StageList, AmountsFollowTheMacros)
{
    Treatment t = bareTreatment();
    t.macros[macroSpace] = 0.3f;
    t.effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.5f }));
    auto settings = settingsFor (1.0, 0);
    settings.inputMacros[macroSpace] = 0.5f;
    const auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 1.0, settings);
    ASSERT_EQ (list.entries.size(), 1u);
    EXPECT_FLOAT_EQ (list.entries[0].amount, macroAdjustedAmount (t.effects[0], settings.inputMacros, t.macros));
    // The line above only shows that the list uses macroAdjustedAmount with these arguments in
    // this order. The literal pins the value itself, so a change inside that function is noticed
    // too.
    EXPECT_NEAR (list.entries[0].amount, 0.7f, 1e-6f);
}

// --- Warm-up and in-place blending -------------------------------------------------------------

TEST (StageList, WarmUpRunsSixteenSilentBlocksBeforeThePreStart)
{
    SpyLog log;
    auto e = spyEntry (log, EditClass::inPlace, 48000, 96000, 1.0f, 1.0f, 0.0f);
    WorkBlock work;
    work.left.fill (3.0f); // stale contents must not reach the effect
    warmUpEffect (e, work);

    ASSERT_EQ (log.positions.size(), 16u);
    // The pre-start is 48000 - 24000 = 24000. Sixteen blocks of 512 are 8192 samples, so warm-up
    // begins at 15808, and the last block, at 23488, ends exactly where the pre-start begins. The
    // positions stay continuous for an effect that keeps time by them.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (log.positions[static_cast<std::size_t> (k)], 15808 + 512 * k);
    EXPECT_EQ (log.positions.back(), 23488);
    EXPECT_EQ (log.largestInput, 0.0f);
}

TEST (StageList, InPlaceEffectSettlesBeforeItIsHeardAndRampsIn)
{
    SpyLog log;
    auto e = spyEntry (log, EditClass::inPlace, 48000, 96000, 1.0f, 0.0f, 1.0f); // wet is 1 everywhere
    std::vector<float> left (120000, 0.0f), right (120000, 0.0f);
    WorkBlock work;
    // Blocks of 512 do not divide 120000, so the last one, at 119808, holds only 192 samples. The
    // fifth argument tells the entry that its input is over, here once a block starts at or after
    // the entry's end.
    for (int off = 0; off < 120000; off += 512)
    {
        const int n = std::min (512, 120000 - off);
        e.run (left.data() + off, right.data() + off, n, off, off >= e.end, work);
    }

    ASSERT_FALSE (log.positions.empty());
    // The effect is already run half a second before its block although nothing of it is heard
    // yet: the output is still 0 at 48000. Warm-up is a separate call, because run() alone logs no
    // position before this one.
    EXPECT_EQ (log.positions.front(), 23552); // the block that holds sample 24000
    EXPECT_LT (log.positions.back(), 96000);
    EXPECT_EQ (left[48000], 0.0f);
    // The fade in starts at 0 on the first sample and rises by 1/384 for each sample, so it is
    // 383/384 at 48383 and full at 48384. The fade out mirrors it and leaves 1/384 on the last
    // sample, 95999. The end itself is exclusive and stays dry.
    EXPECT_NEAR (left[48001], 1.0f / 384.0f, 1e-7f);
    EXPECT_LT (left[48383], 1.0f);
    EXPECT_EQ (left[48384], 1.0f);
    EXPECT_EQ (left[70000], 1.0f);
    EXPECT_NEAR (left[95999], 1.0f / 384.0f, 1e-7f);
    EXPECT_EQ (left[96000], 0.0f);
    EXPECT_EQ (left, right);
}

TEST (StageList, InPlaceMixAndSanitisedWetBlend)
{
    struct Case
    {
        float mix;
        float wet;
        float expected; // for a dry value of 0.5 at full edge gain
    };
    // The blend is dry * (1 - mix) + wet * mix, so 0.5 dry with a wet of 1 at mix 0.5 gives 0.75.
    // A wet NaN counts as 0. So does the wet value of 20, which is dropped and not clamped: only a
    // wet of 0 gives 0.5 * 0.5 = 0.25.
    for (const auto& c : { Case { 0.5f, 1.0f, 0.75f }, Case { 1.0f, 0.25f, 0.25f }, Case { 0.0f, 1.0f, 0.5f },
                           Case { 1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f }, Case { 0.5f, 20.0f, 0.25f } })
    {
        SpyLog log;
        auto e = spyEntry (log, EditClass::inPlace, 0, 10000, c.mix, 0.0f, c.wet);
        std::vector<float> left (512, 0.5f), right (512, 0.5f);
        WorkBlock work;
        // The block at 1024 lies further than the 384-sample ramp from both ends of 0 .. 10000, so
        // the edge gain is 1 and only the mix and the wet value matter.
        e.run (left.data(), right.data(), 512, 1024, false, work);
        EXPECT_FLOAT_EQ (left[100], c.expected) << c.mix << " " << c.wet;
    }
}

// --- Tails -----------------------------------------------------------------------------------

TEST (StageList, TailAddsItsWetSignalAndRetiresAfterItsHold)
{
    SpyLog log;
    // The block of 100 samples is shorter than the 384-sample ramp, so the expected value below
    // asks edgeGain() for the gain at sample 150 and does not assume 1.
    auto e = spyEntry (log, EditClass::tail, 100, 200, 0.5f, 1.0f, 0.0f, 1024); // wet = gated input
    std::vector<float> left (4096, 0.2f), right (4096, 0.2f);
    WorkBlock work;
    for (int off = 0; off < 4096; off += 512)
        e.run (left.data() + off, right.data() + off, 512, off, off >= e.end, work);

    // Started in the first block although its whole block lies inside it; the wet signal is the
    // input under the block's edge gain, added by the mix.
    EXPECT_EQ (log.positions.front(), 0);
    EXPECT_TRUE (e.started);
    // A tail adds to the dry signal and never lowers it, unlike an in-place effect. Outside 100 ..
    // 200 the gated input is 0, so samples 50 and 300 keep their 0.2.
    EXPECT_FLOAT_EQ (left[50], 0.2f);
    EXPECT_FLOAT_EQ (left[150], 0.2f + 0.5f * 0.2f * e.edgeGain (150));
    EXPECT_FLOAT_EQ (left[300], 0.2f);

    // Input over from the block at 512: two silent blocks reach the hold of 1024.
    EXPECT_TRUE (e.retired);
    // No call follows the one at 1024: a retired entry leaves its effect alone, although the loop
    // goes on calling run() up to 4096.
    EXPECT_EQ (log.positions, (std::vector<int> { 0, 512, 1024 }));
}

TEST (StageList, TailWhoseInputIsOverBeforeItStartsNeverRuns)
{
    SpyLog log;
    auto e = spyEntry (log, EditClass::tail, -5000, -1000, 1.0f, 1.0f, 0.5f, 0);
    std::vector<float> left (512, 0.2f), right (512, 0.2f);
    WorkBlock work;
    // The input is reported as over on the very first call. The spy's offset of 0.5 would show in
    // the output if the effect ran even once, so an unchanged 0.2 together with an empty log rules
    // that out.
    e.run (left.data(), right.data(), 512, 0, true, work);
    EXPECT_TRUE (e.retired);
    EXPECT_FALSE (e.started);
    EXPECT_TRUE (log.positions.empty());
    EXPECT_EQ (left[0], 0.2f);
}

TEST (StageList, LaterTailsHearTheirInputEndOnlyWhenEarlierTailsHaveDied)
{
    // Two tails whose blocks never end: past the track's end the first counts its input as
    // over at once; the second only once the first is retired.
    StageList list;
    SpyLog first, second;
    list.entries.push_back (spyEntry (first, EditClass::tail, 0, 1 << 29, 1.0f, 1.0f, 0.0f, 2048));
    list.entries.push_back (spyEntry (second, EditClass::tail, 0, 1 << 29, 1.0f, 1.0f, 0.0f, 512));
    constexpr int trackLength = 1024;

    std::vector<float> left (512), right (512);
    WorkBlock work;
    std::vector<bool> firstRetired, secondRetired, done;
    for (int pos = 0; pos < 8 * 512; pos += 512)
    {
        // The buffers are refilled for each block because the final stage adds its output in
        // place. Otherwise the previous block's result would be fed back in as input.
        std::fill (left.begin(), left.end(), pos < trackLength ? 0.1f : 0.0f);
        std::fill (right.begin(), right.end(), pos < trackLength ? 0.1f : 0.0f);
        // The return value tells the caller that nothing more will sound, so it may stop rendering
        // past the track's end. It has to stay false while any tail is still counting down, and
        // here it turns true in the block that retires both.
        done.push_back (runFinalStageBlock (list, left.data(), right.data(), pos, trackLength, work));
        firstRetired.push_back (list.entries[0].retired);
        secondRetired.push_back (list.entries[1].retired);
    }

    // The first needs 2048 silent samples: retired after the blocks at 1024 .. 2560.
    EXPECT_EQ (firstRetired, (std::vector<bool> { false, false, false, false, false, true, true, true }));
    // The second's input is over from that same block on (not from 1024): one silent block
    // retires it.
    EXPECT_EQ (secondRetired, (std::vector<bool> { false, false, false, false, false, true, true, true }));
    EXPECT_EQ (done, (std::vector<bool> { false, false, false, false, false, true, true, true }));
}

TEST (StageList, QuietTailCountsAsDoneBeforeItRetires)
{
    // A tail that hums below the quiet level forever: done once its quiet run reaches its
    // hold, although it never falls silent enough to retire.
    StageList list;
    SpyLog log;
    // Gain 0 with a small offset gives a steady 0.0001 whatever the input. The track ends at 512,
    // so the quiet run grows in the blocks at 512 and 1024 and reaches the hold of 1024 in the
    // third call. The block at 0 does not count, or the second call would already report done.
    list.entries.push_back (spyEntry (log, EditClass::tail, 0, 512, 1.0f, 0.0f, 1.0e-4f, 1024));
    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    WorkBlock work;
    std::vector<bool> done;
    for (int pos = 0; pos < 4 * 512; pos += 512)
        done.push_back (runFinalStageBlock (list, left.data(), right.data(), pos, 512, work));
    EXPECT_EQ (done, (std::vector<bool> { false, false, true, true }));
    EXPECT_FALSE (list.entries[0].retired);
}

TEST (StageList, FinalStageAddsTheSwells)
{
    StageList list;
    // The entry has no effect object, only a rendered swell, so the final stage must mix it in
    // without calling an effect.
    ScheduledZorp e;
    e.kind = ZorpKind::reverse_swell;
    e.stage = 4;
    e.editClass = static_cast<std::uint8_t> (EditClass::timeEdit);
    e.swell.left.assign (50, 1.0f);
    e.swell.right.assign (50, -1.0f);
    e.swell.offset = 700;
    list.entries.push_back (std::move (e));

    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    WorkBlock work;
    // True is returned although position 512 is well inside the track of 2048, because the list
    // holds no tail that could still ring.
    EXPECT_TRUE (runFinalStageBlock (list, left.data(), right.data(), 512, 2048, work));
    // Swell samples 0 .. 49 belong to track samples 700 .. 749, block samples 188 .. 237.
    EXPECT_EQ (left[187], 0.0f);
    EXPECT_EQ (left[188], 1.0f);
    EXPECT_EQ (right[237], -1.0f);
    EXPECT_EQ (left[238], 0.0f);
}

// --- applyStageList --------------------------------------------------------------------------

TEST (StageList, StageOfOnlyEditsRunsNoBlockLoop)
{
    Treatment t = bareTreatment();
    t.effects.push_back (makeEffectBlock (ZorpKind::reverse));
    auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 0.5, settingsFor (0.5, 0));
    auto track = voiceTrack (0.6);
    // The starting value of -1 is one the block loop would overwrite. If it is still there
    // afterwards, the loop never reported a block, although the call itself succeeded.
    std::atomic<float> progress { -1.0f };
    const RenderControl control { nullptr, &progress };
    ASSERT_TRUE (applyStageList (list, track.left, track.right, control, true));
    EXPECT_EQ (progress.load(), -1.0f);

    t.effects.push_back (makeEffectBlock (ZorpKind::crush)); // stage 2 has a block effect
    auto withEffect = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 0.5, settingsFor (0.5, 0));
    ASSERT_TRUE (applyStageList (withEffect, track.left, track.right, control, true));
    // The track of 0.6 s has 28800 samples, and its last block starts at 56 * 512 = 28672.
    // Progress is taken from the block's start: (28672 / 28800 + 2) * 0.5 / 4 is about 0.3744,
    // where the 2 is the crush's stage.
    const float last = static_cast<float> ((static_cast<double> (28672) / 28800 + 2) * 0.5 / 4);
    EXPECT_FLOAT_EQ (progress.load(), last);
}

TEST (StageList, CancelStopsBeforeAnyChange)
{
    // The three kinds take different paths: a block effect, an edit that rewrites the track, and a
    // swell that is stored on its entry. The flag is set before the call, so each path has to look
    // at it before doing any work.
    for (auto kind : { ZorpKind::crush, ZorpKind::stutter, ZorpKind::reverse_swell })
    {
        Treatment t = bareTreatment();
        t.effects.push_back (makeEffectBlock (kind));
        auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 0.5, settingsFor (0.5, 0));
        auto track = voiceTrack (0.6);
        const auto original = track;
        const std::atomic<bool> cancel { true };
        EXPECT_FALSE (applyStageList (list, track.left, track.right, RenderControl { &cancel, nullptr }, false)) << zorpKindId (kind);
        EXPECT_EQ (track.left, original.left) << zorpKindId (kind);
        EXPECT_TRUE (list.entries[0].swell.empty());
    }
}

/** Each time edit gets the arguments its block and parameters give. */
TEST (StageList, TimeEditsGetTheirBlockAndParameters)
{
    constexpr int P = 4800;
    constexpr float tempo = 97.0f;
    const double start = 0.25, end = 1.25;
    // The block's edges in track samples: 0.25 s is 12000 and 1.25 s is 60000, each moved by the
    // pre-roll of 4800. That makes the block 48000 samples long.
    const int s = P + 12000, e = P + 60000;

    struct Case
    {
        // The Zorp goes through the stage list, while `direct` calls the edit with the arguments
        // worked out by hand. Equal output means that the list passes the right values in the
        // right places.
        EffectBlock zorp;
        std::function<void (std::vector<float>&, std::vector<float>&)> direct;
    };
    // Tape stop brakes only over the end of its block: 0.5 s is 24000 samples back from e, while 4
    // s would begin before the block and is cut to s. Its strength is scaled by the amount, so 0.3
    // at an amount of 0.8 becomes 1 - 0.7 * 0.8 = 0.44. Stutter rounds its last two parameters,
    // 2.4 to 2 and 17.6 to 18, and seeds with 12000, the block's start without the pre-roll.
    const std::vector<Case> cases {
        { zorpAt (ZorpKind::tape_stop, start, end, { 0.8f, 0.3f, 0.5f }),
          [&] (auto& l, auto& r) { tapeStopEdit (l, r, e - 24000, e, 1.0f - (1.0f - 0.3f) * 0.8f, sr); } },
        { zorpAt (ZorpKind::tape_stop, start, end, { 1.0f, 0.3f, 4.0f }), // brake longer than the block
          [&] (auto& l, auto& r) { tapeStopEdit (l, r, s, e, 1.0f - (1.0f - 0.3f) * 1.0f, sr); } },
        { zorpAt (ZorpKind::stutter, start, end, { 0.9f, 0.25f, 0.4f, 2.4f, 17.6f }),
          [&] (auto& l, auto& r) { stutterEdit (l, r, s, e, 0.9f, tempo, 0.25f, stutterSeed (18.0f, 12000), sr, 0.4f, 2); } },
        { zorpAt (ZorpKind::reverse, start, end, { 0.7f }),
          [&] (auto& l, auto& r) { reverseEdit (l, r, s, e, 0.7f, sr); } },
        { zorpAt (ZorpKind::rewind, start, end, { 0.6f, 5.0f, 0.3f }),
          [&] (auto& l, auto& r) { rewindEdit (l, r, s, e, 0.6f, 5.0f, 0.3f, sr); } },
        { zorpAt (ZorpKind::scratch, start, end, { 0.5f, 3.0f, 0.2f, 0.9f }),
          [&] (auto& l, auto& r) { scratchEdit (l, r, s, e, 0.5f, tempo, 3.0f, 0.2f, 0.9f, sr); } },
    };

    const auto track = voiceTrack (1.6);
    for (const auto& c : cases)
    {
        Treatment t = bareTreatment();
        t.effects.push_back (c.zorp);
        auto settings = settingsFor (1.5, P);
        settings.tempo = tempo;
        auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 1.5, settings);

        auto viaList = track;
        ASSERT_TRUE (applyStageList (list, viaList.left, viaList.right, RenderControl {}, false));
        auto direct = track;
        c.direct (direct.left, direct.right);

        // Without this check, a list that skipped the edit could agree with a direct call that
        // also did nothing.
        EXPECT_NE (viaList.left, track.left) << zorpKindId (c.zorp.kind);
        EXPECT_TRUE (sameSamples (viaList.left, direct.left)) << zorpKindId (c.zorp.kind);
        EXPECT_TRUE (sameSamples (viaList.right, direct.right)) << zorpKindId (c.zorp.kind);
    }
}

TEST (StageList, TapeStopRunsOnlyForAPositiveAmount)
{
    struct Case
    {
        float amount;
        bool changes;
    };
    const auto track = voiceTrack (1.0);
    // The NaN case matters because every ordered comparison with NaN is false: a test for amount
    // <= 0 would let it through, while one that requires amount > 0 stops it. Even one millionth
    // counts as positive and must run the edit.
    for (const auto& c : { Case { 0.0f, false }, Case { -0.5f, false }, Case { std::numeric_limits<float>::quiet_NaN(), false },
                           Case { 1.0e-6f, true }, Case { 0.5f, true } })
    {
        Treatment t = bareTreatment();
        t.effects.push_back (zorpAt (ZorpKind::tape_stop, 0.1, 0.6, { 1.0f, 0.5f, 0.3f }));
        auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 1.0, settingsFor (1.0, 0));
        // The amount is set on the finished entry, so the odd values reach applyStageList exactly
        // as written, with no step of list building in between.
        list.entries[0].amount = c.amount;
        auto edited = track;
        ASSERT_TRUE (applyStageList (list, edited.left, edited.right, RenderControl {}, false));
        EXPECT_EQ (edited.left != track.left, c.changes) << c.amount;
        if (c.changes)
        {
            // Even the gentlest stop ends its block in silence.
            EXPECT_EQ (edited.left[28799], 0.0f);
        }
    }
}

struct SeedCase
{
    float seed;
    std::int64_t seedBase;
    std::uint32_t expected;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter.
// Without it, a failing case would show up as raw bytes.
void PrintTo (const SeedCase& c, std::ostream* os) { *os << c.seed << " at " << c.seedBase; }

class StutterSeed : public ::testing::TestWithParam<SeedCase>
{};

TEST_P (StutterSeed, MixesTheSeedParameterWithTheBlockStart)
{
    const auto& c = GetParam();
    // The seed parameter is rounded and limited to 0 .. 9999, multiplied by 0x9E3779B1 with 32-bit
    // wraparound, and XORed with the block start and the constant. So 2.5 acts as 3, 20000 as
    // 9999, and -3, 0.4 and NaN as 0. A negative start wraps to its 32-bit pattern.
    EXPECT_EQ (stutterSeed (c.seed, c.seedBase), c.expected);
}

INSTANTIATE_TEST_SUITE_P (StageList, StutterSeed,
                          ::testing::Values (SeedCase { 0.0f, 0, 0x51A9C0DEu },
                                             SeedCase { 1.0f, 0, 0x9E3779B1u ^ 0x51A9C0DEu },
                                             SeedCase { 0.4f, 0, 0x51A9C0DEu },
                                             SeedCase { 2.5f, 0, (3u * 0x9E3779B1u) ^ 0x51A9C0DEu },
                                             SeedCase { 20000.0f, 0, (9999u * 0x9E3779B1u) ^ 0x51A9C0DEu },
                                             SeedCase { -3.0f, 0, 0x51A9C0DEu },
                                             SeedCase { std::numeric_limits<float>::quiet_NaN(), 0, 0x51A9C0DEu },
                                             SeedCase { 0.0f, 48000, 48000u ^ 0x51A9C0DEu },
                                             SeedCase { 0.0f, -48000, static_cast<std::uint32_t> (-48000) ^ 0x51A9C0DEu }));

TEST (StageList, StutterAtTheVocalStartSeedsWithTheConstant)
{
    Treatment t = bareTreatment();
    t.effects.push_back (zorpAt (ZorpKind::stutter, 0.0, 1.0, { 1.0f, 0.5f, 0.5f, 0.0f, 0.0f }));
    const auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 1.0, settingsFor (1.0, 9600));
    ASSERT_EQ (list.entries.size(), 1u);
    // The pre-roll of 9600 must not leak into the seed. The block starts with the vocal, so its
    // base is 0, and with a seed parameter of 0 only the constant is left.
    EXPECT_EQ (list.entries[0].seedBase, 0);
    EXPECT_EQ (stutterSeed (list.entries[0].param ("seed"), list.entries[0].seedBase), 0x51A9C0DEu);
}

TEST (StageList, ReverseOnABlortStaysInsideTheBlort)
{
    // The Blort plays 0.2 .. 0.7 s although its block, and so its Zorp, runs to 1.2 s.
    Treatment t = bareTreatment();
    auto z = zorpAt (ZorpKind::reverse, 0.2, 1.2, { 1.0f });
    z.target = ZorpTarget::blort;
    z.sound = 0;
    t.effects.push_back (z);
    // The window of 0.2 .. 0.7 s is samples 9600 .. 33600, while the block runs on to 57600. The
    // reversal has to be cut to the window: turned around over the whole block, it would bring
    // later samples into the part that plays.
    auto list = buildStageList (t, ZorpTarget::blort, 0, 0.2, 0.7, settingsFor (0.0, 0));

    auto track = voiceTrack (1.5);
    const auto dry = track;
    ASSERT_TRUE (applyStageList (list, track.left, track.right, RenderControl {}, false));
    auto expected = dry;
    reverseEdit (expected.left, expected.right, 9600, 33600, 1.0f, sr);

    EXPECT_TRUE (sameSamples (track.left, expected.left));
    EXPECT_EQ (std::vector<float> (track.left.begin() + 33600, track.left.end()),
               std::vector<float> (dry.left.begin() + 33600, dry.left.end()));
}

TEST (StageList, SwellOnlyWhereItsBlockMeetsItsWindow)
{
    struct Case
    {
        double start;
        double end;
        bool swells;
    };
    // The window is 0 .. 1 s. The second block starts after it; the third ends exactly where it
    // begins, and since ends are exclusive, touching is not meeting. Neither may store a swell.
    for (const auto& c : { Case { 0.2, 0.8, true }, Case { 1.1, 1.4, false }, Case { -0.5, 0.0, false } })
    {
        Treatment t = bareTreatment();
        t.effects.push_back (zorpAt (ZorpKind::reverse_swell, c.start, c.end, { 0.8f, 400.0f, 0.9f, 0.3f }));
        auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 1.0, settingsFor (1.0, 19200));
        auto track = voiceTrack (1.4);
        // The synthetic vocal has no pre-roll of its own, so 19200 silent samples are put in front
        // to bring the track in line with the list's times.
        track.left.insert (track.left.begin(), 19200, 0.0f);
        track.right.insert (track.right.begin(), 19200, 0.0f);
        const auto dry = track;
        ASSERT_TRUE (applyStageList (list, track.left, track.right, RenderControl {}, false));

        const auto& swell = list.entries[0].swell;
        EXPECT_EQ (! swell.empty(), c.swells) << c.start;
        EXPECT_EQ (track.left, dry.left) << c.start; // the swell is mixed in later, by the final stage
        if (c.swells)
        {
            // A swell finishes at the end of its block, here 0.8 s or 38400 samples after the
            // pre-roll. Its offset is a track position and must not fall before the track's start.
            EXPECT_EQ (swell.offset + swell.size(), 19200 + 38400);
            EXPECT_GE (swell.offset, 0);
        }
    }
}

TEST (StageList, SwellFromBadTrackSamplesStaysClean)
{
    Treatment t = bareTreatment();
    t.effects.push_back (zorpAt (ZorpKind::reverse_swell, 0.1, 0.5, { 1.0f, 400.0f, 1.0f, 0.3f }));
    auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 0.6, settingsFor (0.6, 19200));
    auto track = voiceTrack (1.0);
    // Both bad samples, at 29200 and 31200, lie inside the block, which covers 24000 .. 43200 of
    // the track. The swell is made from the track, so they could otherwise spread into it.
    track.left[19200 + 10000] = std::numeric_limits<float>::quiet_NaN();
    track.right[19200 + 12000] = std::numeric_limits<float>::infinity();
    ASSERT_TRUE (applyStageList (list, track.left, track.right, RenderControl {}, false));

    const auto& swell = list.entries[0].swell;
    ASSERT_FALSE (swell.empty());
    for (int i = 0; i < swell.size(); ++i)
    {
        // NaN fails this check as well, because a comparison with it is false, so one limit covers
        // NaN, infinity and oversized values.
        ASSERT_LT (std::abs (swell.left[static_cast<std::size_t> (i)]), 16.0f) << i;
        ASSERT_LT (std::abs (swell.right[static_cast<std::size_t> (i)]), 16.0f) << i;
    }
}

TEST (StageList, EditsOfUnsanitisedZorpsKeepToTheTrack)
{
    // The renderer only builds lists from sanitised Treatments; a list built from raw values
    // must still not read or write outside the track or leave bad samples.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The spans are a NaN start, times far too large for an int once turned into samples, an
    // endless block, and one whose end comes before its start.
    const double times[][2] = { { std::nan (""), 0.5 }, { -1e300, 1e300 }, { 0.2, std::numeric_limits<double>::infinity() }, { 3000.0, -3000.0 } };
    for (auto kind : { ZorpKind::stutter, ZorpKind::tape_stop, ZorpKind::reverse, ZorpKind::rewind, ZorpKind::scratch, ZorpKind::reverse_swell })
    {
        for (const auto& span : times)
        {
            for (float value : { nan, inf, 1e30f })
            {
                Treatment t = bareTreatment();
                auto z = zorpAt (kind, span[0], span[1]);
                z.params.fill (value);
                // The first parameter is the amount. It goes back to 1 so that the edits are not
                // skipped for a bad amount and really meet the other bad parameters and the tempo.
                z.params[0] = 1.0f;
                t.effects.push_back (z);
                auto settings = settingsFor (1.0, 0);
                settings.tempo = value;
                auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 1.0, settings);
                // The track is only 24000 samples long although the window runs to 48000, so the
                // edits must keep to the real buffer length and not just to the window. The size
                // check below also shows that they do not grow or shrink it.
                auto track = voiceTrack (0.5);
                ASSERT_TRUE (applyStageList (list, track.left, track.right, RenderControl {}, false));
                ASSERT_EQ (track.left.size(), 24000u);
                for (std::size_t i = 0; i < track.left.size(); ++i)
                    ASSERT_LT (std::abs (track.left[i]), 16.0f) << zorpKindId (kind) << " " << value << " " << i;

                std::vector<float> left (512, 0.0f), right (512, 0.0f);
                WorkBlock work;
                // Reverse swells are not mixed into the track by applyStageList, so this extra
                // call is what brings a stored swell into the output, where it can be checked.
                runFinalStageBlock (list, left.data(), right.data(), 0, 24000, work);
                for (float x : left)
                    ASSERT_LT (std::abs (x), 16.0f) << zorpKindId (kind);
            }
        }
    }
}

TEST (StageList, TimeEditsLeaveNoBadSamplesInTheirBlock)
{
    const std::vector<EffectBlock> zorps { zorpAt (ZorpKind::stutter, 0.1, 0.6), zorpAt (ZorpKind::tape_stop, 0.1, 0.6),
                                           zorpAt (ZorpKind::reverse, 0.1, 0.6), zorpAt (ZorpKind::rewind, 0.1, 0.6),
                                           zorpAt (ZorpKind::scratch, 0.1, 0.6) };
    for (const auto& z : zorps)
    {
        Treatment t = bareTreatment();
        t.effects.push_back (z);
        auto list = buildStageList (t, ZorpTarget::vocal, -1, 0.0, 1.0, settingsFor (1.0, 0));
        auto track = voiceTrack (1.0);
        // Steps of 997 put 25 bad samples into each channel within the block 4800 .. 28800. The
        // left ones are NaN. The right ones are finite but huge, so a check for finite values
        // alone would let them pass.
        for (int i = 4800; i < 28800; i += 997)
        {
            track.left[static_cast<std::size_t> (i)] = std::numeric_limits<float>::quiet_NaN();
            track.right[static_cast<std::size_t> (i)] = 1.0e30f;
        }
        ASSERT_TRUE (applyStageList (list, track.left, track.right, RenderControl {}, false));
        const auto& e = list.entries[0];
        // Only the block itself is checked. The edits are held to the samples they write, and no
        // bad sample was placed outside it.
        for (int i = e.start; i < e.end; ++i)
        {
            ASSERT_LT (std::abs (track.left[static_cast<std::size_t> (i)]), 16.0f) << zorpKindId (z.kind) << " " << i;
            ASSERT_LT (std::abs (track.right[static_cast<std::size_t> (i)]), 16.0f) << zorpKindId (z.kind) << " " << i;
        }
    }
}

} // namespace
} // namespace pk::drop
