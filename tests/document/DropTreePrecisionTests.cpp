// The "Drop" tree keeps every number exactly: a document written, turned into XML text and read
// back is equal to itself, down to the last bit of every double and float.

#include "document/DropTree.h"
#include "document/EffectCatalogue.h"
#include "document/TreatmentOps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

using namespace pk::drop;

namespace
{
// Goes through real text and not just the tree, since a double kept in a var would survive
// whatever its printed digits were.
DropDocument throughXmlText (const DropDocument& doc)
{
    const auto text = writeDrop (doc).toXmlString();
    return readDrop (juce::ValueTree::fromXml (text), 0);
}

/** A double with random bits in every place of its mantissa, of any size from tiny to lo..hi. */
double anyDouble (std::mt19937_64& rng, double lo, double hi)
{
    // Cases 3 to 5 share the default, so about half the values are spread evenly over the range
    // and the rest are edge cases.
    switch (rng() % 6)
    {
        // The shift leaves 52 random bits, the width of a double's fraction, which gives a number
        // from 1 up to 2. It is then scaled by 2 to the power of 0 down to -1069; below -1022 the
        // result is subnormal. The limits lo and hi are not applied here, and the sign is random.
        case 0:
        {
            // Tiny magnitudes, subnormal ones included.
            const double x = std::ldexp (1.0 + std::ldexp ((double) (rng() >> 12), -52), -(int) (rng() % 1070));
            return (rng() & 1u) != 0 ? -x : x;
        }
        case 1: return std::nextafter (hi, lo); // just inside the limits
        case 2: return std::nextafter (lo, hi);
        default: return std::uniform_real_distribution<double> (lo, hi) (rng);
    }
}

float anyFloat (std::mt19937_64& rng, float lo, float hi)
{
    if (rng() % 5 == 0)
        return std::nextafter (hi, lo);
    return std::uniform_real_distribution<float> (lo, hi) (rng);
}

// Fills a whole document from the generator, so one seed repeats the same sequence with the same
// standard library; the output of its distributions is not fixed by the standard and may differ in
// another.
DropDocument randomPreciseDocument (std::mt19937_64& rng)
{
    DropDocument doc;
    doc.vocalPath = (rng() & 1u) != 0 ? "" : "Vocals/take \xe2\x80\x94 \"1\" <&>.wav";
    // The two trims are drawn independently, so the start may lie after the end.
    doc.trimStart = anyDouble (rng, 0.0, 600.0);
    doc.trimEnd = anyDouble (rng, 0.0, 600.0);

    auto& t = doc.treatment;
    // Gives -1 to 9. The cast comes before the subtraction because the generator's values are
    // unsigned and 0 - 1 would wrap around.
    t.recipe = (std::int32_t) (rng() % 11) - 1;
    t.autoLength = (rng() & 1u) != 0;
    t.lengthSeconds = anyDouble (rng, 0.01, 45.0);
    for (auto& m : t.macros)
        m = anyFloat (rng, 0.0f, 1.0f);

    // From 0 to 8, so documents without sounds occur too.
    const auto numSounds = rng() % 9;
    for (std::uint64_t i = 0; i < numSounds; ++i)
    {
        SoundBlock b;
        b.kind = static_cast<BlortKind> (rng() % 8);
        b.samplePath = b.kind == BlortKind::sample ? "Samples/hit " + std::to_string (rng() % 1000) + ".wav" : "";
        b.start = anyDouble (rng, -3600.0, 3600.0);
        // The added length can come from the tiny case, where it may be negative or too small to
        // change start, so end is not always later than start here.
        b.end = b.start + anyDouble (rng, 0.01, 60.0);
        b.enabled = (rng() & 1u) != 0;
        b.levelDb = anyFloat (rng, -60.0f, 12.0f);
        b.pan = anyFloat (rng, -1.0f, 1.0f);
        b.panEnd = anyFloat (rng, -1.0f, 1.0f);
        b.width = anyFloat (rng, 0.0f, 2.0f);
        b.filterHz = anyFloat (rng, 20.0f, 20000.0f);
        b.reverbSend = anyFloat (rng, 0.0f, 1.0f);
        b.echoSend = anyFloat (rng, 0.0f, 1.0f);
        b.fadeInSeconds = anyFloat (rng, 0.0f, 5.0f);
        b.fadeOutSeconds = anyFloat (rng, 0.0f, 5.0f);
        b.stretch = static_cast<StretchMode> (rng() % 3);
        b.naturalSeconds = anyDouble (rng, 0.0, 60.0);
        b.lane = static_cast<BlortLane> (rng() % 2);
        b.pitchSemitones = anyFloat (rng, -12.0f, 12.0f);
        t.sounds.push_back (b);
    }

    const auto numEffects = rng() % 9;
    for (std::uint64_t i = 0; i < numEffects; ++i)
    {
        auto z = makeEffectBlock (static_cast<ZorpKind> (rng() % numZorpKinds));
        z.start = anyDouble (rng, -3600.0, 3600.0);
        z.end = z.start + anyDouble (rng, 0.01, 30.0);
        z.spansVocal = (rng() & 1u) != 0;
        z.enabled = (rng() & 1u) != 0;
        z.target = static_cast<ZorpTarget> (rng() % 3);
        // The index is drawn only for the blort target; others get -1. The maximum with 1 avoids a
        // division by zero when there are no sounds, and the index is then 0.
        z.sound = z.target == ZorpTarget::blort ? (std::int32_t) (rng() % std::max<std::uint64_t> (1, numSounds)) : -1;
        const auto& row = catalogueEntry (z.kind);
        // Only the slots the kind uses are randomised, each within its own range from the
        // catalogue.
        for (int p = 0; p < row.paramCount; ++p)
            z.params[(std::size_t) p] = anyFloat (rng, row.params[(std::size_t) p].minValue, row.params[(std::size_t) p].maxValue);
        t.effects.push_back (z);
    }

    // Done before the document is returned, so whatever sanitising changes is already part of the
    // expected value and cannot look like a loss in writing or reading.
    sanitiseTreatment (t);
    return doc;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal and would miss a lost sign.
bool sameBits (double a, double b)
{
    return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b);
}
} // namespace

TEST (DropTreePrecision, SeventeenDigitTimesReadBackExactly)
{
    DropDocument doc;
    doc.trimStart = 0.1;
    // The next double above 7; with fewer digits it would read back as 7.
    doc.trimEnd = 7.000000000000001;
    doc.treatment.lengthSeconds = 44.99999999999999;
    doc.treatment.macros = { 0.1f, 1.0f / 3.0f, 0.7f, 1.0e-7f, std::nextafter (1.0f, 0.0f) };
    doc.treatment.sounds.push_back (makeSoundBlock (BlortKind::impact, 1.2345678901234567, 2.718281828459045, -0.1f));
    // The smallest positive double, which becomes 0 if a parser drops subnormals.
    doc.treatment.sounds[0].naturalSeconds = 5e-324;
    auto zorp = makeEffectBlock (ZorpKind::reverb, { 0.33333334f });
    zorp.start = -0.30000000000000004;
    zorp.end = 3599.9999999999995;
    doc.treatment.effects.push_back (zorp);
    sanitiseTreatment (doc.treatment);

    const auto tree = writeDrop (doc);
    const auto sound = tree.getChild (0).getChild (1);
    // All 17 significant digits are needed here, while 0.1 must stay short and not be written as
    // 0.10000000000000001.
    EXPECT_EQ (sound["start"].toString(), "1.2345678901234567");
    EXPECT_EQ (tree["trimStart"].toString(), "0.1");

    const auto back = throughXmlText (doc);
    EXPECT_EQ (back.treatment, doc.treatment) << tree.toXmlString();
    // Asserted because the lines below index the first sound.
    ASSERT_EQ (back.treatment.sounds.size(), 1u);
    EXPECT_TRUE (sameBits (back.treatment.sounds[0].start, 1.2345678901234567));
    EXPECT_TRUE (sameBits (back.treatment.sounds[0].naturalSeconds, 5e-324));
    EXPECT_TRUE (sameBits (back.trimEnd, doc.trimEnd));
    EXPECT_TRUE (sameBits (back.treatment.lengthSeconds, doc.treatment.lengthSeconds));
}

TEST (DropTreePrecision, RandomDocumentsSurviveWriteXmlTextAndRead)
{
    std::mt19937_64 rng (1105u);

    for (int round = 0; round < 400; ++round)
    {
        const auto doc = randomPreciseDocument (rng);
        const auto back = throughXmlText (doc);

        // Stops at the first failing round and prints its XML, as later rounds would only repeat
        // the noise.
        ASSERT_EQ (back.treatment, doc.treatment) << "round " << round << "\n"
                                                  << writeDrop (doc).toXmlString();
        // The path and the trims lie outside the treatment, so its comparison does not cover them.
        ASSERT_EQ (back.vocalPath, doc.vocalPath) << "round " << round;
        ASSERT_TRUE (sameBits (back.trimStart, doc.trimStart)) << "round " << round;
        ASSERT_TRUE (sameBits (back.trimEnd, doc.trimEnd)) << "round " << round;

        // A second pass writes the same text: the saved form is a fixed point.
        ASSERT_EQ (writeDrop (back).toXmlString(), writeDrop (doc).toXmlString()) << "round " << round;
    }
}

// Checks the written form itself: the allowed characters exclude "nan", "inf" and a decimal comma.
TEST (DropTreePrecision, NumberTextsUseOnlyTheNumberRuleCharacters)
{
    std::mt19937_64 rng (42u);

    for (int round = 0; round < 50; ++round)
    {
        const auto tree = writeDrop (randomPreciseDocument (rng));
        // A std::function, because the lambda has to call itself by name to go down through the
        // children.
        std::function<void (const juce::ValueTree&)> check = [&] (const juce::ValueTree& node) {
            for (int i = 0; i < node.getNumProperties(); ++i)
            {
                const auto name = node.getPropertyName (i).toString();
                // These properties hold paths or words, not numbers.
                if (name == "vocalPath" || name == "samplePath" || name == "kind" || name == "target"
                    || name == "stretch" || name == "lane")
                    continue;
                const auto& value = node[node.getPropertyName (i)];
                if (value.isString())
                {
                    EXPECT_TRUE (value.toString().containsOnly ("0123456789+-.eE")) << name << " = " << value.toString();
                    // The longest case is a text like -2.2250738585072014e-308: two signs, 17
                    // digits, a point, an "e" and three exponent digits make 24.
                    EXPECT_LE (value.toString().length(), 24) << name;
                }
            }
            for (const auto& child : node)
                check (child);
        };
        check (tree);
    }
}

// Feeds texts straight to readDouble. The limits span all finite doubles, so no clamping can hide
// a wrong result.
TEST (DropTreePrecision, NumberRuleReadsPlainNumberTextsExactly)
{
    const juce::Identifier x ("x");
    struct Case
    {
        const char* text;
        double expected;
    };
    // The default passed below is -1, so a text that falls back to it can be told from one read as
    // 0: "1e400" gives -1 and "1e-400" gives 0.
    const Case cases[] = {
        { "5e-324", 5e-324 },                                   // the smallest subnormal, not 0
        { "2.2250738585072009e-308", 2.2250738585072009e-308 }, // the largest subnormal
        { "1.2345678901234567", 1.2345678901234567 },
        { "+0.5", 0.5 },
        { " -7.25e2 ", -725.0 },
        { "1e-400", 0.0 }, // below every double: 0, as JUCE reads it
        { "1e400", -1.0 }, // beyond every double: the default
        { "2.5.1", 2.5 },  // not one number: its leading part, as JUCE reads it
        { "1e", 1.0 },
        { "+-1", 0.0 },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree tree ("T");
        tree.setProperty (x, c.text, nullptr);
        // Comparing bits also requires "+-1" to give positive zero, which == would not tell from
        // -0.0.
        EXPECT_TRUE (sameBits (readDouble (tree, x, -1.0, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()),
                               c.expected))
            << c.text;
    }
}
