/*
 * Builds and paints the shapes of comic pictures: bursts, puffs, arrows, rays and speed lines with
 * ink outlines, shadows and halftone shading. Some functions return a Path and paint nothing, so
 * the caller passes it on to inkShape, inkSilhouette or one of the shading functions; the others
 * paint straight into the Graphics. Nothing is kept between calls. Variation comes from the
 * caller's juce::Random, so a picture repeats for the same seed as long as the calls and their
 * draws keep their order. Angles are in degrees, clockwise from straight up.
 */
#include "tools/pictures/ArtKit.h"

#include <cmath>

namespace Plonkwerk::Pictures
{
namespace
{
constexpr float degree = juce::MathConstants<float>::pi / 180.0f;

// Uses up one random number per call, so adding or removing a call changes everything drawn later
// from the same Random.
float between (juce::Random& random, float low, float high)
{
    return low + (high - low) * random.nextFloat();
}

/** A wedge from a narrow start (half-width w0) to a wide end (half-width w1). */
Path taperedStroke (Point start, Point end, float startWidth, float endWidth)
{
    const auto along = end - start;
    const float length = along.getDistanceFromOrigin();
    Path wedge;

    // Written as a negation so that a length that is not a number is caught as well as zero; both
    // would spoil the division below.
    if (! (length > 0.0f))
        return wedge;

    const Point normal { -along.y / length, along.x / length };
    wedge.startNewSubPath (start + normal * (0.5f * startWidth));
    wedge.lineTo (end + normal * (0.5f * endWidth));
    wedge.lineTo (end - normal * (0.5f * endWidth));
    wedge.lineTo (start - normal * (0.5f * startWidth));
    wedge.closeSubPath();
    return wedge;
}
} // namespace

// Because y grows downwards, sine goes to x and minus cosine to y: radius 10 at 90 degrees is 10
// px to the right of the centre.
Point onCircle (Point centre, float radius, float degrees) noexcept
{
    const float a = degrees * degree;
    return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
}

Path segment (Point a, Point b)
{
    Path line;
    line.startNewSubPath (a);
    line.lineTo (b);
    return line;
}

Path box (Rect area, float corner)
{
    Path p;

    if (corner > 0.0f)
        p.addRoundedRectangle (area, corner);
    else
        p.addRectangle (area);

    return p;
}

// The outline is stroked over the fill and centred on the path, so half of its width lies inside
// the shape. An outline of 0 leaves out the stroke, and a shadow of (0, 0) means no shadow.
void inkShape (Graphics& g, const Path& path, Colour fill, float outline, Point shadow)
{
    const juce::PathStrokeType stroke (outline, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (shadow != Point())
    {
        // The shadow gets the same stroke as the shape, so it has the full outlined size and lies
        // beneath all that follows.
        g.setColour (colours::ink);
        g.fillPath (path, juce::AffineTransform::translation (shadow));

        if (outline > 0.0f)
            g.strokePath (path, stroke, juce::AffineTransform::translation (shadow));
    }

    g.setColour (fill);
    g.fillPath (path);

    if (outline > 0.0f)
    {
        g.setColour (colours::ink);
        g.strokePath (path, stroke);
    }
}

// Outlines several overlapping parts as one figure. The stroke is twice as wide as the outline and
// the fill goes on last, covering the inner half and the lines where parts overlap. An outline of
// 4 is stroked 8 wide, and 4 stay visible outside. Filling first would leave those inner lines
// showing.
void inkSilhouette (Graphics& g, const Path& parts, Colour fill, float outline, Point shadow)
{
    const juce::PathStrokeType stroke (2.0f * outline, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colours::ink);

    if (shadow != Point())
    {
        g.fillPath (parts, juce::AffineTransform::translation (shadow));
        g.strokePath (parts, stroke, juce::AffineTransform::translation (shadow));
    }

    g.strokePath (parts, stroke);
    g.setColour (fill);
    g.fillPath (parts);
}

void strokeLine (Graphics& g, const Path& path, float width, Colour colour)
{
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Strokes the same path twice, ink first: a width of 6 with an edge of 2 gives a 10 px ink line
// under a 6 px coloured one.
void edgedLine (Graphics& g, const Path& path, float width, float edge, Colour colour)
{
    strokeLine (g, path, width + 2.0f * edge, colours::ink);
    strokeLine (g, path, width, colour);
}

// The path serves as the clip, and the ramp fills its bounds, grown by 1 px so that it reaches
// past the path's edge. The saved state puts the old clip back on return.
void rampInside (Graphics& g, const Path& path, Colour colour, float pitch, float maxRadius, Point direction)
{
    Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path);
    UI::fillHalftoneRamp (g, path.getBounds().expanded (1.0f), colour, pitch, maxRadius, direction);
}

void shadeInside (Graphics& g, const Path& path, Point direction, float fraction)
{
    Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path);
    UI::fillToFraction (g, path.getBounds().expanded (1.0f), direction, fraction);
}

Path burstShape (Point centre, float radiusX, float radiusY, int points, float innerRatio, float jitter,
                 juce::Random& random, float turnDegrees)
{
    Path burst;
    // Outer and inner corners take turns, so there are two for each point, and at least three
    // points.
    const int corners = 2 * std::max (3, points);

    for (int i = 0; i < corners; ++i)
    {
        // The jitter is at most a quarter of the step between corners. With 8 points the step is
        // 22.5 degrees and a corner moves by up to 5.6, so neighbours can't change places and fold
        // the outline.
        const float a = ((float) i * 360.0f / (float) corners + turnDegrees + between (random, -0.25f, 0.25f) * 360.0f / (float) corners) * degree;
        const float r = (i % 2 == 0 ? 1.0f : innerRatio) * (1.0f + between (random, -jitter, jitter));
        const Point p { centre.x + radiusX * r * std::sin (a), centre.y - radiusY * r * std::cos (a) };

        if (i == 0)
            burst.startNewSubPath (p);
        else
            burst.lineTo (p);
    }

    burst.closeSubPath();
    return burst;
}

// The lobes meet on the ellipse and bulge between those points. The curve goes halfway towards its
// control point, so a lobe stands out less than `out` suggests: with bulge 0.5 the control lies at
// 1.35 to 1.65 times the radius.
Path puffShape (Point centre, float radiusX, float radiusY, int lobes, float bulge, juce::Random& random)
{
    Path puff;
    lobes = std::max (3, lobes);
    const auto at = [&] (float degrees, float r) {
        const float a = degrees * degree;
        return Point { centre.x + radiusX * r * std::sin (a), centre.y - radiusY * r * std::cos (a) };
    };

    for (int i = 0; i < lobes; ++i)
    {
        const float a0 = (float) i * 360.0f / (float) lobes;
        const float a1 = (float) (i + 1) * 360.0f / (float) lobes;
        const float out = 1.0f + bulge * between (random, 0.7f, 1.3f);

        if (i == 0)
            puff.startNewSubPath (at (a0, 1.0f));

        puff.quadraticTo (at (0.5f * (a0 + a1), out), at (a1, 1.0f));
    }

    puff.closeSubPath();
    return puff;
}

void sunburst (Graphics& g, Rect area, Point centre, int rays, Colour a, Colour b, float turnDegrees)
{
    Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    g.setColour (a);
    g.fillRect (area);

    // The outer side of a wedge is a straight line that passes closer to the centre than its ends:
    // at half of reach with three rays. Doubling the distance keeps that line outside the area,
    // even for a centre far from it.
    const float reach = 2.0f * (area.getWidth() + area.getHeight() + centre.getDistanceFrom (area.getCentre()));
    Path wedges;
    rays = std::max (2, rays);

    // Each second wedge is painted and the colour below shows in the gaps, so the colours
    // alternate all the way round when rays is even.
    for (int i = 0; i < rays; i += 2)
    {
        const float a0 = (float) i * 360.0f / (float) rays + turnDegrees;
        const float a1 = (float) (i + 1) * 360.0f / (float) rays + turnDegrees;
        wedges.addTriangle (centre, onCircle (centre, reach, a0), onCircle (centre, reach, a1));
    }

    g.setColour (b);
    g.fillPath (wedges);
}

// Lines begin as points near the focus and widen outwards. Angles shift by at most 0.35 of a step,
// so neighbours keep their order, and the starts vary from 1 to 1.25 times the inner radius to
// avoid a hard ring.
void radialSpeedLines (Graphics& g, Point focus, float innerRadius, float outerRadius, int count,
                       juce::Random& random, Colour colour, float width)
{
    Path lines;

    for (int i = 0; i < count; ++i)
    {
        const float a = ((float) i + between (random, -0.35f, 0.35f)) * 360.0f / (float) std::max (1, count);
        const float start = innerRadius * between (random, 1.0f, 1.25f);
        lines.addPath (taperedStroke (onCircle (focus, start, a), onCircle (focus, outerRadius, a), 0.0f,
                                      width * between (random, 0.45f, 1.0f)));
    }

    g.setColour (colour);
    g.fillPath (lines);
}

void motionLines (Graphics& g, Point a, Point b, Point direction, int count, float length, juce::Random& random,
                  Colour colour, float width)
{
    const float d = direction.getDistanceFromOrigin();

    if (! (d > 0.0f) || count <= 0)
        return;

    // Lines trail against the movement. Dividing by the length makes the direction's size
    // irrelevant.
    const Point back = -direction / d;
    Path lines;

    for (int i = 0; i < count; ++i)
    {
        // Spreads the starts evenly from a to b, so three lines sit at 0, 0.5 and 1. A single line
        // goes in the middle, which also avoids dividing by zero.
        const float t = count == 1 ? 0.5f : (float) i / (float) (count - 1);
        const Point start = a + (b - a) * t + back * between (random, 0.0f, 0.2f * length);
        const Point end = start + back * (length * between (random, 0.45f, 1.0f));
        lines.addPath (taperedStroke (start, end, width * between (random, 0.6f, 1.0f), 0.0f));
    }

    g.setColour (colour);
    g.fillPath (lines);
}

void soundArcs (Graphics& g, Point centre, float firstRadius, float step, int count, float fromDegrees,
                float toDegrees, float width, Colour colour)
{
    for (int i = 0; i < count; ++i)
    {
        const float r = firstRadius + step * (float) i;
        Path arc;
        arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, fromDegrees * degree, toDegrees * degree, true);
        // The ink edge is 0.35 of the width but at least 1.5: a width of 10 gives 3.5, and a width
        // of 4 gives 1.5 instead of 1.4.
        edgedLine (g, arc, width, std::max (1.5f, 0.35f * width), colour);
    }
}

// Four tips are joined by curves pulled in towards the centre. The smaller the waist, the closer
// the control points lie to the centre and the thinner the arms get.
Path sparkle (Point centre, float radius, float waist)
{
    Path star;
    const float w = waist * radius;
    star.startNewSubPath (centre.x, centre.y - radius);
    star.quadraticTo (centre.x + 0.15f * w, centre.y - 0.15f * w, centre.x + radius, centre.y);
    star.quadraticTo (centre.x + 0.15f * w, centre.y + 0.15f * w, centre.x, centre.y + radius);
    star.quadraticTo (centre.x - 0.15f * w, centre.y + 0.15f * w, centre.x - radius, centre.y);
    star.quadraticTo (centre.x - 0.15f * w, centre.y - 0.15f * w, centre.x, centre.y - radius);
    star.closeSubPath();
    return star;
}

// Corners are fractions of the box, so the bolt stretches with it and touches all four sides.
Path lightningBolt (Rect box)
{
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    Path bolt;
    bolt.startNewSubPath (x + 0.42f * w, y);
    bolt.lineTo (x + w, y);
    bolt.lineTo (x + 0.62f * w, y + 0.38f * h);
    bolt.lineTo (x + 0.9f * w, y + 0.38f * h);
    bolt.lineTo (x + 0.12f * w, y + h);
    bolt.lineTo (x + 0.36f * w, y + 0.52f * h);
    bolt.lineTo (x, y + 0.52f * h);
    bolt.closeSubPath();
    return bolt;
}

Path zigzag (Rect box, int teeth)
{
    Path line;
    teeth = std::max (1, teeth);
    // Each tooth has one peak and one dip. Two teeth over 80 px give a step of 20, with corners at
    // 10, 30, 50 and 70 and both ends at mid-height.
    const float step = box.getWidth() / (float) (2 * teeth);
    line.startNewSubPath (box.getX(), box.getCentreY());

    for (int i = 0; i < 2 * teeth; ++i)
        line.lineTo (box.getX() + step * ((float) i + 0.5f), i % 2 == 0 ? box.getY() : box.getBottom());

    line.lineTo (box.getRight(), box.getCentreY());
    return line;
}

Path curvedArrow (Point from, Point control, Point to, float width)
{
    // The shaft: offsets of the curve to both sides, sampled; the head: a triangle past its end.
    constexpr int steps = 24;
    const float headLength = 2.2f * width;
    const auto curveAt = [&] (float t) {
        const float u = 1.0f - t;
        return from * (u * u) + control * (2.0f * u * t) + to * (t * t);
    };
    const auto tangentAt = [&] (float t) {
        const auto d = (control - from) * (2.0f * (1.0f - t)) + (to - control) * (2.0f * t);
        const float l = d.getDistanceFromOrigin();
        // If the curve's points coincide there is no direction, and pointing right avoids a
        // division by zero.
        return l > 0.0f ? d / l : Point { 1.0f, 0.0f };
    };

    // The shaft stops where the head starts: shorten the curve by the head's length.
    const float total = from.getDistanceFrom (control) + control.getDistanceFrom (to);
    // Uses the length of the two control lines in place of the curve's own. With width 10 the head
    // is 22 long, and over a total of 220 the shaft ends at 0.9. The lower limit of 0.1 also keeps
    // t / shaftEnd below from dividing by zero.
    const float shaftEnd = juce::jlimit (0.1f, 1.0f, 1.0f - headLength / std::max (total, 1.0f));

    Path arrow;
    juce::Array<Point> left, right;

    for (int i = 0; i <= steps; ++i)
    {
        const float t = shaftEnd * (float) i / (float) steps;
        const auto p = curveAt (t);
        const auto d = tangentAt (t);
        const Point n { -d.y, d.x };
        const float w = width * (0.55f + 0.45f * t / shaftEnd); // swelling towards the head
        left.add (p + n * (0.5f * w));
        right.add (p - n * (0.5f * w));
    }

    // The outline runs up the left side, round the head and back down the right side, hence the
    // reversed loop at the end. Another order would make it cross itself.
    arrow.startNewSubPath (right.getFirst());

    for (const auto& p : left)
        arrow.lineTo (p);

    const auto base = curveAt (shaftEnd);
    const auto d = tangentAt (shaftEnd);
    const Point n { -d.y, d.x };
    arrow.lineTo (base + n * (1.1f * width));
    // The tip follows the tangent at the end of the shaft, so on a strongly bent curve it can lie
    // beside `to`.
    arrow.lineTo (base + d * headLength);
    arrow.lineTo (base - n * (1.1f * width));

    for (int i = right.size(); --i >= 0;)
        arrow.lineTo (right[i]);

    arrow.closeSubPath();
    return arrow;
}

void starField (Graphics& g, Rect area, int count, juce::Random& random, Colour colour, float largest)
{
    Path stars;

    for (int i = 0; i < count; ++i)
    {
        // Braces fix the order of the two draws, x before y; as arguments in parentheses their
        // order would be unspecified and the picture could differ between compilers.
        const Point p { between (random, area.getX(), area.getRight()), between (random, area.getY(), area.getBottom()) };
        const float size = largest * between (random, 0.25f, 1.0f);

        // With largest 10, a size of 6 becomes a sparkle and a size of 5 a dot 3 px across, where
        // the four arms would be too small to see.
        if (size > 0.55f * largest)
            stars.addPath (sparkle (p, size));
        else
            stars.addEllipse (p.x - 0.3f * size, p.y - 0.3f * size, 0.6f * size, 0.6f * size);
    }

    g.setColour (colour);
    g.fillPath (stars);
}

} // namespace Plonkwerk::Pictures
