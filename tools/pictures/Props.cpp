/*
 * Draws each prop from fixed coordinates in design units, with the caller's transform added to the
 * graphics context so that shapes, line widths and dot patterns scale together. Every draw
 * function saves the context first, which keeps its transform and clips from reaching the caller.
 * Parts are painted from back to front, and later parts hide the joints and loose ends of earlier
 * ones. Details that must stay inside an outline are clipped in a nested saved state, which ends
 * before anything that may cross that outline is drawn.
 */
#include "tools/pictures/Props.h"

#include "ui/look/ComicFonts.h"

#include <cmath>

namespace Plonkwerk::Pictures
{
namespace
{
constexpr float degree = juce::MathConstants<float>::pi / 180.0f;

// Takes the centre and the two radii, while addEllipse wants the top-left corner and the full
// size.
Path ellipse (float cx, float cy, float rx, float ry)
{
    Path p;
    p.addEllipse (cx - rx, cy - ry, 2.0f * rx, 2.0f * ry);
    return p;
}

/** A white highlight stroke along part of a circle (angles clockwise from 12 o'clock). */
void glintArc (Graphics& g, Point centre, float radius, float fromDegrees, float toDegrees, float width)
{
    Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromDegrees * degree, toDegrees * degree, true);
    strokeLine (g, arc, width, colours::white);
}
} // namespace

juce::AffineTransform placed (Point centre, float size, float rotation)
{
    // Scaling and turning happen about the origin, the middle of the design box, before the move.
    // With size 50, no rotation and centre (200, 100), the design point (10, 0) lands at (205,
    // 100).
    return juce::AffineTransform::scale (size / 100.0f).rotated (rotation * degree).translated (centre);
}

void drawMicrophone (Graphics& g, const juce::AffineTransform& place, Colour body, Colour band)
{
    Graphics::ScopedSaveState state (g);
    g.addTransform (place);

    // Stem and yoke behind the head.
    inkShape (g, box ({ -6.0f, 28.0f, 12.0f, 26.0f }, 2.0f), colours::night, 3.0f);
    Path yoke;
    // Angles run clockwise from 12 o'clock, so 90 to 270 degrees is the lower half. The arc ends
    // at (33, 2) and (-33, 2), where the two yellow knobs cover its ends.
    yoke.addCentredArc (0.0f, 2.0f, 33.0f, 30.0f, 0.0f, 90.0f * degree, 270.0f * degree, true);
    edgedLine (g, yoke, 7.0f, 2.5f, colours::purple);
    inkShape (g, ellipse (-33.0f, 2.0f, 6.0f, 6.0f), colours::yellow, 2.5f);
    inkShape (g, ellipse (33.0f, 2.0f, 6.0f, 6.0f), colours::yellow, 2.5f);

    // The corner radius of 25 is half the width of 50, which gives the capsule its round ends.
    const auto head = box ({ -25.0f, -50.0f, 50.0f, 70.0f }, 25.0f);
    inkShape (g, head, body, 0.0f, { 5.0f, 5.0f });
    rampInside (g, head, colours::sky.withAlpha (0.75f), 5.0f, 2.0f, { 1.0f, 0.4f });

    {
        Graphics::ScopedSaveState grilleState (g);
        // The grille lines run from -30 to 30 while the head reaches only from -25 to 25; the clip
        // trims them to the capsule's curve.
        g.reduceClipRegion (head);
        Path grille;

        for (float y = -46.0f; y < 20.0f; y += 6.0f)
            grille.addPath (segment ({ -30.0f, y }, { 30.0f, y }));

        for (float x = -27.0f; x < 30.0f; x += 6.0f)
            grille.addPath (segment ({ x, -52.0f }, { x, 22.0f }));

        strokeLine (g, grille, 1.3f, colours::ink.withAlpha (0.7f));
    }

    shadeInside (g, head, { 1.0f, 0.35f }, 0.8f);
    // The band is 52 units wide, one more than the head on each side, so it is drawn after the
    // grille's clip has ended.
    inkShape (g, box ({ -26.0f, -10.0f, 52.0f, 10.0f }, 2.0f), band, 2.5f);

    Path highlight;
    highlight.startNewSubPath (-15.0f, -38.0f);
    highlight.quadraticTo (-19.0f, -26.0f, -17.0f, -14.0f);
    strokeLine (g, highlight, 4.5f, colours::white);
    g.setColour (colours::ink);
    // The head's outline comes last because the dots, grille, shading and band have all painted up
    // to or over its edge.
    g.strokePath (head, juce::PathStrokeType (4.0f));
}

void drawRecord (Graphics& g, const juce::AffineTransform& place, Colour label)
{
    Graphics::ScopedSaveState state (g);
    g.addTransform (place);

    const auto disc = ellipse (0.0f, 0.0f, 48.0f, 48.0f);
    inkShape (g, disc, colours::ink, 0.0f);
    Path grooves;

    // The grooves run from radius 21 to 45.8, which keeps them between the label at 18 and the
    // disc's edge at 48.
    for (float r = 21.0f; r < 46.0f; r += 3.1f)
        grooves.addEllipse (-r, -r, 2.0f * r, 2.0f * r);

    strokeLine (g, grooves, 1.1f, colours::purple.brighter (0.2f));

    {
        Graphics::ScopedSaveState shine (g);
        g.reduceClipRegion (disc);
        Path wedges;
        // The triangles reach radius 60, and even their straight outer sides stay beyond the
        // disc's 48, so the clip gives them the curve of the rim. The second is the first turned
        // by 180 degrees.
        wedges.addTriangle ({ 0.0f, 0.0f }, onCircle ({}, 60.0f, 30.0f), onCircle ({}, 60.0f, 55.0f));
        wedges.addTriangle ({ 0.0f, 0.0f }, onCircle ({}, 60.0f, 210.0f), onCircle ({}, 60.0f, 235.0f));
        g.setColour (colours::white.withAlpha (0.32f));
        g.fillPath (wedges);
    }

    // Drawn after the wedges to cover their tips, which meet at the centre.
    inkShape (g, ellipse (0.0f, 0.0f, 18.0f, 18.0f), label, 2.5f);
    strokeLine (g, ellipse (0.0f, 0.0f, 12.5f, 12.5f), 1.6f, colours::yellow);
    inkShape (g, ellipse (0.0f, 0.0f, 3.0f, 3.0f), colours::paper, 1.2f);
    glintArc (g, {}, 44.0f, 300.0f, 335.0f, 2.5f);
}

void drawTapeReel (Graphics& g, const juce::AffineTransform& place, Colour flange, float turnDegrees)
{
    Graphics::ScopedSaveState state (g);
    g.addTransform (place);

    const auto rim = ellipse (0.0f, 0.0f, 46.0f, 46.0f);
    inkShape (g, rim, flange, 4.0f, { 4.0f, 5.0f });
    rampInside (g, rim, colours::ink.withAlpha (0.45f), 6.0f, 2.2f, { 0.8f, 1.0f });

    for (int i = 0; i < 3; ++i)
    {
        // Windows sit 120 degrees apart and each spans 76 at its outer edge, leaving spokes of 44
        // degrees there. With no turn the first window is at the top.
        const float a = turnDegrees + 120.0f * (float) i;
        Path window;
        window.addCentredArc (0.0f, 0.0f, 39.0f, 39.0f, 0.0f, (a - 38.0f) * degree, (a + 38.0f) * degree, true);
        // The inner arc runs backwards and continues the same subpath, so a straight side joins
        // the two arcs and closeSubPath adds the other. Running it forwards would make the outline
        // cross itself.
        window.addCentredArc (0.0f, 0.0f, 15.0f, 15.0f, 0.0f, (a + 30.0f) * degree, (a - 30.0f) * degree);
        window.closeSubPath();
        g.setColour (colours::paper);
        g.fillPath (window);
        {
            Graphics::ScopedSaveState windowState (g);
            g.reduceClipRegion (window);
            g.setColour (colours::night);
            // The dark disc ends at radius 31 while the window reaches 39, so a rim of paper
            // colour stays visible outside the wound tape.
            g.fillPath (ellipse (0.0f, 0.0f, 31.0f, 31.0f));
            Path wound;

            for (float r = 17.0f; r < 31.0f; r += 2.6f)
                wound.addEllipse (-r, -r, 2.0f * r, 2.0f * r);

            strokeLine (g, wound, 0.9f, colours::purple.brighter (0.3f));
        }
        g.setColour (colours::ink);
        // Stroked after the window's clip has ended; inside it the outer half of the line would be
        // cut off.
        g.strokePath (window, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    inkShape (g, ellipse (0.0f, 0.0f, 11.0f, 11.0f), colours::white, 3.0f);
    Path notches;

    for (int i = 0; i < 3; ++i)
    {
        // The extra 60 degrees put the notches midway between the windows, and turnDegrees keeps
        // both in step.
        const float a = turnDegrees + 60.0f + 120.0f * (float) i;
        notches.addTriangle (onCircle ({}, 11.5f, a - 14.0f), onCircle ({}, 11.5f, a + 14.0f), onCircle ({}, 6.0f, a));
    }

    g.setColour (colours::ink);
    g.fillPath (notches);
    g.fillPath (ellipse (0.0f, 0.0f, 3.5f, 3.5f));
    // The glint's angles leave out turnDegrees, so the light stays at the upper-left however far
    // the reel is turned.
    glintArc (g, {}, 42.0f, 290.0f, 330.0f, 3.0f);
}

void drawHandset (Graphics& g, const juce::AffineTransform& place, Colour body)
{
    Graphics::ScopedSaveState state (g);
    g.addTransform (place);

    // The coiled cord from the left cup down to the lower left.
    Path cord;
    const Point from { -38.0f, 18.0f }, to { -52.0f, 56.0f };

    // 121 points make six coils of 20 segments each. The base point slides from `from` to `to`
    // while the offset circles around it, so each coil ends about 6.3 units lower than it began.
    for (int i = 0; i <= 120; ++i)
    {
        const float t = (float) i / 120.0f;
        const auto base = from + (to - from) * t;
        const float a = t * 2.0f * juce::MathConstants<float>::pi * 6.0f;
        const Point p = base + Point { 6.0f * std::cos (a), 2.5f * std::sin (a) };

        if (i == 0)
            cord.startNewSubPath (p);
        else
            cord.lineTo (p);
    }

    edgedLine (g, cord, 2.4f, 1.3f, body);

    Path handle;
    handle.startNewSubPath (-32.0f, 6.0f);
    handle.quadraticTo (0.0f, -24.0f, 32.0f, 6.0f);
    Path shape;
    // Turns the handle's centre line into an outline 15 units wide, so that the cups can join it
    // in one path and be inked, dotted and shaded as one shape.
    juce::PathStrokeType (15.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (shape, handle);
    // Each cup turns about its own centre, and the opposite signs make the outer ends of both hang
    // down.
    shape.addPath (ellipse (-35.0f, 14.0f, 17.0f, 12.0f), juce::AffineTransform::rotation (-20.0f * degree, -35.0f, 14.0f));
    shape.addPath (ellipse (35.0f, 14.0f, 17.0f, 12.0f), juce::AffineTransform::rotation (20.0f * degree, 35.0f, 14.0f));
    inkSilhouette (g, shape, body, 2.0f, { 4.0f, 5.0f });
    rampInside (g, shape, colours::ink.withAlpha (0.5f), 5.0f, 2.0f, { 0.3f, 1.0f });
    shadeInside (g, shape, { 0.2f, 1.0f }, 0.82f);

    // The cups' openings and a glint along the handle.
    inkShape (g, ellipse (-36.0f, 23.0f, 11.0f, 3.5f), colours::night, 1.5f);
    inkShape (g, ellipse (36.0f, 23.0f, 11.0f, 3.5f), colours::night, 1.5f);
    Path glint;
    glint.startNewSubPath (-22.0f, -4.0f);
    glint.quadraticTo (0.0f, -16.0f, 18.0f, -7.0f);
    strokeLine (g, glint, 3.0f, colours::white);
}

void drawRadioMast (Graphics& g, const juce::AffineTransform& place, Colour rings)
{
    Graphics::ScopedSaveState state (g);
    g.addTransform (place);

    const Point top { 0.0f, -34.0f };
    const float baseY = 52.0f, baseHalf = 20.0f;
    // Half the mast's width at height y: 20 at the base, 0 at the top and 10 at y = 9, halfway up.
    // The bracing uses it to end exactly on the legs.
    const auto legX = [&] (float y) { return baseHalf * (y - top.y) / (baseY - top.y); };

    Path bracing;
    bool left = true;

    for (float y = baseY; y > top.y + 8.0f; y -= 11.0f)
    {
        const float next = y - 11.0f;
        // Each diagonal starts on the leg where the last one ended, because `left` flips with
        // every bay; together they form one zigzag.
        bracing.addPath (segment ({ left ? -legX (y) : legX (y), y }, { left ? legX (next) : -legX (next), next }));
        bracing.addPath (segment ({ -legX (y), y }, { legX (y), y }));
        left = ! left;
    }

    strokeLine (g, bracing, 2.2f);
    // The legs are drawn over the bracing and hide its line ends.
    edgedLine (g, segment ({ -baseHalf, baseY }, top), 3.2f, 1.5f, colours::red);
    edgedLine (g, segment ({ baseHalf, baseY }, top), 3.2f, 1.5f, colours::red);
    edgedLine (g, segment (top, { 0.0f, -46.0f }), 2.2f, 1.2f, colours::white);

    const Point beacon { 0.0f, -47.0f };
    // The two angle ranges lie 180 degrees apart, so the rings on one side match those on the
    // other.
    soundArcs (g, beacon, 13.0f, 10.0f, 3, 50.0f, 130.0f, 3.2f, rings);
    soundArcs (g, beacon, 13.0f, 10.0f, 3, 230.0f, 310.0f, 3.2f, rings);
    inkShape (g, sparkle (beacon, 11.0f, 0.3f), colours::yellow, 1.5f);
    inkShape (g, ellipse (beacon.x, beacon.y, 4.0f, 4.0f), colours::red, 1.5f);
}

void drawSaucer (Graphics& g, const juce::AffineTransform& place, Colour hull)
{
    Graphics::ScopedSaveState state (g);
    g.addTransform (place);

    // The dome and pilot come before the rim, which hides the dome below about y = -7 and the
    // pilot's lower part, so both seem to sit inside the hull.
    const auto dome = ellipse (0.0f, -8.0f, 21.0f, 19.0f);
    inkShape (g, dome, colours::sky.withAlpha (0.9f), 3.0f);
    Path domeGlint;
    domeGlint.addCentredArc (0.0f, -8.0f, 14.0f, 12.0f, 0.0f, 285.0f * degree, 335.0f * degree, true);
    strokeLine (g, domeGlint, 3.0f, colours::white);

    // A little pilot: two eyes on stalks in the dome.
    inkShape (g, ellipse (0.0f, -4.0f, 7.0f, 8.0f), colours::yellow, 1.5f);
    g.setColour (colours::ink);
    g.fillPath (ellipse (-2.5f, -6.0f, 1.6f, 2.2f));
    g.fillPath (ellipse (2.5f, -6.0f, 1.6f, 2.2f));

    const auto rim = ellipse (0.0f, 6.0f, 48.0f, 13.0f);
    inkShape (g, rim, hull, 3.5f, { 3.0f, 4.0f });
    rampInside (g, rim, colours::ink.withAlpha (0.55f), 5.0f, 2.0f, { 0.2f, 1.0f });
    inkShape (g, ellipse (0.0f, 13.0f, 26.0f, 5.0f), colours::night, 2.0f);

    // Squaring i lowers the lights equally on both sides: the middle one is at y = 5 and the outer
    // ones, at x = -30 and 30, are at 7.4, following the rim's curve.
    for (int i = -2; i <= 2; ++i)
        inkShape (g, ellipse (15.0f * (float) i, 5.0f + 0.6f * (float) (i * i), 3.2f, 2.6f), colours::yellow, 1.2f);
}

void drawRocket (Graphics& g, const juce::AffineTransform& place, Colour body, Colour fins)
{
    Graphics::ScopedSaveState state (g);
    g.addTransform (place);

    // A generator of its own with a fixed seed gives the same flame on each call, whatever was
    // drawn before.
    juce::Random random (41);
    Path flame = burstShape ({ 0.0f, 44.0f }, 14.0f, 18.0f, 7, 0.55f, 0.15f, random, 180.0f);
    inkShape (g, flame, colours::orange, 2.5f);
    inkShape (g, ellipse (0.0f, 42.0f, 6.0f, 9.0f), colours::yellow, 1.5f);

    Path finShape;
    // The fins' inner corners lie inside the hull, which is drawn later and hides them.
    finShape.addTriangle (-14.0f, 8.0f, -28.0f, 34.0f, -12.0f, 30.0f);
    finShape.addTriangle (14.0f, 8.0f, 28.0f, 34.0f, 12.0f, 30.0f);
    inkShape (g, finShape, fins, 3.0f);

    Path hull;
    hull.startNewSubPath (0.0f, -50.0f);
    hull.quadraticTo (20.0f, -30.0f, 15.0f, 30.0f);
    hull.lineTo (-15.0f, 30.0f);
    hull.quadraticTo (-20.0f, -30.0f, 0.0f, -50.0f);
    hull.closeSubPath();
    inkShape (g, hull, body, 3.5f);
    shadeInside (g, hull, { 1.0f, 0.2f }, 0.78f);

    // The nose shares the hull's tip but is a little wider at its base, about 13.5 units against
    // 12 from the axis, so it covers the hull's outline there.
    Path nose;
    nose.startNewSubPath (0.0f, -50.0f);
    nose.quadraticTo (10.0f, -40.0f, 13.5f, -28.0f);
    nose.lineTo (-13.5f, -28.0f);
    nose.quadraticTo (-10.0f, -40.0f, 0.0f, -50.0f);
    nose.closeSubPath();
    inkShape (g, nose, fins, 3.0f);
    inkShape (g, ellipse (0.0f, -6.0f, 8.0f, 8.0f), colours::sky, 3.0f);
    strokeLine (g, ellipse (-1.5f, -7.5f, 4.0f, 4.0f), 1.5f, colours::white);
    inkShape (g, box ({ -14.0f, 22.0f, 28.0f, 8.0f }, 1.0f), colours::purple, 2.5f);
}

void drawCleaver (Graphics& g, const juce::AffineTransform& place)
{
    Graphics::ScopedSaveState state (g);
    g.addTransform (place);

    // The handle starts at x = 18, two units inside the blade's right edge at 20; the blade is
    // drawn over it and hides the joint.
    inkShape (g, box ({ 18.0f, -12.0f, 34.0f, 13.0f }, 4.0f), colours::purple, 3.0f, { 3.0f, 3.0f });
    g.setColour (colours::yellow);
    g.fillPath (ellipse (28.0f, -5.5f, 2.2f, 2.2f));
    g.fillPath (ellipse (40.0f, -5.5f, 2.2f, 2.2f));

    Path blade;
    blade.startNewSubPath (-46.0f, -22.0f);
    blade.lineTo (20.0f, -22.0f);
    blade.lineTo (20.0f, 8.0f);
    blade.quadraticTo (-10.0f, 30.0f, -48.0f, 30.0f);
    blade.closeSubPath();
    inkShape (g, blade, colours::white, 3.5f, { 4.0f, 4.0f });
    rampInside (g, blade, colours::teal, 5.0f, 2.0f, { 1.0f, -0.6f });

    Path edge;
    edge.startNewSubPath (18.0f, 11.0f);
    edge.quadraticTo (-10.0f, 27.0f, -45.0f, 26.0f);
    strokeLine (g, edge, 2.0f, colours::sky.darker (0.4f));
    inkShape (g, ellipse (-34.0f, -12.0f, 4.5f, 4.5f), colours::paper, 2.0f);
    g.setColour (colours::ink);
    // Stroked a second time because the dot ramp and the edge line have painted up to the outline.
    g.strokePath (blade, juce::PathStrokeType (3.5f));
}

} // namespace Plonkwerk::Pictures
