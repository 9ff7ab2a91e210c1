/*
 * Checks how a pair of live preset voices changes presets without a jump in the sound. A queued
 * switch is performed by the next process call: the idle voice is set up and becomes the active
 * one at once, while the other fades out over 8 ms. A switch queued during a fade waits for its
 * end, and a newer request replaces the waiting one. The tests call prepare first, since before it
 * there are no voices and process only writes silence, and then move time forward by processing
 * blocks and read the pair's state in between.
 */
#include "processor/LivePresetVoicePair.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using Macros = std::array<float, pk::drop::numMacros>;

// A 150 Hz sine that starts at phase 0 on each call, so two calls with the same arguments give
// identical samples.
std::vector<float> tone (size_t n, double sr, float level = 0.3f)
{
    std::vector<float> out (n);
    for (size_t i = 0; i < n; ++i)
        out[i] = level * (float) std::sin (2.0 * std::numbers::pi * 150.0 * (double) i / sr);
    return out;
}

// The output is dropped: callers use this only to move the pair forward by n samples.
void runBlock (LivePresetVoicePair& pair, int n, double sr = 48000.0)
{
    auto l = tone ((size_t) n, sr), r = l;
    pair.process (l.data(), r.data(), n);
}
}

TEST (LivePresetVoicePair, CrossfadeLengthIsEightMillisecondsWithAFloorOfEightSamples)
{
    struct Row
    {
        double sr;
        int length;
    };
    // The product is cut to whole samples, not rounded: 44100 * 0.008 = 352.8 gives 352, and 1124
    // * 0.008 = 8.992 gives 8, while 1125 gives exactly 9.
    const Row rows[] = { { 44100.0, 352 }, { 48000.0, 384 }, { 96000.0, 768 }, { 1124.0, 8 }, { 1000.0, 8 }, { 1125.0, 9 }, { 8000.0, 64 } };
    for (const auto& row : rows)
    {
        LivePresetVoicePair pair;
        pair.prepare (row.sr, 256);
        EXPECT_EQ (pair.getCrossfadeLength(), row.length) << row.sr;
        EXPECT_FALSE (pair.isCrossfading());
    }
}

TEST (LivePresetVoicePair, BeforePrepareThereAreNoVoicesNoLatencyAndSilence)
{
    LivePresetVoicePair pair;
    EXPECT_EQ (pair.getLatency(), 0);
    EXPECT_EQ (pair.getActiveVoice(), nullptr);
    EXPECT_EQ (pair.getCrossfadeLength(), 400);
    EXPECT_FALSE (pair.isCrossfading());

    // A switch queued without voices must do no harm, and process must overwrite the tone with
    // zeros instead of letting it through.
    pair.queueSwitch (3, {}, 120.0f, 0.0f, false);
    auto l = tone (64, 48000.0), r = l;
    pair.process (l.data(), r.data(), 64);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_EQ (l[i], 0.0f);
}

TEST (LivePresetVoicePair, LatencyIsThatOfTheVoices)
{
    LivePresetVoicePair pair;
    pair.prepare (48000.0, 512);
    EXPECT_EQ (pair.getLatency(), 72);
    ASSERT_NE (pair.getActiveVoice(), nullptr);
    // Preparing again replaces the old latency: 1.5 ms is 72 samples at 48 kHz and 66 at 44.1 kHz.
    pair.prepare (44100.0, 512);
    EXPECT_EQ (pair.getLatency(), 66);
}

TEST (LivePresetVoicePair, ASecondSwitchWaitsForTheCrossfadeAndTakesTheLatestValues)
{
    LivePresetVoicePair pair;
    pair.prepare (48000.0, 128);
    const int first = pair.getActiveIndex();

    pair.queueSwitch (3, { 0.1f, 0, 0, 0, 0 }, 100.0f, 0.0f, false);
    // The switch happens at the start of this block, so the active voice is already the incoming
    // one although 256 of the 384 fade samples are still to come.
    runBlock (pair, 128);
    ASSERT_TRUE (pair.isCrossfading());
    EXPECT_NE (pair.getActiveIndex(), first);
    EXPECT_EQ (&pair.getActiveVoice()->getPresetRow(), &pk::drop::presetRow (3));

    const Macros latest { 0.9f, 0.8f, 0.7f, 0.6f, 0.5f };
    pair.queueSwitch (5, { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f }, 110.0f, 0.0f, false);
    // This replaces the waiting switch to preset 5, which is never heard.
    pair.queueSwitch (8, latest, 130.0f, 0.0f, false);

    // 384 samples of crossfade: the pending switch waits through all of them.
    runBlock (pair, 128);
    runBlock (pair, 128);
    EXPECT_EQ (&pair.getActiveVoice()->getPresetRow(), &pk::drop::presetRow (3));
    EXPECT_TRUE (pair.isSwitchPending());
    // The fade ends on the last sample of the third block (3 * 128 = 384), so no sample was left
    // on which the waiting switch could have started.
    EXPECT_FALSE (pair.isCrossfading());

    // The next block performs it, with the newest values and no smoothing from the old ones.
    auto l = std::vector<float> (1, 0.0f), r = l;
    // One sample is enough to perform the switch and far too short for smoothing to reach the new
    // macros. Values that match at once were therefore set directly.
    pair.process (l.data(), r.data(), 1);
    EXPECT_FALSE (pair.isSwitchPending());
    EXPECT_TRUE (pair.isCrossfading());
    // There are only two voices, so the second switch lands on the one that was active at the
    // start.
    EXPECT_EQ (pair.getActiveIndex(), first);
    EXPECT_EQ (&pair.getActiveVoice()->getPresetRow(), &pk::drop::presetRow (8));
    const auto& smoothed = pair.getActiveVoice()->getSmoothedMacros();
    for (size_t m = 0; m < latest.size(); ++m)
        EXPECT_NEAR (smoothed[m], latest[m], 1.0e-6f);
}

TEST (LivePresetVoicePair, ASwitchToTheActivePresetStillResetsTheOtherVoiceAndCrossfades)
{
    LivePresetVoicePair pair;
    pair.prepare (48000.0, 256);
    // The preset is set on the voice itself, so preset 4 is playing without a switch or a fade.
    pair.getActiveVoice()->setPreset (4);
    runBlock (pair, 256);
    const int before = pair.getActiveIndex();

    pair.queueSwitch (4, {}, 120.0f, 0.0f, false);
    runBlock (pair, 100);
    EXPECT_TRUE (pair.isCrossfading());
    EXPECT_NE (pair.getActiveIndex(), before);
    EXPECT_EQ (&pair.getActiveVoice()->getPresetRow(), &pk::drop::presetRow (4));
    // The fade counts from the first sample of the block that performs the switch, which leaves
    // 284 samples.
    EXPECT_EQ (pair.getCrossfadeRemaining(), 384 - 100);
}

TEST (LivePresetVoicePair, DuringACrossfadeTheOutgoingVoiceFollowsTheTempoButKeepsItsMacros)
{
    LivePresetVoicePair pair;
    pair.prepare (48000.0, 128);
    const Macros oldMacros { 0.1f, 0.1f, 0.1f, 0.1f, 0.1f };
    pair.setLiveInputs (oldMacros, 120.0f, 0.0f, false);
    auto* outgoing = pair.getActiveVoice();

    pair.queueSwitch (2, {}, 120.0f, 0.0f, false);
    runBlock (pair, 64);
    ASSERT_TRUE (pair.isCrossfading());
    auto* incoming = pair.getActiveVoice();
    ASSERT_NE (incoming, outgoing);

    const Macros newMacros { 0.7f, 0.6f, 0.5f, 0.4f, 0.3f };
    pair.setLiveInputs (newMacros, 93.0f, 0.0f, false);
    EXPECT_EQ (incoming->getMacroTargets(), newMacros);
    EXPECT_EQ (incoming->getTempo(), 93.0f);
    // The outgoing voice keeps the macros it had, so its sound doesn't move towards the new
    // preset's settings while it is still heard.
    EXPECT_EQ (outgoing->getMacroTargets(), oldMacros);
    EXPECT_EQ (outgoing->getTempo(), 93.0f);

    // Once the fade is over only the heard voice is fed.
    runBlock (pair, 384);
    // The fade had 384 - 64 = 320 samples left, fewer than the block just processed.
    ASSERT_FALSE (pair.isCrossfading());
    pair.setLiveInputs (newMacros, 140.0f, 0.0f, false);
    EXPECT_EQ (incoming->getTempo(), 140.0f);
    EXPECT_EQ (outgoing->getTempo(), 93.0f);
}

TEST (LivePresetVoicePair, PresetIndicesOutsideTheTableClamp)
{
    struct Row
    {
        int asked;
        int row;
    };
    for (const auto row : { Row { -4, 0 }, Row { 12, 9 }, Row { 9, 9 } })
    {
        LivePresetVoicePair pair;
        pair.prepare (48000.0, 64);
        pair.queueSwitch (row.asked, {}, 120.0f, 0.0f, false);
        runBlock (pair, 64);
        // The addresses are compared, so the voice must refer to the table's own row; a copy with
        // equal values would fail.
        EXPECT_EQ (&pair.getActiveVoice()->getPresetRow(), &pk::drop::presetRow (row.row)) << row.asked;
    }
}

TEST (LivePresetVoicePair, TheCrossfadeMovesLinearlyFromTheOutgoingToTheIncomingVoice)
{
    // Stand-alone chains in the same states as the pair's two voices give the two sides of the
    // crossfade; the pair must mix them with g = 1 - remaining / length, g = 0 first.
    constexpr double rate = 48000.0;
    LivePresetVoicePair pair;
    pair.prepare (rate, 512);
    pair.getActiveVoice()->setPreset (2);
    // The voice was prepared with another preset. The reset clears what that left behind, so it
    // starts like the fresh chain it is compared with.
    pair.getActiveVoice()->reset();

    pk::drop::LivePresetChain outgoing, incoming;
    outgoing.setPreset (2);
    incoming.setPreset (9);
    outgoing.prepare (rate);
    incoming.prepare (rate);

    const auto in = tone (1024, rate, 0.4f);
    auto pl = in, pr = in, ol = in, orr = in, il = in, ir = in;
    pair.process (pl.data(), pr.data(), 512);
    outgoing.process (ol.data(), orr.data(), 512);
    // If the pair's one voice didn't match its stand-alone chain here, the comparison of the fade
    // below would mean nothing.
    ASSERT_EQ (pl, ol);

    pair.queueSwitch (9, {}, 120.0f, 0.0f, false);
    pair.process (pl.data() + 512, pr.data() + 512, 512);
    outgoing.process (ol.data() + 512, orr.data() + 512, 512);
    // The incoming chain skips the first 512 samples, because the pair's second voice also starts
    // from a reset state at the switch.
    incoming.process (il.data() + 512, ir.data() + 512, 512);

    const int length = pair.getCrossfadeLength();
    for (int i = 0; i < 512; ++i)
    {
        const size_t j = 512 + (size_t) i;
        const int remaining = length - i;
        // With a length of 384, sample 0 has g = 0, sample 96 has 288 remaining and g = 0.25, and
        // sample 383 has g of about 0.997. From sample 384 on g is 1.
        const float g = remaining > 0 ? 1.0f - (float) remaining / (float) length : 1.0f;
        // The comparison is exact, so the pair's mix must keep this form; a rearranged formula
        // that is equal on paper can round differently.
        ASSERT_EQ (pl[j], g * il[j] + (1.0f - g) * ol[j]) << "sample " << i;
        ASSERT_EQ (pr[j], g * ir[j] + (1.0f - g) * orr[j]) << "sample " << i;
    }
    EXPECT_EQ (pl[512], ol[512]);
    EXPECT_EQ (pl[1023], il[1023]);
    // If both voices gave the same output, a wrong fade could pass the checks above.
    EXPECT_NE (il[1023], ol[1023]);
}

TEST (LivePresetVoicePair, LongerBlocksThanPreparedAreProcessedWholeAndFinite)
{
    LivePresetVoicePair pair;
    pair.prepare (48000.0, 64);
    pair.queueSwitch (6, { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }, 120.0f, 0.0f, false);
    auto l = tone (2000, 48000.0, 0.5f), r = l;
    pair.process (l.data(), r.data(), 2000);
    EXPECT_FALSE (pair.isCrossfading());
    // The two fade gains add up to 1, so mixing two voices that each stay within this peak can't
    // exceed it.
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_TRUE (std::isfinite (l[i]) && std::abs (l[i]) <= 0.9671f) << i;
}

TEST (LivePresetVoicePair, PrepareEndsACrossfadeAndDropsAPendingSwitch)
{
    LivePresetVoicePair pair;
    pair.prepare (48000.0, 128);
    pair.queueSwitch (3, {}, 120.0f, 0.0f, false);
    runBlock (pair, 64);
    // With 320 fade samples left this switch can only wait, so prepare has both a running fade and
    // a pending switch to clear.
    pair.queueSwitch (4, {}, 120.0f, 0.0f, false);
    ASSERT_TRUE (pair.isCrossfading());
    pair.prepare (44100.0, 128);
    EXPECT_FALSE (pair.isCrossfading());
    EXPECT_FALSE (pair.isSwitchPending());
}

TEST (LivePresetVoicePair, ProcessAndSwitchesAllocateNothing)
{
    PK_SKIP_UNLESS_ALLOCATIONS_ARE_COUNTED();
    LivePresetVoicePair pair;
    pair.prepare (48000.0, 256);
    auto l = tone (256, 48000.0), r = l;

    pk::test::AllocationCounts counts;
    {
        pk::test::ScopedAllocationCounter counter;
        for (int b = 0; b < 200; ++b)
        {
            // A fade of 384 samples ends within two blocks of 256, so each of the 40 switches is
            // over before the next. The presets alternate between 0 and 5.
            if (b % 5 == 0)
                pair.queueSwitch (b % 10, { 0.2f, 0.4f, 0.1f, 0.5f, 0.3f }, 120.0f, 0.0f, false);
            pair.setLiveInputs ({ 0.3f, 0.3f, 0.3f, 0.3f, 0.3f }, 128.0f, 0.0f, false);
            pair.process (l.data(), r.data(), 256);
        }
        // The counts are copied out while the counter exists and checked after its scope, so
        // allocations made by the checks themselves aren't counted.
        counts = counter.counts();
    }
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.frees, 0u);
}
