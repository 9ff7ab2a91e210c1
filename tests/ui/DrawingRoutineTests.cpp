// The ink box, the outlined lettering, the comic knob, the icons and the panel shadows.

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

TEST (DrawInkBox, ShadowFillAndOutlineInsideTheEdge)
{
    const juce::Rectangle<float> box (10.0f, 10.0f, 60.0f, 40.0f);
    // The two pictures differ in the shadow offset alone, so the checks in the loop below hold for
    // both and the later ones show what the shadow adds.
    const auto shadowed = pktest::paintImage (90, 70, [&] (juce::Graphics& g) { drawInkBox (g, box, ComicPalette::yellow, 0.0f, 4.0f, { 6.0f, 8.0f }); });
    const auto flat = pktest::paintImage (90, 70, [&] (juce::Graphics& g) { drawInkBox (g, box, ComicPalette::yellow, 0.0f, 4.0f, { 0.0f, 0.0f }); });
    pktest::keepForReview (shadowed, "shadow");
    pktest::keepForReview (flat, "noShadow");

    for (const auto* image : { &shadowed, &flat })
    {
        // The box spans x 10 to 70 and its outline is 4 wide, so columns 10 to 13 are ink, 15 is
        // already fill and 9 is outside.
        EXPECT_TRUE (pktest::pixelIs (*image, 40, 30, ComicPalette::yellow, 0));
        EXPECT_TRUE (pktest::pixelIs (*image, 11, 30, ink, 0)); // the outline lies inside the edge
        EXPECT_TRUE (pktest::pixelIs (*image, 13, 30, ink, 0));
        EXPECT_TRUE (pktest::pixelIs (*image, 15, 30, ComicPalette::yellow, 0));
        EXPECT_TRUE (pktest::pixelIs (*image, 9, 30, clear, 0));
    }

    // The shadow is the box moved by (6, 8), so it reaches to (76, 58). This point lies inside
    // that but beyond the box's own corner at (70, 50).
    EXPECT_TRUE (pktest::pixelIs (shadowed, 73, 55, ink, 0));
    // Rotation 0 and shadow (0, 0): the shadow lies exactly under the fill, only the outline shows.
    EXPECT_TRUE (pktest::paintedBounds (flat) == box.toNearestInt());
    EXPECT_TRUE (pktest::pixelIs (flat, 73, 55, clear, 0));
}

TEST (DrawInkBox, RotatesAboutTheCentre)
{
    const auto image = pktest::paintImage (80, 80, [] (juce::Graphics& g) { drawInkBox (g, { 10.0f, 20.0f, 60.0f, 40.0f }, ComicPalette::teal, 90.0f, 3.0f, {}); });
    // The centre is (40, 40), and a quarter turn swaps the sides of 60 and 40: the result spans 20
    // to 60 across and 10 to 70 down. Turning about a corner would move it elsewhere.
    EXPECT_EQ (pktest::paintedBounds (image), juce::Rectangle<int> (20, 10, 40, 60));
    EXPECT_TRUE (pktest::pixelIs (image, 40, 40, ComicPalette::teal, 0));

    const auto tilted = pktest::paintImage (80, 80, [] (juce::Graphics& g) { drawInkBox (g, { 10.0f, 20.0f, 60.0f, 40.0f }, ComicPalette::teal, -2.0f, 3.0f, {}); });
    pktest::keepForReview (tilted, "tilted");
    // Tilted 2° anticlockwise: the right end rises, the left end drops.
    EXPECT_TRUE (pktest::pixelIs (tilted, 67, 19, ink, 90));
    // At 27 pixels from the centre a tilt of 2° moves the edge by about 27 * 0.035 = 0.9. The top
    // edge at 20 therefore nearly fills row 19 on the right, hence the wide tolerance above, and
    // leaves it empty on the left.
    EXPECT_TRUE (pktest::pixelIs (tilted, 13, 19, clear, 0));
}

TEST (FittedTextHeight, ShrinksByWholeStepsToTheWidthButStopsAtTen)
{
    const juce::String longText ("THIS TEXT IS FAR TOO LONG");
    EXPECT_EQ (fittedTextHeight (longText, 30.0f, 20.0f), 10.0f);
    // The floor of ten only stops the shrinking; it does not raise a start that is already lower.
    EXPECT_EQ (fittedTextHeight (longText, 8.0f, 20.0f), 8.0f) << "never larger than the start";
    EXPECT_EQ (fittedTextHeight ("HI", 30.0f, 1000.0f), 30.0f) << "a text that fits keeps its start height";
    EXPECT_EQ (fittedTextHeight ("HI", 0.0f, 1000.0f), 0.0f);
    EXPECT_EQ (fittedTextHeight ("HI", 1.0e9f, 1.0e9f), 10000.0f) << "the font's own limit";

    // The start has a fraction of one half so that the step size can be read from the result:
    // steps of one keep the .5, any rounding or finer search would lose it.
    const float h = fittedTextHeight ("ZORPTASTIC", 40.5f, 150.0f);
    EXPECT_EQ (h - std::floor (h), 0.5f) << "whole steps down from the start";
    EXPECT_LE (comicFont (h).getStringWidthFloat ("ZORPTASTIC"), 150.0f);
    // Together with the check before it, this pins the result as the largest step that fits: one
    // unit higher is already too wide. It also proves that the text really had to shrink from
    // 40.5.
    EXPECT_GT (comicFont (h + 1.0f).getStringWidthFloat ("ZORPTASTIC"), 150.0f);

    // Trailing spaces count.
    EXPECT_LE (fittedTextHeight ("ZORPTASTIC     ", 40.5f, 150.0f), h - 1.0f);
}

TEST (DrawFittedText, AnOverflowingTextStaysCentredOnThePoint)
{
    const auto image = pktest::paintImage (400, 100, [] (juce::Graphics& g) {
        drawFittedText (g, "THIS TEXT IS FAR TOO LONG", { 200.0f, 50.0f }, 30.0f, 20.0f, ComicPalette::yellow, 0.0f);
    });
    pktest::keepForReview (image, "overflow");

    const auto bounds = pktest::paintedBounds (image).toFloat();
    EXPECT_GT (bounds.getWidth(), 60.0f) << "it overflows the width of 20";
    EXPECT_LT (bounds.getHeight(), 20.0f) << "at height 10";
    // The shadow sits (1.8, 2.2) down-right of the letters (s = 2 at height 10).
    EXPECT_NEAR (bounds.getCentreX(), 200.0f + 0.9f, 2.0f);
    // The painted bounds take in letters and shadow together, so their centre moves by half the
    // shadow's offset: 2.2 / 2 = 1.1 down, and likewise 1.8 / 2 = 0.9 to the right.
    EXPECT_NEAR (bounds.getCentreY(), 50.0f + 1.1f, 2.0f);
}

TEST (DrawFittedText, FillInsideAnInkOutlineWithAShadowDownRight)
{
    // A tall "I" is a thick bar: fill in its middle, ink outline at its sides, the shadow on the right.
    const auto image = pktest::paintImage (100, 120, [] (juce::Graphics& g) {
        drawFittedText (g, "I", { 50.0f, 60.0f }, 80.0f, 1000.0f, ComicPalette::yellow, 0.0f);
    });
    pktest::keepForReview (image, "letterI");

    EXPECT_TRUE (pktest::pixelIs (image, 50, 60, ComicPalette::yellow, 0));
    const auto bounds = pktest::paintedBounds (image);
    // Both side probes sit one pixel inside the bounds, because the outermost column may be only
    // partly covered by antialiasing. The right bound is exclusive, so its last column is at minus
    // 1 and the probe at minus 2.
    EXPECT_TRUE (pktest::pixelIs (image, bounds.getX() + 1, 60, ink, 0));
    EXPECT_TRUE (pktest::pixelIs (image, bounds.getRight() - 2, 60, ink, 0));
    EXPECT_GT (bounds.getRight() - 50, 50 - bounds.getX()) << "the shadow widens the right side";
}

TEST (DrawShearedText, StartsAtTheOriginCentredVerticallyAndLeansWithTheShear)
{
    // The letter, its origin and its height stay fixed and only the shear varies, so a difference
    // between two pictures comes from the shear.
    const auto paintI = [] (float shear) {
        return pktest::paintImage (200, 160, [&] (juce::Graphics& g) { drawShearedText (g, "I", { 60.0f, 80.0f }, 80.0f, ComicPalette::yellow, 0.0f, shear); });
    };

    const auto upright = paintI (0.0f);
    const auto sheared = paintI (20.0f);
    pktest::keepForReview (sheared, "sheared");

    const auto bounds = pktest::paintedBounds (upright);
    EXPECT_NEAR (bounds.getX(), 60.0f, 12.0f) << "the text starts at the origin";
    // A shadow reaching 9.6 further down moves the centre of the painted bounds by half of that,
    // about 5.
    EXPECT_NEAR (bounds.getCentreY(), 80.0f + 5.0f, 6.0f) << "centred on it (the shadow adds 9.6 below)";

    // x' = x + tan(20°) y: the top of the letter moves left, the bottom right.
    const auto firstInkAt = [] (const juce::Image& image, int y) {
        // Scans from the left for the first pixel more than half opaque, so faint antialiased
        // edges do not count. A row without such a pixel gives -1.
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                return x;
        return -1;
    };

    // Rows 62 and 98 lie 18 above and 18 below the origin's y of 80, where the shear moves the
    // letter by 18 * tan(20°), about 6.6 pixels. Asking for more than 4 leaves room for
    // whole-pixel rounding.
    EXPECT_LT (firstInkAt (sheared, 62), firstInkAt (upright, 62) - 4);
    EXPECT_GT (firstInkAt (sheared, 98), firstInkAt (upright, 98) + 4);
}

/** The point of the track circle at a clock angle (degrees clockwise from 12 o'clock). */
juce::Point<float> onTrack (float clockDegrees)
{
    // Sine gives x and minus cosine gives y, because y grows downwards and the angle starts at the
    // top: 0° is (40, 6) and 90° is (74, 40).
    const float a = clockDegrees * juce::MathConstants<float>::pi / 180.0f;
    return { 40.0f + 34.0f * std::sin (a), 40.0f - 34.0f * std::cos (a) };
}

// The default area of 80 by 84 is the one drawn at scale 1, so the pixel positions in these tests
// are the drawing's own coordinates.
juce::Image knobImage (float position, int width = 80, int height = 84)
{
    return pktest::paintImage (width, height, [&] (juce::Graphics& g) { drawComicKnob (g, { 0.0f, 0.0f, (float) width, (float) height }, position); });
}

TEST (DrawComicKnob, FaceBodyArcAndPointerAtTheMiddle)
{
    const auto image = knobImage (0.5f);
    pktest::keepForReview (image, "middle");

    EXPECT_TRUE (pktest::pixelIs (image, 50, 45, ComicPalette::yellow, 0)); // the face between its dots
    EXPECT_TRUE (pktest::pixelIs (image, 47, 42, ComicPalette::red, 0));    // a dot at (47.5, 42.5)
    EXPECT_TRUE (pktest::pixelIs (image, 40, 61, juce::Colour (0xff2a1240), 4));
    EXPECT_TRUE (pktest::pixelIs (image, 40, 27, ink, 0)); // the pointer straight up

    // The value arc runs clockwise from the lower left and has reached the top at 0.5. So 300°
    // lies on the part already swept, and 60° is still bare track.
    const auto lit = onTrack (300.0f), unlit = onTrack (60.0f);
    EXPECT_TRUE (pktest::pixelIs (image, (int) lit.x, (int) lit.y, ComicPalette::red, 0));
    EXPECT_TRUE (pktest::pixelIs (image, (int) unlit.x, (int) unlit.y, ink, 0));
    EXPECT_TRUE (pktest::pixelIs (image, 40, 74, clear, 0)) << "the track is open at the bottom";
}

TEST (DrawComicKnob, NotANumberPointsDownLeftWithoutAValueArc)
{
    const auto image = knobImage (std::numeric_limits<float>::quiet_NaN());
    pktest::keepForReview (image, "nan");

    EXPECT_TRUE (pktest::sameImage (image, knobImage (0.0f)));
    EXPECT_TRUE (pktest::pixelIs (image, 31, 47, ink, 0)); // three quarters along the pointer to (28.7, 50.3)
    // The pointer stands here at the middle position, so ink at this point would mean that NaN was
    // drawn as 0.5.
    EXPECT_TRUE (pktest::pixelIsNot (image, 40, 27, ink, 40));

    for (float clock : { 240.0f, 300.0f, 0.0f, 60.0f, 120.0f })
    {
        const auto p = onTrack (clock);
        EXPECT_TRUE (pktest::pixelIs (image, (int) p.x, (int) p.y, ink, 0)) << "no red on the track at " << clock;
    }
}

TEST (DrawComicKnob, PositionsBeyondOneDrawAsOne)
{
    const auto full = knobImage (1.0f);
    pktest::keepForReview (full, "full");
    EXPECT_TRUE (pktest::sameImage (knobImage (1.7f), full));
    // Infinity is treated like NaN and falls to 0; it is not limited to 1. Only finite positions
    // are clamped: 1.7 draws as 1 and -0.5 as 0.
    EXPECT_TRUE (pktest::sameImage (knobImage (std::numeric_limits<float>::infinity()), knobImage (0.0f)));
    EXPECT_TRUE (pktest::sameImage (knobImage (-0.5f), knobImage (0.0f)));

    const auto end = onTrack (120.0f);
    EXPECT_TRUE (pktest::pixelIs (full, (int) end.x, (int) end.y, ComicPalette::red, 0)) << "the arc reaches down-right";
    EXPECT_TRUE (pktest::pixelIs (full, 49, 47, ink, 0)) << "the pointer points down-right";
}

TEST (DrawComicKnob, AWideAreaDrawsAtScaleOneCentred)
{
    const auto wide = knobImage (0.3f, 160, 84);
    const auto plain = knobImage (0.3f);
    pktest::keepForReview (wide, "wide");

    for (int y = 0; y < 84; ++y)
        for (int x = 0; x < 160; ++x)
        {
            // The height of 84 keeps the scale at 1, so the 80 wide knob sits in the middle with
            // 40 empty columns on each side: column 40 of the wide picture is column 0 of the
            // plain one.
            const auto expected = (x >= 40 && x < 120) ? plain.getPixelAt (x - 40, y) : clear;
            // Fatal, so a shifted drawing reports its first wrong pixel and not thousands out of
            // 13440.
            ASSERT_TRUE (pktest::pixelIs (wide, x, y, expected, 3));
        }

    // A larger area scales it up: 160 × 168 is scale 2.
    const auto big = knobImage (0.5f, 160, 168);
    // Both probes are the scale 1 points doubled: (50, 45) on the face and (40, 27) on the
    // pointer.
    EXPECT_TRUE (pktest::pixelIs (big, 100, 90, ComicPalette::yellow, 0));
    EXPECT_TRUE (pktest::pixelIs (big, 80, 54, ink, 0));
}

TEST (DrawIcon, EachTypeFillsItsShapeInTheCurrentColour)
{
    // The download icon has three rows because one inked point cannot show that its upper, middle
    // and lower parts are all there.
    const struct
    {
        IconType type;
        juce::Point<int> inked, empty;
    } cases[] = {
        { IconType::play, { 5, 20 }, { 35, 5 } },
        { IconType::stop, { 20, 20 }, { 1, 1 } },
        { IconType::download, { 20, 5 }, { 5, 5 } },
        { IconType::download, { 20, 38 }, { 5, 30 } },
        { IconType::download, { 20, 25 }, { 36, 33 } },
        { IconType::record, { 20, 20 }, { 2, 2 } },
    };

    for (const auto& c : cases)
    {
        const auto image = pktest::paintImage (40, 40, [&] (juce::Graphics& g) {
            // The icon takes whatever colour the context holds, so it has to be set before the
            // call.
            g.setColour (ComicPalette::purple);
            drawIcon (g, c.type, { 0.0f, 0.0f, 40.0f, 40.0f });
        });
        pktest::keepForReview (image, "type" + juce::String ((int) c.type));
        EXPECT_TRUE (pktest::pixelIs (image, c.inked.x, c.inked.y, ComicPalette::purple, 0)) << "type " << (int) c.type;
        EXPECT_TRUE (pktest::pixelIs (image, c.empty.x, c.empty.y, clear, 0)) << "type " << (int) c.type;
    }

    const auto none = pktest::paintImage (40, 40, [] (juce::Graphics& g) { drawIcon (g, IconType::none, { 0.0f, 0.0f, 40.0f, 40.0f }); });
    EXPECT_TRUE (pktest::paintedBounds (none).isEmpty());

    // The stop square is inset by 6 % of the width on every side: 2.4 of 40.
    const auto stop = pktest::paintImage (40, 40, [] (juce::Graphics& g) { g.setColour (ink), drawIcon (g, IconType::stop, { 0.0f, 0.0f, 40.0f, 40.0f }); });
    // The square runs from 2.4 to 37.6, and the bounds include partly covered pixels, so they
    // reach from 2 to 38: 36 wide.
    EXPECT_EQ (pktest::paintedBounds (stop), juce::Rectangle<int> (2, 2, 36, 36));
}

TEST (DropShadow, InkAtEightTenOverASoftShadowAtFourteenEighteen)
{
    const auto image = pktest::paintImage (90, 70, [] (juce::Graphics& g) { dropShadow (g, { 10.0f, 10.0f, 50.0f, 30.0f }); });
    pktest::keepForReview (image, "shadow");

    EXPECT_TRUE (pktest::pixelIs (image, 40, 35, ink, 0));
    // Beyond the ink shadow, which ends at (68, 50), but within the soft one, which ends at (74,
    // 58), so the quarter-strength black is seen alone.
    EXPECT_TRUE (pktest::pixelIs (image, 70, 55, ComicPalette::black.withAlpha ((juce::uint8) 0x40), 1));
    EXPECT_TRUE (pktest::pixelIs (image, 12, 12, clear, 0)) << "the panel itself is not drawn";
    // The union of both shadows: the ink one covers 18 to 68 by 20 to 50 and the soft one 24 to 74
    // by 28 to 58, together 18 to 74 by 20 to 58.
    EXPECT_EQ (pktest::paintedBounds (image), juce::Rectangle<int> (18, 20, 56, 38));
}
} // namespace
