// The drop records, their text ids, constructors, equality and value semantics.

#include "document/DropRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace pk::drop;

namespace
{
// Both NaN constants compare unequal to any number, themselves included. The equality tests use
// them to show that the record comparisons follow floating-point rules and take no shortcut when
// an object is compared with itself.
constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
constexpr double nanD = std::numeric_limits<double>::quiet_NaN();

// Turns a plain number into an enumerator, even one the enum does not name. The number passes
// through std::uint8_t first, so 0 to 255 arrive unchanged while 256 would wrap to 0; callers
// should stay within that range.
template <typename Enum>
Enum enumFrom (int value)
{
    return static_cast<Enum> (static_cast<std::uint8_t> (value));
}

/** A Treatment with two Zorps (one on a Blort) and two Blorts, every field away from its default. */
Treatment makeBusyTreatment()
{
    Treatment t;
    t.recipe = 3;
    t.autoLength = false;
    t.lengthSeconds = 7.5;
    t.macros = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f };

    // The two values fill params[0] and params[1], and the remaining slots keep the laser
    // defaults. makeEffectBlock returns spansVocal set, so the flag is cleared to give the block a
    // span of its own. The negative start puts it before the vocal begins.
    auto z0 = makeEffectBlock (ZorpKind::laser, { 0.9f, 400.0f });
    z0.start = -1.0;
    z0.end = 3.0;
    z0.spansVocal = false;
    t.effects.push_back (z0);

    // This Zorp refers to its Blort by position in t.sounds. Index 1 is the sample pushed second
    // below, so swapping the two sound pushes would break the test that follows the index in a
    // copy.
    auto z1 = makeEffectBlock (ZorpKind::crush, { 0.5f });
    z1.target = ZorpTarget::blort;
    z1.sound = 1;
    z1.spansVocal = false;
    t.effects.push_back (z1);

    // The pan of this Blort stays at 0, and the signed-zero test asserts that before it relies on
    // it. Giving this block a pan would stop that test.
    auto s0 = makeSoundBlock (BlortKind::impact, -0.5, 1.5, -3.0f);
    s0.lane = BlortLane::over;
    t.sounds.push_back (s0);

    auto s1 = makeSoundBlock (BlortKind::sample, 2.0, 4.0, -6.0f);
    // The literal is split because a hex escape takes in as many hex digits as follow it. In one
    // piece, \x9f would absorb the letter e and no longer stand for a single byte. Adjacent
    // literals are joined only after their escapes have been read.
    s1.samplePath = "/samples/gr\xc3\xbc\xc3\x9f"
                    "e.wav"; // UTF-8 bytes
    // Both pans are non-zero and differ, so a mutation that sets panEnd back to 0 is a real
    // change.
    s1.pan = -0.25f;
    s1.panEnd = 0.75f;
    s1.naturalSeconds = 1.75;
    t.sounds.push_back (s1);
    return t;
}
} // namespace

//==============================================================================
// Text ids

struct IdCase
{
    // The number goes through enumFrom, so a table of these cases fixes the numeric value of each
    // enumerator as well as its text. Reordering an enum fails the test even if its ids still
    // round-trip.
    int value;
    const char* id;
};

// Checks each id in both directions, from number to text and back.
TEST (RecordTextIds, BlortKindIdsRoundTrip)
{
    const IdCase cases[] = { { 0, "whoosh" }, { 1, "reese" }, { 2, "laser_shot" }, { 3, "explosion" }, { 4, "impact" }, { 5, "riser_sweep" }, { 6, "downlifter" }, { 7, "sample" } };
    for (const auto& c : cases)
    {
        const auto value = enumFrom<BlortKind> (c.value);
        EXPECT_STREQ (blortKindId (value), c.id);
        // The parser returns an optional. An empty one compares unequal to a value, so an id that
        // is not recognised fails here without an unchecked read.
        EXPECT_EQ (parseBlortKind (c.id), value) << c.id;
    }
}

// The same two-way check for the stretch modes. The last of them, cut, is also what numbers past
// the end are written as.
TEST (RecordTextIds, StretchModeIdsRoundTrip)
{
    const IdCase cases[] = { { 0, "tape" }, { 1, "keep_pitch" }, { 2, "cut" } };
    for (const auto& c : cases)
    {
        const auto value = enumFrom<StretchMode> (c.value);
        EXPECT_STREQ (stretchModeId (value), c.id);
        EXPECT_EQ (parseStretchMode (c.id), value) << c.id;
    }
}

// There are just two lanes, which makes 2 the first number outside the table.
TEST (RecordTextIds, BlortLaneIdsRoundTrip)
{
    const IdCase cases[] = { { 0, "over" }, { 1, "under" } };
    for (const auto& c : cases)
    {
        const auto value = enumFrom<BlortLane> (c.value);
        EXPECT_STREQ (blortLaneId (value), c.id);
        EXPECT_EQ (parseBlortLane (c.id), value) << c.id;
    }
}

// blorts and blort are separate targets with numbers 1 and 2: the first addresses the Blorts
// together, the second needs an index in the block's sound field.
TEST (RecordTextIds, ZorpTargetIdsRoundTrip)
{
    const IdCase cases[] = { { 0, "vocal" }, { 1, "blorts" }, { 2, "blort" } };
    for (const auto& c : cases)
    {
        const auto value = enumFrom<ZorpTarget> (c.value);
        EXPECT_STREQ (zorpTargetId (value), c.id);
        EXPECT_EQ (parseZorpTarget (c.id), value) << c.id;
    }
}

// The position of an id in this list is the number of its kind, so the order matters as much as
// the spelling. For example, reverb stands at position 11 and must be kind 11.
TEST (RecordTextIds, ZorpKindIdsAreThePartsList)
{
    const char* ids[] = { "polish", "pitch", "riser", "radio", "crush", "laser", "doubler", "stutter",
                          "tape_stop", "reverse_swell", "echo_throw", "reverb", "reverse", "beef",
                          "vocoder", "roaring_20s", "rewind", "scratch", "filter_sweep", "jet",
                          "hard_tune", "megaphone", "spin", "ghost", "pump" };
    // This has to be an ASSERT: the loop below indexes ids up to numZorpKinds, and a larger count
    // would read past the array.
    ASSERT_EQ (std::size (ids), (size_t) numZorpKinds);

    for (int k = 0; k < numZorpKinds; ++k)
    {
        EXPECT_STREQ (zorpKindId (enumFrom<ZorpKind> (k)), ids[k]);
        EXPECT_EQ (findEffectKind (ids[k]), enumFrom<ZorpKind> (k));
    }
}

// Writing an id has no failure result, so a number outside the enum takes the text of the last
// enumerator. Each list begins with the first number past the end, such as 8 for the Blort kinds 0
// to 7. Sanitising chooses differently: there a Blort kind of 8 becomes whoosh, not sample.
TEST (RecordTextIds, ValuesPastTheLastWriteTheLastId)
{
    for (int v : { 8, 9, 17, 128, 255 })
        EXPECT_STREQ (blortKindId (enumFrom<BlortKind> (v)), "sample") << v;
    for (int v : { 3, 4, 255 })
        EXPECT_STREQ (stretchModeId (enumFrom<StretchMode> (v)), "cut") << v;
    for (int v : { 2, 3, 255 })
        EXPECT_STREQ (blortLaneId (enumFrom<BlortLane> (v)), "under") << v;
    for (int v : { 3, 4, 255 })
        EXPECT_STREQ (zorpTargetId (enumFrom<ZorpTarget> (v)), "blort") << v;
    for (int v : { 25, 26, 200, 255 })
        EXPECT_STREQ (zorpKindId (enumFrom<ZorpKind> (v)), "pump") << v;
}

// Near misses must give an empty optional, with no trimming, case folding or guessing. The lists
// mix wrong case, stray spaces, swapped separators, longer words and digits, since the number of
// an enumerator is not accepted as its id.
TEST (RecordTextIds, ParsingIsExactAndCaseSensitive)
{
    using namespace std::string_view_literals;

    // The sv suffix keeps the embedded null, so that entry is seven characters long. Built from a
    // plain literal, the view would stop at the null, equal the valid id whoosh, and parse.
    const std::string_view blortMisses[] = { "Whoosh", "WHOOSH", "", " whoosh", "whoosh ", "whoosh\0"sv,
                                             "laser-shot", "laser shot", "Sample", "samples", "0" };
    for (const auto text : blortMisses)
        EXPECT_FALSE (parseBlortKind (text).has_value()) << "'" << std::string (text) << "'";

    const std::string_view stretchMisses[] = { "", "Tape", "keep pitch", "keep-pitch", "CUT", "cut ", "1" };
    for (const auto text : stretchMisses)
        EXPECT_FALSE (parseStretchMode (text).has_value()) << "'" << std::string (text) << "'";

    const std::string_view laneMisses[] = { "", "Over", "UNDER", "under\t", "above" };
    for (const auto text : laneMisses)
        EXPECT_FALSE (parseBlortLane (text).has_value()) << "'" << std::string (text) << "'";

    const std::string_view targetMisses[] = { "", "Vocal", "VOCAL", "blort ", "Blorts", "sound", "2" };
    for (const auto text : targetMisses)
        EXPECT_FALSE (parseZorpTarget (text).has_value()) << "'" << std::string (text) << "'";

    // As with whoosh above, the last entry is a five-character view ending in a null and must not
    // match pump.
    const std::string_view kindMisses[] = { "", "Reverb", "echo throw", "Polish", "pump\0"sv };
    for (const auto text : kindMisses)
        EXPECT_FALSE (findEffectKind (text).has_value()) << "'" << std::string (text) << "'";

    // A prefix of one id is not another: "blort" and "blorts" are told apart.
    EXPECT_EQ (parseZorpTarget ("blort"), ZorpTarget::blort);
    // The longer id must not be cut down to the shorter one either, as the two select different
    // targets.
    EXPECT_EQ (parseZorpTarget ("blorts"), ZorpTarget::blorts);
}

// Pins the default length of each kind in seconds. A length of 0 means the kind has none of its
// own, as for reese and sample.
TEST (RecordTextIds, DefaultBlortSecondsFollowTheTable)
{
    const std::pair<BlortKind, double> cases[] = {
        { BlortKind::whoosh, 1.2 },
        { BlortKind::reese, 0.0 },
        { BlortKind::laser_shot, 0.4 },
        { BlortKind::explosion, 1.5 },
        { BlortKind::impact, 1.0 },
        { BlortKind::riser_sweep, 2.0 },
        { BlortKind::downlifter, 1.5 },
        { BlortKind::sample, 0.0 },
    };
    // The comparison is exact, so the function has to return the same double as the literal. A
    // value of 1.2 kept as a float and widened would fail.
    for (const auto& [kind, seconds] : cases)
        EXPECT_EQ (defaultBlortSeconds (kind), seconds) << blortKindId (kind);

    // Beyond the last kind there is no natural length either (the last kind, sample, has none).
    EXPECT_EQ (defaultBlortSeconds (enumFrom<BlortKind> (9)), 0.0);
    // The largest number enumFrom can produce checks that the lookup stays within its table.
    EXPECT_EQ (defaultBlortSeconds (enumFrom<BlortKind> (255)), 0.0);
}

//==============================================================================
// Constructors

TEST (RecordConstructors, ValueInitialisedEffectBlockIsAnEnabledReverbOnTheVocal)
{
    // Empty braces give a plain record that knows nothing of the catalogue: parameters at 0, an
    // empty span and spansVocal off. makeEffectBlock differs in all three, so the two are not
    // interchangeable ways to start a block.
    const EffectBlock block {};
    EXPECT_EQ (block.kind, ZorpKind::reverb);
    EXPECT_EQ (block.start, 0.0);
    EXPECT_EQ (block.end, 0.0);
    EXPECT_FALSE (block.spansVocal);
    EXPECT_TRUE (block.enabled);
    for (float p : block.params)
        EXPECT_EQ (p, 0.0f);
    EXPECT_EQ (block.target, ZorpTarget::vocal);
    // An index of -1 says the block is not attached to a single Blort, which fits the vocal target
    // above.
    EXPECT_EQ (block.sound, -1);
}

// Shows how a partial value list combines with the catalogue. The 0.5 replaces slot 0, and slots 1
// to 4 come from the reverb row.
TEST (RecordConstructors, MakeEffectBlockForReverbWithOneValue)
{
    const auto block = makeEffectBlock (ZorpKind::reverb, { 0.5f });
    EXPECT_EQ (block.kind, ZorpKind::reverb);
    EXPECT_EQ (block.params[0], 0.5f);
    EXPECT_EQ (block.params[1], 1.5f);  // decay_s
    EXPECT_EQ (block.params[2], 0.45f); // damping
    EXPECT_EQ (block.params[3], 12.0f); // predelay_ms
    EXPECT_EQ (block.params[4], 0.0f);  // gate_hold_s
    // Reverb has five parameters, so slots 5 to 11 have no meaning for it and must be zero.
    for (size_t i = 5; i < block.params.size(); ++i)
        EXPECT_EQ (block.params[i], 0.0f) << i;
    EXPECT_EQ (block.start, 0.0);
    // The span of 0 to 2 is stored even though spansVocal is set.
    EXPECT_EQ (block.end, 2.0);
    EXPECT_TRUE (block.spansVocal);
    EXPECT_TRUE (block.enabled);
    EXPECT_EQ (block.target, ZorpTarget::vocal);
    EXPECT_EQ (block.sound, -1);
}

// Builds the expected block from the catalogue row of each kind, so changing a default in the
// table needs no change here. What is fixed is the rule: kind, an end of 2, spansVocal and the
// row's defaults are set, and the rest stays as empty braces leave it.
TEST (RecordConstructors, MakeEffectBlockDiffersFromAValueInitialisedBlockOnlyWhereThePartSays)
{
    for (int k = 0; k < numZorpKinds; ++k)
    {
        const auto kind = enumFrom<ZorpKind> (k);
        // Adds the kind's id to any failure inside this pass, since the checks below do not name
        // the kind themselves.
        SCOPED_TRACE (zorpKindId (kind));
        const auto made = makeEffectBlock (kind);
        const auto& row = catalogueEntry (kind);

        EffectBlock expected {};
        expected.kind = kind;
        expected.end = 2.0;
        expected.spansVocal = true;
        // Only the first paramCount entries of the row are defaults to copy. The later slots of
        // expected stay 0 from its initialisation.
        for (int i = 0; i < row.paramCount; ++i)
            expected.params[(size_t) i] = row.params[(size_t) i].defaultValue;

        // The fields are compared one by one because == on two blocks skips the slots beyond the
        // parameter count. Comparing made with expected directly would miss a stray value there.
        EXPECT_EQ (made.kind, expected.kind);
        EXPECT_EQ (made.start, expected.start);
        EXPECT_EQ (made.end, expected.end);
        EXPECT_EQ (made.spansVocal, expected.spansVocal);
        EXPECT_EQ (made.enabled, expected.enabled);
        EXPECT_EQ (made.params, expected.params); // all twelve slots, zeros beyond the count
        EXPECT_EQ (made.target, expected.target);
        EXPECT_EQ (made.sound, expected.sound);
    }
}

// The value list is applied by position, without regard to how many parameters the kind uses. Only
// the twelve slots limit it.
TEST (RecordConstructors, MakeEffectBlockValuesOverwriteInOrderEvenBeyondTheCount)
{
    // Twelve values overwrite all twelve slots, also those beyond reverse's single parameter.
    const auto full = makeEffectBlock (ZorpKind::reverse, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 });
    for (size_t i = 0; i < full.params.size(); ++i)
        EXPECT_EQ (full.params[i], (float) (i + 1)) << i;

    // More than twelve values: the extra ones are ignored.
    const auto extra = makeEffectBlock (ZorpKind::reverse, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 });
    // Comparing the whole arrays shows that values 13 and 14 neither displaced an earlier value
    // nor wrapped round to the front.
    EXPECT_EQ (extra.params, full.params);

    // Three values over echo_throw's six: the last three keep their defaults.
    const auto part = makeEffectBlock (ZorpKind::echo_throw, { 0.1f, 0.2f, 0.3f });
    // The third value is the last one given, so slot 2 is where overwriting ends and the defaults
    // begin.
    EXPECT_EQ (part.params[2], 0.3f);
    EXPECT_EQ (part.params[3], 0.1f); // feedback default
    EXPECT_EQ (part.params[4], 0.6f); // tail_s default
    EXPECT_EQ (part.params[5], 0.0f); // sync_beats default
}

// The block keeps the number 30 although the last kind is 24, while its defaults come from the
// last catalogue row. Making a block therefore does not repair its kind; sanitiseTreatment does
// that later and picks reverb instead.
TEST (RecordConstructors, MakeEffectBlockKeepsAKindBeyondTheLastAndUsesThePumpRow)
{
    const auto block = makeEffectBlock (enumFrom<ZorpKind> (30));
    EXPECT_EQ ((int) block.kind, 30);
    EXPECT_EQ (block.params[0], 0.8f);
    EXPECT_EQ (block.params[1], 1.0f);
    EXPECT_EQ (block.params[2], 0.6f);
    for (size_t i = 3; i < block.params.size(); ++i)
        EXPECT_EQ (block.params[i], 0.0f) << i;
}

// The defaults leave a sound unaltered: no gain, centred, width 1, filter at 20000 Hz, no sends or
// fades. Both ends of the pan are 0, so it does not move.
TEST (RecordConstructors, ValueInitialisedSoundBlockHasThePartsDefaults)
{
    const SoundBlock block {};
    EXPECT_EQ (block.kind, BlortKind::whoosh);
    EXPECT_TRUE (block.samplePath.empty());
    EXPECT_EQ (block.start, 0.0);
    EXPECT_EQ (block.end, 0.0);
    EXPECT_TRUE (block.enabled);
    EXPECT_EQ (block.levelDb, 0.0f);
    EXPECT_EQ (block.pan, 0.0f);
    EXPECT_EQ (block.width, 1.0f);
    EXPECT_EQ (block.filterHz, 20000.0f);
    EXPECT_EQ (block.reverbSend, 0.0f);
    EXPECT_EQ (block.echoSend, 0.0f);
    EXPECT_EQ (block.fadeInSeconds, 0.0f);
    EXPECT_EQ (block.fadeOutSeconds, 0.0f);
    // The stretch default depends on how the block is made: tape here, but cut from
    // makeSoundBlock.
    EXPECT_EQ (block.stretch, StretchMode::tape);
    EXPECT_EQ (block.naturalSeconds, 0.0);
    EXPECT_EQ (block.lane, BlortLane::under);
    EXPECT_EQ (block.panEnd, 0.0f);
    EXPECT_EQ (block.pitchSemitones, 0.0f);
}

// The expected block is assembled from the defaults plus the arguments, so a constructor that
// touched another field would fail the single comparison below.
TEST (RecordConstructors, MakeSoundBlockIsTheValueInitialisedBlockWithKindSpanLevelAndCutStretch)
{
    const auto made = makeSoundBlock (BlortKind::explosion, -1.25, 0.01, -6.0f);

    SoundBlock expected {};
    expected.kind = BlortKind::explosion;
    expected.start = -1.25;
    expected.end = 0.01;
    expected.levelDb = -6.0f;
    expected.stretch = StretchMode::cut;
    EXPECT_EQ (made, expected);
    EXPECT_EQ (made.stretch, StretchMode::cut);
    EXPECT_EQ (SoundBlock {}.stretch, StretchMode::tape);

    // Only those four fields differ from a value-initialised block.
    auto back = made;
    // Works in the other direction too: putting the changed fields back must give the default
    // block again.
    back.kind = BlortKind::whoosh;
    back.start = back.end = 0.0;
    back.levelDb = 0.0f;
    back.stretch = StretchMode::tape;
    EXPECT_EQ (back, SoundBlock {});
}

TEST (RecordConstructors, NewDropDocumentHasThePartsDefaults)
{
    // The object is declared without braces on purpose. Together with the comparison at the end,
    // this shows that both ways of creating a document give the same values.
    const DropDocument doc;
    EXPECT_TRUE (doc.vocalPath.empty());
    EXPECT_EQ (doc.trimStart, 0.0);
    // A trim of 0 to 0 is how the whole vocal is stored. For a vocal of 8 seconds, vocalSpan turns
    // it into 0 to 8.
    EXPECT_EQ (doc.trimEnd, 0.0);
    EXPECT_EQ (doc.treatment.recipe, 0);
    EXPECT_TRUE (doc.treatment.effects.empty());
    EXPECT_TRUE (doc.treatment.sounds.empty());
    for (float m : doc.treatment.macros)
        EXPECT_EQ (m, 0.0f);
    EXPECT_TRUE (doc.treatment.autoLength);
    EXPECT_EQ (doc.treatment.lengthSeconds, 4.0);
    EXPECT_EQ (doc, DropDocument {});
}

//==============================================================================
// Equality

struct EffectMutation
{
    // Printed when a check fails, since the lambda beside it cannot be shown.
    const char* what;
    std::function<void (EffectBlock&)> change;
};

// Each entry alters one field of a copy, so a field left out of the comparison is reported by
// name. A new field in EffectBlock needs an entry here, or its absence from == would go unnoticed.
TEST (RecordEquality, EffectBlockComparesEveryRecipeField)
{
    const EffectMutation mutations[] = {
        { "kind", [] (EffectBlock& b) { b.kind = ZorpKind::crush; } },
        { "start", [] (EffectBlock& b) { b.start = 0.5; } },
        { "end", [] (EffectBlock& b) { b.end = 2.5; } },
        { "spansVocal", [] (EffectBlock& b) { b.spansVocal = false; } },
        { "enabled", [] (EffectBlock& b) { b.enabled = false; } },
        { "target", [] (EffectBlock& b) { b.target = ZorpTarget::blorts; } },
        { "sound", [] (EffectBlock& b) { b.sound = 0; } },
        { "params[0]", [] (EffectBlock& b) { b.params[0] = 0.25f; } },
        { "params[3]", [] (EffectBlock& b) { b.params[3] = 50.0f; } },
        { "params[4] (last used)", [] (EffectBlock& b) { b.params[4] = 1.0f; } },
    };

    // The mutations are chosen against this block. It has spansVocal set, is enabled, ends at 2
    // and has no Blort index, so each of them really changes something.
    const auto base = makeEffectBlock (ZorpKind::reverb);
    EXPECT_EQ (base, base);
    for (const auto& m : mutations)
    {
        auto changed = base;
        m.change (changed);
        // Both operators are called, because != could be written separately and drift away from
        // ==.
        EXPECT_NE (base, changed) << m.what;
        EXPECT_FALSE (base == changed) << m.what;
    }
}

// Two kinds of equality exist side by side. Blocks compare what their kind uses, here slots 0 to
// 4, while a Treatment also compares the unused slots. Code that looks for changes gets different
// answers depending on which one it calls.
TEST (RecordEquality, EffectBlockIgnoresSlotsBeyondTheCountButTreatmentDoesNot)
{
    const auto base = makeEffectBlock (ZorpKind::reverb);
    auto changed = base;
    changed.params[5] = 3.0f; // reverb uses slots 0..4
    changed.params[11] = -1.0f;
    EXPECT_EQ (base, changed);

    Treatment a, b;
    a.effects.push_back (base);
    b.effects.push_back (changed);
    EXPECT_NE (a, b);
    // A vector compares its elements with their own ==, so comparing just the lists falls back to
    // the looser rule.
    EXPECT_EQ (a.effects, b.effects); // recipe comparison, element by element
}

// The number of slots to compare is looked up by kind, and kind 40 gets the pump row with three
// parameters. Slot 3 is therefore ignored, while changing slot 2 from 0.6 to 0.1 is noticed.
TEST (RecordEquality, EffectBlockOfAKindBeyondTheLastComparesThePumpRowsThreeParameters)
{
    auto a = makeEffectBlock (enumFrom<ZorpKind> (40));
    auto b = a;
    b.params[3] = 9.0f;
    EXPECT_EQ (a, b);
    b.params[2] = 0.1f;
    EXPECT_NE (a, b);
}

TEST (RecordEquality, SoundBlockComparesEveryField)
{
    struct SoundMutation
    {
        const char* what;
        std::function<void (SoundBlock&)> change;
    };

    // Each value differs from the base block below, which has a path, an end of 1.5, a level of -3
    // and cut stretch. The entry for path case changes one letter, so a comparison that ignored
    // case would fail.
    const SoundMutation mutations[] = {
        { "kind", [] (SoundBlock& b) { b.kind = BlortKind::reese; } },
        { "samplePath", [] (SoundBlock& b) { b.samplePath = "a.wav"; } },
        { "samplePath case", [] (SoundBlock& b) { b.samplePath = "/Samples/x.wav"; } },
        { "start", [] (SoundBlock& b) { b.start = 0.25; } },
        { "end", [] (SoundBlock& b) { b.end = 1.75; } },
        { "enabled", [] (SoundBlock& b) { b.enabled = false; } },
        { "levelDb", [] (SoundBlock& b) { b.levelDb = -1.0f; } },
        { "pan", [] (SoundBlock& b) { b.pan = 0.5f; } },
        { "width", [] (SoundBlock& b) { b.width = 1.5f; } },
        { "filterHz", [] (SoundBlock& b) { b.filterHz = 8000.0f; } },
        { "reverbSend", [] (SoundBlock& b) { b.reverbSend = 0.2f; } },
        { "echoSend", [] (SoundBlock& b) { b.echoSend = 0.2f; } },
        { "pitchSemitones", [] (SoundBlock& b) { b.pitchSemitones = 2.0f; } },
        { "fadeInSeconds", [] (SoundBlock& b) { b.fadeInSeconds = 0.1f; } },
        { "fadeOutSeconds", [] (SoundBlock& b) { b.fadeOutSeconds = 0.1f; } },
        { "stretch", [] (SoundBlock& b) { b.stretch = StretchMode::keep_pitch; } },
        { "naturalSeconds", [] (SoundBlock& b) { b.naturalSeconds = 1.2; } },
        { "lane", [] (SoundBlock& b) { b.lane = BlortLane::over; } },
        { "panEnd", [] (SoundBlock& b) { b.panEnd = -0.5f; } },
    };

    // The sample kind and the path are set so that the entries for kind and path have something to
    // differ from.
    auto base = makeSoundBlock (BlortKind::sample, 0.0, 1.5, -3.0f);
    base.samplePath = "/samples/x.wav";
    EXPECT_EQ (base, base);
    for (const auto& m : mutations)
    {
        auto changed = base;
        m.change (changed);
        EXPECT_NE (base, changed) << m.what;
    }
}

TEST (RecordEquality, TreatmentComparesEveryFieldAndEverySlot)
{
    struct TreatmentMutation
    {
        const char* what;
        std::function<void (Treatment&)> change;
    };

    // The entries index effects[1] and sounds[1], so they depend on makeBusyTreatment providing
    // two of each. Swapping counts as a change because the lists are compared in order.
    const TreatmentMutation mutations[] = {
        { "recipe", [] (Treatment& t) { t.recipe = -1; } },
        { "autoLength", [] (Treatment& t) { t.autoLength = true; } },
        { "lengthSeconds", [] (Treatment& t) { t.lengthSeconds = 7.0; } },
        { "macros[0]", [] (Treatment& t) { t.macros[0] = 0.9f; } },
        { "macros[4]", [] (Treatment& t) { t.macros[4] = 0.9f; } },
        { "Zorp removed", [] (Treatment& t) { t.effects.pop_back(); } },
        { "Zorp added", [] (Treatment& t) { t.effects.push_back (EffectBlock {}); } },
        { "Zorps swapped", [] (Treatment& t) { std::swap (t.effects[0], t.effects[1]); } },
        { "Zorp kind", [] (Treatment& t) { t.effects[1].kind = ZorpKind::pitch; } },
        { "Zorp start", [] (Treatment& t) { t.effects[0].start = -2.0; } },
        { "Zorp end", [] (Treatment& t) { t.effects[0].end = 4.0; } },
        { "Zorp spansVocal", [] (Treatment& t) { t.effects[0].spansVocal = true; } },
        { "Zorp enabled", [] (Treatment& t) { t.effects[1].enabled = false; } },
        { "Zorp used param", [] (Treatment& t) { t.effects[0].params[5] = 0.5f; } },
        { "Zorp slot beyond count", [] (Treatment& t) { t.effects[0].params[11] = 1.0f; } },
        { "Zorp target", [] (Treatment& t) { t.effects[1].target = ZorpTarget::blorts; } },
        { "Zorp sound", [] (Treatment& t) { t.effects[1].sound = 0; } },
        { "Blort removed", [] (Treatment& t) { t.sounds.pop_back(); } },
        { "Blort added", [] (Treatment& t) { t.sounds.push_back (SoundBlock {}); } },
        { "Blorts swapped", [] (Treatment& t) { std::swap (t.sounds[0], t.sounds[1]); } },
        { "Blort path", [] (Treatment& t) { t.sounds[1].samplePath += "x"; } },
        { "Blort panEnd", [] (Treatment& t) { t.sounds[1].panEnd = 0.0f; } },
    };

    const auto base = makeBusyTreatment();
    EXPECT_EQ (base, base);
    for (const auto& m : mutations)
    {
        auto changed = base;
        m.change (changed);
        EXPECT_NE (base, changed) << m.what;
        // Comparing in both orders catches an equality that looks at only one side, for example
        // one that loops over the left list alone.
        EXPECT_NE (changed, base) << m.what;
    }
}

TEST (RecordEquality, FloatingPointFieldsCompareWithDoubleEquals)
{
    // == on floats: negative zero equals zero.
    auto a = makeBusyTreatment();
    // The two zeros differ in their sign bit, so comparing the records as raw bytes would call
    // these treatments different.
    auto b = a;
    ASSERT_EQ (a.sounds[0].pan, 0.0f);
    b.sounds[0].pan = -0.0f;
    b.effects[0].start = a.effects[0].start;
    a.macros[1] = 0.0f;
    b.macros[1] = -0.0f;
    EXPECT_EQ (a, b);
}

// A single NaN makes the whole record unequal to itself, wherever it sits. Change detection based
// on == would then report a difference each time, which is one reason to sanitise before
// comparing.
TEST (RecordEquality, ANaNAnywhereIsNotEqualToItself)
{
    struct NaNCase
    {
        const char* where;
        std::function<void (Treatment&)> put;
    };

    const NaNCase cases[] = {
        { "lengthSeconds", [] (Treatment& t) { t.lengthSeconds = nanD; } },
        { "macro", [] (Treatment& t) { t.macros[3] = nanF; } },
        { "Zorp start", [] (Treatment& t) { t.effects[0].start = nanD; } },
        { "Zorp end", [] (Treatment& t) { t.effects[1].end = nanD; } },
        { "Zorp used param", [] (Treatment& t) { t.effects[0].params[0] = nanF; } },
        { "Zorp slot beyond count", [] (Treatment& t) { t.effects[1].params[10] = nanF; } },
        { "Blort start", [] (Treatment& t) { t.sounds[0].start = nanD; } },
        { "Blort levelDb", [] (Treatment& t) { t.sounds[0].levelDb = nanF; } },
        { "Blort naturalSeconds", [] (Treatment& t) { t.sounds[1].naturalSeconds = nanD; } },
        { "Blort pitchSemitones", [] (Treatment& t) { t.sounds[1].pitchSemitones = nanF; } },
    };

    for (const auto& c : cases)
    {
        // A fresh treatment for each case keeps the NaN of one entry from deciding the result of
        // the next.
        auto t = makeBusyTreatment();
        c.put (t);
        EXPECT_FALSE (t == t) << c.where;
        EXPECT_TRUE (t != t) << c.where;

        const auto copy = t;
        EXPECT_FALSE (copy == t) << c.where;

        DropDocument doc;
        doc.treatment = t;
        // The document compares its treatment with the same ==, so the inequality passes up to it.
        EXPECT_FALSE (doc == doc) << c.where;
    }
}

TEST (RecordEquality, NaNInBlocksUnderTheRecipeComparison)
{
    auto used = makeEffectBlock (ZorpKind::reverb);
    // Slot 1 is the decay, one of the five that reverb compares.
    used.params[1] = nanF;
    EXPECT_FALSE (used == used);

    // A NaN in a slot beyond the count is not compared by the recipe comparison ...
    auto beyond = makeEffectBlock (ZorpKind::reverb);
    beyond.params[7] = nanF;
    EXPECT_TRUE (beyond == beyond);

    // ... but the full Treatment comparison sees it.
    Treatment t;
    t.effects.push_back (beyond);
    EXPECT_FALSE (t == t);

    auto sound = makeSoundBlock (BlortKind::whoosh, 0.0, 1.0, 0.0f);
    sound.filterHz = nanF;
    EXPECT_FALSE (sound == sound);
}

TEST (RecordEquality, DropDocumentComparesPathTrimsAndTreatment)
{
    DropDocument a;
    a.vocalPath = "/music/take 1.wav";
    a.trimStart = 0.5;
    a.trimEnd = 3.0;
    a.treatment = makeBusyTreatment();
    EXPECT_EQ (a, a);

    auto b = a;
    // Only one letter differs in case, so paths are compared as exact text, whatever the file
    // system makes of them.
    b.vocalPath = "/music/Take 1.wav";
    EXPECT_NE (a, b);
    // Each step starts again from a. Without this reset the earlier change would still be there
    // and would hide a field that is not compared.
    b = a;
    b.trimStart = 0.25;
    EXPECT_NE (a, b);
    b = a;
    b.trimEnd = nanD;
    EXPECT_NE (b, b);
    b = a;
    b.treatment.recipe = 4;
    EXPECT_NE (a, b);
}

//==============================================================================
// Value semantics

TEST (RecordValueSemantics, ATreatmentEqualsItsCopy)
{
    const auto original = makeBusyTreatment();
    const Treatment copy = original;
    EXPECT_EQ (copy, original);

    Treatment assigned;
    assigned = original;
    EXPECT_EQ (assigned, original);

    // Copies are independent: the path string is copied, not shared.
    auto changed = copy;
    // Changes /samples to /Xamples in one copy. The other two must keep their text, which fails if
    // the string's storage were shared.
    changed.sounds[1].samplePath[1] = 'X';
    EXPECT_EQ (copy, original);
    EXPECT_NE (changed, original);
}

TEST (RecordValueSemantics, AMovedFromTreatmentHasNoBlocksButKeepsItsScalars)
{
    auto source = makeBusyTreatment();
    // The copy has to be taken before the move, because afterwards source no longer holds the
    // blocks to compare with.
    const auto expected = source;

    Treatment moved (std::move (source));
    EXPECT_EQ (moved, expected);
    // A vector that has been moved from by construction is empty, while numbers and the macro
    // array are simply copied. The source is thus a usable treatment without blocks, not a reset
    // one.
    EXPECT_TRUE (source.effects.empty());
    EXPECT_TRUE (source.sounds.empty());
    EXPECT_EQ (source.recipe, expected.recipe);
    EXPECT_EQ (source.autoLength, expected.autoLength);
    EXPECT_EQ (source.lengthSeconds, expected.lengthSeconds);
    EXPECT_EQ (source.macros, expected.macros);
}

TEST (RecordValueSemantics, MoveAssignmentReplacesTheTargetsBlocks)
{
    auto source = makeBusyTreatment();
    const auto expected = source;

    // The target starts with five Blorts and a Zorp, more Blorts than the source has, so leftovers
    // from an element-wise merge would show in the size check.
    Treatment target;
    for (int i = 0; i < 5; ++i)
        target.sounds.push_back (makeSoundBlock (BlortKind::reese, 0.0, 1.0, 0.0f));
    target.effects.push_back (makeEffectBlock (ZorpKind::pump));

    target = std::move (source);
    EXPECT_EQ (target, expected);
    EXPECT_EQ (target.sounds.size(), 2u);
    EXPECT_TRUE (source.effects.empty());
    EXPECT_TRUE (source.sounds.empty());
    EXPECT_EQ (source.lengthSeconds, expected.lengthSeconds);
}

// The link is an index, not a pointer, so a copied Zorp finds the Blort in its own treatment and
// stays valid after the original is gone.
TEST (RecordValueSemantics, ACopiedZorpStillNamesItsBlortByIndex)
{
    const auto original = makeBusyTreatment();
    const auto copy = original;
    const auto& zorp = copy.effects[1];
    ASSERT_EQ (zorp.target, ZorpTarget::blort);
    // The index is checked before it is used. A value of -1 cast to size_t would become a huge
    // number and read outside the list.
    ASSERT_GE (zorp.sound, 0);
    ASSERT_LT ((size_t) zorp.sound, copy.sounds.size());
    EXPECT_EQ (copy.sounds[(size_t) zorp.sound].kind, BlortKind::sample);
}
