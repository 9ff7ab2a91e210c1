// The "Drop" tree: what the writer stores, how the reader takes every value, and that the
// reader gives a usable, sanitised document for whatever tree it is handed.

#include "document/DropTree.h"
#include "document/PresetTable.h"
#include "document/TreatmentOps.h"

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

namespace
{
constexpr double nanValue = std::numeric_limits<double>::quiet_NaN();
constexpr double infValue = std::numeric_limits<double>::infinity();

const juce::Identifier propX { "x" };

juce::ValueTree node (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties = {},
                      std::initializer_list<juce::ValueTree> children = {})
{
    juce::ValueTree tree { juce::Identifier (type) };
    for (const auto& [name, value] : properties)
        tree.setProperty (juce::Identifier (name), value, nullptr);
    for (const auto& child : children)
        tree.appendChild (child, nullptr);
    return tree;
}

juce::ValueTree dropOf (std::initializer_list<juce::ValueTree> treatmentChildren,
                        std::initializer_list<std::pair<const char*, juce::var>> treatmentProperties = {},
                        std::initializer_list<std::pair<const char*, juce::var>> dropProperties = {})
{
    juce::ValueTree treatment = node ("Treatment", treatmentProperties);
    for (const auto& child : treatmentChildren)
        treatment.appendChild (child, nullptr);
    auto drop = node ("Drop", dropProperties);
    drop.appendChild (treatment, nullptr);
    return drop;
}

DropDocument throughXml (const juce::ValueTree& tree, int slot = 0)
{
    return readDrop (juce::ValueTree::fromXml (tree.toXmlString()), slot);
}

std::vector<std::string> propertyNames (const juce::ValueTree& tree)
{
    std::vector<std::string> names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.push_back (tree.getPropertyName (i).toString().toStdString());
    return names;
}

juce::var binaryVar()
{
    const char bytes[] = { 1, 2, 3 };
    return juce::var (juce::MemoryBlock (bytes, sizeof (bytes)));
}

juce::var arrayVar()
{
    juce::Array<juce::var> items { juce::var (1), juce::var ("2") };
    return juce::var (items);
}

juce::var objectVar()
{
    return juce::var (new juce::DynamicObject());
}

const juce::String utf8Path = juce::String::fromUTF8 ("Vocals/Gr\xc3\xbc\xc3\x9f \"take\" <1> & more.wav");
} // namespace

//==============================================================================
TEST (DropTreeReader, TreesOfOtherTypesGiveANewDocument)
{
    const DropDocument fresh;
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
    juce::var value;
    double expected;
};

TEST (DropTreeNumberRule, TakesOnlyCleanFiniteInRangeNumbers)
{
    constexpr double fallback = -7.0;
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
        const auto result = readDouble (tree, propX, fallback, -1e100, 1e100);

        if (c.expected == 0.0)
            EXPECT_EQ (result, 0.0) << c.name;
        else
            EXPECT_DOUBLE_EQ (result, c.expected) << c.name;
    }

    EXPECT_EQ (readDouble (juce::ValueTree ("T"), propX, fallback, 0, 1), fallback) << "missing";
    EXPECT_EQ (readDouble (juce::ValueTree(), propX, fallback, 0, 1), fallback) << "invalid tree";
}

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

TEST (DropTreeBoolRule, TextsByLeadingIntegerOrTrue)
{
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
        for (bool fallback : { false, true })
        {
            tree.setProperty (propX, c.value, nullptr);
            EXPECT_EQ (readBool (tree, propX, fallback), c.expected) << c.name;
        }
    }

    tree.removeProperty (propX, nullptr);
    EXPECT_TRUE (readBool (tree, propX, true));
    EXPECT_FALSE (readBool (tree, propX, false));
    tree.setProperty (propX, juce::var(), nullptr);
    EXPECT_TRUE (readBool (tree, propX, true)) << "void";
}

TEST (DropTreeReader, BlockFlagsFollowTheBoolRule)
{
    const auto doc = readDrop (dropOf ({ node ("Effect", { { "kind", "polish" } }),
                                         node ("Effect", { { "kind", "polish" }, { "enabled", "yes" }, { "spansVocal", "TRUE" } }),
                                         node ("Sound", { { "kind", "impact" }, { "enabled", "0.5" } }),
                                         node ("Sound", { { "kind", "impact" }, { "enabled", "2" } }) },
                                       { { "autoLength", "no" } }),
                               0);

    EXPECT_FALSE (doc.treatment.autoLength);
    EXPECT_TRUE (doc.treatment.effects.at (0).enabled);
    EXPECT_FALSE (doc.treatment.effects.at (0).spansVocal);
    EXPECT_FALSE (doc.treatment.effects.at (1).enabled);
    EXPECT_TRUE (doc.treatment.effects.at (1).spansVocal);
    EXPECT_FALSE (doc.treatment.sounds.at (0).enabled);
    EXPECT_TRUE (doc.treatment.sounds.at (1).enabled);
}

//==============================================================================
struct LaneCase
{
    double trimStart, trimEnd, start, end;
    juce::var lane;
    BlortLane expected;
};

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

        const auto doc = readDrop (dropOf ({ sound }, {}, { { "trimStart", c.trimStart }, { "trimEnd", c.trimEnd } }), 0);
        ASSERT_EQ (doc.treatment.sounds.size(), 1u);
        EXPECT_EQ (doc.treatment.sounds[0].lane, c.expected)
            << "trims " << c.trimStart << ".." << c.trimEnd << " span " << c.start << ".." << c.end;
    }
}

TEST (DropTreeReader, SoundFallbacks)
{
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

    EXPECT_EQ (s[2].pan, 0.0f);
    EXPECT_EQ (s[2].panEnd, 0.0f);
    EXPECT_EQ (s[2].stretch, StretchMode::keep_pitch);
}

//==============================================================================
struct SlotCase
{
    const char* name;
    std::vector<juce::var> slots; // void: no "slot" property
    int requested;
    int expectedChild;
};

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

        EXPECT_EQ (readDrop (drop, c.requested).treatment.recipe, c.expectedChild + 1) << c.name;
    }
}

//==============================================================================
TEST (DropTreeReader, UnknownKindsAndChildTypesAreDropped)
{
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
    EXPECT_EQ (e[0].target, ZorpTarget::vocal);
    EXPECT_EQ (e[0].sound, -1);
    EXPECT_EQ (e[1].target, ZorpTarget::blorts);
    EXPECT_EQ (e[2].kind, ZorpKind::radio);
    EXPECT_EQ (e[2].sound, 0);
    EXPECT_EQ (e[2].start, 2.0);
    EXPECT_EQ (e[2].end, 3.0);
}

struct SoundIndexCase
{
    const char* name;
    juce::var value;
    int expected; // -1: the Zorp is dropped
};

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
        const auto doc = readDrop (dropOf ({
                                       node ("Sound", { { "kind", "impact" } }),
                                       node ("Sound", { { "kind", "explosion" } }),
                                       node ("Effect", { { "kind", "polish" }, { "target", "blort" }, { "sound", c.value } }),
                                   }),
                                   0);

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
    EXPECT_EQ (e[2].params[4], 0.6f);
    for (std::size_t i = 6; i < 12; ++i)
        EXPECT_EQ (e[2].params[i], 0.0f);
}

TEST (DropTreeReader, ReadingStopsAtEightOfEachRecognisedBlock)
{
    juce::ValueTree treatment ("Treatment");
    for (int i = 0; i < 12; ++i)
    {
        treatment.appendChild (node ("Effect", { { "kind", "nonsense" } }), nullptr); // not counted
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
    EXPECT_EQ (doc.vocalPath, std::string ("Vocals/Gr\xc3\xbc\xc3\x9f \"take\" <1> & more.wav"));

    EXPECT_EQ (readDrop (node ("Drop", { { "vocalPath", 12 } }), 0).vocalPath, "12");
    EXPECT_EQ (readDrop (node ("Drop", { { "vocalPath", nanValue } }), 0).vocalPath, "");
}

//==============================================================================
TEST (DropTreeWriter, PropertiesInTableOrderWithTheirTypes)
{
    DropDocument doc;
    doc.vocalPath = "a.wav";
    doc.trimStart = 0.5;
    doc.trimEnd = 2.0;
    doc.treatment = treatmentFromRecipe (7);

    auto onBlort = makeEffectBlock (ZorpKind::crush);
    onBlort.target = ZorpTarget::blort;
    onBlort.sound = 1;
    doc.treatment.effects.push_back (onBlort);

    const auto tree = writeDrop (doc);
    EXPECT_EQ (tree.getType().toString(), "Drop");
    EXPECT_EQ (propertyNames (tree), (std::vector<std::string> { "version", "vocalPath", "trimStart", "trimEnd" }));
    EXPECT_TRUE (tree["version"].isInt());
    EXPECT_EQ ((int) tree["version"], 2);
    // Numbers that are doubles (or floats widened) are stored as their exact shortest text.
    EXPECT_TRUE (tree["trimStart"].isString());
    EXPECT_EQ (tree["trimStart"].toString(), "0.5");

    ASSERT_EQ (tree.getNumChildren(), 1);
    const auto t = tree.getChild (0);
    EXPECT_EQ (t.getType().toString(), "Treatment");
    EXPECT_EQ (propertyNames (t), (std::vector<std::string> { "recipe", "autoLength", "lengthSeconds", "macroRiser", "macroLaser", "macroCrush", "macroSpace", "macroThrow" }));
    EXPECT_TRUE (t["recipe"].isInt());
    EXPECT_TRUE (t["autoLength"].isBool());
    EXPECT_TRUE (t["macroSpace"].isString());

    // Zorps first, in order, then Blorts.
    ASSERT_EQ (t.getNumChildren(), 4 + 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (t.getChild (i).getType().toString(), "Effect");
    for (int i = 4; i < 6; ++i)
        EXPECT_EQ (t.getChild (i).getType().toString(), "Sound");

    EXPECT_EQ (propertyNames (t.getChild (2)),
               (std::vector<std::string> { "kind", "start", "end", "spansVocal", "enabled", "target", "p_amount",
                                           "p_decay_s", "p_damping", "p_predelay_ms", "p_gate_hold_s" }));
    EXPECT_EQ (propertyNames (t.getChild (3)),
               (std::vector<std::string> { "kind", "start", "end", "spansVocal", "enabled", "target", "sound",
                                           "p_amount", "p_bits", "p_rate_hz", "p_drive_db" }));
    EXPECT_TRUE (t.getChild (3)["sound"].isInt());
    EXPECT_EQ (t.getChild (3)["target"].toString(), "blort");

    const auto sound = t.getChild (4);
    EXPECT_EQ (propertyNames (sound),
               (std::vector<std::string> { "kind", "samplePath", "start", "end", "enabled", "levelDb", "pan", "width",
                                           "filterHz", "reverbSend", "echoSend", "fadeInSeconds", "fadeOutSeconds",
                                           "stretch", "naturalSeconds", "lane", "panEnd", "pitchSemitones" }));
    EXPECT_EQ (sound["kind"].toString(), "impact");
    EXPECT_TRUE (sound["samplePath"].isString()); // written also when empty
    EXPECT_EQ (sound["stretch"].toString(), "cut");
    EXPECT_EQ (sound["lane"].toString(), "under");
    EXPECT_TRUE (sound["levelDb"].isString());
}

TEST (DropTreeWriter, KindsBeyondTheirTablesWriteTheLastId)
{
    EffectBlock zorp;
    zorp.kind = static_cast<ZorpKind> (60);
    SoundBlock blort;
    blort.kind = static_cast<BlortKind> (20);
    blort.lane = static_cast<BlortLane> (9);
    blort.stretch = static_cast<StretchMode> (9);

    const auto effect = writeEffect (zorp);
    EXPECT_EQ (effect["kind"].toString(), "pump");
    EXPECT_TRUE (effect.hasProperty ("p_release")); // the pump row's parameters
    EXPECT_FALSE (effect.hasProperty ("p_decay_s"));

    const auto sound = writeSound (blort);
    EXPECT_EQ (sound["kind"].toString(), "sample");
    EXPECT_EQ (sound["lane"].toString(), "under");
    EXPECT_EQ (sound["stretch"].toString(), "cut");
}

TEST (DropTreeWriter, NeverStoresANonFiniteDouble)
{
    DropDocument doc;
    doc.trimStart = nanValue;
    doc.trimEnd = infValue;
    doc.treatment.lengthSeconds = -infValue;
    doc.treatment.macros[2] = std::numeric_limits<float>::quiet_NaN();

    auto zorp = makeEffectBlock (ZorpKind::reverb);
    zorp.start = nanValue;
    zorp.params[1] = std::numeric_limits<float>::infinity();
    doc.treatment.effects.push_back (zorp);

    SoundBlock blort;
    blort.end = infValue;
    blort.width = std::numeric_limits<float>::quiet_NaN();
    blort.naturalSeconds = nanValue;
    doc.treatment.sounds.push_back (blort);

    const auto tree = writeDrop (doc);

    std::function<void (const juce::ValueTree&)> check = [&] (const juce::ValueTree& t) {
        for (int i = 0; i < t.getNumProperties(); ++i)
        {
            const auto& v = t[t.getPropertyName (i)];
            EXPECT_FALSE (v.isDouble()) << t.getType().toString() << "." << t.getPropertyName (i).toString();
            if (v.isString() && v.toString().containsOnly ("0123456789+-.eE"))
            {
                EXPECT_TRUE (std::isfinite (v.toString().getDoubleValue()))
                    << t.getType().toString() << "." << t.getPropertyName (i).toString();
            }
        }
        for (const auto& child : t)
            check (child);
    };
    check (tree);

    EXPECT_EQ ((double) tree["trimStart"], 0.0);
    EXPECT_EQ ((double) tree["trimEnd"], 0.0);

    const auto back = throughXml (tree);
    EXPECT_EQ (back.trimStart, 0.0);
    EXPECT_EQ (back.trimEnd, 0.0);
    EXPECT_TRUE (isSanitised (back.treatment));
}

//==============================================================================
TEST (DropTreeRoundTrip, EveryPresetDocumentDirectlyAndThroughXml)
{
    for (int preset = 0; preset < numPresets; ++preset)
    {
        auto doc = dropFromRecipe (preset, utf8Path);
        doc.trimStart = 0.25;
        doc.trimEnd = 3.5;

        const auto tree = writeDrop (doc);
        EXPECT_EQ (readDrop (tree, 0), doc) << "preset " << preset;
        EXPECT_EQ (throughXml (tree), doc) << "preset " << preset << "\n"
                                           << tree.toXmlString();
    }
}

TEST (DropTreeRoundTrip, EditedDocumentWithEveryKindOfBlock)
{
    DropDocument doc;
    doc.vocalPath = utf8Path.toStdString();
    doc.trimStart = 1.125;
    doc.trimEnd = 9.75;

    auto& t = doc.treatment;
    t = treatmentFromRecipe (3);
    t.recipe = -1;
    t.autoLength = false;
    t.lengthSeconds = 12.5;
    t.macros = { 0.1f, 0.9f, 0.33f, 0.0f, 1.0f };

    auto sample = makeSoundBlock (BlortKind::sample, -1.5, 0.75, -7.25f);
    sample.samplePath = "Samples/\xe2\x80\x94 hit.wav";
    sample.lane = BlortLane::over;
    sample.stretch = StretchMode::keep_pitch;
    sample.enabled = false;
    sample.pan = -0.3f;
    sample.panEnd = 0.6f;
    sample.width = 1.7f;
    sample.filterHz = 3150.5f;
    sample.reverbSend = 0.45f;
    sample.echoSend = 0.2f;
    sample.fadeInSeconds = 0.05f;
    sample.fadeOutSeconds = 1.25f;
    sample.naturalSeconds = 2.375;
    sample.pitchSemitones = -3.5f;
    t.sounds.push_back (sample);
    t.sounds.push_back (makeSoundBlock (BlortKind::downlifter, 4.0, 6.5, 0.0f));

    auto onBlort = makeEffectBlock (ZorpKind::scratch, { 0.8f, 3.0f });
    onBlort.target = ZorpTarget::blort;
    onBlort.sound = 1;
    t.effects.push_back (onBlort);

    auto onBus = makeEffectBlock (ZorpKind::filter_sweep);
    onBus.target = ZorpTarget::blorts;
    onBus.spansVocal = false;
    onBus.start = -0.5;
    onBus.end = 2.25;
    onBus.enabled = false;
    t.effects.push_back (onBus);

    sanitiseTreatment (t);
    ASSERT_EQ (t.effects.size(), 6u);

    const auto tree = writeDrop (doc);
    EXPECT_EQ (readDrop (tree, 0), doc);
    EXPECT_EQ (throughXml (tree), doc) << tree.toXmlString();
    EXPECT_EQ (readDrop (tree, 1), doc); // a lone Treatment is read for either slot
}

TEST (DropTreeRoundTrip, AnySanitisedDocumentSurvivesTheTree)
{
    std::mt19937 rng (1105u);

    for (int round = 0; round < 300; ++round)
    {
        DropDocument doc;
        doc.vocalPath = round % 2 == 0 ? "" : "take.wav";
        doc.trimStart = pk::drop::testing::pickDouble (rng);
        doc.trimEnd = pk::drop::testing::pickDouble (rng);
        if (! std::isfinite (doc.trimStart))
            doc.trimStart = 0.0;
        if (! std::isfinite (doc.trimEnd))
            doc.trimEnd = 0.0;
        doc.treatment = pk::drop::testing::randomTreatment (rng);
        doc.treatment.recipe = std::clamp (doc.treatment.recipe, -1, 9);
        sanitiseTreatment (doc.treatment);

        const auto tree = writeDrop (doc);
        ASSERT_EQ (readDrop (tree, 0), doc) << "round " << round;
        ASSERT_EQ (throughXml (tree), doc) << "round " << round << "\n"
                                           << tree.toXmlString();
    }
}

TEST (DropFromRecipe, PresetTreatmentWithZeroTrims)
{
    for (int preset = -3; preset < numPresets + 3; ++preset)
    {
        const auto doc = dropFromRecipe (preset, utf8Path);
        EXPECT_EQ (doc.treatment, treatmentFromRecipe (preset)) << preset;
        EXPECT_EQ (doc.treatment.recipe, std::clamp (preset, 0, 9));
        EXPECT_EQ (doc.trimStart, 0.0);
        EXPECT_EQ (doc.trimEnd, 0.0);
        EXPECT_EQ (doc.vocalPath, utf8Path.toStdString());
    }
}

TEST (ParamIdentifier, PrefixesTheCatalogueId)
{
    EXPECT_EQ (paramIdentifier ("feedback").toString(), "p_feedback");
    EXPECT_EQ (paramIdentifier ("gate_hold_s"), juce::Identifier ("p_gate_hold_s"));
}

//==============================================================================
namespace
{
const char* const hostileTexts[] = { "reverb", "polish", "pump", "whoosh", "sample", "blort", "blorts", "vocal",
                                     "under", "over", "keep_pitch", "tape", "true", "TRUE", "yes", "1", "-1", "0",
                                     "8", "2147483648", "1e999999999999", "-1e-99999", "nan", "inf", "  3.5 ", "",
                                     "1,5", "Drop", "\xc3\xbc", "<&>\"'", "base64:AAAA" };

const char* const hostileNames[] = { "kind", "start", "end", "spansVocal", "enabled", "target", "sound", "slot",
                                     "recipe", "autoLength", "lengthSeconds", "macroRiser", "macroThrow",
                                     "vocalPath", "trimStart", "trimEnd", "samplePath", "levelDb", "pan", "panEnd",
                                     "width", "filterHz", "stretch", "lane", "naturalSeconds", "pitchSemitones",
                                     "fadeInSeconds", "p_amount", "p_feedback", "p_decay_s", "p_hp_hz", "version",
                                     "zzz" };

const char* const hostileTypes[] = { "Drop", "Treatment", "Effect", "Sound", "Effect", "Sound", "effect", "Junk" };

/** Any kind of value; with `textsOnly`, only texts, as a tree read from XML holds. */
juce::var hostileValue (std::mt19937& rng, bool textsOnly)
{
    switch (textsOnly ? 8 + rng() % 2 : rng() % 10)
    {
        case 0: return juce::var();
        case 1: return (int) rng() - (int) (rng() % 3);
        case 2: return juce::var ((juce::int64) rng() * (juce::int64) (rng() % 2000000000u) * ((rng() & 1u) ? 1 : -1));
        case 3: return pk::drop::testing::pickDouble (rng);
        case 4: return (rng() & 1u) != 0;
        case 5: return arrayVar();
        case 6: return objectVar();
        case 7: return binaryVar();
        case 8: return juce::String (std::string (200 + rng() % 200, '7'));
        default: return juce::String::fromUTF8 (hostileTexts[rng() % std::size (hostileTexts)]);
    }
}

juce::ValueTree hostileTree (std::mt19937& rng, const char* type, int depth, bool textsOnly)
{
    juce::ValueTree tree { juce::Identifier (type) };

    const auto numProperties = rng() % 14;
    for (std::uint32_t i = 0; i < numProperties; ++i)
        tree.setProperty (hostileNames[rng() % std::size (hostileNames)], hostileValue (rng, textsOnly), nullptr);

    // Most blocks get a kind the reader knows, so that their other values are read too.
    if (rng() % 5 != 0)
    {
        if (tree.hasType ("Effect"))
            tree.setProperty ("kind", EffectCatalogue[rng() % EffectCatalogue.size()].id, nullptr);
        else if (tree.hasType ("Sound"))
            tree.setProperty ("kind", blortKindId (static_cast<BlortKind> (rng() % 8)), nullptr);
    }

    // The root mostly holds Treatments, which hold up to 20 blocks and other children.
    const std::uint32_t maxChildren[] = { 4, 21, 3 };
    if (depth < 3)
    {
        const auto numChildren = rng() % (maxChildren[depth] + 1);
        for (std::uint32_t i = 0; i < numChildren; ++i)
        {
            const auto* childType = depth == 0 && rng() % 4 != 0 ? "Treatment"
                                                                 : hostileTypes[rng() % std::size (hostileTypes)];
            tree.appendChild (hostileTree (rng, childType, depth + 1, textsOnly), nullptr);
        }
    }

    return tree;
}

::testing::AssertionResult isUsable (const DropDocument& doc)
{
    if (! std::isfinite (doc.trimStart) || ! std::isfinite (doc.trimEnd))
        return ::testing::AssertionFailure() << "trims " << doc.trimStart << " " << doc.trimEnd;
    if (doc.treatment.recipe < -1 || doc.treatment.recipe > 9)
        return ::testing::AssertionFailure() << "recipe " << doc.treatment.recipe;
    return isSanitised (doc.treatment);
}
/** The same path, and the same blocks by kind, target, Blort index, lane and stretch. */
::testing::AssertionResult sameBlocks (const DropDocument& a, const DropDocument& b)
{
    const auto& x = a.treatment;
    const auto& y = b.treatment;

    if (a.vocalPath != b.vocalPath || x.recipe != y.recipe || x.autoLength != y.autoLength
        || x.effects.size() != y.effects.size() || x.sounds.size() != y.sounds.size())
        return ::testing::AssertionFailure() << "documents differ in path, flags or block counts";

    for (std::size_t i = 0; i < x.effects.size(); ++i)
        if (x.effects[i].kind != y.effects[i].kind || x.effects[i].target != y.effects[i].target
            || x.effects[i].sound != y.effects[i].sound || x.effects[i].enabled != y.effects[i].enabled)
            return ::testing::AssertionFailure() << "Zorp " << i << " differs";

    for (std::size_t i = 0; i < x.sounds.size(); ++i)
        if (x.sounds[i].kind != y.sounds[i].kind || x.sounds[i].lane != y.sounds[i].lane
            || x.sounds[i].stretch != y.sounds[i].stretch || x.sounds[i].samplePath != y.sounds[i].samplePath)
            return ::testing::AssertionFailure() << "Blort " << i << " differs";

    return ::testing::AssertionSuccess();
}
} // namespace

TEST (DropTreeHostileInput, RandomTreesGiveUsableStableDocuments)
{
    std::mt19937 rng (666u);
    std::size_t blocksRead = 0;

    for (int round = 0; round < 400; ++round)
    {
        // Odd rounds hold only texts, so that the tree can also go through XML (JUCE cannot
        // write a non-finite double as text).
        const bool textsOnly = round % 2 != 0;
        const auto tree = hostileTree (rng, (rng() % 8) != 0 ? "Drop" : "Junk", 0, textsOnly);
        const int slot = (int) (rng() % 4) - 1;

        DropDocument doc;
        ASSERT_NO_THROW (doc = readDrop (tree, slot)) << "round " << round;
        ASSERT_TRUE (isUsable (doc)) << "round " << round;

        if (textsOnly)
        {
            ASSERT_TRUE (isUsable (throughXml (tree, slot))) << "round " << round;
        }

        // What was read is a fixed point of the tree. As XML text it keeps its blocks, though JUCE
        // writes doubles with 15 or 16 significant digits, so huge or long values may lose their
        // last bits.
        const auto written = writeDrop (doc);
        ASSERT_EQ (readDrop (written, 0), doc) << "round " << round;

        const auto fromText = throughXml (written);
        ASSERT_TRUE (isUsable (fromText)) << "round " << round;
        ASSERT_TRUE (sameBlocks (fromText, doc)) << "round " << round;

        blocksRead += doc.treatment.effects.size() + doc.treatment.sounds.size();
    }

    EXPECT_GT (blocksRead, 500u); // the trees do reach the block readers
}

TEST (DropTreeHostileInput, HugeChildCountsAreReadOnlyUpToTheLimits)
{
    constexpr int extra = 100000;

    juce::ValueTree treatment ("Treatment");
    treatment.setProperty ("lengthSeconds", "1e999999999999", nullptr);
    for (int i = 0; i < 8; ++i)
    {
        treatment.appendChild (node ("Effect", { { "kind", "ghost" }, { "start", (double) i } }), nullptr);
        treatment.appendChild (node ("Sound", { { "kind", "reese" }, { "start", (double) i } }), nullptr);
    }
    for (int i = 0; i < extra; ++i)
        treatment.appendChild (node (i % 2 == 0 ? "Effect" : "Sound", { { "kind", i % 2 == 0 ? "reverb" : "impact" } }), nullptr);

    juce::ValueTree drop ("Drop");
    for (int i = 0; i < extra; ++i)
        drop.appendChild (node ("Junk"), nullptr);
    drop.appendChild (treatment, nullptr);

    const auto doc = readDrop (drop, 0);

    EXPECT_TRUE (isUsable (doc));
    EXPECT_EQ (doc.treatment.lengthSeconds, 4.0);
    ASSERT_EQ (doc.treatment.effects.size(), 8u);
    ASSERT_EQ (doc.treatment.sounds.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (doc.treatment.effects[(std::size_t) i].kind, ZorpKind::ghost);
        EXPECT_EQ (doc.treatment.sounds[(std::size_t) i].kind, BlortKind::reese);
    }
}
