/*
 * Draws the small comic scenes for the preset cards, each between the ground and the name that the
 * caller paints. Positions and main sizes are mostly fractions of the stage height h, while
 * outlines, shadows and small offsets are fixed numbers, so a scene scales with its stage but its
 * line weights do not. The order of calls is the depth: a later shape covers an earlier one. The
 * generator passed in is used up in call order, so an extra random number changes the shapes drawn
 * from it afterwards; bursts, sparks and clouds with a locally seeded generator stay as they are.
 */
#include "tools/pictures/CardMotifs.h"

#include "tools/pictures/Lettering.h"
#include "tools/pictures/Props.h"

#include <cmath>

namespace Plonkwerk::Pictures::motifs
{
namespace
{
using namespace colours;

void twinkle (Graphics& g, Point at, float radius, Colour colour = white)
{
    // The ink stroke is centred on the edge and takes 0.6 off the fill on either side, so the arms
    // are a little wider than sparkle's default of 0.22.
    inkShape (g, sparkle (at, radius, 0.26f), colour, 1.2f);
}
} // namespace

void studioMicrophone (Graphics& g, Rect, Rect stage, juce::Random&)
{
    const float h = stage.getHeight();
    const Point head { stage.getCentreX() + 4.0f, stage.getY() + 0.42f * h };
    // Angles run clockwise from 12 o'clock: 58 to 122 is centred on 90, the right side, and 238 to
    // 302 on 270, the left. Both sets have radii of 0.34, 0.46 and 0.58 h.
    soundArcs (g, head, 0.34f * h, 0.12f * h, 3, 58.0f, 122.0f, 2.6f, yellow);
    soundArcs (g, head, 0.34f * h, 0.12f * h, 3, 238.0f, 302.0f, 2.6f, white);
    drawMicrophone (g, placed ({ head.x, head.y + 0.16f * h }, 1.0f * h, 12.0f), paper, red);
    twinkle (g, { stage.getRight() - 6.0f, stage.getY() + 8.0f }, 5.5f, yellow);
    twinkle (g, { stage.getX() + 6.0f, stage.getBottom() - 9.0f }, 4.5f);
}

void twinRockets (Graphics& g, Rect, Rect stage, juce::Random& random)
{
    const float h = stage.getHeight();
    const Point big { stage.getCentreX() + 0.3f * h, stage.getY() + 0.44f * h };
    const Point small { stage.getX() + 0.36f * h, stage.getY() + 0.6f * h };
    // A unit vector up and to the right, since y grows downwards. It agrees with the 53 degrees
    // given to both rockets: (sin 53, -cos 53) is about (0.8, -0.6). Change the two together, or
    // the motion lines no longer follow the flight.
    const Point flight { 0.8f, -0.6f };

    // The starting segment runs by (0.2 h, 0.25 h), almost at right angles to the flight, which
    // spreads the strokes across the rocket's path.
    motionLines (g, big + Point { -0.25f * h, 0.1f * h }, big + Point { -0.05f * h, 0.35f * h }, flight, 4, 0.9f * h, random, white, 3.0f);
    motionLines (g, small + Point { -0.2f * h, 0.06f * h }, small + Point { -0.05f * h, 0.25f * h }, flight, 3, 0.6f * h, random, white, 2.4f);
    drawRocket (g, placed (small, 0.55f * h, 53.0f), paper, teal);
    drawRocket (g, placed (big, 0.9f * h, 53.0f), white, red);

    // A generator of its own keeps the badge's spikes the same when the number of motion lines
    // changes.
    juce::Random burstRandom (5);
    const Point badge { stage.getRight() - 0.24f * h, stage.getY() + 0.74f * h };
    inkShape (g, burstShape (badge, 0.22f * h, 0.2f * h, 9, 0.62f, 0.1f, burstRandom), yellow, 1.8f, { 2.0f, 2.0f });
    // The literal is split because a hex escape takes in all hex digits that follow it; joined up,
    // the 2 would become part of the escape.
    UI::drawFittedText (g, juce::String::fromUTF8 ("\xc3\x97"
                                                   "2"),
                        badge, 0.24f * h, 0.3f * h, red, -8.0f);
    twinkle (g, { stage.getX() + 6.0f, stage.getY() + 8.0f }, 5.0f, yellow);
}

void risingSweep (Graphics& g, Rect, Rect stage, juce::Random& random)
{
    const float h = stage.getHeight();
    const int bars = 7;
    const float step = (stage.getWidth() - 6.0f) / (float) bars;

    for (int i = 0; i < bars; ++i)
    {
        const float t = (float) (i + 1) / (float) bars;
        // The square makes the bars climb faster towards the right: about 0.13 h for the first,
        // 0.30 h for the fourth and 0.67 h for the last.
        const float barHeight = h * (0.12f + 0.55f * t * t);
        // The top is moved down by 4 and the height grows by 6, so each foot ends 10 below the
        // stage and its rounded corners and outline fall outside the shown part of the card.
        const Rect bar (stage.getX() + 2.0f + step * (float) i, stage.getBottom() - barHeight + 4.0f, step - 4.0f, barHeight + 6.0f);
        inkShape (g, box (bar, 1.5f), i % 2 == 0 ? purple : teal, 1.8f, { 2.0f, 2.0f });
    }

    const Point from { stage.getX() - 8.0f, stage.getBottom() - 0.2f * h };
    // The curve leaves its start towards this point and arrives from it. Being 0.1 h lower than
    // the start, it makes the arrow dip slightly, then turn steeply up to the tip.
    const Point control { stage.getRight() - 0.35f * h, stage.getBottom() - 0.1f * h };
    const Point to { stage.getRight() - 0.1f * h, stage.getY() + 0.14f * h };
    radialSpeedLines (g, to, 0.2f * h, 0.5f * h, 14, random, white, 2.4f);
    inkShape (g, curvedArrow (from, control, to, 0.17f * h), yellow, 2.0f, { 2.5f, 3.0f });
    twinkle (g, to + Point { -0.34f * h, 0.0f }, 5.0f);
}

void saucerLaser (Graphics& g, Rect card, Rect stage, juce::Random& random)
{
    const float h = stage.getHeight();
    starField (g, card, 26, random, white, 4.5f);

    const Point ship { stage.getRight() - 0.5f * h, stage.getY() + 0.36f * h };
    const Point muzzle = ship + Point { -0.1f * h, 0.16f * h };
    // The target lies outside the stage, to the left and below, so the beam passes behind the
    // title.
    const Point target { stage.getX() - 0.25f * h, stage.getBottom() + 0.1f * h };

    // The beam: a wedge that widens away from the ship, ink-edged, with a white-hot core.
    const auto along = target - muzzle;
    // The beam's direction turned by 90 degrees and scaled to length 1, so the factors below are
    // half widths: 3 across at the muzzle, 0.22 h at the target. The division needs a stage height
    // above 0, which keeps muzzle and target apart.
    const Point normal = Point { -along.y, along.x } / along.getDistanceFromOrigin();
    Path beam;
    beam.startNewSubPath (muzzle + normal * 1.5f);
    beam.lineTo (target + normal * (0.11f * h));
    beam.lineTo (target - normal * (0.11f * h));
    beam.lineTo (muzzle - normal * 1.5f);
    beam.closeSubPath();
    inkShape (g, beam, red, 1.8f);
    strokeLine (g, segment (muzzle, target), 0.05f * h, white);

    juce::Random burstRandom (3);
    inkShape (g, burstShape (target + Point { 0.08f * h, -0.06f * h }, 0.3f * h, 0.24f * h, 9, 0.55f, 0.15f, burstRandom), yellow, 1.8f);
    drawSaucer (g, placed (ship, 0.95f * h, -12.0f), teal);
    twinkle (g, { stage.getRight() - 7.0f, stage.getBottom() - 9.0f }, 5.0f, yellow);
}

void brakingReels (Graphics& g, Rect, Rect stage, juce::Random& random)
{
    const float h = stage.getHeight();
    const float r = 0.3f * h;
    const Point left { stage.getX() + 0.95f * r, stage.getY() + 0.42f * h };
    const Point right { stage.getRight() - 0.95f * r, stage.getY() + 0.42f * h };

    // Skid marks of the brake, then the tape between the reels, then the reels.
    Path skids;

    for (int i = 0; i < 4; ++i)
    {
        const float y = stage.getBottom() - 0.06f * h * (float) i - 3.0f;
        // Kept in a variable because both ends of the mark need the same random start; the length
        // then takes a second number, giving 45 to 80 percent of the stage width.
        const float x0 = stage.getX() + 4.0f + 6.0f * random.nextFloat();
        skids.addPath (segment ({ x0, y }, { x0 + stage.getWidth() * (0.45f + 0.35f * random.nextFloat()), y + 1.0f }));
    }

    strokeLine (g, skids, 2.0f);
    Path tape;
    tape.startNewSubPath (left.x, left.y + 0.75f * r);
    // The curve does not reach its control point: halfway it hangs 1.125 r below the reel centres,
    // the mean of 0.75 r and 1.5 r.
    tape.quadraticTo (stage.getCentreX(), left.y + 1.5f * r, right.x, right.y + 0.75f * r);
    edgedLine (g, tape, 2.2f, 1.0f, night);
    soundArcs (g, left, 1.18f * r, 0.0f, 1, 200.0f, 250.0f, 2.0f, white);
    soundArcs (g, right, 1.18f * r, 0.0f, 1, 20.0f, 70.0f, 2.0f, white);
    drawTapeReel (g, placed (left, 2.0f * r, 0.0f), teal, 15.0f);
    drawTapeReel (g, placed (right, 2.0f * r, 0.0f), purple, 50.0f);
}

void reversedSwell (Graphics& g, Rect, Rect stage, juce::Random&)
{
    const float h = stage.getHeight();
    const float mid = stage.getY() + 0.62f * h;
    const int bars = 15;
    // The 0.4 h left free at the right is the width of the burst there, which has a radius of 0.2
    // h before jitter.
    const float step = (stage.getWidth() - 0.4f * h) / (float) bars;

    // The swell: a waveform that grows towards the word (at the right), reversed in time.
    Path wave;

    for (int i = 0; i < bars; ++i)
    {
        const float t = (float) (i + 1) / (float) bars;
        // Half the bar's height, as it extends equally above and below mid. Odd bars are cut to
        // three quarters for a ragged edge: the last bar gets 0.33 h, the one before it about 0.22
        // h.
        const float half = h * (0.03f + 0.3f * t * t) * (i % 2 == 0 ? 1.0f : 0.75f);
        wave.addRoundedRectangle (stage.getX() + 2.0f + step * (float) i, mid - half, step * 0.6f, 2.0f * half, 1.0f);
    }

    // Unlike inkShape, this puts the fill over the stroke, so the narrow bars keep their full
    // white width.
    inkSilhouette (g, wave, white, 1.2f, { 1.5f, 1.5f });
    juce::Random burstRandom (9);
    const Point word { stage.getRight() - 0.2f * h, mid };
    inkShape (g, burstShape (word, 0.2f * h, 0.26f * h, 8, 0.6f, 0.1f, burstRandom), yellow, 1.6f);

    const Point from { stage.getRight() - 0.2f * h, stage.getY() + 0.24f * h };
    // The control point is above the stage, but the curve peaks about 0.08 h below the stage's
    // top.
    const Point control { stage.getCentreX(), stage.getY() - 0.1f * h };
    const Point to { stage.getX() + 0.12f * h, stage.getY() + 0.28f * h };
    inkShape (g, curvedArrow (from, control, to, 0.13f * h), orange, 1.8f, { 2.0f, 2.5f });
}

void choppedWord (Graphics& g, Rect, Rect stage, juce::Random& random)
{
    const float h = stage.getHeight();
    TitleStyle style;
    style.face = white;
    style.lowerFace = yellow;
    style.split = 0.6f;
    style.lowerDots = {};
    style.extrusion = ink;
    style.depth = { 2.0f, 2.5f };
    style.outline = 2.0f;

    // The word, cut by two slanted strokes into three pieces that jump apart, with white slashes
    // along the cuts and the cleaver that made them.
    const Point centre { stage.getX() + 0.4f * stage.getWidth(), stage.getY() + 0.7f * h };
    const float letters = 0.52f * h;
    const float maxWidth = 0.7f * stage.getWidth();
    // Measures the word before cutting it. The arguments must match those of drawTitle below, or
    // the cuts miss their places between the letters.
    const auto bounds = titlePath ("WORD", centre, letters, maxWidth, 0.0f, style).getBounds().expanded (6.0f);
    const float slant = 0.18f * bounds.getHeight();
    // The first and last entries are outer limits, not visible cuts: with the slant added or taken
    // off they still clear the word by at least 20.
    const float cuts[] = { bounds.getX() - slant - 20.0f, bounds.getX() + 0.37f * bounds.getWidth(),
                           bounds.getX() + 0.68f * bounds.getWidth(), bounds.getRight() + slant + 20.0f };
    const Point shifts[] = { { -2.0f, -0.08f * h }, { 0.5f, 0.07f * h }, { 3.0f, -0.06f * h } };

    for (int i = 0; i < 3; ++i)
    {
        Path piece;
        piece.startNewSubPath (cuts[i] + slant, bounds.getY());
        piece.lineTo (cuts[i + 1] + slant, bounds.getY());
        piece.lineTo (cuts[i + 1] - slant, bounds.getBottom());
        piece.lineTo (cuts[i] - slant, bounds.getBottom());
        piece.closeSubPath();

        Graphics::ScopedSaveState state (g);
        // The shift comes before the clip, so the window moves along with its slice of the word.
        // The saved state ends with each pass; otherwise shifts would add up and the clips would
        // intersect to almost nothing.
        g.addTransform (juce::AffineTransform::translation (shifts[i]));
        g.reduceClipRegion (piece);
        drawTitle (g, "WORD", centre, letters, maxWidth, 0.0f, style);
    }

    Path slashes;

    for (int i = 1; i <= 2; ++i)
        slashes.addPath (segment ({ cuts[i] + 1.6f * slant + 1.0f, bounds.getY() - 0.12f * h }, { cuts[i] - 1.6f * slant + 1.0f, bounds.getBottom() + 0.12f * h }));

    edgedLine (g, slashes, 2.0f, 1.0f, white);

    // Sparks where the blade bit through.
    juce::Random sparkRandom (13);

    for (int i = 1; i <= 2; ++i)
        inkShape (g, burstShape ({ cuts[i] + (i == 1 ? -0.9f : 0.9f) * slant, i == 1 ? bounds.getBottom() - 0.08f * h : bounds.getY() + 0.08f * h }, 0.12f * h, 0.1f * h, 7, 0.45f, 0.2f, sparkRandom),
                  yellow, 1.2f);
    // The cleaver comes down on the second cut, edge first.
    const Point cleaver { cuts[2] + 0.16f * h, stage.getY() + 0.21f * h };
    // The strokes trail back against the direction, so pointing down draws them upwards from the
    // segment.
    motionLines (g, cleaver + Point { -0.36f * h, -0.12f * h }, cleaver + Point { 0.06f * h, -0.14f * h }, { 0.0f, 1.0f }, 4, 0.2f * h, random, white, 2.0f);
    drawCleaver (g, placed (cleaver, 0.8f * h, -6.0f));
}

void impactStar (Graphics& g, Rect, Rect stage, juce::Random& random)
{
    const float h = stage.getHeight();
    const Point centre { stage.getCentreX() + 4.0f, stage.getY() + 0.48f * h };
    radialSpeedLines (g, centre, 0.5f * h, 1.1f * h, 26, random, white, 2.6f);

    Path debris;

    for (int i = 0; i < 9; ++i)
    {
        // Nine slots of 40 degrees fill the circle. The random part stays below 12, so
        // neighbouring pieces start more than 28 degrees apart.
        const float a = 40.0f * (float) i + 12.0f * random.nextFloat();
        const auto p = onCircle (centre, 0.66f * h + 0.1f * h * random.nextFloat(), a);
        debris.addTriangle (p, p + Point { 3.0f, 1.0f }, p + Point { 1.0f, 4.0f });
    }

    g.setColour (ink);
    g.fillPath (debris);

    const auto star = burstShape (centre, 0.68f * h, 0.5f * h, 11, 0.55f, 0.14f, random, 5.0f);
    inkShape (g, star, red, 2.2f, { 3.0f, 3.0f });
    const auto core = burstShape (centre, 0.5f * h, 0.36f * h, 9, 0.6f, 0.1f, random, -8.0f);
    inkShape (g, core, yellow, 1.8f);
    UI::drawFittedText (g, "BOOM!", centre, 0.32f * h, 0.78f * h, white, -8.0f);
}

void telephone (Graphics& g, Rect, Rect stage, juce::Random&)
{
    const float h = stage.getHeight();

    // Crackle: purple zigzags, and a staircase of chunky 8-bit pixels.
    strokeLine (g, zigzag ({ stage.getX() + 2.0f, stage.getY() + 0.12f * h, 0.35f * stage.getWidth(), 0.12f * h }, 4), 2.2f, purple);
    strokeLine (g, zigzag ({ stage.getRight() - 0.32f * stage.getWidth(), stage.getBottom() - 0.2f * h, 0.3f * stage.getWidth(), 0.1f * h }, 3), 2.2f, purple);
    const float pixel = 0.1f * h;
    Path pixels;

    // Row i holds i + 1 pixels from a shared left edge and sits 3 - i rows down: four pixels in
    // the top row, one in the bottom row.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j <= i; ++j)
            pixels.addRectangle (stage.getRight() - pixel * (float) (4 - j) - 3.0f, stage.getY() + 4.0f + pixel * (float) (3 - i), pixel - 1.0f, pixel - 1.0f);

    // Pixels are 1 apart and the stroke reaches 0.5 out of each, so the ink just closes the gaps.
    inkShape (g, pixels, teal, 1.0f);
    drawHandset (g, placed ({ stage.getCentreX() - 2.0f, stage.getY() + 0.5f * h }, 1.05f * h, -18.0f), red);
}

void radioMast (Graphics& g, Rect, Rect stage, juce::Random& random)
{
    const float h = stage.getHeight();
    // Both clouds draw from this one generator in turn, so changing the first one's lobes can
    // reshape the second.
    juce::Random cloudRandom (11);
    inkShape (g, puffShape ({ stage.getX() + 0.35f * h, stage.getBottom() - 0.1f * h }, 0.32f * h, 0.14f * h, 7, 0.35f, cloudRandom), white, 1.6f);
    inkShape (g, puffShape ({ stage.getRight() - 0.3f * h, stage.getBottom() - 0.02f * h }, 0.36f * h, 0.15f * h, 7, 0.35f, cloudRandom), white, 1.6f);
    drawRadioMast (g, placed ({ stage.getCentreX(), stage.getY() + 0.78f * h }, 0.82f * h, 0.0f), teal);
    starField (g, stage.withHeight (0.3f * h), 5, random, yellow, 4.0f);
}

} // namespace Plonkwerk::Pictures::motifs
