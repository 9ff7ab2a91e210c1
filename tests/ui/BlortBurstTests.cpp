// Blort bursts: the seeded outline, the word on one or two lines, lit and unlit fills, the plate.

#include "PaintedImages.h"

#include "ui/look/ComicPalette.h"
#include "ui/widgets/BlortBurst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace Plonkwerk::UI;

namespace
{
const auto ink = ComicPalette::ink;

/** The outline's definition, written out: the word's hash h = 31h + c over its code points as a
    signed 32-bit value, plus 7 as the seed of the 48-bit generator seed = seed × 0x5DEECE66D + 11
    mod 2^48, whose floats are (seed >> 16) / 2^32, at most 1 − 2^-23. */
std::vector<juce::Point<double>> referenceOutline (const juce::String& word, juce::Rectangle<float> area)
{
    // Unsigned arithmetic makes the overflow wrap modulo 2^32, where a signed hash would be
    // undefined. The empty word leaves 0.
    std::uint32_t hash = 0;
    for (auto p = word.getCharPointer(); ! p.isEmpty();)
        hash = 31u * hash + (std::uint32_t) p.getAndAdvance();

    // The hash is read as signed and widened before 7 is added, so the sum cannot overflow and a
    // negative hash extends its sign into the upper bits. Twelve Zs hash to 3414758272, which is
    // -880209024 when signed.
    std::uint64_t seed = (std::uint64_t) ((std::int64_t) (std::int32_t) hash + 7);
    const auto nextFloat = [&seed] {
        // The seed is masked only here, which is enough because the low 48 bits of the result
        // depend only on the low 48 bits of the input. For the empty word, 7 becomes 176504327430,
        // whose upper 32 bits are 2693242, giving a float of about 0.00063.
        seed = (seed * 0x5DEECE66DULL + 11ULL) & ((1ULL << 48) - 1ULL);
        const float f = (float) (std::uint32_t) (seed >> 16) / 4294967296.0f;
        // A float holds 24 significant bits, so the largest 32-bit values round up to 2^32 and
        // divide to exactly 1. The clamp keeps the result below 1.
        return f < 1.0f ? f : 1.0f - 1.0f / 8388608.0f;
    };

    // The order of draws is part of the definition: first this shared turn of less than 0.4 of a
    // step, then one radius for each point in index order. An extra or swapped draw would change
    // every later point.
    const double j = 0.4 * nextFloat();
    const double cx = area.getCentreX(), cy = area.getCentreY();
    std::vector<juce::Point<double>> points;

    for (int i = 0; i < 26; ++i)
    {
        // Subtracting a quarter turn starts the outline near the top, since y grows downwards.
        // Each step is 360 / 26, about 13.8 degrees.
        const double a = (i + j) * 2.0 * juce::MathConstants<double>::pi / 26.0 - juce::MathConstants<double>::halfPi;
        // Even points are the 13 tips at 0.84 to 1 of the half size, odd points the 13 notches at
        // 0.6 to 0.7. Only the chosen branch draws a number.
        const double r = (i % 2 != 0) ? 0.6 + 0.1 * nextFloat() : 0.84 + 0.16 * nextFloat();
        // Half the width and half the height scale the axes separately, so the burst follows an
        // ellipse. As the radius stays at or below 1, no point leaves the area.
        points.push_back ({ cx + std::cos (a) * area.getWidth() / 2.0 * r, cy + std::sin (a) * area.getHeight() / 2.0 * r });
    }

    return points;
}

// Collects the corners of a path made of straight lines. Curves add no point, so an outline drawn
// with them would fail the callers' size checks.
std::vector<juce::Point<float>> pathPoints (const juce::Path& path, bool& closed)
{
    std::vector<juce::Point<float>> points;
    closed = false;

    for (juce::Path::Iterator i (path); i.next();)
    {
        if (i.elementType == juce::Path::Iterator::startNewSubPath || i.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ i.x1, i.y1 });
        else if (i.elementType == juce::Path::Iterator::closePath)
            closed = true;
    }

    return points;
}

/** The burst of a Blort kind at its page size, 172 x 166. */
std::unique_ptr<BlortBurst> pageBurst (int kind)
{
    const auto spec = BlortBurst::specFor (kind);
    auto burst = std::make_unique<BlortBurst> (spec.word, spec.label, spec.colour);
    // The size is set here because the burst and plate areas, and the image made by paint below,
    // come from the component's bounds.
    burst->setBounds (0, 0, 172, 166);
    return burst;
}

// Calls paintButton with the given states, so hover and press need no mouse events. The button
// must already have its bounds, as they set the image size.
template <typename ButtonType>
juce::Image paint (ButtonType& button, bool highlighted = false, bool down = false)
{
    return pktest::paintImage (button.getWidth(), button.getHeight(),
                               [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); });
}

TEST (BlortBurstOutline, FollowsTheSeededGeneratorForEveryWord)
{
    const juce::Rectangle<float> area (6.0f, 6.0f, 160.0f, 124.0f);

    for (int kind = 0; kind < 8; ++kind)
    {
        const auto word = BlortBurst::specFor (kind).word;
        bool closed = false;
        const auto points = pathPoints (BlortBurst::outlineFor (word, area), closed);
        const auto expected = referenceOutline (word, area);

        // ASSERT stops the test before the loop indexes both lists by the same number.
        ASSERT_EQ (points.size(), expected.size()) << word;
        EXPECT_TRUE (closed) << word;

        for (size_t i = 0; i < points.size(); ++i)
        {
            // The path stores floats while the reference is computed in doubles, hence a tolerance
            // of a thousandth of a pixel instead of equality.
            EXPECT_NEAR (points[i].x, expected[i].x, 1.0e-3) << word << " point " << i;
            EXPECT_NEAR (points[i].y, expected[i].y, 1.0e-3) << word << " point " << i;
        }
    }

    // The empty word, and a word whose hash is negative, follow the same rule.
    for (const auto& word : { juce::String(), juce::String ("ZZZZZZZZZZZZ") })
    {
        bool closed = false;
        const auto points = pathPoints (BlortBurst::outlineFor (word, area), closed);
        const auto expected = referenceOutline (word, area);
        // This guards the reads of point 5 below. One late point is a fair sample, because it
        // depends on all the draws before it.
        ASSERT_EQ (points.size(), expected.size());
        EXPECT_NEAR (points[5].x, expected[5].x, 1.0e-3);
        EXPECT_NEAR (points[5].y, expected[5].y, 1.0e-3);
    }
}

TEST (BlortBurstOutline, IsTheSameForEveryInstanceOfAWord)
{
    const auto first = pageBurst (4), second = pageBurst (4);
    const auto word = first->getButtonText();

    const auto a = paint (*first), b = paint (*second);
    pktest::keepForReview (a, "kaBlam");
    EXPECT_TRUE (pktest::sameImage (a, b));
    // Comparing the paths as well as the pixels shows that the outline itself repeats. The next
    // check uses another word in the same area, which rules out an outline that ignores its word.
    EXPECT_TRUE (BlortBurst::outlineFor (word, first->burstArea (false)) == BlortBurst::outlineFor (word, second->burstArea (false)));
    EXPECT_FALSE (BlortBurst::outlineFor ("WHOOSH!", first->burstArea (false)) == BlortBurst::outlineFor (word, first->burstArea (false)));
}

TEST (BlortBurstWord, LongWordsWithASpaceSplitAtTheFirstSpace)
{
    const struct
    {
        const char* word;
        const char* line1;
        const char* line2;
    } cases[] = {
        { "REESE BASS ~~~~", "REESE", "BASS ~~~~" }, // 15 characters
        { "KRA-KOOM!!", "KRA-KOOM!!", "" },          // 10, no space
        { "ABCD EFGHI", "ABCD EFGHI", "" },          // 10 with a space: one line
        { "ABCDEFGHIJ K", "ABCDEFGHIJ", "K" },       // 12
        { "A B C DEFGHIJ", "A", "B C DEFGHIJ" },     // the first space
        { " ABCDEFGHIJK", " ABCDEFGHIJK", "" },      // a space only at the start
        { " ABCDEF GHIJK", " ABCDEF", "GHIJK" },     // the first space after the start
        { "+ YOURS", "+ YOURS", "" },
    };

    for (const auto& c : cases)
    {
        const auto [line1, line2] = BlortBurst::wordLines (c.word);
        EXPECT_EQ (line1, juce::String (c.line1)) << c.word;
        EXPECT_EQ (line2, juce::String (c.line2)) << c.word;
    }
}

// Counts over the full width from row top up to but not including row bottom, so 40 and 56 cover
// rows 40 to 55.
int whiteIn (const juce::Image& image, int top, int bottom)
{
    return pktest::countPixels (image, { 0, top, image.getWidth(), bottom - top }, ComicPalette::white, 6);
}

TEST (BlortBurstWord, ReeseBassIsDrawnOnTwoLinesWhooshOnOne)
{
    // At the page size 172 x 166 the burst's centre is (86, 68): line 1 at y 52, line 2 at 82.
    const auto reese = pageBurst (1), whoosh = pageBurst (0);
    // Both are painted without the highlight, since the fill under the pointer is white and would
    // be counted as lettering.
    const auto twoLines = paint (*reese), oneLine = paint (*whoosh);
    pktest::keepForReview (twoLines, "reese");
    pktest::keepForReview (oneLine, "whoosh");

    EXPECT_GT (whiteIn (twoLines, 40, 56), 30) << "REESE";
    EXPECT_GT (whiteIn (twoLines, 84, 96), 30) << "BASS ~~~~";
    EXPECT_GT (whiteIn (oneLine, 58, 74), 30);
    // A second line would reach these rows, so finding no white here shows that the word was not
    // split.
    EXPECT_EQ (whiteIn (oneLine, 88, 104), 0);
}

TEST (BlortBurst, LitFillsInItsColourUnlitOnPaper)
{
    const auto spec = BlortBurst::specFor (0); // teal
    const auto owner = pageBurst (0);
    auto& burst = *owner;
    EXPECT_TRUE (burst.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (burst.getButtonText(), "WHOOSH!");

    // This patch has 12 x 8 = 96 pixels, so the thresholds below are 24 for a quarter and 48 for a
    // half.
    const juce::Rectangle<int> top (80, 32, 12, 8); // inside the burst above the word
    const juce::Rectangle<int> lowerRight (86, 68, 60, 50);
    const int topPixels = top.getWidth() * top.getHeight();

    // The unlit image is taken before setLit and kept, because the shading check further down
    // compares the two states.
    const auto unlit = paint (burst);
    EXPECT_GT (pktest::countPixels (unlit, top, ComicPalette::paper, 6), topPixels / 4);
    EXPECT_GT (pktest::countPixels (paint (burst, true), top, ComicPalette::white, 6), topPixels / 4) << "white under the pointer";
    // The plate spans x 14 to 158 and is centred on y 151, so x 17 lies just inside its left edge
    // and x 159 just beyond its right one, where only the shadow shows.
    EXPECT_TRUE (pktest::pixelIs (unlit, 17, 151, ComicPalette::paper, 0)) << "the label plate";
    EXPECT_TRUE (pktest::pixelIs (unlit, 159, 151, ink, 0)) << "the plate's shadow";
    EXPECT_GT (pktest::countPixels (unlit, { 18, 138, 136, 26 }, ink, 30), 20) << "the label";

    burst.setLit (true);
    const auto lit = paint (burst);
    pktest::keepForReview (lit, "lit");
    EXPECT_GT (pktest::countPixels (lit, top, spec.colour, 6), topPixels / 2);
    EXPECT_TRUE (pktest::pixelIs (lit, 17, 151, ComicPalette::yellow, 0));
    EXPECT_GT (pktest::countPixels (lit, lowerRight, ink, 10), pktest::countPixels (unlit, lowerRight, ink, 10))
        << "lit shades more of the lower right (0.74 against 0.86)";
    // The rows end at 110, well above the plate at 138. The plate is yellow too when lit and would
    // satisfy the count without any word.
    EXPECT_GT (pktest::countPixels (lit, { 0, 30, 172, 80 }, ComicPalette::yellow, 10), 30) << "the word in yellow";

    EXPECT_EQ (burst.burstArea (true), juce::Rectangle<float> (9.0f, 9.0f, 160.0f, 124.0f));
    EXPECT_EQ (burst.plateArea(), juce::Rectangle<float> (14.0f, 138.0f, 144.0f, 26.0f));
}

TEST (BlortBurst, SpecsAndTooltipsOfTheEightKinds)
{
    const struct
    {
        const char* word;
        const char* label;
        juce::uint32 colour;
    } expected[] = {
        { "WHOOSH!", "Whoosh", 0xff22d3c5 },
        { "REESE BASS ~~~~", "Reese bass", 0xff5b2a86 },
        { "PEW-PEW!", "Laser shot", 0xffe8333a },
        { "KRA-KOOM!!", "Explosion", 0xffff5fa8 },
        { "KA-BLAM!", "Impact", 0xffff7a1a },
        { "FWOOOSH!", "Riser sweep", 0xffffd23f },
        { "VWOOOM\xe2\x80\xa6", "Downlifter", 0xff3fa9f5 },
        { "+ YOURS", "Your sample", 0xfff2e8cc },
    };

    for (int k = 0; k < 8; ++k)
    {
        const auto spec = BlortBurst::specFor (k);
        // Read as UTF-8 because one of the words holds bytes outside ASCII.
        EXPECT_EQ (spec.word, juce::String::fromUTF8 (expected[k].word));
        EXPECT_EQ (spec.label, expected[k].label);
        EXPECT_EQ (spec.colour.getARGB(), expected[k].colour);
        EXPECT_EQ (BlortBurst::tooltipFor (k), k == 7 ? "Add your own sample as a Blort" : "Click to add this Blort; lit means it is in the drop, and clicking takes it away");
    }

    // A kind past the end falls back to the last one, so 12 gives the same word as 7.
    EXPECT_EQ (BlortBurst::specFor (12).word, BlortBurst::specFor (7).word);

    BlortBurst burst ("X", "Y", ComicPalette::red);
    burst.setBounds (0, 0, 172, 166);
    // Counting starts after setBounds, so repaints caused by the resize are left out.
    auto& repaints = pktest::countRepaints (burst);
    burst.setLit (false);
    burst.setLit (true);
    burst.setLit (true);
    // The burst starts unlit, so of the three calls only the middle one changes the state and
    // repaints.
    EXPECT_EQ (repaints.count, 1);
}
} // namespace
