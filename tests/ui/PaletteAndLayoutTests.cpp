// The page's colours, their arithmetic, the page regions and the look-and-feel's colours.

#include "PaintedImages.h"

#include "ui/look/ComicLook.h"
#include "ui/look/ComicPalette.h"
#include "ui/look/PageLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Plonkwerk::UI;

namespace
{
// Pins the numbers that the widget tests build on: alpha bytes, shading arithmetic, the palette
// and the fixed page rectangles, and then the colours and the knob that come with ComicLook. The
// colour tables compare packed ARGB values, so a channel that is off by one level fails. Painted
// probes that name a palette constant would follow a change to it, whereas the literals here would
// not.
struct AlphaCase
{
    float alpha;
    juce::uint8 expectedByte;
};

class AlphaBytes : public ::testing::TestWithParam<AlphaCase>
{
};

// Masking off the top byte leaves red, green and blue, so the second check fails if setting the
// alpha also alters the colour, for instance by premultiplying it.
TEST_P (AlphaBytes, RoundToTheNearestByteAndKeepTheChannels)
{
    const auto [alpha, expected] = GetParam();
    const auto c = withAlphaLimited (ComicPalette::red, alpha);
    EXPECT_EQ (c.getAlpha(), expected) << "alpha " << alpha;
    EXPECT_EQ (c.getARGB() & 0x00ffffffu, ComicPalette::red.getARGB() & 0x00ffffffu);
}

// Each byte is the alpha times 255, rounded: 0.16 gives 40.8, so 41 or 0x29. Two cases land on a
// half, 0.3 at 76.5 and 0.5 at 127.5, and both expect the even neighbour, 76 and 128; rounding
// halves upwards would fail the first. NaN has its own case because comparisons with it are false,
// so a plain clamp can let it through.
INSTANTIATE_TEST_SUITE_P (WidgetAlphas, AlphaBytes,
                          ::testing::Values (AlphaCase { 0.16f, 0x29 }, AlphaCase { 0.18f, 0x2e }, AlphaCase { 0.25f, 0x40 },
                                             AlphaCase { 0.3f, 0x4c }, AlphaCase { 0.35f, 0x59 }, AlphaCase { 0.4f, 0x66 },
                                             AlphaCase { 0.5f, 0x80 }, AlphaCase { 0.6f, 0x99 }, AlphaCase { 0.75f, 0xbf },
                                             AlphaCase { 0.8f, 0xcc }, AlphaCase { 0.85f, 0xd9 },
                                             // the limits: nothing at 0 or below (or not a number), everything at 1 or above
                                             AlphaCase { 0.0f, 0x00 }, AlphaCase { -1.0f, 0x00 },
                                             AlphaCase { std::numeric_limits<float>::quiet_NaN(), 0x00 },
                                             AlphaCase { 1.0f, 0xff }, AlphaCase { 7.0f, 0xff }));

struct ShadeCase
{
    const char* name;
    juce::Colour actual;
    // Packed as 0xAARRGGBB, the layout that getARGB() returns.
    juce::uint32 expected;
};

// darker(k) divides each channel by 1 + k and drops the fraction: paper's red, 242 / 1.04 = 232.7,
// becomes 232 or 0xe8. Rounding to the nearest would give 233 and fail.
TEST (ColourArithmetic, DarkerAndBrighterCutEachChannelAndKeepAlpha)
{
    const ShadeCase cases[] = {
        { "paper darker(0.04)", ComicPalette::paper.darker (0.04f), 0xffe8dfc4 },
        { "paper darker(0.08)", ComicPalette::paper.darker (0.08f), 0xffe0d6bc },
        { "purple darker(0.55)", ComicPalette::purple.darker (0.55f), 0xff3a1b56 },
        { "red darker(0.55)", ComicPalette::red.darker (0.55f), 0xff952025 },
        // brighter: 255 - (255 - c) / (1 + k), cut: teal (34, 211, 197) brighter(0.12) is (57, 215, 203)
        { "teal brighter(0.12)", ComicPalette::teal.brighter (0.12f), 0xff39d7cb },
        // alpha stays under both
        { "ink alpha 0x80 darker(1)", ComicPalette::ink.withAlpha ((juce::uint8) 0x80).darker (1.0f), 0x80020103 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.actual.getARGB(), c.expected) << c.name << " gave " << pktest::argbText (c.actual);
}

TEST (ComicPaletteColours, AreTheSevenPageColours)
{
    const ShadeCase cases[] = {
        { "ink", ComicPalette::ink, 0xff050307 },
        { "paper", ComicPalette::paper, 0xfff2e8cc },
        { "yellow", ComicPalette::yellow, 0xffffd23f },
        { "red", ComicPalette::red, 0xffe8333a },
        { "purple", ComicPalette::purple, 0xff5b2a86 },
        { "orange", ComicPalette::orange, 0xffff7a1a },
        { "teal", ComicPalette::teal, 0xff22d3c5 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.actual.getARGB(), c.expected) << c.name;
}

TEST (PageLayoutRegions, AreTheFixedPageRectanglesInOrder)
{
    EXPECT_EQ (PageLayout::page(), juce::Rectangle<int> (0, 0, 1672, 1280));

    const juce::Rectangle<int> expected[] = { { 16, 16, 1640, 222 }, { 16, 254, 1640, 64 }, { 16, 334, 1640, 372 }, { 16, 722, 1640, 170 }, { 16, 908, 1640, 176 }, { 16, 1108, 1640, 108 } };
    const auto regions = PageLayout::regions();

    // The loop runs to regions.size(), so expected needs an entry, in the same order, for each
    // region that the layout returns.
    for (size_t i = 0; i < regions.size(); ++i)
        EXPECT_EQ (regions[i], expected[i]) << "region " << i;

    EXPECT_EQ (PageLayout::footer(), juce::Rectangle<int> (0, 1236, 1672, 44));

    // The regions stack from top to bottom without overlapping, above the footer.
    for (size_t i = 1; i < regions.size(); ++i)
        EXPECT_GT (regions[i].getY(), regions[i - 1].getBottom());

    // The last region ends at 1108 + 108 = 1216, 20 rows above the footer. getBottom() is the
    // first row past a rectangle, so these strict comparisons ask for at least one free row.
    EXPECT_LT (regions.back().getBottom(), PageLayout::footer().getY());
}

TEST (ComicLookColours, MenusOnPaperAndYellowTooltips)
{
    ComicLook look;
    setComicMenuColours (look);

    const std::pair<int, juce::Colour> expected[] = {
        { juce::PopupMenu::backgroundColourId, ComicPalette::paper },
        { juce::PopupMenu::textColourId, ComicPalette::ink },
        { juce::PopupMenu::highlightedBackgroundColourId, ComicPalette::yellow },
        { juce::PopupMenu::highlightedTextColourId, ComicPalette::ink },
        { juce::TooltipWindow::backgroundColourId, ComicPalette::yellow },
        { juce::TooltipWindow::textColourId, ComicPalette::ink },
        { juce::TooltipWindow::outlineColourId, ComicPalette::ink },
    };

    for (const auto& [id, colour] : expected)
        EXPECT_EQ (look.findColour (id), colour) << "colour id 0x" << juce::String::toHexString (id);
}

TEST (ComicLookKnob, SlidersOfTheLookAreDrawnAsComicKnobs)
{
    ComicLook look;
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setBounds (0, 0, 86, 86);

    const auto image = pktest::paintImage (86, 86, [&] (juce::Graphics& g) { slider.paint (g); });
    pktest::keepForReview (image, "slider");
    // The slider refers to the look without owning it, so the link is cut before either of them is
    // destroyed.
    slider.setLookAndFeel (nullptr);

    // 86 x 86 gives scale 86/84, centred: the yellow face between its red dots, and the pointer
    // straight up at the slider's middle value.
    const float s = 86.0f / 84.0f;
    // Maps a point of the knob's own drawing to an image pixel, with (40, 42) landing on the
    // centre (43, 43). (50, 45) becomes 43 + 10 * 1.0238 = 53.2 and 43 + 3 * 1.0238 = 46.1, so
    // pixel (53, 46). (40, 27) is 15 units straight above the centre, on the pointer.
    const auto at = [&] (float x, float y) { return juce::Point<int> ((int) (s * x + 43.0f - 40.0f * s), (int) (s * y + 43.0f - 42.0f * s)); };
    EXPECT_TRUE (pktest::pixelIs (image, at (50, 45).x, at (50, 45).y, ComicPalette::yellow, 24));
    EXPECT_TRUE (pktest::pixelIs (image, at (40, 27).x, at (40, 27).y, ComicPalette::ink, 24));
}
} // namespace
