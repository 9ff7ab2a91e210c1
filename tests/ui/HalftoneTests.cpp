// Dot screens: the tile cache, the regular screen, the ramp and the fraction shading.

#include "PaintedImages.h"

#include "ui/look/ComicDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Plonkwerk::UI;

namespace
{
const auto ink = ComicPalette::ink;
const auto clear = juce::Colours::transparentBlack;

bool sameTile (const juce::Image& a, const juce::Image& b)
{
    return a.getPixelData() == b.getPixelData();
}

TEST (HalftoneTile, HoldsSixteenDotsFourPitchesAcross)
{
    const auto tile = halftoneTile (ink, 8.0f, 2.0f);
    pktest::keepForReview (tile, "tile");
    ASSERT_EQ (tile.getWidth(), 32);
    ASSERT_EQ (tile.getHeight(), 32);
    EXPECT_TRUE (tile.isARGB());

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_TRUE (pktest::pixelIs (tile, 4 + 8 * i, 4 + 8 * j, ink)) << "dot " << i << ", " << j;
            EXPECT_TRUE (pktest::pixelIs (tile, 8 * i, 8 * j, clear)) << "gap " << i << ", " << j;
        }
}

TEST (HalftoneTile, SizeIsFourPitchesRoundedAndTheSameKeyGivesTheSameTile)
{
    const std::pair<float, int> sizes[] = { { 1.1f, 4 }, { 1.0f, 4 }, { 0.1f, 1 }, { 1.125f, 4 }, { 1.375f, 6 }, { 9.0f, 36 } };

    for (const auto& [pitch, n] : sizes)
    {
        const auto tile = halftoneTile (ink, pitch, 0.5f);
        EXPECT_EQ (tile.getWidth(), n) << "pitch " << pitch;
        EXPECT_EQ (tile.getHeight(), n) << "pitch " << pitch;
    }

    // Pitch and radius are keyed in sixteenths: values that round to the same sixteenth share a tile.
    EXPECT_TRUE (sameTile (halftoneTile (ink, 6.0f, 1.4f), halftoneTile (ink, 6.01f, 1.401f)));
    EXPECT_FALSE (sameTile (halftoneTile (ink, 6.0f, 1.4f), halftoneTile (ink, 6.0625f, 1.4f)));
    EXPECT_FALSE (sameTile (halftoneTile (ink, 6.0f, 1.4f), halftoneTile (ComicPalette::red, 6.0f, 1.4f)));
}

TEST (HalftoneTileCache, TheSixtySixthTileEmptiesTheCacheFirst)
{
    // Colours that no other test uses, so every request is a new key.
    int next = 0;
    const auto request = [&] { return halftoneTile (juce::Colour ((juce::uint32) (0x10203000 + next++)), 5.0f, 1.0f); };

    // Run until an insertion empties the cache (or fills an empty one), so the count starts from a
    // known state.
    for (int guard = 0; guard < 70; ++guard)
    {
        request();

        if (halftoneTileCacheSize() == 1)
            break;
    }

    ASSERT_EQ (halftoneTileCacheSize(), 1);
    const juce::Colour firstColour ((juce::uint32) (0x10203000 + next - 1));
    const auto first = halftoneTile (firstColour, 5.0f, 1.0f); // the one tile in the cache
    const auto firstCopy = first.createCopy();

    for (int i = 2; i <= 65; ++i)
    {
        request();
        ASSERT_EQ (halftoneTileCacheSize(), i);
    }

    request(); // the 66th distinct tile
    EXPECT_EQ (halftoneTileCacheSize(), 1);

    // The earlier key is drawn from a new tile with the same look; the old one stays valid.
    const auto again = halftoneTile (firstColour, 5.0f, 1.0f);
    EXPECT_EQ (halftoneTileCacheSize(), 2);
    EXPECT_FALSE (sameTile (again, first));
    EXPECT_TRUE (pktest::sameImage (again, first));
    EXPECT_TRUE (pktest::sameImage (first, firstCopy));
}

TEST (FillHalftone, TilesTheAreaFromItsTopLeftCornerInsideItsClip)
{
    const auto image = pktest::paintImage (100, 100, [] (juce::Graphics& g) { fillHalftone (g, { 10.0f, 20.0f, 64.0f, 64.0f }, ink, 8.0f, 2.0f); });
    pktest::keepForReview (image, "screen");

    EXPECT_TRUE (pktest::pixelIs (image, 14, 24, ink));   // the first dot, n/8 inside the corner
    EXPECT_TRUE (pktest::pixelIs (image, 70, 80, ink));   // the last dot
    EXPECT_TRUE (pktest::pixelIs (image, 18, 28, clear)); // between dots
    EXPECT_TRUE (juce::Rectangle<int> (10, 20, 64, 64).contains (pktest::paintedBounds (image))) << "clipped to the area";
}

TEST (FillHalftone, PitchBelowOneOrNoRadiusDrawsNothing)
{
    const int before = halftoneTileCacheSize();
    const std::pair<float, float> cases[] = { { 0.9f, 1.0f }, { 0.0f, 1.0f }, { -3.0f, 1.0f }, { 4.0f, 0.0f }, { 4.0f, -1.0f } };

    for (const auto& c : cases)
    {
        const float pitch = c.first, radius = c.second;
        const auto image = pktest::paintImage (40, 40, [&] (juce::Graphics& g) { fillHalftone (g, { 0.0f, 0.0f, 40.0f, 40.0f }, ink, pitch, radius); });
        EXPECT_TRUE (pktest::paintedBounds (image).isEmpty()) << "pitch " << pitch << ", radius " << radius;
    }

    EXPECT_EQ (halftoneTileCacheSize(), before) << "no tile is made for a screen that is not drawn";
}

TEST (FillHalftone, PitchJustAboveOneUsesAFourPixelTile)
{
    const auto image = pktest::paintImage (16, 16, [] (juce::Graphics& g) { fillHalftone (g, { 0.0f, 0.0f, 16.0f, 16.0f }, ink, 1.1f, 0.3f); });
    const auto tile = halftoneTile (ink, 1.1f, 0.3f);
    ASSERT_EQ (tile.getWidth(), 4);

    // The screen repeats the 4 x 4 tile: every pixel equals the tile's pixel at the same place.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), tile.getPixelAt (x % 4, y % 4)) << x << ", " << y;
}

TEST (FillHalftoneRamp, TooFinePitchOrNoDirectionDrawsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float pitch, maxRadius;
        juce::Point<float> direction;
    } cases[] = { { 1.9f, 3.0f, { 1.0f, 1.0f } }, { 7.0f, 3.0f, { 0.0f, 0.0f } }, { 7.0f, 0.0f, { 1.0f, 1.0f } }, { 7.0f, 3.0f, { nan, 1.0f } }, { 7.0f, -2.0f, { 1.0f, 0.0f } } };

    for (const auto& c : cases)
    {
        const auto image = pktest::paintImage (60, 60, [&] (juce::Graphics& g) { fillHalftoneRamp (g, { 0.0f, 0.0f, 60.0f, 60.0f }, ink, c.pitch, c.maxRadius, c.direction); });
        EXPECT_TRUE (pktest::paintedBounds (image).isEmpty()) << "pitch " << c.pitch << ", direction " << c.direction.toString();
    }

    const auto drawn = pktest::paintImage (60, 60, [] (juce::Graphics& g) { fillHalftoneRamp (g, { 0.0f, 0.0f, 60.0f, 60.0f }, ink, 2.0f, 3.0f, { 1.0f, 1.0f }); });
    EXPECT_FALSE (pktest::paintedBounds (drawn).isEmpty()) << "pitch 2 is fine enough";
}

TEST (FillHalftoneRamp, DotsGrowAlongTheDirectionAndStartOnlyPastTheSmallestRadius)
{
    // Over 140 x 140 along (1, 1): r = 3 (x + y) / 280, so no dot is drawn while x + y is below
    // 280 × 0.35 / 3 ≈ 32.7, and the dots are largest in the far corner.
    const juce::Rectangle<float> area (0.0f, 0.0f, 140.0f, 140.0f);
    const auto image = pktest::paintImage (140, 140, [&] (juce::Graphics& g) { fillHalftoneRamp (g, area, ink, 7.0f, 3.0f, { 1.0f, 1.0f }); });
    pktest::keepForReview (image, "ramp");

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int inkedNearStart = 0;

    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 140; ++x)
            if (x + y < 26 && data.getPixelColour (x, y).getAlpha() > 0)
                ++inkedNearStart;

    EXPECT_EQ (inkedNearStart, 0);

    const auto inkIn = [&] (juce::Rectangle<int> r) { return pktest::countPixels (image, r, ink, 100); };
    const int nearStart = inkIn ({ 20, 20, 30, 30 });
    const int middle = inkIn ({ 55, 55, 30, 30 });
    const int far = inkIn ({ 105, 105, 30, 30 });
    EXPECT_LT (nearStart, middle);
    EXPECT_LT (middle, far);
    EXPECT_GT (far, 250); // about π · 2.8² per 24.5 px² of the staggered grid
}

TEST (FillToFraction, InksBeyondTheCutWithAHatchFringe)
{
    // Along (1, 0) over (10, 10, 100, 60): the cut lies at x = 10 + 100 f; the hatch strokes lean
    // back 16 px (0.16 × 100) from it.
    const juce::Rectangle<float> area (10.0f, 10.0f, 100.0f, 60.0f);
    const auto shade = [&] (float fraction) {
        return pktest::paintImage (120, 80, [&] (juce::Graphics& g) { fillToFraction (g, area, { 1.0f, 0.0f }, fraction); });
    };

    const auto none = shade (0.0f);
    const auto half = shade (0.5f);
    const auto full = shade (1.0f);
    pktest::keepForReview (none, "fraction0");
    pktest::keepForReview (half, "fraction05");
    pktest::keepForReview (full, "fraction1");

    const juce::Rectangle<int> inside (10, 10, 100, 60);
    EXPECT_EQ (pktest::countPixels (none, inside, ink, 3), 100 * 60) << "fraction 0 inks the whole area";
    EXPECT_TRUE (pktest::paintedBounds (none) == inside) << "and nothing outside it";

    EXPECT_EQ (pktest::countPixels (half, { 62, 10, 48, 60 }, ink, 3), 48 * 60) << "beyond the cut";
    EXPECT_EQ (pktest::countPixels (half, { 10, 10, 30, 60 }, clear, 0), 30 * 60) << "before the fringe";
    const int fringe = pktest::countPixels (half, { 44, 12, 14, 56 }, ink, 128);
    EXPECT_GT (fringe, 40);
    EXPECT_LT (fringe, 14 * 56 / 2) << "hatched, not filled";

    EXPECT_EQ (pktest::countPixels (full, { 10, 10, 80, 60 }, clear, 0), 80 * 60) << "fraction 1: no ink fill";
    EXPECT_GT (pktest::countPixels (full, { 94, 10, 16, 60 }, ink, 128), 20) << "only the fringe from the far edge";

    // Fractions outside 0..1 count as their limits.
    EXPECT_TRUE (pktest::sameImage (shade (-1.0f), none));
    EXPECT_TRUE (pktest::sameImage (shade (2.0f), full));
}

TEST (FillToFraction, ShadesTheFarCornerOfATileAlongASlantedDirection)
{
    // The Zorp tile's shading: (1, 0.55) at 0.86 inks the corner farthest along the direction.
    const juce::Rectangle<float> tile (2.0f, 2.0f, 163.0f, 39.0f);
    const auto image = pktest::paintImage (172, 48, [&] (juce::Graphics& g) { fillToFraction (g, tile, { 1.0f, 0.55f }, 0.86f); });
    pktest::keepForReview (image, "tile");

    EXPECT_TRUE (pktest::pixelIs (image, 162, 38, ink, 0));
    EXPECT_TRUE (pktest::pixelIs (image, 4, 4, clear, 0));
    EXPECT_TRUE (pktest::pixelIs (image, 100, 4, clear, 0));
    EXPECT_TRUE (pktest::pixelIs (image, 4, 38, clear, 0));
}

TEST (FillToFraction, CoversAnAreaFarFromTheOrigin)
{
    // The same shading whether the area lies near the origin or 5000 units away.
    const auto shaded = [] (float offset) {
        return pktest::paintImage (120, 80, [&] (juce::Graphics& g) {
            g.setOrigin ({ -(int) offset, -(int) offset });
            fillToFraction (g, { offset + 10.0f, offset + 10.0f, 100.0f, 60.0f }, { 1.0f, 0.55f }, 0.3f);
        });
    };

    const auto near = shaded (0.0f);
    const auto far = shaded (5000.0f);
    EXPECT_EQ (pktest::countPixels (far, { 80, 40, 28, 28 }, ink, 3), 28 * 28);
    EXPECT_EQ (pktest::countPixels (far, { 11, 11, 8, 8 }, clear, 0), 8 * 8);
    const int nearInk = pktest::countPixels (near, { 10, 10, 100, 60 }, ink, 60);
    EXPECT_NEAR (pktest::countPixels (far, { 10, 10, 100, 60 }, ink, 60), nearInk, 0.05 * nearInk);
}
} // namespace
