// The live-chain upkeep on the timer's clock: which drops get a live Zorp chain, rebuilds at
// most every 80 ms, macro moves that only adjust mixes, tempo rebuilds only where the Zorps follow
// the tempo, the warm-up history, and the rebuild on the audio thread in offline processing.

#include "PlaybackFixture.h"

#include "CaseNames.h"
#include "document/EffectCatalogue.h"
#include "document/PresetTable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace pk::test;

// The block's values sit at the same indices as its kind's catalogue entries, so the id is looked
// up there. An unknown id changes nothing and reports nothing.
void setParam (pk::drop::EffectBlock& block, const char* id, float value)
{
    const auto& entry = pk::drop::catalogueEntry (block.kind);
    for (int i = 0; i < entry.paramCount; ++i)
        if (std::strcmp (entry.params[(size_t) i].id, id) == 0)
            block.params[(size_t) i] = value;
}

pk::drop::EffectBlock spanning (pk::drop::ZorpKind kind)
{
    auto z = pk::drop::makeEffectBlock (kind);
    z.spansVocal = true;
    return z;
}

// Starting from recipe 0 keeps that recipe's macros, which the macro tests need as their
// reference; only the effects are replaced.
pk::drop::Treatment withZorps (std::initializer_list<pk::drop::EffectBlock> zorps)
{
    auto t = pk::drop::treatmentFromRecipe (0);
    t.effects.clear();
    for (const auto& z : zorps)
        t.addZorp (z);
    return t;
}

struct LiveUpkeep : ::testing::Test
{
    void SetUp() override
    {
        // The clock is attached before anything is prepared or ticked, so the upkeep's times come
        // from `clock.ms` and the tests don't depend on real time.
        clock.attach (p);
        p.prepareToPlay (48000.0, 512);
        audio.input = [] (int ch, juce::int64 i) { return 0.2f * (float) std::sin (0.05 * (double) i + ch); };
    }

    void step (double ms = 16.0)
    {
        clock.ms += ms;
        p.tick();
    }

    /** Audio blocks until the audio thread runs the chain built last (bounded). */
    bool takeUpChain()
    {
        // At most 200 * 512 samples, about 2.1 s at 48 kHz, so a chain that is never taken up
        // fails the test and doesn't hang it.
        for (int i = 0; i < 200; ++i)
        {
            audio.block (512);
            if (p.zorpChainLive.load())
                return true;
        }
        return false;
    }

    // Members are destroyed in reverse order: the runner goes before the processor it refers to,
    // and the processor before the clock attached to it.
    StepClock clock;
    PlonkwerkAudioProcessor p;
    BlockRunner audio { p };
};
}

TEST (LiveUpkeepStart, TheSpecStartsInvalidSoTheFirstUpkeepInstalls)
{
    PlonkwerkAudioProcessor p;
    EXPECT_FALSE (p.hasLiveChainSpec());
    p.tick();
    EXPECT_TRUE (p.hasLiveChainSpec());
    EXPECT_EQ (p.getLiveChainBuildCount(), 0) << "a pristine recipe needs no chain";
}

TEST_F (LiveUpkeep, APristineRecipeBuildsNoChainAndTheVoiceRuns)
{
    // The 60 steps of 16 ms add up to 960 ms, far beyond the 80 ms limit, so the limit can't be
    // the reason that nothing was built.
    for (int i = 0; i < 60; ++i)
    {
        audio.block (512);
        step();
    }
    EXPECT_EQ (p.getLiveChainBuildCount(), 0);
    EXPECT_FALSE (p.useZorpChain.load());
    EXPECT_FALSE (p.zorpChainLive.load());
    EXPECT_EQ (p.lastBuiltLiveChain.load(), nullptr);
}

TEST_F (LiveUpkeep, AnEditedDropGetsItsChainAndBackToTheRecipeTheVoiceReturns)
{
    p.setTreatment (withZorps ({ spanning (pk::drop::ZorpKind::radio) }), false);
    step (100.0);
    EXPECT_EQ (p.getLiveChainBuildCount(), 1);
    EXPECT_TRUE (p.useZorpChain.load());
    // The chain must really be running here; otherwise the last check of this test would hold
    // without the audio thread ever having left it.
    ASSERT_TRUE (takeUpChain());

    p.setTreatment (pk::drop::treatmentFromRecipe (0), false);
    step (100.0);
    EXPECT_EQ (p.getLiveChainBuildCount(), 1) << "the recipe needs no chain";
    EXPECT_FALSE (p.useZorpChain.load());
    // Clearing `useZorpChain` is only the request. The audio thread needs blocks to hand over to
    // the voice, and one second gives it ample time.
    audio.run (48000, 512);
    EXPECT_FALSE (p.zorpChainLive.load());
}

//==============================================================================
namespace
{
struct MacroMoveCase
{
    const char* name;
    bool beefWithoutANumber; // the one live Zorp that takes its amount when it is built
    bool takeUpFirst;
    // The first build is counted too, so 1 means that the macro moves were handled without a
    // rebuild.
    int expectedBuilds;
};

void PrintTo (const MacroMoveCase& c, std::ostream* os) { *os << c.name; }

const MacroMoveCase macroMoveCases[] = {
    { "in-place Zorps adjust their mixes", false, true, 1 },
    { "a live Beef whose adjusted amount changes rebuilds", true, true, 2 },
    { "a chain not yet taken up rebuilds", false, false, 2 },
};

struct MacroMoves : LiveUpkeep, ::testing::WithParamInterface<MacroMoveCase>
{
};
}

TEST_P (MacroMoves, AdjustMixesOrRebuild)
{
    const auto& c = GetParam();
    auto t = withZorps ({ spanning (pk::drop::ZorpKind::radio), spanning (pk::drop::ZorpKind::reverb) });
    p.setTreatment (t, false);
    if (c.beefWithoutANumber)
    {
        // Sanitising gives every amount a number; only a document written without it can hold one.
        auto beef = spanning (pk::drop::ZorpKind::beef);
        beef.params[0] = std::numeric_limits<float>::quiet_NaN();
        // The block is added straight to the document after setTreatment, and before the first
        // tick, so the first build already contains the amount that isn't a number.
        const juce::ScopedLock sl (p.documentLock);
        p.document.treatment.effects.push_back (beef);
    }
    step (100.0);
    ASSERT_EQ (p.getLiveChainBuildCount(), 1);
    if (c.takeUpFirst)
    {
        ASSERT_TRUE (takeUpChain());
    }
    auto* chain = p.lastBuiltLiveChain.load();
    ASSERT_NE (chain, nullptr);

    hostSets (p, "crush", 0.6f); // the tin can follows Crush
    hostSets (p, "space", 0.9f); // the reverb follows Space
    // The 100 ms are past the limit, so a count that stays at 1 shows a decision against
    // rebuilding and not a delayed rebuild.
    step (100.0);
    EXPECT_EQ (p.getLiveChainBuildCount(), c.expectedBuilds);

    if (c.expectedBuilds == 1)
    {
        // The same chain object must still be in use, with only its target mixes moved.
        EXPECT_EQ (p.lastBuiltLiveChain.load(), chain);
        const auto& recipe = t.macros;
        ASSERT_EQ (chain->getNumEntries(), 2);
        for (int i = 0; i < 2; ++i)
        {
            const auto& block = chain->getEntry (i).block;
            const bool isRadio = block.kind == pk::drop::ZorpKind::radio;
            // A macro moves the mix by its distance from the recipe's own value, and the result is
            // held within 0..1. An amount of 0.5 and a recipe value of 0.3, for example, would
            // give 0.5 + 0.6 = 1.1 with Space at 0.9, held at 1.
            const float offset = isRadio ? 0.6f - recipe[pk::drop::macroCrush] : 0.9f - recipe[pk::drop::macroSpace];
            EXPECT_FLOAT_EQ (chain->getTargetMix (i), juce::jlimit (0.0f, 1.0f, block.params[0] + offset));
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so the sentences in the
// table must be converted.
INSTANTIATE_TEST_SUITE_P (Cases, MacroMoves, ::testing::ValuesIn (macroMoveCases),
                          [] (const auto& testCase) { return caseName (testCase.param.name); });

TEST_F (LiveUpkeep, ASecondChange30MsAfterTheFirstWaitsForThe80MsMark)
{
    // This first tick deals with the unedited recipe, so the next one sees nothing but the edit.
    step (200.0);
    p.setTreatment (withZorps ({ spanning (pk::drop::ZorpKind::radio) }), false);
    step (0.0);
    ASSERT_EQ (p.getLiveChainBuildCount(), 1) << "the first change rebuilds at once";
    const double firstBuild = clock.ms;

    clock.ms = firstBuild + 30.0;
    p.setTreatment (withZorps ({ spanning (pk::drop::ZorpKind::crush) }), false);
    p.tick();
    // The wait counts from the last build, not from the second change: with a change at 30 ms the
    // rebuild is due at 80 ms, not at 110.
    for (const double at : { 46.0, 62.0, 78.0, 79.9 })
    {
        clock.ms = firstBuild + at;
        p.tick();
        EXPECT_EQ (p.getLiveChainBuildCount(), 1) << "at " << at << " ms";
    }
    // Blocked at 79.9 ms and allowed at 80.0, so the limit itself already permits a rebuild.
    clock.ms = firstBuild + 80.0;
    p.tick();
    EXPECT_EQ (p.getLiveChainBuildCount(), 2);
}

TEST_F (LiveUpkeep, ARestoreRequestRebuildsAtOnce)
{
    p.setTreatment (withZorps ({ spanning (pk::drop::ZorpKind::radio) }), false);
    step (100.0);
    ASSERT_EQ (p.getLiveChainBuildCount(), 1);
    // Nothing in the document has changed and the last build is only 1 ms old at the next tick, so
    // either reason alone would prevent a rebuild. The request overrides both and is cleared once
    // it is served.
    p.liveChainRebuildRequested = true;
    step (1.0);
    EXPECT_EQ (p.getLiveChainBuildCount(), 2) << "regardless of equality and of the 80 ms";
    EXPECT_FALSE (p.liveChainRebuildRequested.load());
}

//==============================================================================
namespace
{
struct TempoCase
{
    const char* name;
    // A function makes the block when its case runs, not while the table is being initialised.
    std::function<pk::drop::EffectBlock()> zorp;
    bool rebuilds;
};

void PrintTo (const TempoCase& c, std::ostream* os) { *os << c.name; }

// The echo follows the tempo only with a beat length above zero and no slap, as the three echo
// cases below show: 1 beat without slap rebuilds, while 80 ms of slap or 0 beats does not.
pk::drop::EffectBlock echo (float syncBeats, float slapMs)
{
    auto z = spanning (pk::drop::ZorpKind::echo_throw);
    setParam (z, "sync_beats", syncBeats);
    setParam (z, "slap_ms", slapMs);
    return z;
}

const TempoCase tempoCases[] = {
    { "a pump over the whole vocal", [] { return spanning (pk::drop::ZorpKind::pump); }, true },
    { "a beat-synced echo throw without slap", [] { return echo (1.0f, 0.0f); }, true },
    { "an echo throw with slap", [] { return echo (1.0f, 80.0f); }, false },
    { "an echo throw in seconds", [] { return echo (0.0f, 0.0f); }, false },
    { "a disabled pump",
      [] {
          auto z = spanning (pk::drop::ZorpKind::pump);
          z.enabled = false;
          return z;
      },
      false },
    { "a pump over part of the vocal",
      [] {
          auto z = pk::drop::makeEffectBlock (pk::drop::ZorpKind::pump);
          // A Zorp over part of the vocal doesn't count as live, so its tempo can't matter to the
          // live chain even though a pump follows the tempo.
          z.spansVocal = false;
          z.start = 0.5;
          z.end = 1.5;
          return z;
      },
      false },
    { "a tin can", [] { return spanning (pk::drop::ZorpKind::radio); }, false },
};

struct TempoRebuilds : LiveUpkeep, ::testing::WithParamInterface<TempoCase>
{
};
}

TEST_P (TempoRebuilds, OnlyWhereALiveZorpFollowsTheTempo)
{
    const auto& c = GetParam();
    // The polish Zorp is in each case, also in those that expect no rebuild, so a second build can
    // only come from the Zorp under test.
    p.setTreatment (withZorps ({ spanning (pk::drop::ZorpKind::polish), c.zorp() }), false);
    step (100.0);
    ASSERT_EQ (p.getLiveChainBuildCount(), 1);

    p.tempoBpm = 150.0f;
    // The step is longer than 80 ms, so a rebuild that is due isn't held back by the limit.
    step (100.0);
    EXPECT_EQ (p.getLiveChainBuildCount(), c.rebuilds ? 2 : 1);
    p.tempoBpm = 150.005f; // within 0.01 BPM: no change
    step (100.0);
    EXPECT_EQ (p.getLiveChainBuildCount(), c.rebuilds ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P (Cases, TempoRebuilds, ::testing::ValuesIn (tempoCases),
                          [] (const auto& testCase) { return caseName (testCase.param.name); });

//==============================================================================
TEST_F (LiveUpkeep, TheHistoryHolds150MsAndFollowsARateChange)
{
    audio.run (48000, 512);
    step();
    // One second of audio went in, but only the last 150 ms are kept: 48000 * 0.15 = 7200 samples.
    EXPECT_EQ (p.getInputHistoryLength(), 7200);

    p.prepareToPlay (44100.0, 256);
    // The length follows the new rate as soon as prepareToPlay returns, before any audio arrives:
    // 44100 * 0.15 = 6615. More audio then must not make it grow.
    EXPECT_EQ (p.getInputHistoryLength(), 6615);
    audio.run (44100, 256);
    step();
    EXPECT_EQ (p.getInputHistoryLength(), 6615);
}

TEST_F (LiveUpkeep, OfflineProcessingRebuildsOnTheAudioThreadWithoutTheLimit)
{
    p.setNonRealtime (true);
    p.setTreatment (withZorps ({ spanning (pk::drop::ZorpKind::radio) }), false);
    step (100.0);
    EXPECT_EQ (p.getLiveChainBuildCount(), 0) << "the timer leaves it to the audio thread";

    // In offline processing the block itself checks the document and builds the chain, so a render
    // doesn't depend on when the timer happens to run.
    audio.block (512);
    EXPECT_EQ (p.getLiveChainBuildCount(), 1);
    EXPECT_TRUE (p.useZorpChain.load());

    p.setTreatment (withZorps ({ spanning (pk::drop::ZorpKind::crush) }), false);
    // The clock hasn't moved since the last build, so this rebuild would be refused if the limit
    // applied.
    audio.block (512);
    EXPECT_EQ (p.getLiveChainBuildCount(), 2) << "no 80 ms limit offline";
    audio.run (4800, 512);
    // Further blocks with an unchanged document must not build again, or each block of an offline
    // render would pay for a new chain.
    EXPECT_EQ (p.getLiveChainBuildCount(), 2);
    EXPECT_TRUE (allFinite (audio.out[0]));
    p.setNonRealtime (false);
}
