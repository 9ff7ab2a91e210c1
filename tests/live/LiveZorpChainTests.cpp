/*
 * Builds chains from small Treatments with buildLiveZorpChain and checks which Zorps get an entry,
 * in what order they run, how their mix follows the macros and how the sample position wraps. The
 * helpers make one EffectBlock, wrap a list of them in a Treatment, and read the resulting kinds
 * back out of the chain. Selection and order tests only inspect the entries, while the mix,
 * position and limiting tests push buffers through the chain and look at what changed. Each test
 * builds its own chains, so no state passes from one test to the next.
 */
#include "live/LiveZorpChain.h"

#include "document/PresetTable.h"
#include "document/TreatmentOps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pk::drop;

namespace
{
constexpr double rate = 48000.0;
constexpr double vocalSeconds = 3.0;
const std::array<float, numMacros> noMacros {};

EffectBlock zorp (ZorpKind kind, std::initializer_list<float> values = {})
{
    return makeEffectBlock (kind, values);
}

// Clears spansVocal so that the chain has to judge the Zorp by its start and end, which are on the
// same scale as vocalSeconds.
EffectBlock spanning (ZorpKind kind, double start, double end)
{
    auto z = makeEffectBlock (kind);
    z.spansVocal = false;
    z.start = start;
    z.end = end;
    return z;
}

// Reads the entries in chain order, so one comparison of the returned list checks both the
// selection and the order.
std::vector<ZorpKind> kindsOf (const LiveZorpChain& chain)
{
    std::vector<ZorpKind> kinds;
    for (int i = 0; i < chain.getNumEntries(); ++i)
        kinds.push_back (chain.getEntry (i).block.kind);
    return kinds;
}

Treatment withEffects (std::vector<EffectBlock> effects)
{
    Treatment t;
    t.recipe = -1;
    t.effects = std::move (effects);
    return t;
}
}

TEST (LiveZorpChain, OnlyWholeVocalZorpsWithABlockEffectQualify)
{
    // Both blocks start as a crush that would qualify and differ from it in one property, so a
    // refusal can only come from that property.
    auto onBlort = zorp (ZorpKind::crush);
    onBlort.target = ZorpTarget::blorts;
    auto disabled = zorp (ZorpKind::crush);
    disabled.enabled = false;

    struct Case
    {
        const char* what;
        EffectBlock block;
        bool qualifies;
    };
    // The range cases bracket the tolerance: starting 0.0005 late and ending 0.0008 early still
    // counts as the whole vocal, while 0.002 at either end does not.
    const Case cases[] = {
        { "spans the vocal", zorp (ZorpKind::crush), true },
        { "almost the whole vocal", spanning (ZorpKind::crush, 0.0005, vocalSeconds - 0.0008), true },
        { "starts too late", spanning (ZorpKind::crush, 0.002, vocalSeconds), false },
        { "ends too early", spanning (ZorpKind::crush, 0.0, vocalSeconds - 0.002), false },
        { "riser", zorp (ZorpKind::riser), false },
        { "on the Blorts", onBlort, false },
        { "disabled", disabled, false },
        { "stutter", zorp (ZorpKind::stutter), false },
        { "tape stop", zorp (ZorpKind::tape_stop), false },
        { "reverse swell", zorp (ZorpKind::reverse_swell), false },
        { "reverse", zorp (ZorpKind::reverse), false },
        { "rewind", zorp (ZorpKind::rewind), false },
        { "scratch", zorp (ZorpKind::scratch), false },
        { "reverb tail", zorp (ZorpKind::reverb), true },
        { "echo throw tail", zorp (ZorpKind::echo_throw), true },
    };

    for (const auto& c : cases)
    {
        // Each chain holds a single candidate, so the entry count is a plain yes or no. A chain
        // must come back even when nothing qualifies, because the next line dereferences it.
        auto chain = buildLiveZorpChain (withEffects ({ c.block }), noMacros, vocalSeconds, rate, 120.0f);
        EXPECT_EQ (chain->getNumEntries(), c.qualifies ? 1 : 0) << c.what;
    }
}

TEST (LiveZorpChain, TakesTheFirstEightInStageThenStoredOrder)
{
    // Stages: pump 4, reverb 4, crush 2, polish 0, pitch 1, radio 2, laser 2, doubler 2, jet 2, megaphone 2.
    const auto chain = buildLiveZorpChain (withEffects ({ zorp (ZorpKind::pump), zorp (ZorpKind::reverb),
                                                          zorp (ZorpKind::crush), zorp (ZorpKind::polish),
                                                          zorp (ZorpKind::pitch), zorp (ZorpKind::radio),
                                                          zorp (ZorpKind::laser), zorp (ZorpKind::doubler) }),
                                           noMacros, vocalSeconds, rate, 120.0f);
    // Stage decides first and stored order breaks ties. Polish (0) and pitch (1) lead, the four
    // stage 2 Zorps keep the order they were stored in, and pump stays ahead of reverb because it
    // was stored earlier.
    const std::vector<ZorpKind> expected { ZorpKind::polish, ZorpKind::pitch, ZorpKind::crush, ZorpKind::radio,
                                           ZorpKind::laser, ZorpKind::doubler, ZorpKind::pump, ZorpKind::reverb };
    EXPECT_EQ (kindsOf (*chain), expected);

    // Sanitising keeps only the first eight Zorps of the Treatment, so ten stored Zorps give the
    // eight qualifying ones among those.
    Treatment ten = withEffects ({ zorp (ZorpKind::pump), zorp (ZorpKind::crush), zorp (ZorpKind::polish),
                                   zorp (ZorpKind::pitch), zorp (ZorpKind::radio), zorp (ZorpKind::laser),
                                   zorp (ZorpKind::doubler), zorp (ZorpKind::jet), zorp (ZorpKind::megaphone),
                                   zorp (ZorpKind::spin) });
    const auto fromTen = buildLiveZorpChain (ten, noMacros, vocalSeconds, rate, 120.0f);
    // Megaphone and spin are stored ninth and tenth, so they are gone before the ordering starts.
    // Otherwise megaphone, at stage 2, would have come ahead of pump. Pump is stored first and
    // still runs last because of its stage.
    const std::vector<ZorpKind> expectedTen { ZorpKind::polish, ZorpKind::pitch, ZorpKind::crush, ZorpKind::radio,
                                              ZorpKind::laser, ZorpKind::doubler, ZorpKind::jet, ZorpKind::pump };
    EXPECT_EQ (kindsOf (*fromTen), expectedTen);
}

TEST (LiveZorpChain, MacroChangeRampsTheMixLinearlyOverOneBlock)
{
    // A reverb follows the space macro: amount 0.4 with the Treatment's own space at 0.2.
    Treatment t = withEffects ({ zorp (ZorpKind::reverb, { 0.4f }) });
    // The Treatment's own macros are the reference point. The live macros below start out equal to
    // them, so the first mix is exactly the stored amount of 0.4.
    t.macros = { 0.0f, 0.0f, 0.0f, 0.2f, 0.0f };
    std::array<float, numMacros> macros { 0.0f, 0.0f, 0.0f, 0.2f, 0.0f };

    auto chain = buildLiveZorpChain (t, macros, vocalSeconds, rate, 120.0f);
    ASSERT_EQ (chain->getNumEntries(), 1);
    EXPECT_FLOAT_EQ (chain->getEntry (0).mix, 0.4f);
    EXPECT_FLOAT_EQ (chain->getTargetMix (0), 0.4f);

    macros[macroSpace] = 0.5f;
    chain->updateTargetMixes (macros);
    // The mix moves by the distance between the live macro and the Treatment's own: 0.4 + (0.5 -
    // 0.2) = 0.7.
    EXPECT_NEAR (chain->getTargetMix (0), 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ (chain->getEntry (0).mix, 0.4f); // nothing moves until the next block

    std::vector<float> l (256, 0.0f), r (256, 0.0f);
    // Silence is enough here, because only the mix reached at the end of the block is read.
    chain->processBlock (l.data(), r.data(), 256);
    EXPECT_NEAR (chain->getEntry (0).mix, 0.7f, 1e-6f);

    // Clamped to 0..1, and kinds without a macro keep their amount.
    macros[macroSpace] = 1.0f;
    chain->updateTargetMixes (macros);
    // Unclamped this would be 0.4 + (1.0 - 0.2) = 1.2.
    EXPECT_FLOAT_EQ (chain->getTargetMix (0), 1.0f);
}

TEST (LiveZorpChain, BeefRunsAtFullMixWhateverItsAmount)
{
    // The stored amount of 0.3 must not show up as a mix. Current and target mix are both 1, so
    // there is nothing to ramp either.
    const auto chain = buildLiveZorpChain (withEffects ({ zorp (ZorpKind::beef, { 0.3f }) }), noMacros,
                                           vocalSeconds, rate, 120.0f);
    ASSERT_EQ (chain->getNumEntries(), 1);
    EXPECT_FLOAT_EQ (chain->getEntry (0).mix, 1.0f);
    EXPECT_FLOAT_EQ (chain->getTargetMix (0), 1.0f);
}

TEST (LiveZorpChain, PositionWrapsAndNeverTurnsNegative)
{
    auto chain = buildLiveZorpChain (withEffects ({ zorp (ZorpKind::pump) }), noMacros, vocalSeconds, rate, 120.0f);
    // 1073741823 is 2^30 - 1, the last position before the wrap, so one more sample must land on
    // 0.
    chain->setPosition (1073741823);
    std::vector<float> l (512, 0.1f), r (512, 0.1f);
    chain->processBlock (l.data(), r.data(), 1);
    EXPECT_EQ (chain->getPosition(), 0);
    chain->setPosition (1073741823 - 100);
    chain->processBlock (l.data(), r.data(), 512);
    // The start is 2^30 - 101, and 512 samples later the position is 2^30 + 411, which wraps to
    // 411. A block may therefore cross the wrap in its middle.
    EXPECT_EQ (chain->getPosition(), 411);
}

TEST (LiveZorpChain, AnEmptyChainOnlySanitisesAndLimits)
{
    auto chain = buildLiveZorpChain (withEffects ({}), noMacros, vocalSeconds, rate, 120.0f);
    EXPECT_EQ (chain->getNumEntries(), 0);

    const int n = 2048;
    std::vector<float> l (n), r (n);
    for (int i = 0; i < n; ++i)
    {
        l[(size_t) i] = 3.0f * std::sin (0.02f * (float) i);
        r[(size_t) i] = 0.1f;
    }
    // One sample that is not a number and one far too loud sit in different channels, on top of a
    // sine that peaks at 3.0 and so needs limiting throughout.
    l[100] = std::numeric_limits<float>::quiet_NaN();
    r[200] = 20.0f;
    chain->process (l.data(), r.data(), n);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_TRUE (std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i])) << i;
        EXPECT_LE (std::abs (l[(size_t) i]), 0.9661f + 1e-4f) << i;
    }
}

TEST (LiveZorpChain, EveryPresetRecipeBuildsAndRunsFinite)
{
    for (int p = 0; p < numPresets; ++p)
    {
        auto t = treatmentFromRecipe (p);
        // The recipe's own macros are passed as the live ones, so no mix is shifted away from what
        // the preset stores.
        auto chain = buildLiveZorpChain (t, t.macros, vocalSeconds, rate, 120.0f);
        std::vector<float> l (1000), r (1000);
        for (int block = 0; block < 20; ++block)
        {
            // The phase runs on across blocks, so the input has no jump at the seams. Twenty
            // blocks of 1000 samples are about 0.42 s at 48 kHz.
            for (int i = 0; i < 1000; ++i)
                l[(size_t) i] = r[(size_t) i] = 0.8f * std::sin (0.03f * (float) (block * 1000 + i));
            chain->process (l.data(), r.data(), 1000);
            for (int i = 0; i < 1000; ++i)
                ASSERT_TRUE (std::isfinite (l[(size_t) i]) && std::abs (l[(size_t) i]) <= 0.97f) << "preset " << p;
        }
    }
}
