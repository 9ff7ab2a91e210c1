// The banner of the splash panel: a comic splash scene with the name PLONKWERK in extruded
// lettering on an exploding sunburst, a studio microphone sending out sound on the left, a spinning
// record on the right, sound-effect bursts and a caption plate. The splash panel scales the
// picture to its width and shows a band of rows 30 to 240 (28 to 243 on the page), so everything
// that matters lies inside that band; the rows above and below continue the scene.

#include "tools/pictures/Lettering.h"
#include "tools/pictures/PictureSet.h"
#include "tools/pictures/Props.h"

namespace Plonkwerk::Pictures
{
namespace
{
using namespace colours;

/** A small sound-effect burst with its word, for the scene's corners. */
void effectBurst (Graphics& g, Point centre, float rx, float ry, const juce::String& word, Colour fill, Colour letters,
                  float rotation, juce::Random& random)
{
    const auto burst = burstShape (centre, rx, ry, 13, 0.68f, 0.1f, random, rotation);
    inkShape (g, burst, fill, 4.0f, { 6.0f, 7.0f });
    rampInside (g, burst, ink.withAlpha (0.35f), 7.0f, 2.6f, { 0.8f, 1.0f });
    UI::drawFittedText (g, word, centre, 0.62f * ry, 1.3f * rx, letters, rotation * 0.5f - 6.0f);
}

void paintSky (Graphics& g, Rect all, juce::Random& random)
{
    g.setColour (purple);
    g.fillRect (all);
    UI::fillHalftoneRamp (g, all, night, 9.0f, 4.2f, { 0.0f, 1.0f });
    UI::fillHalftoneRamp (g, all.withWidth (all.getWidth() * 0.3f), teal.withAlpha (0.5f), 8.0f, 2.6f, { -1.0f, 0.2f });
    UI::fillHalftoneRamp (g, all.withLeft (all.getWidth() * 0.7f), pink.withAlpha (0.45f), 8.0f, 2.6f, { 1.0f, 0.2f });
    starField (g, all, 70, random, white.withAlpha (0.85f), 9.0f);
    starField (g, all, 30, random, yellow, 11.0f);
}

/** The exploding sunburst behind the name, with ink speed lines between its two edges. */
void paintExplosion (Graphics& g, Point centre, juce::Random& random)
{
    const auto outer = burstShape (centre, 600.0f, 190.0f, 26, 0.8f, 0.07f, random, 4.0f);
    const auto inner = burstShape (centre, 455.0f, 118.0f, 22, 0.84f, 0.06f, random, -3.0f);

    inkShape (g, outer, yellow, 0.0f, { 12.0f, 14.0f });
    {
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outer);
        sunburst (g, outer.getBounds(), centre, 44, yellow, orange, 2.0f);
        UI::fillHalftoneRamp (g, outer.getBounds().withRight (centre.x), red.withAlpha (0.55f), 8.0f, 3.2f, { -1.0f, 0.0f });
        UI::fillHalftoneRamp (g, outer.getBounds().withLeft (centre.x), red.withAlpha (0.55f), 8.0f, 3.2f, { 1.0f, 0.0f });
        radialSpeedLines (g, centre, 360.0f, 700.0f, 90, random, ink, 5.0f);
    }
    g.setColour (ink);
    g.strokePath (outer, juce::PathStrokeType (6.0f, juce::PathStrokeType::mitered));

    inkShape (g, inner, white, 5.0f, { 7.0f, 8.0f });
    rampInside (g, inner, teal.withAlpha (0.6f), 7.0f, 2.4f, { 0.0f, 1.0f });
}

void paintMicrophoneSide (Graphics& g, juce::Random& random)
{
    const Point head { 200.0f, 122.0f };
    inkShape (g, burstShape (head, 150.0f, 120.0f, 16, 0.72f, 0.08f, random), teal, 5.0f, { 8.0f, 9.0f });
    {
        Graphics::ScopedSaveState state (g);
        auto flash = burstShape (head, 150.0f, 120.0f, 16, 0.72f, 0.0f, random);
        g.reduceClipRegion (flash);
        UI::fillHalftone (g, flash.getBounds(), white.withAlpha (0.55f), 7.0f, 1.8f);
        UI::fillToFraction (g, flash.getBounds(), { 0.6f, 1.0f }, 0.8f);
    }
    soundArcs (g, { 214.0f, 112.0f }, 84.0f, 20.0f, 3, 55.0f, 125.0f, 7.0f, yellow);
    drawMicrophone (g, placed ({ 196.0f, 150.0f }, 210.0f, -16.0f), paper, red);
}

void paintRecordSide (Graphics& g, juce::Random& random)
{
    const Point centre { 1392.0f, 128.0f };
    inkShape (g, burstShape (centre, 165.0f, 125.0f, 16, 0.72f, 0.08f, random, 8.0f), pink, 5.0f, { 8.0f, 9.0f });
    {
        Graphics::ScopedSaveState state (g);
        auto flash = burstShape (centre, 165.0f, 125.0f, 16, 0.72f, 0.0f, random, 8.0f);
        g.reduceClipRegion (flash);
        UI::fillHalftone (g, flash.getBounds(), white.withAlpha (0.5f), 7.0f, 1.8f);
        UI::fillToFraction (g, flash.getBounds(), { 0.6f, 1.0f }, 0.8f);
    }

    // Spin lines around the disc, then the disc and its tone arm.
    soundArcs (g, centre, 112.0f, 16.0f, 2, 200.0f, 250.0f, 6.0f, white);
    soundArcs (g, centre, 112.0f, 16.0f, 2, 20.0f, 70.0f, 6.0f, white);
    drawRecord (g, placed (centre, 200.0f, 0.0f), red);

    Path arm;
    arm.startNewSubPath (1516.0f, 40.0f);
    arm.lineTo (1500.0f, 112.0f);
    arm.lineTo (1452.0f, 150.0f);
    edgedLine (g, arm, 7.0f, 2.5f, paper);
    Path stylus;
    stylus.addRoundedRectangle (1432.0f, 140.0f, 30.0f, 18.0f, 3.0f);
    inkShape (g, stylus, yellow, 3.0f);
    Path pivot;
    pivot.addEllipse (1501.0f, 25.0f, 30.0f, 30.0f);
    inkShape (g, pivot, teal, 3.5f);
}

void paintTitle (Graphics& g, Point centre)
{
    TitleStyle style;
    style.face = yellow;
    style.lowerFace = orange;
    style.lowerDots = red;
    style.extrusion = red;
    style.depth = { 10.0f, 12.0f };
    style.outline = 6.0f;
    style.bounce = 0.035f;
    style.tilt = 3.0f;
    style.shadow = { 6.0f, 6.0f };
    drawTitle (g, "PLONKWERK!", centre, 160.0f, 840.0f, -4.0f, style);
}

void paintCaption (Graphics& g, Point centre)
{
    const Rect plate (centre.x - 215.0f, centre.y - 19.0f, 430.0f, 38.0f);
    UI::drawInkBox (g, plate, red, -2.5f, 4.0f, { 6.0f, 7.0f });
    UI::drawFittedText (g, "THE RADIO & DJ DROP MACHINE!", centre, 27.0f, 400.0f, white, -2.5f);
}
} // namespace

void paintBanner (Graphics& g, int width, int height)
{
    const Rect all (0.0f, 0.0f, (float) width, (float) height);
    const Point centre { 0.5f * (float) width, 132.0f };
    juce::Random random (20240611);

    paintSky (g, all, random);
    paintExplosion (g, centre, random);
    paintMicrophoneSide (g, random);
    paintRecordSide (g, random);
    effectBurst (g, { 300.0f, 208.0f }, 86.0f, 34.0f, "WHOOSH!", yellow, white, -4.0f, random);
    effectBurst (g, { 1132.0f, 206.0f }, 90.0f, 34.0f, "KA-BLAM!", teal, yellow, 5.0f, random);
    inkShape (g, lightningBolt ({ 1222.0f, 36.0f, 52.0f, 80.0f }), yellow, 4.0f, { 5.0f, 6.0f });
    paintTitle (g, { centre.x - 6.0f, 128.0f });
    paintCaption (g, { centre.x + 10.0f, 214.0f });
}

} // namespace Plonkwerk::Pictures
