// The "Drop" tree's reader: how it takes every value of every block.

#include "document/DropTree.h"
#include "document/PresetTable.h"
#include "document/TreatmentOps.h"

#include "DropTreeBuilders.h"
#include "RandomTreatment.h"
#include "SanitisedTreatment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace pk::drop;
using pk::drop::testing::isSanitised;
using namespace droptreetest;

//==============================================================================
TEST (DropTreeReader, TreesOfOtherTypesGiveANewDocument)
{
    // Comparing with a default-constructed document would still pass if the defaults themselves
    // changed, so the loop also spells out the values it relies on: recipe 0, automatic length, 4
    // seconds and no blocks.
    const DropDocument fresh;
    // Each root fails on its type alone: no type at all, a lower-case "drop", a bare Treatment,
    // and a "Drop" one level too deep. The recipe 3 and the path inside would show up in the
    // document if the reader looked past the root's type.
    const juce::ValueTree trees[] = {
        juce::ValueTree(),
        node ("drop", { { "vocalPath", "x.wav" } }, { node ("Treatment", { { "recipe", 3 } }) }),
        node ("Treatment", { { "recipe", 3 } }),
        node ("PlonkwerkState", {}, { node ("Drop") }),
    };

    for (const auto& tree : trees)
    {
        const auto doc = readDrop (tree, 0);
        EXPECT_EQ (doc, fresh) << tree.getType().toString();
        EXPECT_TRUE (doc.vocalPath.empty());
        EXPECT_EQ (doc.treatment.recipe, 0);
        EXPECT_TRUE (doc.treatment.autoLength);
        EXPECT_EQ (doc.treatment.lengthSeconds, 4.0);
        EXPECT_TRUE (doc.treatment.effects.empty() && doc.treatment.sounds.empty());
    }
}

TEST (DropTreeReader, DropWithoutTreatmentKeepsPathAndTrims)
{
    // One trim is a double and the other a text, since both forms have to read as numbers. The
    // Effect hangs directly under the Drop, where it must not become a block.
    const auto tree = node ("Drop", { { "vocalPath", utf8Path }, { "trimStart", 1.5 }, { "trimEnd", "3.25" } },
                            { node ("Effect", { { "kind", "reverb" } }) }); // not inside a Treatment
    const auto doc = readDrop (tree, 0);

    EXPECT_EQ (doc.vocalPath, utf8Path.toStdString());
    EXPECT_EQ (doc.trimStart, 1.5);
    EXPECT_EQ (doc.trimEnd, 3.25);
    EXPECT_EQ (doc.treatment, Treatment {});
}

//==============================================================================
struct NumberCase
{
    const char* name;
    // Held as a juce::var so that one table can cover the types a property may have, not only
    // numbers and texts.
    juce::var value;
    // Equal to the fallback when the value has to be refused.
    double expected;
};

// Calls readDouble directly on a one-property tree, so no later sanitising can hide what the
// number rule itself returned. A value counts only if the whole text is a number: "2.5s" gives the
// fallback, not 2.5, while blanks around the number are allowed.
TEST (DropTreeNumberRule, TakesOnlyCleanFiniteInRangeNumbers)
{
    // No accepted row yields -7, so a refusal cannot be mistaken for a value that was read.
    constexpr double fallback = -7.0;
    // The two texts stand for 1e63 and 1e64, both well inside the range used below. Length alone
    // therefore decides: 64 characters are read and 65 are refused.
    const std::string longButValid = "1" + std::string (63, '0'); // 64 characters
    const std::string tooLong = "1" + std::string (64, '0');      // 65 characters

    const NumberCase cases[] = {
        { "int", 3, 3.0 },
        { "int64", juce::var ((juce::int64) 5000000000LL), 5e9 },
        { "double", 2.5, 2.5 },
        { "doubleNaN", nanValue, fallback },
        { "doubleInf", -infValue, fallback },
        { "bool", true, fallback },
        { "void", juce::var(), fallback },
        { "array", arrayVar(), fallback },
        { "object", objectVar(), fallback },
        { "binary", binaryVar(), fallback },
        { "text", "2.5", 2.5 },
        { "textBlanks", " \t2.5 \n", 2.5 },
        { "textUnit", "2.5s", fallback },
        { "textComma", "1,5", fallback },
        { "textNaN", "nan", fallback },
        { "textInf", "inf", fallback },
        { "textMinusInf", "-inf", fallback },
        { "textEmpty", "", fallback },
        { "textBlank", "   ", fallback },
        { "textPlus", "+2", 2.0 },
        { "textExponent", "1e3", 1000.0 },
        { "textNegativeExponent", "-2.5E-2", -0.025 },
        { "textLeadingPoint", "-.5", -0.5 },
        { "textHex", "0x10", fallback },
        { "text64Chars", juce::String (longButValid), 1e63 },
        { "text65Chars", juce::String (tooLong), fallback },
        { "textHugeExponent", "1e999999999999", fallback },              // would overflow JUCE's exponent
        { "textHugeNegativeExponent", "-1e-99999999999999999999", 0.0 }, // underflows to -0
        { "textPaddedExponent", "1e+0000000000000000000000000005", 1e5 },
        { "textOverflow", "1e309", fallback },
        { "textOutOfRange", "1e200", fallback },
        { "outOfRange", 1e200, fallback },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("T");
        tree.setProperty (propX, c.value, nullptr);
        // The limits are wide enough for 1e63 to pass and narrow enough to refuse 1e200, which is
        // still a finite double. "1e309" is refused earlier on, as it exceeds the largest double.
        const auto result = readDouble (tree, propX, fallback, -1e100, 1e100);

        // Plain equality treats -0 and 0 as the same, which the underflowing negative exponent
        // needs. The other rows allow a few units in the last place, because a decimal such as
        // -0.025 has no exact binary form.
        if (c.expected == 0.0)
            EXPECT_EQ (result, 0.0) << c.name;
        else
            EXPECT_DOUBLE_EQ (result, c.expected) << c.name;
    }

    // The fallback -7 lies outside the range 0 to 1 passed here and is still returned, so the
    // range applies to the stored value and not to the fallback.
    EXPECT_EQ (readDouble (juce::ValueTree ("T"), propX, fallback, 0, 1), fallback) << "missing";
    EXPECT_EQ (readDouble (juce::ValueTree(), propX, fallback, 0, 1), fallback) << "invalid tree";
}

// Both limits belong to the range: 9.0 and -1.0 are kept. Just past them the value is replaced by
// the fallback, so 9.0001 gives 4 and not 9.
TEST (DropTreeNumberRule, RangeReplacesRatherThanClamps)
{
    juce::ValueTree tree ("T");
    for (const auto& [value, expected] : { std::pair { 9.0, 9.0 }, { 9.0001, 4.0 }, { -1.0, -1.0 }, { -1.5, 4.0 } })
    {
        tree.setProperty (propX, value, nullptr);
        EXPECT_EQ (readDouble (tree, propX, 4.0, -1.0, 9.0), expected) << value;
    }
}

struct RecipeCase
{
    juce::var value;
    // The cut value, or 0 where the recipe falls back.
    int expected;
};

TEST (DropTreeReader, RecipeIsCutTowardZeroAndOutOfRangeFallsBack)
{
    const RecipeCase cases[] = { { "3.9", 3 }, { "-1", -1 }, { "12", 0 }, { "1,5", 0 }, { 9.99, 0 }, { 8.99, 8 }, { "-0.5", 0 }, { -1.5, 0 }, { "  7 ", 7 }, { true, 0 } };

    for (const auto& c : cases)
    {
        const auto doc = readDrop (dropOf ({}, { { "recipe", c.value } }), 0);
        EXPECT_EQ (doc.treatment.recipe, c.expected) << c.value.toString();
    }
}

TEST (DropTreeReader, TrimTexts)
{
    // Trims follow the number rule with 0 as their fallback. A negative trim such as -4 is kept,
    // so code that uses the trims cannot assume that they start at zero.
    const std::pair<juce::var, double> cases[] = { { " 2.5 ", 2.5 }, { "2.5s", 0.0 }, { "nan", 0.0 }, { "inf", 0.0 }, { -4.0, -4.0 }, { infValue, 0.0 } };
    for (const auto& [value, expected] : cases)
    {
        const auto doc = readDrop (node ("Drop", { { "trimStart", value }, { "trimEnd", value } }), 0);
        EXPECT_EQ (doc.trimStart, expected) << value.toString();
        EXPECT_EQ (doc.trimEnd, expected) << value.toString();
    }
}

//==============================================================================
struct BoolCase
{
    const char* name;
    juce::var value;
    bool expected;
};

// A text is true if it spells "true", whatever the case, or if the integer at its front is not
// zero. "5abc" gives 5 and is true, "0.5" stops at 0 and is false, and "yes" has no leading
// integer and is false. "true " fails both ways because of its trailing blank.
TEST (DropTreeBoolRule, TextsByLeadingIntegerOrTrue)
{
    // Numbers are not treated like texts: the double 0.5 is true because it is not zero, while the
    // text "0.5" is false.
    const BoolCase cases[] = {
        { "TRUE", "TRUE", true },
        { "True", "True", true },
        { "two", "2", true },
        { "plusOne", "+1", true },
        { "blankSeven", " 7", true },
        { "minus", "-3", true },
        { "zeros", "0042", true },
        { "digitsThenText", "5abc", true },
        { "yes", "yes", false },
        { "half", "0.5", false },
        { "zero", "0", false },
        { "empty", "", false },
        { "false", "false", false },
        { "trueBlank", "true ", false },
        { "doubleZero", "00", false },
        { "minusZero", "-0", false },
        { "intZero", 0, false },
        { "intFive", 5, true },
        { "doubleHalf", 0.5, true },
        { "boolFalse", false, false },
        { "boolTrue", true, true },
    };

    juce::ValueTree tree ("T");
    for (const auto& c : cases)
    {
        // Both fallbacks must give the same answer, because a value that is present decides by
        // itself. An unrecognised text such as "yes" therefore means false even where the default
        // is true.
        for (bool fallback : { false, true })
        {
            tree.setProperty (propX, c.value, nullptr);
            EXPECT_EQ (readBool (tree, propX, fallback), c.expected) << c.name;
        }
    }

    // With the property gone, the fallback is what comes back, which is why both of its values are
    // tried.
    tree.removeProperty (propX, nullptr);
    EXPECT_TRUE (readBool (tree, propX, true));
    EXPECT_FALSE (readBool (tree, propX, false));
    // A property that exists but holds a void var counts as missing, unlike an empty text, which
    // is false.
    tree.setProperty (propX, juce::var(), nullptr);
    EXPECT_TRUE (readBool (tree, propX, true)) << "void";
}

TEST (DropTreeReader, BlockFlagsFollowTheBoolRule)
{
    // The first Effect carries no flags and shows the defaults, enabled but not spanning the
    // vocal. The second turns both around, and the Sounds set "enabled" by text.
    const auto doc = readDrop (dropOf ({ node ("Effect", { { "kind", "polish" } }),
                                         node ("Effect", { { "kind", "polish" }, { "enabled", "yes" }, { "spansVocal", "TRUE" } }),
                                         node ("Sound", { { "kind", "impact" }, { "enabled", "0.5" } }),
                                         node ("Sound", { { "kind", "impact" }, { "enabled", "2" } }) },
                                       { { "autoLength", "no" } }),
                               0);

    // Automatic length is on by default, so "no" has to be read as false here and not skipped as
    // unreadable.
    EXPECT_FALSE (doc.treatment.autoLength);
    EXPECT_TRUE (doc.treatment.effects.at (0).enabled);
    EXPECT_FALSE (doc.treatment.effects.at (0).spansVocal);
    EXPECT_FALSE (doc.treatment.effects.at (1).enabled);
    EXPECT_TRUE (doc.treatment.effects.at (1).spansVocal);
    // Effects and Sounds go into separate lists, so the first Sound has index 0 although it is the
    // third child.
    EXPECT_FALSE (doc.treatment.sounds.at (0).enabled);
    EXPECT_TRUE (doc.treatment.sounds.at (1).enabled);
}

//==============================================================================
struct LaneCase
{
    // All in seconds. The trims are positions in the vocal; start and end are positions on a
    // timeline where the kept vocal begins at 0.
    double trimStart, trimEnd, start, end;
    // Void leaves the "lane" property out of the tree.
    juce::var lane;
    BlortLane expected;
};

// The kept vocal runs from 0 to trimEnd - trimStart, and a Sound that overlaps it by more than a
// millisecond goes under it, otherwise over. With trims 0 and 4 the border is at 3.999, so a start
// of 3.9995 gives over and 3.998 gives under. With trims 1 and 5 the kept length is 4, so a start
// of 4.5 is already past the vocal although it is less than trimEnd.
TEST (DropTreeReader, UnreadableLaneGoesByOverlapWithTheVocal)
{
    const juce::var none;
    const LaneCase cases[] = {
        { 0, 4, 1, 2, none, BlortLane::under },
        { 0, 4, 5, 6, none, BlortLane::over },      // after the vocal
        { 0, 4, 3.9995, 5, none, BlortLane::over }, // starts within a millisecond of its end
        { 0, 4, 3.998, 5, none, BlortLane::under },
        { 0, 4, -2, 0, none, BlortLane::over }, // before the vocal
        { 0, 4, -2, 0.0015, none, BlortLane::under },
        { 0, 0, 5, 6, none, BlortLane::under }, // no kept length: anything ending after 0.001
        { 0, 0, -2, 0.001, none, BlortLane::over },
        { 3, 1, 50, 51, none, BlortLane::under }, // reversed trims count as no length
        { 1, 5, 3.5, 6, none, BlortLane::under }, // kept length 4
        { 1, 5, 4.5, 6, none, BlortLane::over },
        { 0, 4, 5, 6, "Under", BlortLane::over }, // unrecognised text: by position
        { 0, 4, 1, 2, "over", BlortLane::over },  // a recognised lane is kept
        { 0, 4, 5, 6, "under", BlortLane::under },
    };

    for (const auto& c : cases)
    {
        auto sound = node ("Sound", { { "kind", "whoosh" }, { "start", c.start }, { "end", c.end } });
        if (! c.lane.isVoid())
            sound.setProperty ("lane", c.lane, nullptr);

        // The fallback lane depends on the trims of the Drop as well as on the Sound's own span,
        // so the trims have to be known before a Sound can be completed.
        const auto doc = readDrop (dropOf ({ sound }, {}, { { "trimStart", c.trimStart }, { "trimEnd", c.trimEnd } }), 0);
        // An ASSERT, because the next check indexes the list and must not run on an empty one.
        ASSERT_EQ (doc.treatment.sounds.size(), 1u);
        EXPECT_EQ (doc.treatment.sounds[0].lane, c.expected)
            << "trims " << c.trimStart << ".." << c.trimEnd << " span " << c.start << ".." << c.end;
    }
}

TEST (DropTreeReader, SoundFallbacks)
{
    // The three Sounds carry nothing but a kind, then a valid pan with a miscased stretch, then a
    // pan that is no number with a valid stretch. "Tape" is not matched to tape, as ids are
    // case-sensitive, so it ends up as cut.
    const auto doc = readDrop (dropOf ({ node ("Sound", { { "kind", "reese" } }),
                                         node ("Sound", { { "kind", "reese" }, { "pan", -0.5 }, { "stretch", "Tape" } }),
                                         node ("Sound", { { "kind", "reese" }, { "pan", "left" }, { "stretch", "keep_pitch" } }) }),
                               0);

    const auto& s = doc.treatment.sounds;
    ASSERT_EQ (s.size(), 3u);
    EXPECT_EQ (s[0].stretch, StretchMode::cut); // not the value-initialised tape
    EXPECT_EQ (s[0].start, 0.0);
    EXPECT_EQ (s[0].end, 1.0);
    EXPECT_EQ (s[0].width, 1.0f);
    EXPECT_EQ (s[0].filterHz, 20000.0f);
    EXPECT_TRUE (s[0].samplePath.empty());

    EXPECT_EQ (s[1].pan, -0.5f);
    EXPECT_EQ (s[1].panEnd, -0.5f); // defaults to the pan just read
    EXPECT_EQ (s[1].stretch, StretchMode::cut);

    // "left" fails the number rule and gives 0, and panEnd then follows that 0, since it defaults
    // to the pan that was read and not to the stored text.
    EXPECT_EQ (s[2].pan, 0.0f);
    EXPECT_EQ (s[2].panEnd, 0.0f);
    EXPECT_EQ (s[2].stretch, StretchMode::keep_pitch);
}

//==============================================================================
struct SlotCase
{
    const char* name;
    std::vector<juce::var> slots; // void: no "slot" property
    // The slot asked of readDrop.
    int requested;
    // Counted among the Treatments alone; the Junk child in front does not shift it.
    int expectedChild;
};

// A Treatment answers to its "slot" value, or to its own index if that value is missing or out of
// range. The first Treatment that matches is read, and if none does, the first one of all. In { 7,
// 1 } the 7 is unusable, so child 0 answers to slot 0. A lone Treatment without a slot answers to
// 0, yet it is also read when slot 1 is requested.
TEST (DropTreeReader, TreatmentSlotChoice)
{
    const juce::var none;
    const SlotCase cases[] = {
        { "explicitReversed0", { 1, 0 }, 0, 1 },
        { "explicitReversed1", { 1, 0 }, 1, 0 },
        { "defaultsFirst", { none, none }, 0, 0 },
        { "defaultsSecond", { none, none }, 1, 1 },
        { "noMatchReadsFirst", { 1, 1 }, 0, 0 },
        { "slotOutOfRangeIsOwnIndex", { 7, 1 }, 0, 0 },
        { "slotTextCut", { "0", "1.9" }, 1, 1 },
        { "firstMatchWins", { 1, 1, 0 }, 1, 0 },
        { "onlyOne", { none }, 1, 0 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree drop ("Drop");
        drop.appendChild (node ("Junk"), nullptr); // other children do not count
        for (std::size_t i = 0; i < c.slots.size(); ++i)
        {
            // The recipe marks which child was read.
            auto treatment = node ("Treatment", { { "recipe", (int) i + 1 } });
            if (! c.slots[i].isVoid())
                treatment.setProperty ("slot", c.slots[i], nullptr);
            drop.appendChild (treatment, nullptr);
        }

        // The recipes start at 1, so a document left at the default recipe 0 cannot pass for one
        // read from child 0.
        EXPECT_EQ (readDrop (drop, c.requested).treatment.recipe, c.expectedChild + 1) << c.name;
    }
}

//==============================================================================
TEST (DropTreeReader, UnknownKindsAndChildTypesAreDropped)
{
    // A kind has to match its id exactly. A capital, a blank at the end, a blank in place of the
    // underscore and a number all drop the block, so 11 is not taken as an index into the kinds.
    // The child type is just as strict, which rules out "effect". Valid blocks stand between the
    // bad ones to show that reading carries on after a refusal.
    const auto doc = readDrop (dropOf ({
                                   node ("Effect", { { "kind", "Reverb" } }),
                                   node ("Effect", { { "kind", "echo throw" } }),
                                   node ("Effect", { { "kind", "reverb " } }),
                                   node ("Effect", { { "kind", 11 } }),
                                   node ("Effect"),
                                   node ("Effect", { { "kind", "pitch" }, { "start", 1.0 } }),
                                   node ("Sound", { { "kind", "Whoosh" } }),
                                   node ("Sound", { { "kind", 0 } }),
                                   node ("Sound", { { "kind", "laser_shot" }, { "start", 2.0 } }),
                                   node ("effect", { { "kind", "polish" } }),
                                   node ("Junk", { { "kind", "polish" } }),
                                   node ("Effect", { { "kind", "scratch" }, { "start", 3.0 } }),
                                   node ("Sound", { { "kind", "sample" }, { "samplePath", utf8Path } }),
                               }),
                               0);

    const auto& t = doc.treatment;
    // The survivors keep their order in the tree, with no gaps where blocks were dropped.
    ASSERT_EQ (t.effects.size(), 2u);
    EXPECT_EQ (t.effects[0].kind, ZorpKind::pitch);
    EXPECT_EQ (t.effects[1].kind, ZorpKind::scratch);
    ASSERT_EQ (t.sounds.size(), 2u);
    EXPECT_EQ (t.sounds[0].kind, BlortKind::laser_shot);
    EXPECT_EQ (t.sounds[1].kind, BlortKind::sample);
    EXPECT_EQ (t.sounds[1].samplePath, utf8Path.toStdString());
}

TEST (DropTreeReader, ZorpTargets)
{
    // Four Effects go in and three come out. The one on a Blort without a "sound" has index -1,
    // names no Blort and is removed, so the radio Effect moves up to position 2.
    const auto doc = readDrop (dropOf ({
                                   node ("Sound", { { "kind", "impact" }, { "start", 2.0 }, { "end", 3.0 } }),
                                   node ("Effect", { { "kind", "polish" }, { "target", "Vocal" }, { "sound", 0 } }),
                                   node ("Effect", { { "kind", "crush" }, { "target", "blorts" } }),
                                   node ("Effect", { { "kind", "laser" }, { "target", "blort" } }), // no "sound": Blort -1
                                   node ("Effect", { { "kind", "radio" }, { "target", "blort" }, { "sound", 0 } }),
                               }),
                               0);

    const auto& e = doc.treatment.effects;
    ASSERT_EQ (e.size(), 3u);
    // An unrecognised target text falls back to the vocal, and the "sound" of 0 that came with it
    // is then reset to -1.
    EXPECT_EQ (e[0].target, ZorpTarget::vocal);
    EXPECT_EQ (e[0].sound, -1);
    EXPECT_EQ (e[1].target, ZorpTarget::blorts);
    EXPECT_EQ (e[2].kind, ZorpKind::radio);
    EXPECT_EQ (e[2].sound, 0);
    // The Effect has no times of its own, and the default span would be 0 to 1. It gets 2 to 3
    // from the Blort it sits on.
    EXPECT_EQ (e[2].start, 2.0);
    EXPECT_EQ (e[2].end, 3.0);
}

struct SoundIndexCase
{
    const char* name;
    juce::var value;
    int expected; // -1: the Zorp is dropped
};

// The index is cut to an int only if it fits one. 1.7 gives 1, and a bool is accepted here, so
// true names Blort 1 although the number rule refuses bools. The int64 4294967297 is 2^32 + 1 and
// would wrap to 1, a Blort that exists, so it has to be caught before the cast.
TEST (DropTreeReader, BlortIndexThatCannotBeCastNamesNoBlort)
{
    const SoundIndexCase cases[] = {
        { "int", 1, 1 },
        { "text", "1", 1 },
        { "textBlanks", " 1", 1 },
        { "double", 1.7, 1 },
        { "bool", true, 1 },
        { "negative", -1, -1 },
        { "doubleNaN", nanValue, -1 },
        { "doubleInf", infValue, -1 },
        { "doubleHuge", 1e300, -1 },
        { "doubleJustPastInt", 2147483648.0, -1 },
        { "int64Wraps", juce::var ((juce::int64) 4294967296LL), -1 }, // would wrap to Blort 0
        { "int64Plus1", juce::var ((juce::int64) 4294967297LL), -1 },
        { "textWraps", "4294967296", -1 },
        { "textHuge", "99999999999999999999999999", -1 },
        { "textNegative", "-2147483648", -1 },
    };

    for (const auto& c : cases)
    {
        // Two Sounds make both 0 and 1 valid indices. A value that wrapped to either would keep
        // its Effect, and the check for an empty list would fail.
        const auto doc = readDrop (dropOf ({
                                       node ("Sound", { { "kind", "impact" } }),
                                       node ("Sound", { { "kind", "explosion" } }),
                                       node ("Effect", { { "kind", "polish" }, { "target", "blort" }, { "sound", c.value } }),
                                   }),
                                   0);

        // An unusable index is visible only through its consequence: the Effect disappears, since
        // it is on a Blort that does not exist.
        if (c.expected < 0)
        {
            EXPECT_TRUE (doc.treatment.effects.empty()) << c.name;
        }
        else
        {
            ASSERT_EQ (doc.treatment.effects.size(), 1u) << c.name;
            EXPECT_EQ (doc.treatment.effects[0].sound, c.expected) << c.name;
        }
    }
}

//==============================================================================
TEST (DropTreeReader, MissingParametersTakeCatalogueDefaultsForEveryKind)
{
    // Goes through the whole catalogue, so a new row is covered without a change here. As readDrop
    // also sanitises, a default outside its own parameter's limits would fail as well.
    for (const auto& row : EffectCatalogue)
    {
        const auto doc = readDrop (dropOf ({ node ("Effect", { { "kind", row.id } }) }), 0);
        ASSERT_EQ (doc.treatment.effects.size(), 1u) << row.id;

        const auto& z = doc.treatment.effects[0];
        EXPECT_EQ ((int) z.kind, row.kind);
        EXPECT_EQ (z.start, 0.0);
        EXPECT_EQ (z.end, 1.0);
        EXPECT_FALSE (z.spansVocal);
        EXPECT_TRUE (z.enabled);
        EXPECT_EQ (z.target, ZorpTarget::vocal);
        EXPECT_EQ (z.sound, -1);

        // Slots past the row's own parameters have to hold 0. Documents are compared as a whole,
        // so leftovers there would make equal blocks differ.
        for (int i = 0; i < maxEffectParams; ++i)
            EXPECT_EQ (z.params[(std::size_t) i], i < row.paramCount ? row.params[(std::size_t) i].defaultValue : 0.0f)
                << row.id << " slot " << i;
    }
}

TEST (DropTreeReader, ParameterValuesByTheNumberRuleThenSanitised)
{
    const auto doc = readDrop (dropOf ({
                                   node ("Effect", { { "kind", "echo_throw" } }),
                                   node ("Effect", { { "kind", "echo_throw" }, { "p_feedback", 5 } }),
                                   node ("Effect", { { "kind", "echo_throw" }, { "p_feedback", "0.5" }, { "p_time_s", 1e39 }, { "p_tail_s", "fast" }, { "p_bogus", 3 }, { "p_stuff", 1 } }),
                               }),
                               0);

    const auto& e = doc.treatment.effects;
    ASSERT_EQ (e.size(), 3u);
    EXPECT_EQ (e[0].params[3], 0.1f); // catalogue default of feedback
    EXPECT_EQ (e[1].params[3], 0.9f); // read as 5, clamped by sanitising
    EXPECT_EQ (e[2].params[3], 0.5f);
    EXPECT_EQ (e[2].params[1], 0.25f); // beyond the float range: the default, not the clamp 2
    // "fast" is no number, so the catalogue default stands in.
    EXPECT_EQ (e[2].params[4], 0.6f);
    // "p_bogus" and "p_stuff" belong to no parameter of this kind. Their values 3 and 1 must not
    // land in the unused slots.
    for (std::size_t i = 6; i < 12; ++i)
        EXPECT_EQ (e[2].params[i], 0.0f);
}

TEST (DropTreeReader, ReadingStopsAtEightOfEachRecognisedBlock)
{
    // Each round adds an unknown Effect before a valid one. If the unknown ones counted toward the
    // limit of eight, reading would stop after four valid Effects instead of eight.
    juce::ValueTree treatment ("Treatment");
    for (int i = 0; i < 12; ++i)
    {
        treatment.appendChild (node ("Effect", { { "kind", "nonsense" } }), nullptr); // not counted
        // The start tells which round a block came from, so the loop at the end can see that the
        // first eight were kept in order.
        treatment.appendChild (node ("Effect", { { "kind", "pitch" }, { "start", (double) i }, { "end", i + 0.5 } }), nullptr);
        treatment.appendChild (node ("Sound", { { "kind", "impact" }, { "start", (double) i }, { "end", i + 0.5 } }), nullptr);
    }
    // A Zorp on Blort 8, which sanitising would remove anyway, is never reached.
    treatment.appendChild (node ("Effect", { { "kind", "polish" }, { "target", "blort" }, { "sound", 8 } }), nullptr);

    juce::ValueTree drop ("Drop");
    drop.appendChild (treatment, nullptr);
    const auto doc = readDrop (drop, 0);

    ASSERT_EQ (doc.treatment.effects.size(), 8u);
    ASSERT_EQ (doc.treatment.sounds.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (doc.treatment.effects[(std::size_t) i].start, (double) i);
        EXPECT_EQ (doc.treatment.sounds[(std::size_t) i].start, (double) i);
    }
}

TEST (DropTreeReader, NineSoundsAreCutToEight)
{
    juce::ValueTree treatment ("Treatment");
    for (int i = 0; i < 9; ++i)
        treatment.appendChild (node ("Sound", { { "kind", "whoosh" }, { "start", (double) i }, { "end", i + 0.5 } }), nullptr);
    // Index 8 means the ninth Sound. With eight kept, the last valid index is 7, so this Effect
    // loses its Blort and is removed, although the limit on Effects is far from reached.
    treatment.appendChild (node ("Effect", { { "kind", "polish" }, { "target", "blort" }, { "sound", 8 } }), nullptr);

    juce::ValueTree drop ("Drop");
    drop.appendChild (treatment, nullptr);
    const auto doc = readDrop (drop, 0);

    ASSERT_EQ (doc.treatment.sounds.size(), 8u);
    EXPECT_EQ (doc.treatment.sounds.back().start, 7.0);
    EXPECT_TRUE (doc.treatment.effects.empty()); // its Blort was the ninth
}

TEST (DropTreeReader, TextFieldsAreStoredAsUtf8)
{
    const auto doc = readDrop (node ("Drop", { { "vocalPath", utf8Path } }), 0);
    // Written out as bytes, so the check does not depend on the encoding of this source file. c3
    // bc and c3 9f are the UTF-8 forms of two letters outside ASCII, and the quotes and angle
    // brackets must come through untouched.
    EXPECT_EQ (doc.vocalPath, std::string ("Vocals/Gr\xc3\xbc\xc3\x9f \"take\" <1> & more.wav"));

    // A number is taken as its text, but a non-finite double gives an empty path.
    EXPECT_EQ (readDrop (node ("Drop", { { "vocalPath", 12 } }), 0).vocalPath, "12");
    EXPECT_EQ (readDrop (node ("Drop", { { "vocalPath", nanValue } }), 0).vocalPath, "");
}
