// Chapter tabs and Zorp tiles, painted at their page sizes.

#include "PaintedImages.h"

#include "ui/look/ComicDrawing.h"
#include "ui/widgets/ChapterButton.h"
#include "ui/widgets/ZorpTile.h"

#include <gtest/gtest.h>

using namespace Plonkwerk::UI;

namespace
{
const auto ink = ComicPalette::ink;
const auto clear = juce::Colours::transparentBlack;

// Calls paintButton directly, so the hover and pressed looks need no mouse events. The image takes
// the button's own size, so setBounds has to come first.
template <typename ButtonType>
juce::Image paint (ButtonType& button, bool highlighted, bool down)
{
    return pktest::paintImage (button.getWidth(), button.getHeight(),
                               [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); });
}

TEST (ChapterButton, ActiveTabIsATiltedYellowBoxOthersFlatPaperOrTeal)
{
    ChapterButton tab ("1 VOCAL");
    tab.setBounds (0, 0, 385, 56);
    EXPECT_TRUE (tab.getMouseCursor() == juce::MouseCursor::PointingHandCursor);

    // Inactive: box (6 + 0.04e, 4 + 0.08g, 0.92e, 0.84g) with e = 373, g = 48.
    EXPECT_EQ (tab.boxArea(), juce::Rectangle<float> (6.0f + 0.04f * 373.0f, 4.0f + 0.08f * 48.0f, 0.92f * 373.0f, 0.84f * 48.0f));
    const auto waiting = paint (tab, false, false);
    pktest::keepForReview (waiting, "waiting");
    // With these bounds the inactive box runs from x = 20.92 to 364.08. So x = 30 is plain paper
    // just inside it, while x = 366 lies past its right edge, where the shadow moved 3 px right
    // still reaches.
    EXPECT_TRUE (pktest::pixelIs (waiting, 30, 28, ComicPalette::paper, 0));
    EXPECT_TRUE (pktest::pixelIs (waiting, 366, 28, ink, 0)) << "the shadow at (3, 3)";
    EXPECT_GT (pktest::countPixels (waiting, { 40, 10, 300, 36 }, ink, 30), 50) << "the lettering";

    // The pixel that held the shadow must be empty here, so neither the shadow nor the pressed box
    // may reach x = 366.
    EXPECT_TRUE (pktest::pixelIs (paint (tab, false, true), 366, 28, clear, 0)) << "pressed onto its shadow";
    EXPECT_TRUE (pktest::pixelIs (paint (tab, true, false), 30, 28, ComicPalette::paper.brighter (0.15f), 0));

    tab.setState (false, true);
    const auto done = paint (tab, false, false);
    pktest::keepForReview (done, "done");
    EXPECT_TRUE (pktest::pixelIs (done, 30, 28, ComicPalette::teal, 0));

    // Both flags are set: active wins over done, so the box fills the whole 373 by 48 area and
    // turns yellow instead of teal.
    tab.setState (true, true);
    EXPECT_EQ (tab.boxArea(), juce::Rectangle<float> (6.0f, 4.0f, 373.0f, 48.0f));
    const auto active = paint (tab, true, true);
    pktest::keepForReview (active, "active");
    EXPECT_TRUE (pktest::pixelIs (active, 20, 28, ComicPalette::yellow, 0)) << "no highlight on the active tab";
    // Rotated −2° about its centre: the right end rises above the unrotated top edge, the left end drops.
    EXPECT_TRUE (pktest::pixelIs (active, 370, 0, ink, 60));
    // Half the box is 186.5 px wide and tan 2° is about 0.035, so at x = 14 the top edge has
    // dropped from y = 4 to about y = 10, leaving y = 3 empty. At x = 370 it has risen to about y
    // = -2, which puts the edge's ink at the top of the image.
    EXPECT_TRUE (pktest::pixelIs (active, 14, 3, clear, 0));
}

TEST (ChapterButton, StateRepaintsOnlyOnAChange)
{
    ChapterButton tab ("2 PRESETS");
    tab.setBounds (0, 0, 385, 56);
    // The counter is attached after setBounds, so the resize is not counted. Of the four calls
    // below, the first repeats the initial state and the third repeats the second, which leaves
    // two changes.
    auto& repaints = pktest::countRepaints (tab);
    tab.setState (false, false);
    tab.setState (true, false);
    tab.setState (true, false);
    tab.setState (true, true);
    EXPECT_EQ (repaints.count, 2);
}

TEST (ZorpTile, TextIsTheCatalogueLabelInCapitals)
{
    // The text follows the label and not the enumerator: radio reads "TIN CAN", and hard_tune gets
    // a hyphen.
    EXPECT_EQ (ZorpTile::textFor (pk::drop::ZorpKind::polish), "POLISH");
    EXPECT_EQ (ZorpTile::textFor (pk::drop::ZorpKind::radio), "TIN CAN");
    EXPECT_EQ (ZorpTile::textFor (pk::drop::ZorpKind::hard_tune), "HARD-TUNE");
}

TEST (ZorpTile, PurpleOrYellowWithARampAnInkedCornerAndLettering)
{
    ZorpTile tile ("TIN CAN");
    tile.setBounds (0, 0, 172, 48);
    EXPECT_TRUE (tile.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    // T = (2, 2, 163, 39).

    const auto unlit = paint (tile, false, false);
    pktest::keepForReview (unlit, "unlit");
    EXPECT_TRUE (pktest::pixelIs (unlit, 9, 9, ComicPalette::purple, 0)) << "no dots where the ramp starts";
    EXPECT_TRUE (pktest::pixelIs (unlit, 160, 37, ink, 0)) << "the shaded far corner";
    EXPECT_TRUE (pktest::pixelIs (unlit, 3, 20, ink, 0)) << "the outline";
    EXPECT_TRUE (pktest::pixelIs (unlit, 169, 20, ink, 0)) << "the shadow";
    EXPECT_GT (pktest::countPixels (unlit, { 30, 10, 110, 30 }, ComicPalette::paper, 10), 40) << "paper lettering";
    // The dots are ink at alpha 0x99, or 60 %, over purple, so the expected colour is that blend.
    // A minimum count with a tolerance allows for their antialiased edges.
    EXPECT_GT (pktest::countPixels (unlit, { 100, 6, 40, 30 }, ComicPalette::purple.overlaidWith (ink.withAlpha ((juce::uint8) 0x99)), 12), 10)
        << "ramp dots";

    EXPECT_TRUE (pktest::pixelIs (paint (tile, true, false), 9, 9, ComicPalette::purple.brighter (0.1f), 0));
    // While down, the tile's right edge moves from x = 165 to 168 and its left edge from 2 to 5.
    // So 166 is inked by the tile itself, and 169 and 3 are left empty.
    const auto down = paint (tile, false, true);
    EXPECT_TRUE (pktest::pixelIs (down, 166, 20, ink, 0)) << "the tile moved 3 right and down";
    EXPECT_TRUE (pktest::pixelIs (down, 169, 20, clear, 0)) << "no shadow while down";
    EXPECT_TRUE (pktest::pixelIs (down, 3, 20, clear, 0));

    tile.setLit (true);
    const auto lit = paint (tile, false, false);
    pktest::keepForReview (lit, "lit");
    EXPECT_TRUE (pktest::pixelIs (lit, 9, 9, ComicPalette::yellow, 0));
    EXPECT_GT (pktest::countPixels (lit, { 20, 8, 130, 32 }, ComicPalette::white, 10), 40) << "white lettering";
    // Lit dots are red at alpha 0xbf, about 75 %, over yellow.
    EXPECT_GT (pktest::countPixels (lit, { 100, 6, 40, 30 }, ComicPalette::yellow.overlaidWith (ComicPalette::red.withAlpha ((juce::uint8) 0xbf)), 12), 10)
        << "red ramp dots";
}

TEST (ZorpTile, LitAddsACheckMarkToTheLettering)
{
    ZorpTile tile ("PITCH");
    tile.setBounds (0, 0, 172, 48);
    tile.setLit (true);
    const auto lit = paint (tile, false, false);
    tile.setLit (false);
    const auto unlit = paint (tile, false, false);

    // The lettering is centred a little left of the middle; with " ✓" it grows wider.
    const auto letteringWidth = [] (const juce::Image& image, juce::Colour fill) {
        // Measures from the leftmost to the rightmost pixel near the fill colour, scanning inside
        // the tile. If nothing matches, the result is -1 - 999 = -1000, so a lit tile without
        // white lettering fails the comparison. Each state is measured in its own colour, white
        // when lit and paper when not.
        int left = 999, right = -1;
        for (int y = 8; y < 40; ++y)
            for (int x = 8; x < 160; ++x)
                if (pktest::coloursNear (image.getPixelAt (x, y), fill, 10))
                    left = std::min (left, x), right = std::max (right, x);
        return right - left;
    };

    EXPECT_GT (letteringWidth (lit, ComicPalette::white), letteringWidth (unlit, ComicPalette::paper) + 10);
}
} // namespace
