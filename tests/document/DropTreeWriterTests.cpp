// The "Drop" tree: what the writer stores, that documents come back through it unchanged, and that
// the reader gives a usable, sanitised document for whatever tree it is handed.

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
TEST (DropTreeWriter, PropertiesInTableOrderWithTheirTypes)
{
    DropDocument doc;
    doc.vocalPath = "a.wav";
    doc.trimStart = 0.5;
    doc.trimEnd = 2.0;
    // Recipe 7 brings three Zorps and two Blorts; the crush added below makes the four and two
    // counted later.
    doc.treatment = treatmentFromRecipe (7);

    // The one Zorp here that sits on a Blort, and so the one whose "sound" property is expected in
    // the tree.
    auto onBlort = makeEffectBlock (ZorpKind::crush);
    onBlort.target = ZorpTarget::blort;
    onBlort.sound = 1;
    doc.treatment.effects.push_back (onBlort);

    const auto tree = writeDrop (doc);
    EXPECT_EQ (tree.getType().toString(), "Drop");
    // The names are compared as a list, so their order counts as well as their presence. Adding or
    // moving a property in the writer means changing these lists too.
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
    // Integers and bools keep their own types in the tree, while fractional values become text.
    EXPECT_TRUE (t["recipe"].isInt());
    EXPECT_TRUE (t["autoLength"].isBool());
    EXPECT_TRUE (t["macroSpace"].isString());

    // Zorps first, in order, then Blorts.
    ASSERT_EQ (t.getNumChildren(), 4 + 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (t.getChild (i).getType().toString(), "Effect");
    for (int i = 4; i < 6; ++i)
        EXPECT_EQ (t.getChild (i).getType().toString(), "Sound");

    // Child 2 is not on a Blort and has no "sound", while child 3 has it between "target" and the
    // parameters. After that come just the parameters of the block's own kind, in the order of its
    // row.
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
    // The enum values are cast from numbers past the end of their tables. The blocks go straight
    // to writeEffect and writeSound, so nothing brings the values into range first and the writer
    // has to cope with them itself.
    EffectBlock zorp;
    zorp.kind = static_cast<ZorpKind> (60);
    SoundBlock blort;
    blort.kind = static_cast<BlortKind> (20);
    blort.lane = static_cast<BlortLane> (9);
    blort.stretch = static_cast<StretchMode> (9);

    const auto effect = writeEffect (zorp);
    EXPECT_EQ (effect["kind"].toString(), "pump");
    // The parameters have to come from the same row as the id that was written. Looking them up by
    // the raw 60 would read past the catalogue.
    EXPECT_TRUE (effect.hasProperty ("p_release")); // the pump row's parameters
    EXPECT_FALSE (effect.hasProperty ("p_decay_s"));

    const auto sound = writeSound (blort);
    EXPECT_EQ (sound["kind"].toString(), "sample");
    EXPECT_EQ (sound["lane"].toString(), "under");
    EXPECT_EQ (sound["stretch"].toString(), "cut");
}

TEST (DropTreeWriter, NeverStoresANonFiniteDouble)
{
    // Non-finite values are placed at each level: the Drop, the Treatment with its macros, and
    // both kinds of block with their floats. The document is not sanitised first, so it is the
    // writer that must replace them.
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

    // A std::function, because the lambda has to call itself for the children, which an auto
    // variable could not do in its own initialiser.
    std::function<void (const juce::ValueTree&)> check = [&] (const juce::ValueTree& t) {
        for (int i = 0; i < t.getNumProperties(); ++i)
        {
            const auto& v = t[t.getPropertyName (i)];
            // No property may have the double type, even with a finite value, since the writer
            // stores doubles as text.
            EXPECT_FALSE (v.isDouble()) << t.getType().toString() << "." << t.getPropertyName (i).toString();
            // Picks out the texts made up of number characters and passes over ids and paths. An
            // exponent too large for a double would parse to infinity and fail here.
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

    // Checked in the tree before the reader is involved, as the reader would also turn a
    // non-finite trim into 0 and so hide what was written.
    EXPECT_EQ ((double) tree["trimStart"], 0.0);
    EXPECT_EQ ((double) tree["trimEnd"], 0.0);

    const auto back = throughXml (tree);
    EXPECT_EQ (back.trimStart, 0.0);
    EXPECT_EQ (back.trimEnd, 0.0);
    // The trims lie outside the Treatment, so they are checked separately above.
    EXPECT_TRUE (isSanitised (back.treatment));
}

//==============================================================================
TEST (DropTreeRoundTrip, EveryPresetDocumentDirectlyAndThroughXml)
{
    for (int preset = 0; preset < numPresets; ++preset)
    {
        auto doc = dropFromRecipe (preset, utf8Path);
        // dropFromRecipe leaves both trims at 0, which is also what the reader falls back to.
        // Other values are needed to show that the trims were really stored.
        doc.trimStart = 0.25;
        doc.trimEnd = 3.5;

        const auto tree = writeDrop (doc);
        // The comparison is exact, with no tolerance, so each number's text must give back the
        // very same double or float.
        EXPECT_EQ (readDrop (tree, 0), doc) << "preset " << preset;
        EXPECT_EQ (throughXml (tree), doc) << "preset " << preset << "\n"
                                           << tree.toXmlString();
    }
}

TEST (DropTreeRoundTrip, EditedDocumentWithEveryKindOfBlock)
{
    // Fields are moved away from their defaults wherever possible. One that the writer left out or
    // the reader ignored would come back as its default and break the comparison.
    DropDocument doc;
    doc.vocalPath = utf8Path.toStdString();
    doc.trimStart = 1.125;
    doc.trimEnd = 9.75;

    auto& t = doc.treatment;
    t = treatmentFromRecipe (3);
    t.recipe = -1;
    t.autoLength = false;
    t.lengthSeconds = 12.5;
    // Values such as 0.1f and 0.33f have no exact binary form. Their text has to carry enough
    // digits to return to the same float, while 0 and 1 cover the ends.
    t.macros = { 0.1f, 0.9f, 0.33f, 0.0f, 1.0f };

    auto sample = makeSoundBlock (BlortKind::sample, -1.5, 0.75, -7.25f);
    // The bytes e2 80 94 are one UTF-8 character, so this path also tests text outside ASCII
    // inside a block.
    sample.samplePath = "Samples/\xe2\x80\x94 hit.wav";
    sample.lane = BlortLane::over;
    sample.stretch = StretchMode::keep_pitch;
    sample.enabled = false;
    sample.pan = -0.3f;
    // Different from pan, because a missing panEnd would take the value of pan and the loss would
    // go unnoticed.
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

    // The reader sanitises what it reads, so the document must already be in that form or it would
    // come back changed even if the tree were perfect.
    sanitiseTreatment (t);
    // Recipe 3 brings four Zorps and two were added. Six left means that sanitising removed none,
    // so the edited ones really take part in the comparison.
    ASSERT_EQ (t.effects.size(), 6u);

    const auto tree = writeDrop (doc);
    EXPECT_EQ (readDrop (tree, 0), doc);
    EXPECT_EQ (throughXml (tree), doc) << tree.toXmlString();
    EXPECT_EQ (readDrop (tree, 1), doc); // a lone Treatment is read for either slot
}

TEST (DropTreeRoundTrip, AnySanitisedDocumentSurvivesTheTree)
{
    // With a fixed seed std::mt19937 gives the same sequence on each run, so the round number in a
    // failure message is enough to find the document again.
    std::mt19937 rng (1105u);

    for (int round = 0; round < 300; ++round)
    {
        DropDocument doc;
        doc.vocalPath = round % 2 == 0 ? "" : "take.wav";
        doc.trimStart = pk::drop::testing::pickDouble (rng);
        doc.trimEnd = pk::drop::testing::pickDouble (rng);
        // The writer stores 0 for a non-finite trim, and a NaN does not even equal itself, so such
        // a document could never compare equal after the trip.
        if (! std::isfinite (doc.trimStart))
            doc.trimStart = 0.0;
        if (! std::isfinite (doc.trimEnd))
            doc.trimEnd = 0.0;
        doc.treatment = pk::drop::testing::randomTreatment (rng);
        // The reader answers 0 for a recipe outside -1 to 9. An unclamped value such as 12 would
        // come back as 0 and fail the comparison.
        doc.treatment.recipe = std::clamp (doc.treatment.recipe, -1, 9);
        sanitiseTreatment (doc.treatment);

        const auto tree = writeDrop (doc);
        // ASSERT ends the test at the first bad round, which keeps the output to one document.
        ASSERT_EQ (readDrop (tree, 0), doc) << "round " << round;
        ASSERT_EQ (throughXml (tree), doc) << "round " << round << "\n"
                                           << tree.toXmlString();
    }
}

TEST (DropFromRecipe, PresetTreatmentWithZeroTrims)
{
    // Runs three steps past either end of the presets to cover numbers that name none.
    for (int preset = -3; preset < numPresets + 3; ++preset)
    {
        const auto doc = dropFromRecipe (preset, utf8Path);
        EXPECT_EQ (doc.treatment, treatmentFromRecipe (preset)) << preset;
        // Out-of-range presets take the nearest one, so -3 gives recipe 0. So does -1, although -1
        // is a recipe value that a document may hold.
        EXPECT_EQ (doc.treatment.recipe, std::clamp (preset, 0, 9));
        EXPECT_EQ (doc.trimStart, 0.0);
        EXPECT_EQ (doc.trimEnd, 0.0);
        EXPECT_EQ (doc.vocalPath, utf8Path.toStdString());
    }
}

TEST (ParamIdentifier, PrefixesTheCatalogueId)
{
    EXPECT_EQ (paramIdentifier ("feedback").toString(), "p_feedback");
    // JUCE compares Identifiers by their pooled text, so the name put together at run time must be
    // the same Identifier as one made from a literal.
    EXPECT_EQ (paramIdentifier ("gate_hold_s"), juce::Identifier ("p_gate_hold_s"));
}

//==============================================================================
namespace
{
// Valid ids are mixed with near misses and junk, so that a random property is sometimes accepted
// and sometimes refused. "8" is one past the last index of eight Blorts, "2147483648" is one past
// the largest int, and "<&>\"'" needs escaping in XML.
const char* const hostileTexts[] = { "reverb", "polish", "pump", "whoosh", "sample", "blort", "blorts", "vocal",
                                     "under", "over", "keep_pitch", "tape", "true", "TRUE", "yes", "1", "-1", "0",
                                     "8", "2147483648", "1e999999999999", "-1e-99999", "nan", "inf", "  3.5 ", "",
                                     "1,5", "Drop", "\xc3\xbc", "<&>\"'", "base64:AAAA" };

// Nearly all of these are names the reader looks for, because random names would hardly ever reach
// its code. "zzz" stands for a property it does not know.
const char* const hostileNames[] = { "kind", "start", "end", "spansVocal", "enabled", "target", "sound", "slot",
                                     "recipe", "autoLength", "lengthSeconds", "macroRiser", "macroThrow",
                                     "vocalPath", "trimStart", "trimEnd", "samplePath", "levelDb", "pan", "panEnd",
                                     "width", "filterHz", "stretch", "lane", "naturalSeconds", "pitchSemitones",
                                     "fadeInSeconds", "p_amount", "p_feedback", "p_decay_s", "p_hp_hz", "version",
                                     "zzz" };

// Effect and Sound are listed twice, so half of the eight entries are blocks. The lower-case
// "effect" and "Junk" are there to be ignored.
const char* const hostileTypes[] = { "Drop", "Treatment", "Effect", "Sound", "Effect", "Sound", "effect", "Junk" };

/** Any kind of value; with `textsOnly`, only texts, as a tree read from XML holds. */
juce::var hostileValue (std::mt19937& rng, bool textsOnly)
{
    // With textsOnly the choice is 8 or 9, which are the two text cases; otherwise all ten are
    // open. A new case must keep the texts at the end or change this line.
    switch (textsOnly ? 8 + rng() % 2 : rng() % 10)
    {
        case 0: return juce::var();
        case 1: return (int) rng() - (int) (rng() % 3);
        // The product stays within an int64: at most about 4.29e9 times 2e9, or 8.6e18, against a
        // limit of 9.2e18. Many results lie far outside an int.
        case 2: return juce::var ((juce::int64) rng() * (juce::int64) (rng() % 2000000000u) * ((rng() & 1u) ? 1 : -1));
        case 3: return pk::drop::testing::pickDouble (rng);
        case 4: return (rng() & 1u) != 0;
        case 5: return arrayVar();
        case 6: return objectVar();
        case 7: return binaryVar();
        // 200 to 399 digits, longer than the 64 characters the number rule accepts, yet still
        // valid as the text of a path.
        case 8: return juce::String (std::string (200 + rng() % 200, '7'));
        default: return juce::String::fromUTF8 (hostileTexts[rng() % std::size (hostileTexts)]);
    }
}

juce::ValueTree hostileTree (std::mt19937& rng, const char* type, int depth, bool textsOnly)
{
    juce::ValueTree tree { juce::Identifier (type) };

    const auto numProperties = rng() % 14;
    // Names are drawn with repetition and a later value replaces an earlier one, so a tree may end
    // up with fewer properties than were drawn.
    for (std::uint32_t i = 0; i < numProperties; ++i)
        tree.setProperty (hostileNames[rng() % std::size (hostileNames)], hostileValue (rng, textsOnly), nullptr);

    // Most blocks get a kind the reader knows, so that their other values are read too.
    if (rng() % 5 != 0)
    {
        // Set after the random properties, so it replaces any "kind" they left behind.
        if (tree.hasType ("Effect"))
            tree.setProperty ("kind", EffectCatalogue[rng() % EffectCatalogue.size()].id, nullptr);
        else if (tree.hasType ("Sound"))
            tree.setProperty ("kind", blortKindId (static_cast<BlortKind> (rng() % 8)), nullptr);
    }

    // The root mostly holds Treatments, which hold up to 20 blocks and other children.
    const std::uint32_t maxChildren[] = { 4, 21, 3 };
    // Also keeps the index inside maxChildren, which has one entry for each of the depths 0 to 2.
    // Trees at depth 3 get no children, which ends the recursion.
    if (depth < 3)
    {
        // The added 1 makes the limit itself a possible count, and 0 is possible too.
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
    // The trims belong to the document and not to the Treatment, so isSanitised never sees them.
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

    // The block counts are compared before the loops, which use one index for both documents and
    // would otherwise run past the shorter list. Times, levels and other fractional values are
    // left out on purpose, as their last digits may change in XML.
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
    // A fixed seed makes each round repeatable from its number.
    std::mt19937 rng (666u);
    // Counts the blocks that were read, as the checks in the loop would also pass if each tree
    // gave an empty document.
    std::size_t blocksRead = 0;

    for (int round = 0; round < 400; ++round)
    {
        // Odd rounds hold only texts, so that the tree can also go through XML (JUCE cannot
        // write a non-finite double as text).
        const bool textsOnly = round % 2 != 0;
        // About one root in eight is not a Drop and has to give a new document, however much it
        // holds.
        const auto tree = hostileTree (rng, (rng() % 8) != 0 ? "Drop" : "Junk", 0, textsOnly);
        // From -1 to 2, so the reader is also asked for slots other than 0 and 1.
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
        // Slot 0 is enough whatever slot was read before, because writeDrop stores a single
        // Treatment.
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
    // Far above the limit of eight blocks, so a reader that collected all children before cutting
    // the list would do a great deal of needless work.
    constexpr int extra = 100000;

    juce::ValueTree treatment ("Treatment");
    // The exponent is too large for the number rule, so the length must fall back to 4 seconds.
    treatment.setProperty ("lengthSeconds", "1e999999999999", nullptr);
    for (int i = 0; i < 8; ++i)
    {
        // Eight valid blocks of each type come first and fill both limits. They use ghost and
        // reese while the 100000 that follow use reverb and impact, so a late block that got in
        // would show by its kind.
        treatment.appendChild (node ("Effect", { { "kind", "ghost" }, { "start", (double) i } }), nullptr);
        treatment.appendChild (node ("Sound", { { "kind", "reese" }, { "start", (double) i } }), nullptr);
    }
    for (int i = 0; i < extra; ++i)
        treatment.appendChild (node (i % 2 == 0 ? "Effect" : "Sound", { { "kind", i % 2 == 0 ? "reverb" : "impact" } }), nullptr);

    juce::ValueTree drop ("Drop");
    // The Treatment comes after all the Junk, so the search for it must not give up after a number
    // of other children.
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
