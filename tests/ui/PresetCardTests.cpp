// Preset cards: texts from the preset table, the cropped picture, frames, veil and the POW! flash.

#include "PaintedImages.h"
#include "TestPictures.h"

#include "ui/look/ComicPalette.h"
#include "ui/widgets/PresetCard.h"

#include "document/PresetTable.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Plonkwerk::UI;

namespace
{
const auto ink = ComicPalette::ink;
const auto clear = juce::Colours::transparentBlack;
// Alpha 0x2e is 46 of 255, about 18 percent black, so pure lime (0, 255, 0) darkens to about (0,
// 209, 0). That gap is wide enough for a tolerance of 12 to tell veiled from unveiled.
const auto veil = juce::Colours::black.withAlpha ((juce::uint8) 0x2e);

// Fixture for tests that paint a card into an image and probe single pixels, so most expectations
// are coordinates relative to a 316 x 86 card.
class PresetCards : public ::testing::Test
{
protected:
    // Runs after the test's own cards are destroyed, so cached pictures that only they used can be
    // dropped and do not carry over into the next test.
    void TearDown() override { juce::ImageCache::releaseUnusedImages(); }

    // Calls paintFace directly, so each state is chosen by a flag and no mouse, focus or window is
    // needed. Whether the card is active is not a flag here; it is set on the card beforehand.
    static juce::Image paint (PresetCard& card, bool highlighted = false, bool down = false, bool focused = false)
    {
        return pktest::paintImage (card.getWidth(), card.getHeight(),
                                   [&] (juce::Graphics& g) { card.paintFace (g, highlighted, down, focused); });
    }
};

/** A card picture: green down to row 72, red below, so a crop that keeps only the top shows no red. */
pktest::PictureBytes cardPicture (int width, int height)
{
    // The name carries the size, so pictures of different sizes never share one. JPEG is lossy,
    // which is why colours from the picture are compared with a tolerance while flat painted
    // colours often use 0.
    return pktest::bandedJpeg ("card" + std::to_string (width) + "x" + std::to_string (height), width, height,
                               { { 0, juce::Colours::lime }, { 72, juce::Colours::red } });
}

TEST_F (PresetCards, NameTooltipAndIdComeFromThePresetTable)
{
    // The cards get no picture, which shows that their texts do not depend on one.
    for (int i : { 0, 3, 9 })
    {
        PresetCard card (i, nullptr, 0);
        const auto& row = pk::drop::presetRow (i);
        EXPECT_EQ (card.getName(), juce::String::fromUTF8 (row.name));
        EXPECT_EQ (card.getButtonText(), juce::String::fromUTF8 (row.name));
        EXPECT_EQ (card.getTitle(), juce::String::fromUTF8 (row.name));
        EXPECT_EQ (card.getTooltip(), juce::String::fromUTF8 (row.description));
        EXPECT_EQ (card.getDescription(), juce::String::fromUTF8 (row.description));
        EXPECT_EQ (card.getComponentID(), "card" + juce::String (i));
        EXPECT_TRUE (card.getWantsKeyboardFocus());
        EXPECT_TRUE (card.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    }

    // The loop compares each card with the table itself; this literal also pins what the table's
    // first row says.
    EXPECT_EQ (PresetCard (0, nullptr, 0).getName(), "Name Drop Classic");
}

TEST_F (PresetCards, EveryPictureSizeFillsTheCardAtScaleOneOrMoreAndLosesItsLowerPart)
{
    // The delivered pictures are 289 to 308 wide and 114 or 119 high; a 316 x 86 card shows 308 x 72.
    for (const auto& [w, h] : { std::pair { 308, 119 }, std::pair { 294, 119 }, std::pair { 289, 119 }, std::pair { 302, 114 }, std::pair { 289, 114 } })
    {
        // The width sets the scale: 289 wide needs 308 / 289, about 1.07, so the 72 visible rows
        // use only the top 68 or so of the picture. At 308 wide the scale is 1 and exactly the 72
        // green rows show. A centred crop, or one squeezed to fit, would bring in red.
        const auto bytes = cardPicture (w, h);
        PresetCard card (0, bytes.data, bytes.size);
        card.setBounds (0, 0, 316, 86);
        card.setActive (true); // no veil
        ASSERT_TRUE (card.getImage().isValid());

        const auto image = paint (card);
        pktest::keepForReview (image, juce::String (w) + "x" + juce::String (h));
        const auto r = card.cardArea (false).toNearestInt(); // (4, 5, 308, 72)
        EXPECT_EQ (r, juce::Rectangle<int> (4, 5, 308, 72));

        // The inset of 6 keeps the outline out of the count. That leaves 296 x 60 pixels, and
        // every one must be lime.
        const auto inside = r.reduced (6);
        EXPECT_EQ (pktest::countPixels (image, inside, juce::Colours::lime, 40), inside.getWidth() * inside.getHeight())
            << w << " x " << h << ": only the picture's top rows, edge to edge";
    }
}

TEST_F (PresetCards, FramesShadowAndVeilByState)
{
    const auto bytes = cardPicture (308, 119);
    // At 308 wide this picture is drawn at scale 1, so the probes see pure lime wherever nothing
    // is painted over it.
    PresetCard card (2, bytes.data, bytes.size);
    card.setBounds (0, 0, 316, 86);
    const auto lime = juce::Colours::lime;
    const auto veiled = lime.overlaidWith (veil);

    // R = (4, 8, 308, 72) when not active.
    const auto plain = paint (card);
    pktest::keepForReview (plain, "plain");
    EXPECT_TRUE (pktest::pixelIs (plain, 150, 40, veiled, 12)) << "the veil";
    EXPECT_TRUE (pktest::pixelIsNot (plain, 150, 40, lime, 12));
    EXPECT_TRUE (pktest::pixelIs (plain, 5, 40, ink, 0)) << "the outline";
    EXPECT_TRUE (pktest::pixelIs (plain, 313, 50, ink, 0)) << "the shadow";
    EXPECT_TRUE (pktest::pixelIs (plain, 2, 40, clear, 0));

    // The probes step inwards from the card's left edge at x = 4: outline at 5, yellow highlight
    // frame at 8, orange focus frame at 11. Each is probed at its own depth, so one frame cannot
    // pass for another.
    const auto highlighted = paint (card, true);
    pktest::keepForReview (highlighted, "highlighted");
    EXPECT_TRUE (pktest::pixelIs (highlighted, 8, 40, ComicPalette::yellow, 0)) << "the yellow frame inside";
    EXPECT_TRUE (pktest::pixelIs (highlighted, 150, 40, lime, 12)) << "no veil";

    const auto focused = paint (card, false, false, true);
    pktest::keepForReview (focused, "focused");
    EXPECT_TRUE (pktest::pixelIs (focused, 11, 40, ComicPalette::orange, 0));

    // The pressed card covers x = 6 to 314. The ink at 313 is therefore its own outline now, and 5
    // lies outside it.
    const auto down = paint (card, false, true);
    EXPECT_TRUE (pktest::pixelIs (down, 313, 50, ink, 0)) << "the card itself moved onto its shadow's place";
    EXPECT_TRUE (pktest::pixelIs (down, 5, 40, clear, 0)) << "moved 2 right, without a shadow";

    // Being active overrides the highlight: the flag is still passed, but the yellow frame stays
    // away. The teal frame lies outside the card, at x = 2, which was clear in the plain state.
    card.setActive (true);
    const auto activeHighlighted = paint (card, true);
    pktest::keepForReview (activeHighlighted, "activeHighlighted");
    EXPECT_TRUE (pktest::pixelIs (activeHighlighted, 2, 40, ComicPalette::teal, 0)) << "the teal frame outside";
    EXPECT_TRUE (pktest::pixelIs (activeHighlighted, 8, 40, lime, 12)) << "no yellow frame";
    EXPECT_TRUE (pktest::pixelIs (activeHighlighted, 150, 40, lime, 12)) << "no veil";
    EXPECT_EQ (card.cardArea (false).getY(), 5.0f) << "an active card stands 3 higher";
}

TEST_F (PresetCards, UndecodablePicturesLeaveTheBareRectangle)
{
    // Without a picture the card rectangle shows what lies under it (here its own ink shadow),
    // with the outline, the frames and the veil.
    for (const auto& bytes : { pktest::junkPicture(), pktest::truncatedPicture() })
    {
        // One picture is no image data at all and the other breaks off early; both must end as an
        // invalid image rather than a half-decoded one.
        PresetCard card (1, bytes.data, bytes.size);
        card.setBounds (0, 0, 316, 86);
        EXPECT_FALSE (card.getImage().isValid());

        const auto plain = paint (card);
        pktest::keepForReview (plain, "bare");
        EXPECT_TRUE (pktest::pixelIs (plain, 150, 40, ink.overlaidWith (veil), 0));
        EXPECT_TRUE (pktest::pixelIs (plain, 5, 40, ink, 0));
        EXPECT_TRUE (pktest::pixelIs (plain, 5, 10, ink, 0)) << "the outline where no shadow lies under it";
        // The outline has ended by row 11 and the shadow starts below it, so the veil lies on
        // transparent pixels here. The tolerance of 1 allows for rounding in half-transparent
        // colours.
        EXPECT_TRUE (pktest::pixelIs (plain, 150, 11, veil, 1)) << "the veil over the empty row above the shadow";
        EXPECT_TRUE (pktest::pixelIs (paint (card, true), 8, 40, ComicPalette::yellow, 0));
        EXPECT_TRUE (pktest::pixelIs (paint (card, true), 150, 40, ink, 0)) << "no veil under the pointer";
    }
}

TEST_F (PresetCards, PopFadesOverSixTicks)
{
    PresetCard card (0, nullptr, 0);
    card.setBounds (0, 0, 316, 86);
    // Counting starts after setBounds, so the repaints of sizing the card stay out of the totals
    // below.
    auto& repaints = pktest::countRepaints (card);

    card.setPop (1.0f);
    EXPECT_EQ (repaints.count, 1);
    const auto flash = paint (card);
    pktest::keepForReview (flash, "pow");
    // The card is neither focused nor given a picture, so orange inside it can only come from the
    // flash.
    EXPECT_GT (pktest::countPixels (flash, { 4, 8, 308, 72 }, ComicPalette::orange, 10), 100) << "POW! in orange";

    // Each tick takes off 0.17. After five ticks 0.15 is left, and the sixth stops at 0 instead of
    // going to -0.02.
    const float expected[] = { 0.83f, 0.66f, 0.49f, 0.32f, 0.15f, 0.0f };

    for (int tick = 0; tick < 6; ++tick)
    {
        card.advancePop();
        EXPECT_NEAR (card.getPop(), expected[tick], 1.0e-5f) << "tick " << tick + 1;
    }

    // One repaint for setPop and one for each of the six ticks. The tick that reaches 0 must
    // repaint too, or the last faint flash would stay on screen.
    EXPECT_EQ (repaints.count, 7);
    card.advancePop();
    EXPECT_EQ (repaints.count, 7) << "nothing more once it is 0";
    EXPECT_EQ (pktest::countPixels (paint (card), { 4, 8, 308, 72 }, ComicPalette::orange, 10), 0);

    // NaN fails every comparison, so it can slip through a simple range limit; it has to end as 0,
    // while values above 1 are cut to 1.
    card.setPop (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (card.getPop(), 0.0f);
    card.setPop (3.0f);
    EXPECT_EQ (card.getPop(), 1.0f);
}

TEST_F (PresetCards, ActiveRepaintsOnlyOnAChange)
{
    PresetCard card (0, nullptr, 0);
    card.setBounds (0, 0, 316, 86);
    auto& repaints = pktest::countRepaints (card);
    // A new card is already inactive, so this call changes nothing. Of the three calls only the
    // first setActive (true) counts.
    card.setActive (false);
    card.setActive (true);
    card.setActive (true);
    EXPECT_EQ (repaints.count, 1);
}
} // namespace
