// Treatment operations: sanitising, Blort-Zorp synchronisation, adding and removing blocks,
// trim shifts, the kept vocal span, the processing order and the macro offsets.

#include "document/PresetTable.h"
#include "document/TreatmentOps.h"

#include "RandomTreatment.h"
#include "SanitisedTreatment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

using namespace pk::drop;
using pk::drop::testing::isSanitised;
using pk::drop::testing::randomTreatment;

namespace
{
// Times are doubles and parameters are floats, hence two pairs of constants. Sanitising treats
// infinities like NaN, as unknown values and not as very large ones.
constexpr double nanValue = std::numeric_limits<double>::quiet_NaN();
constexpr double infValue = std::numeric_limits<double>::infinity();
constexpr float nanFloat = std::numeric_limits<float>::quiet_NaN();
constexpr float infFloat = std::numeric_limits<float>::infinity();

// Starts from the default block, so it is a whoosh with tape stretch on the under lane. The times
// are stored unchecked, which lets tests pass in NaN or a reversed span.
SoundBlock blortAt (double start, double end)
{
    SoundBlock b;
    b.start = start;
    b.end = end;
    return b;
}

// Clears spansVocal, which makeEffectBlock sets, so that the given times are the ones that count
// when blocks are shifted or compared.
EffectBlock zorpAt (ZorpKind kind, double start, double end)
{
    auto z = makeEffectBlock (kind);
    z.spansVocal = false;
    z.start = start;
    z.end = end;
    return z;
}

// Leaves spansVocal set and the span at 0 to 2. After synchronising, the block must have the span
// of its Blort instead, so a missing update is visible. The index is not checked.
EffectBlock zorpOnBlort (int sound)
{
    auto z = makeEffectBlock (ZorpKind::polish);
    z.target = ZorpTarget::blort;
    z.sound = sound;
    return z;
}
} // namespace

//==============================================================================
struct TimeRangeCase
{
    double start, end, expectedStart, expectedEnd;
};

// GoogleTest finds this function by argument type and uses it to print the parameter of a failing
// case. It has to stand in the same namespace as the struct, or the raw bytes are printed instead.
void PrintTo (const TimeRangeCase& c, std::ostream* os) { *os << c.start << " to " << c.end << " -> " << c.expectedStart << " to " << c.expectedEnd; }

// An empty fixture is enough: the base class supplies GetParam, and the suite needs no shared
// state.
class ClampTimeRange : public ::testing::TestWithParam<TimeRangeCase>
{};

TEST_P (ClampTimeRange, GivesAFiniteOrderedSpanOfAtLeastTenMilliseconds)
{
    const auto c = GetParam();
    // clampTimeRange edits its arguments in place, so it gets copies and the case stays available
    // for the expected values.
    double start = c.start, end = c.end;
    clampTimeRange (start, end);
    // Lengthening adds a hundredth of a second, which can round. This check allows a few units in
    // the last place where an exact one might fail.
    EXPECT_DOUBLE_EQ (start, c.expectedStart);
    EXPECT_DOUBLE_EQ (end, c.expectedEnd);
}

// The cases show the order of the steps: replace unknown ends, swap, clamp to 3600 either way,
// then lengthen. A NaN start with an end of -2 becomes 0 and -2, then -2 to 0. As lengthening
// comes last, an end may lie slightly beyond 3600.
INSTANTIATE_TEST_SUITE_P (Cases, ClampTimeRange, ::testing::Values (TimeRangeCase { nanValue, 5.0, 0.0, 5.0 },                                                                                                  // start unknown: 0
                                                                    TimeRangeCase { 2.0, nanValue, 2.0, 3.0 },                                                                                                  // end unknown: one second after the start
                                                                    TimeRangeCase { 7.0, 3.0, 3.0, 7.0 },                                                                                                       // reversed: swapped
                                                                    TimeRangeCase { 1.0, 1.005, 1.0, 1.01 },                                                                                                    // too short: lengthened
                                                                    TimeRangeCase { 2.0, 2.0, 2.0, 2.01 }, TimeRangeCase { -5000.0, 5000.0, -3600.0, 3600.0 }, TimeRangeCase { infValue, -infValue, 0.0, 1.0 }, // both unknown
                                                                    TimeRangeCase { -infValue, 2.0, 0.0, 2.0 }, TimeRangeCase { 4000.0, 9000.0, 3600.0, 3600.01 },                                              // clamped together, then lengthened past 3600
                                                                    TimeRangeCase { 3.0, -infValue, 3.0, 4.0 }, TimeRangeCase { 3599.5, nanValue, 3599.5, 3600.0 },                                             // the one second after the start stays on the timeline
                                                                    TimeRangeCase { 3600.0, nanValue, 3600.0, 3600.01 }, TimeRangeCase { nanValue, -2.0, -2.0, 0.0 }));                                         // 0 and -2, swapped

//==============================================================================
TEST (SanitiseTreatment, KeepsTheFirstEightOfEachAndDropsZorpsOnCutBlorts)
{
    Treatment t;
    // Ten of each exceed the limit of eight by two. The distinct start times identify which blocks
    // survive and in what order.
    for (int i = 0; i < 10; ++i)
    {
        t.sounds.push_back (blortAt (i, i + 0.5));
        t.effects.push_back (zorpAt (ZorpKind::polish, 100.0 + i, 101.0 + i));
    }

    t.effects[1] = zorpOnBlort (9); // its Blort is cut
    t.effects[2] = zorpOnBlort (7); // its Blort survives

    // The count checked below depends on the order of work. Cutting ten Zorps to eight and then
    // dropping the one on Blort 9 leaves seven. Dropping it first would leave nine, and the cut
    // would then leave eight.
    sanitiseTreatment (t);

    ASSERT_EQ (t.sounds.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (t.sounds[(std::size_t) i].start, (double) i);

    // Zorps 0..7 stay, then Zorp 1 (on Blort 9) goes: seven remain in their order.
    ASSERT_EQ (t.effects.size(), 7u);
    EXPECT_EQ (t.effects[0].start, 100.0);
    EXPECT_EQ (t.effects[1].sound, 7);
    // The helper gave this Zorp a span of 0 to 2, so 7 to 7.5 can only have come from Blort 7.
    EXPECT_EQ (t.effects[1].start, 7.0);
    EXPECT_EQ (t.effects[1].end, 7.5);
    EXPECT_FALSE (t.effects[1].spansVocal);
    // With one block gone from before it, the Zorp now at position i was at i + 1. Position 2
    // therefore starts at 103.
    for (std::size_t i = 2; i < t.effects.size(); ++i)
        EXPECT_EQ (t.effects[i].start, 100.0 + (double) i + 1.0);

    EXPECT_TRUE (isSanitised (t));
}

// The kind has to be repaired before the parameters, because the ranges and defaults depend on it.
TEST (SanitiseTreatment, UnknownZorpKindBecomesReverbWithReverbRanges)
{
    EffectBlock z;
    z.kind = static_cast<ZorpKind> (40);
    z.start = 0.0;
    z.end = 1.0;
    // One value for each outcome: within range, too high, within range, too low and not a number.
    // The nines fill the slots that reverb does not use.
    z.params = { 0.5f, 100.0f, 0.2f, -4.0f, nanFloat, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f };

    Treatment t;
    t.effects.push_back (z);
    sanitiseTreatment (t);

    // Uses at so that an empty list throws and is reported, where plain indexing would read an
    // element that does not exist.
    const auto& r = t.effects.at (0);
    EXPECT_EQ (r.kind, ZorpKind::reverb);
    EXPECT_EQ (r.params[0], 0.5f); // fits: kept
    EXPECT_EQ (r.params[1], 8.0f); // decay_s clamped to its maximum
    EXPECT_EQ (r.params[2], 0.2f); // fits: kept
    EXPECT_EQ (r.params[3], 0.0f); // predelay_ms clamped to its minimum
    EXPECT_EQ (r.params[4], 0.0f); // NaN: the catalogue default of gate_hold_s
    // Unused slots are cleared to 0. This matters because a Treatment compares them, and leftovers
    // would make two equal-sounding treatments differ.
    for (std::size_t i = 5; i < 12; ++i)
        EXPECT_EQ (r.params[i], 0.0f) << "slot " << i;
}

TEST (SanitiseTreatment, NonFiniteParametersTakeTheirCatalogueDefaults)
{
    auto z = makeEffectBlock (ZorpKind::echo_throw);
    // An infinity takes the default and is not clamped to the nearer limit, since it counts as
    // unknown. Only the finite 5 is clamped, and the 3 in slot 6 lies beyond the parameters of
    // this kind.
    z.params = { nanFloat, infFloat, -infFloat, 5.0f, nanFloat, nanFloat, 3.0f, 0, 0, 0, 0, 0 };

    Treatment t;
    t.effects.push_back (z);
    sanitiseTreatment (t);

    const auto& row = catalogueEntry (ZorpKind::echo_throw);
    const auto& p = t.effects.at (0).params;
    EXPECT_EQ (p[0], row.params[0].defaultValue);
    EXPECT_EQ (p[1], row.params[1].defaultValue);
    EXPECT_EQ (p[2], row.params[2].defaultValue);
    EXPECT_EQ (p[3], 0.9f); // feedback 5 clamped to 0.9
    EXPECT_EQ (p[4], row.params[4].defaultValue);
    EXPECT_EQ (p[5], row.params[5].defaultValue);
    EXPECT_EQ (p[6], 0.0f); // beyond the six echo parameters
}

TEST (SanitiseTreatment, ZorpTargetsAndIndicesAreBroughtInLine)
{
    Treatment t;
    t.sounds.push_back (blortAt (1.0, 2.0));

    auto badTarget = makeEffectBlock (ZorpKind::polish);
    // The number 7 is no target. It falls back to vocal, and the index 0 beside it is then cleared
    // although that Blort exists.
    badTarget.target = static_cast<ZorpTarget> (7);
    badTarget.sound = 0;
    t.effects.push_back (badTarget);

    auto vocalWithIndex = makeEffectBlock (ZorpKind::polish);
    vocalWithIndex.sound = 0;
    t.effects.push_back (vocalWithIndex);

    // With one Blort in the list, only index 0 is valid. The Zorps with -1 and 1 are removed, not
    // redirected to the vocal, so three of the five remain.
    t.effects.push_back (zorpOnBlort (-1));
    t.effects.push_back (zorpOnBlort (1));
    t.effects.push_back (zorpOnBlort (0));

    sanitiseTreatment (t);

    ASSERT_EQ (t.effects.size(), 3u);
    EXPECT_EQ (t.effects[0].target, ZorpTarget::vocal);
    EXPECT_EQ (t.effects[0].sound, -1);
    EXPECT_TRUE (t.effects[0].spansVocal); // untouched for Zorps that are not on a Blort
    EXPECT_EQ (t.effects[1].sound, -1);
    EXPECT_EQ (t.effects[2].sound, 0);
    EXPECT_EQ (t.effects[2].start, 1.0);
    EXPECT_EQ (t.effects[2].end, 2.0);
}

struct BlortFieldCase
{
    const char* name;
    // A pointer to a member lets one test body cover all these float fields. The case names the
    // field, and the test applies it to a Blort.
    float SoundBlock::*field;
    float input;
    float expected;
};

void PrintTo (const BlortFieldCase& c, std::ostream* os) { *os << c.name; }

class SanitiseBlortField : public ::testing::TestWithParam<BlortFieldCase>
{};

TEST_P (SanitiseBlortField, ClampsFiniteValuesAndReplacesOthers)
{
    const auto c = GetParam();
    Treatment t;
    t.sounds.push_back (blortAt (0.0, 1.0));
    // The index binds more tightly than the member-pointer operator, so this selects the field of
    // the first Blort.
    t.sounds[0].*c.field = c.input;
    sanitiseTreatment (t);
    // An exact comparison is right here, because the result is a limit or a default and no
    // arithmetic has touched it.
    EXPECT_EQ (t.sounds[0].*c.field, c.expected);
}

// Finite values go to the nearer limit and others to the default, so a level of 20 becomes 12
// while a NaN becomes 0. A pan of negative infinity gives 0, not -1. The lambda turns each name
// into a test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P (Table, SanitiseBlortField, ::testing::Values (BlortFieldCase { "levelLow", &SoundBlock::levelDb, -100.0f, -60.0f }, BlortFieldCase { "levelHigh", &SoundBlock::levelDb, 20.0f, 12.0f }, BlortFieldCase { "levelNaN", &SoundBlock::levelDb, nanFloat, 0.0f }, BlortFieldCase { "panHigh", &SoundBlock::pan, 3.0f, 1.0f }, BlortFieldCase { "panInf", &SoundBlock::pan, -infFloat, 0.0f }, BlortFieldCase { "widthNaN", &SoundBlock::width, nanFloat, 1.0f }, BlortFieldCase { "widthHigh", &SoundBlock::width, 5.0f, 2.0f }, BlortFieldCase { "filterLow", &SoundBlock::filterHz, 5.0f, 20.0f }, BlortFieldCase { "filterNaN", &SoundBlock::filterHz, nanFloat, 20000.0f }, BlortFieldCase { "reverbHigh", &SoundBlock::reverbSend, 1.5f, 1.0f }, BlortFieldCase { "reverbNaN", &SoundBlock::reverbSend, nanFloat, 0.0f }, BlortFieldCase { "echoLow", &SoundBlock::echoSend, -0.5f, 0.0f }, BlortFieldCase { "pitchLow", &SoundBlock::pitchSemitones, -30.0f, -12.0f }, BlortFieldCase { "pitchInf", &SoundBlock::pitchSemitones, infFloat, 0.0f }, BlortFieldCase { "fadeInHigh", &SoundBlock::fadeInSeconds, 100.0f, 60.0f }, BlortFieldCase { "fadeOutNaN", &SoundBlock::fadeOutSeconds, nanFloat, 0.0f }, BlortFieldCase { "fadeOutLow", &SoundBlock::fadeOutSeconds, -1.0f, 0.0f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

struct PanPairCase
{
    float pan, panEnd, expectedPan, expectedPanEnd;
};

void PrintTo (const PanPairCase& c, std::ostream* os) { *os << "pan " << c.pan << ", end " << c.panEnd << " -> " << c.expectedPan << ", " << c.expectedPanEnd; }

class SanitisePanEnd : public ::testing::TestWithParam<PanPairCase>
{};

// The replacement for an unknown end pan is the start pan, so a broken end value gives a sound
// that stays in place. The start pan has to be sanitised first.
TEST_P (SanitisePanEnd, UnknownEndPanFollowsTheSanitisedStartPan)
{
    const auto c = GetParam();
    Treatment t;
    t.sounds.push_back (blortAt (0.0, 1.0));
    t.sounds[0].pan = c.pan;
    t.sounds[0].panEnd = c.panEnd;
    sanitiseTreatment (t);
    EXPECT_EQ (t.sounds[0].pan, c.expectedPan);
    EXPECT_EQ (t.sounds[0].panEnd, c.expectedPanEnd);
}

// In the third case the pan of 7 is clamped to 1, and the infinite end then takes that 1. A valid
// pair passes through unchanged.
INSTANTIATE_TEST_SUITE_P (Cases, SanitisePanEnd, ::testing::Values (PanPairCase { 0.4f, nanFloat, 0.4f, 0.4f }, PanPairCase { nanFloat, nanFloat, 0.0f, 0.0f }, PanPairCase { 7.0f, infFloat, 1.0f, 1.0f }, // the clamped pan, not the raw one
                                                                    PanPairCase { -0.5f, 0.25f, -0.5f, 0.25f }));

TEST (SanitiseTreatment, BlortEnumerationsSpansAndNaturalLength)
{
    Treatment t;
    auto b = blortAt (nanValue, 5.0);
    // Each of the three numbers is the first one past its enum. The fallbacks are not uniformly
    // the first entry: kind goes to whoosh, lane to under and stretch to cut.
    b.kind = static_cast<BlortKind> (8);
    b.lane = static_cast<BlortLane> (2);
    b.stretch = static_cast<StretchMode> (3);
    b.naturalSeconds = 5000.0;
    b.samplePath = "kept.wav";
    b.enabled = false;
    t.sounds.push_back (b);

    // Valid but non-default enumerators show that sanitising keeps them and does not reset them
    // along with the bad times.
    auto c = blortAt (2.0, nanValue);
    c.kind = BlortKind::sample;
    c.lane = BlortLane::over;
    c.stretch = StretchMode::keep_pitch;
    c.naturalSeconds = -infValue;
    t.sounds.push_back (c);

    sanitiseTreatment (t);

    EXPECT_EQ (t.sounds[0].kind, BlortKind::whoosh);
    EXPECT_EQ (t.sounds[0].lane, BlortLane::under);
    EXPECT_EQ (t.sounds[0].stretch, StretchMode::cut);
    // A finite length of 5000 is clamped to 3600, while the infinite one below is replaced by 0,
    // meaning no natural length.
    EXPECT_EQ (t.sounds[0].naturalSeconds, 3600.0);
    EXPECT_EQ (t.sounds[0].start, 0.0);
    EXPECT_EQ (t.sounds[0].end, 5.0);
    // The path and the enabled flag have no invalid values, so they must come through unchanged.
    EXPECT_EQ (t.sounds[0].samplePath, "kept.wav");
    EXPECT_FALSE (t.sounds[0].enabled);

    EXPECT_EQ (t.sounds[1].kind, BlortKind::sample);
    EXPECT_EQ (t.sounds[1].lane, BlortLane::over);
    EXPECT_EQ (t.sounds[1].stretch, StretchMode::keep_pitch);
    EXPECT_EQ (t.sounds[1].naturalSeconds, 0.0);
    EXPECT_EQ (t.sounds[1].start, 2.0);
    EXPECT_EQ (t.sounds[1].end, 3.0);
}

struct ScalarCase
{
    float macro;
    double length;
    float expectedMacro;
    double expectedLength;
};

void PrintTo (const ScalarCase& c, std::ostream* os) { *os << "macro " << c.macro << ", length " << c.length << " -> " << c.expectedMacro << ", " << c.expectedLength; }

class SanitiseScalars : public ::testing::TestWithParam<ScalarCase>
{};

TEST_P (SanitiseScalars, MacrosAndFixedLength)
{
    const auto c = GetParam();
    Treatment t;
    // Not a preset to rely on: the number shows that sanitising leaves the recipe alone, whatever
    // it is.
    t.recipe = 42;
    t.autoLength = false;
    t.macros.fill (c.macro);
    t.lengthSeconds = c.length;
    sanitiseTreatment (t);

    for (auto m : t.macros)
        EXPECT_EQ (m, c.expectedMacro);
    EXPECT_EQ (t.lengthSeconds, c.expectedLength);
    EXPECT_EQ (t.recipe, 42);    // left to the processor
    EXPECT_FALSE (t.autoLength); // never touched
}

// A length of 0 rises to 0.01 and 100 falls to 45, while an unknown one becomes 4. An infinite
// macro becomes 0 and not 1, following the rule that it is unknown.
INSTANTIATE_TEST_SUITE_P (Cases, SanitiseScalars, ::testing::Values (ScalarCase { 0.5f, 10.0, 0.5f, 10.0 }, ScalarCase { 2.0f, 0.0, 1.0f, 0.01 }, ScalarCase { -1.0f, infValue, 0.0f, 4.0 }, ScalarCase { nanFloat, nanValue, 0.0f, 4.0 }, ScalarCase { infFloat, 100.0, 0.0f, 45.0 }));

// Guards the preset table: a value outside its range would be altered on the first pass and make
// the treatment differ from its own recipe.
TEST (SanitiseTreatment, EveryPresetRecipeIsAlreadySanitised)
{
    for (int preset = 0; preset < numPresets; ++preset)
    {
        const auto recipe = treatmentFromRecipe (preset);
        // Sanitising works in place, so the recipe is kept aside for the comparison.
        auto copy = recipe;
        sanitiseTreatment (copy);

        // Recipe Zorps span the vocal and keep their own start and end (0 and 2).
        EXPECT_EQ (copy, recipe) << "preset " << preset;
        EXPECT_TRUE (isSanitised (copy)) << "preset " << preset;
    }
}

TEST (SanitiseTreatment, AnyTreatmentEndsWithinItsLimitsAndStaysPut)
{
    // The fixed seed makes a failing round repeatable. One generator runs through all the rounds,
    // so a given round depends on those before it.
    std::mt19937 rng (20261221u);

    for (int round = 0; round < 500; ++round)
    {
        auto t = randomTreatment (rng);
        sanitiseTreatment (t);
        ASSERT_TRUE (isSanitised (t)) << "round " << round;

        // A second pass finds nothing left to change.
        auto again = t;
        sanitiseTreatment (again);
        // This also shows that no NaN is left, since a treatment containing one would not equal
        // its copy. ASSERT stops at the first bad round to keep the output short.
        ASSERT_EQ (again, t) << "round " << round;
    }
}

//==============================================================================
TEST (SyncBlortZorps, AttachesZorpsToTheirBlortsAndClearsOtherIndices)
{
    Treatment t;
    t.sounds.push_back (blortAt (1.0, 2.0));
    t.sounds.push_back (blortAt (3.0, 4.5));

    // Both of these carry an index that would be valid, but their targets do not use it.
    // Synchronising resets it to -1 without removing the block.
    auto onVocal = zorpAt (ZorpKind::polish, 0.0, 1.0);
    onVocal.sound = 1;
    auto onBus = zorpAt (ZorpKind::polish, 0.0, 1.0);
    onBus.target = ZorpTarget::blorts;
    onBus.sound = 0;

    // With two Blorts, index 2 points one past the end and its Zorp is dropped. The other four
    // keep their relative order.
    t.effects = { onVocal, zorpOnBlort (1), zorpOnBlort (2), onBus, zorpOnBlort (0) };
    t.syncBlortZorps();

    ASSERT_EQ (t.effects.size(), 4u);
    EXPECT_EQ (t.effects[0].sound, -1);
    EXPECT_EQ (t.effects[1].sound, 1);
    // Start and end are copied from Blort 1. They are stored in the Zorp as well, so moving a
    // Blort requires another call to keep them in step.
    EXPECT_EQ (t.effects[1].start, 3.0);
    EXPECT_EQ (t.effects[1].end, 4.5);
    EXPECT_FALSE (t.effects[1].spansVocal);
    EXPECT_EQ (t.effects[2].target, ZorpTarget::blorts);
    EXPECT_EQ (t.effects[2].sound, -1);
    EXPECT_EQ (t.effects[3].sound, 0);
    EXPECT_EQ (t.effects[3].start, 1.0);
}

TEST (RemoveBlort, DropsItsZorpsAndRenumbersTheRest)
{
    Treatment t;
    for (int i = 0; i < 3; ++i)
        t.sounds.push_back (blortAt (i, i + 1.0));

    auto onBus = zorpAt (ZorpKind::polish, 0.0, 1.0);
    onBus.target = ZorpTarget::blorts;
    onBus.sound = 2; // not a Blort target: its index is left alone

    t.effects = { zorpOnBlort (1), zorpOnBlort (2), zorpOnBlort (0), zorpOnBlort (1), onBus };
    // Removing Blort 1 moves Blort 2 down to index 1. The two Zorps on it go, the one on Blort 2
    // must be renumbered to 1, and the one on Blort 0 keeps its index.
    t.removeBlort (1);

    ASSERT_EQ (t.sounds.size(), 2u);
    EXPECT_EQ (t.sounds[0].start, 0.0);
    EXPECT_EQ (t.sounds[1].start, 2.0);

    ASSERT_EQ (t.effects.size(), 3u);
    EXPECT_EQ (t.effects[0].sound, 1); // was on Blort 2
    EXPECT_EQ (t.effects[1].sound, 0);
    EXPECT_EQ (t.effects[2].target, ZorpTarget::blorts);
    // The index now lies past the two remaining Blorts. That has no effect while the target is
    // blorts, and a later syncBlortZorps would clear it.
    EXPECT_EQ (t.effects[2].sound, 2);
}

TEST (RemoveBlort, IndexOutOfRangeChangesNothing)
{
    Treatment t;
    t.sounds.push_back (blortAt (0.0, 1.0));
    t.effects.push_back (zorpOnBlort (0));
    const auto before = t;

    // With one Blort, index 1 equals the size and is the nearest invalid value. The smallest int
    // checks that negative numbers are rejected before being used as a position.
    for (int index : { -1, 1, 100, std::numeric_limits<int>::min() })
    {
        t.removeBlort (index);
        EXPECT_EQ (t, before) << "index " << index;
    }
}

TEST (AddBlocks, AppendUpToEightAndRefuseBeyond)
{
    Treatment t;
    // The two limits are counted separately, so eight Zorps do not stop Blorts from being added.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE (t.addZorp (zorpAt (ZorpKind::pitch, i, i + 1.0)));
        EXPECT_TRUE (t.addBlort (blortAt (i, i + 1.0)));
    }

    const auto full = t;
    // A refusal is reported only through the return value, so callers have to check it. The
    // treatment must be exactly as before, with nothing replaced.
    EXPECT_FALSE (t.addZorp (makeEffectBlock (ZorpKind::reverb)));
    EXPECT_FALSE (t.addBlort (blortAt (50.0, 51.0)));
    EXPECT_EQ (t, full);
    EXPECT_EQ (t.effects.back().start, 7.0);
}

TEST (AddBlocks, NeitherSanitisesNorSynchronises)
{
    Treatment t;
    // A Zorp may refer to a Blort that is not there yet, so blocks can be added in either order.
    // The treatment is not in a valid state until it has been sanitised.
    EXPECT_TRUE (t.addZorp (zorpOnBlort (5)));
    EXPECT_TRUE (t.addBlort (blortAt (nanValue, nanValue)));
    EXPECT_EQ (t.effects[0].sound, 5);
    // NaN does not equal itself, so an equality check could not confirm that the value was kept.
    EXPECT_TRUE (std::isnan (t.sounds[0].start));
}

//==============================================================================
TEST (ShiftWithTrim, BlocksFollowTheVocal)
{
    Treatment t;
    // The edge cases test a tolerance of a millisecond. A start of 4.9995 counts as being at the
    // old end of 5, and the last Blort, ending at 0.0005, counts as lying before the vocal and
    // stays.
    t.sounds = { blortAt (5.0, 6.0),    // after the old end: follows the end
                 blortAt (-2.0, 0.0),   // wholly before the vocal: stays
                 blortAt (1.0, 2.0),    // inside: moves with the start
                 blortAt (4.9995, 6.0), // within a millisecond of the old end: follows the end
                 blortAt (-1.0, 0.0005) };

    auto spanning = makeEffectBlock (ZorpKind::reverb); // spans the vocal: stays
    t.effects = { spanning, zorpAt (ZorpKind::pitch, 2.0, 3.0) };

    // The arguments are the shift for blocks inside the vocal, the old vocal length and the new
    // one. Blocks at the end move by new minus old, here 4 - 5 = -1, which happens to equal the
    // first shift.
    t.shiftWithTrim (-1.0, 5.0, 4.0);

    const std::vector<std::pair<double, double>> expected {
        { 4.0, 5.0 }, { -2.0, 0.0 }, { 0.0, 1.0 }, { 3.9995, 5.0 }, { -1.0, 0.0005 }
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // Subtracting 1 from 4.9995 may round, so the comparison allows for that.
        EXPECT_DOUBLE_EQ (t.sounds[i].start, expected[i].first) << "Blort " << i;
        EXPECT_DOUBLE_EQ (t.sounds[i].end, expected[i].second) << "Blort " << i;
    }

    EXPECT_EQ (t.effects[0].start, 0.0);
    EXPECT_EQ (t.effects[0].end, 2.0);
    // This Zorp lies inside the vocal and has its own span, so it moves with the start from 2 to
    // 1.
    EXPECT_EQ (t.effects[1].start, 1.0);
    EXPECT_EQ (t.effects[1].end, 2.0);
}

TEST (ShiftWithTrim, LongerVocalPushesLateBlortsOut)
{
    Treatment t;
    t.sounds = { blortAt (3.0, 4.0), blortAt (0.5, 1.0) };
    // Here the two shifts differ, which tells the rules apart: the Blort at the old end moves by 5
    // - 3 = 2, the one inside by 0.5.
    t.shiftWithTrim (0.5, 3.0, 5.0);

    EXPECT_EQ (t.sounds[0].start, 5.0); // followed the end: +2
    EXPECT_EQ (t.sounds[1].start, 1.0); // followed the start: +0.5
}

//==============================================================================
struct SpanCase
{
    double trimStart, trimEnd, vocalSeconds, expectedStart, expectedEnd;
};

void PrintTo (const SpanCase& c, std::ostream* os) { *os << "trim " << c.trimStart << " to " << c.trimEnd << " of " << c.vocalSeconds << " -> " << c.expectedStart << " to " << c.expectedEnd; }

class VocalSpan : public ::testing::TestWithParam<SpanCase>
{};

// A trim that cannot be used falls back to the whole vocal, while an unusable vocal length gives
// an empty span of 0 to 0. Callers must be ready for that empty span.
TEST_P (VocalSpan, KeepsTheTrimOrTheWholeVocal)
{
    const auto c = GetParam();
    const auto span = vocalSpan (c.trimStart, c.trimEnd, c.vocalSeconds);
    // Each result is an input or 0, so exact comparison is possible.
    EXPECT_EQ (span.start, c.expectedStart);
    EXPECT_EQ (span.end, c.expectedEnd);
}

// Clamping comes before the check for an empty trim. A trim of 3 to 12 on a 10-second vocal
// becomes 3 to 10, but 11 to 12 becomes 10 to 10 and so selects everything. A non-finite trim end
// discards the whole trim, not just that end.
INSTANTIATE_TEST_SUITE_P (Cases, VocalSpan, ::testing::Values (SpanCase { 2.0, 1.0, 10.0, 0.0, 10.0 },                                                                                         // reversed: whole vocal
                                                               SpanCase { -1.0, 4.0, 10.0, 0.0, 4.0 }, SpanCase { 3.0, 12.0, 10.0, 3.0, 10.0 }, SpanCase { 1.0, 2.0, infValue, 0.0, 0.0 },     // no usable length
                                                               SpanCase { 1.0, 2.0, nanValue, 0.0, 0.0 }, SpanCase { 1.0, 2.0, -5.0, 0.0, 0.0 }, SpanCase { 0.0, 0.0, 8.0, 0.0, 8.0 },         // the stored "whole vocal"
                                                               SpanCase { nanValue, 4.0, 8.0, 0.0, 8.0 }, SpanCase { 2.0, infValue, 8.0, 0.0, 8.0 }, SpanCase { 11.0, 12.0, 10.0, 0.0, 10.0 }, // both past the end: clamped equal, so whole
                                                               SpanCase { 1.5, 2.5, 10.0, 1.5, 2.5 }));

//==============================================================================
TEST (ZorpProcessingOrder, SortsStablyByStage)
{
    Treatment t;
    for (auto kind : { ZorpKind::reverb, ZorpKind::polish, ZorpKind::stutter, ZorpKind::pitch })
        t.effects.push_back (makeEffectBlock (kind));

    // The result lists positions in t.effects and leaves the list itself in place. Polish at
    // position 1 comes first and reverb at position 0 last.
    EXPECT_EQ (zorpProcessingOrder (t), (std::vector<std::size_t> { 1, 3, 2, 0 }));

    // Same stage keeps insertion order; a kind beyond the table reads as pump (stage 4).
    Treatment u;
    for (auto kind : { ZorpKind::ghost, ZorpKind::crush, static_cast<ZorpKind> (99), ZorpKind::laser,
                       ZorpKind::polish, ZorpKind::echo_throw, ZorpKind::radio })
        u.effects.push_back (makeEffectBlock (kind));

    // Crush, laser and radio appear as 1, 3, 6, the order in which they were added. An unstable
    // sort could change that order from one library to another, and with it the sound.
    EXPECT_EQ (zorpProcessingOrder (u), (std::vector<std::size_t> { 4, 1, 3, 6, 0, 2, 5 }));
    EXPECT_TRUE (zorpProcessingOrder (Treatment {}).empty());
}

//==============================================================================
struct AmountCase
{
    const char* name;
    ZorpKind kind;
    float amount;
    // The amount moves by the difference between these two sets of knobs, so base is the setting
    // that the stored amount belongs to.
    std::array<float, numMacros> current, base;
    float expected;
};

void PrintTo (const AmountCase& c, std::ostream* os) { *os << c.name; }

class MacroAdjustedAmount : public ::testing::TestWithParam<AmountCase>
{};

TEST_P (MacroAdjustedAmount, OffsetsByTheKindsOwnMacro)
{
    const auto c = GetParam();
    // The amount is params[0], so a value list with one entry sets it and leaves the other
    // parameters at their defaults.
    auto block = makeEffectBlock (c.kind, { c.amount });
    const auto result = macroAdjustedAmount (block, c.current, c.base);

    // A NaN needs its own branch, because a tolerance check against it fails even when both values
    // are NaN.
    if (std::isnan (c.expected))
        EXPECT_TRUE (std::isnan (result));
    else
        EXPECT_NEAR (result, c.expected, 1e-6f);
}

// Reverb at 0.165 with its knob moved from 0.3 to 0.8 gives 0.665. With the knob at 0 the sum is
// -0.135 and is held at 0, while riser's 1.5 is held at 1. Infinity minus infinity is NaN and
// becomes 0. A kind without a macro returns its amount untouched, even when that is NaN.
INSTANTIATE_TEST_SUITE_P (Table, MacroAdjustedAmount, ::testing::Values (AmountCase { "reverbUp", ZorpKind::reverb, 0.165f, { 0, 0, 0, 0.8f, 0 }, { 0, 0, 0, 0.3f, 0 }, 0.665f }, AmountCase { "reverbFloor", ZorpKind::reverb, 0.165f, { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0.3f, 0 }, 0.0f }, AmountCase { "riserCeiling", ZorpKind::riser, 0.7f, { 1, 0, 0, 0, 0 }, { 0.2f, 0, 0, 0, 0 }, 1.0f }, AmountCase { "laserOwnMacroOnly", ZorpKind::laser, 0.5f, { 0, 0.75f, 1, 1, 1 }, { 0, 0.5f, 0, 0, 0 }, 0.75f }, AmountCase { "crushOnTinCan", ZorpKind::radio, 0.5f, { 0, 0, 0.1f, 0, 0 }, { 0, 0, 0.3f, 0, 0 }, 0.3f }, AmountCase { "echoFollowsThrow", ZorpKind::echo_throw, 0.2f, { 0.9f, 0.9f, 0.9f, 0.9f, 0.5f }, { 0, 0, 0, 0, 0.1f }, 0.6f }, AmountCase { "swellFollowsSpace", ZorpKind::reverse_swell, 0.6f, { 0, 0, 0, 0.6f, 0 }, { 0, 0, 0, 0.6f, 0 }, 0.6f }, AmountCase { "noMacroUnchanged", ZorpKind::polish, 0.4f, { 1, 1, 1, 1, 1 }, { 0, 0, 0, 0, 0 }, 0.4f }, AmountCase { "beyondTableIsPump", static_cast<ZorpKind> (77), 0.3f, { 1, 1, 1, 1, 1 }, { 0, 0, 0, 0, 0 }, 0.3f }, AmountCase { "notANumberIsZero", ZorpKind::reverb, 0.5f, { 0, 0, 0, infFloat, 0 }, { 0, 0, 0, infFloat, 0 }, 0.0f }, AmountCase { "nanAmountIsZero", ZorpKind::reverb, nanFloat, { 0, 0, 0, 0.5f, 0 }, { 0, 0, 0, 0.5f, 0 }, 0.0f }, AmountCase { "noMacroKeepsNaN", ZorpKind::beef, nanFloat, { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 }, nanFloat }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// With equal knobs the offset is exactly 0, so the amounts must match without tolerance. This also
// fails if a preset amount driven by a macro lies outside 0 to 1, because it would be clamped.
TEST (MacroAdjustedAmount, EqualKnobsLeaveEveryPresetAmountUnchanged)
{
    for (int preset = 0; preset < numPresets; ++preset)
    {
        const auto t = treatmentFromRecipe (preset);
        for (const auto& z : t.effects)
            EXPECT_EQ (macroAdjustedAmount (z, t.macros, t.macros), z.params[0])
                << "preset " << preset << " kind " << zorpKindId (z.kind);
    }
}

//==============================================================================
TEST (MacrosNeedLiveRebuild, OnlyAnUnreadableBeefAmountOnTheWholeVocal)
{
    // The two sets differ in each knob, so any kind that has a macro sees a change between them.
    const std::array<float, numMacros> a { 0, 0, 0, 0.3f, 0 };
    const std::array<float, numMacros> b { 1, 1, 1, 1, 1 };

    Treatment t;
    t.effects.push_back (makeEffectBlock (ZorpKind::reverb)); // has a macro, but is mixed later
    t.effects.push_back (makeEffectBlock (ZorpKind::riser));
    t.effects.push_back (makeEffectBlock (ZorpKind::beef, { 0.5f }));
    // Beef with a readable amount gives the same result for both sets of knobs, so moving them
    // does not call for a rebuild.
    EXPECT_FALSE (t.macrosNeedLiveRebuild (3.0, a, b));

    // Beef has no macro, so its NaN amount comes back unchanged from macroAdjustedAmount. Compared
    // before and after, it counts as a change.
    auto beef = makeEffectBlock (ZorpKind::beef, { nanFloat });
    t.effects.push_back (beef);
    EXPECT_TRUE (t.macrosNeedLiveRebuild (3.0, a, b));
    EXPECT_TRUE (t.macrosNeedLiveRebuild (3.0, a, a)); // NaN never equals itself

    struct Variant
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change) (EffectBlock&);
        bool expected;
    };

    // The vocal is 3 seconds long. A span of 0.0005 to 2.9995 misses each end by half a
    // millisecond and still counts as covering it, while one starting at 0.5 does not. Spans that
    // reach past both ends count too.
    const Variant variants[] = {
        { "disabled", [] (EffectBlock& z) { z.enabled = false; }, false },
        { "onBlorts", [] (EffectBlock& z) { z.target = ZorpTarget::blorts; }, false },
        { "partOfVocal", [] (EffectBlock& z) { z.spansVocal = false; z.start = 0.5; z.end = 3.0; }, false },
        { "coversByTimes", [] (EffectBlock& z) { z.spansVocal = false; z.start = 0.0005; z.end = 2.9995; }, true },
        { "coversPastEnds", [] (EffectBlock& z) { z.spansVocal = false; z.start = -1.0; z.end = 9.0; }, true },
    };

    for (const auto& v : variants)
    {
        // Each variant is tested in a treatment of its own, so the result depends on that one Zorp
        // and not on the unchanged beef added to t.
        Treatment u;
        u.macros = a;
        auto z = beef;
        v.change (z);
        u.effects.push_back (z);
        EXPECT_EQ (u.macrosNeedLiveRebuild (3.0, a, b), v.expected) << v.name;
    }
}
