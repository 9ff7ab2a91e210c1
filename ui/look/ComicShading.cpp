// Dot screens and ink shading: the routines that cover large areas, so each draws one fill.

#include "ui/look/ComicDrawing.h"
#include "ui/look/ComicGeometry.h"

#include <cmath>

namespace Plonkwerk::UI
{
namespace
{
/** The part of the area's whole-pixel container that the context can show, as floats. */
juce::Rectangle<float> visiblePart (juce::Graphics& g, juce::Rectangle<int> container)
{
    return container.getIntersection (g.getClipBounds()).toFloat();
}

/** The first whole step k >= 0 at which start + k * step reaches `from`. */
double firstStepAtOrAfter (double start, double step, double from) noexcept
{
    return std::max (0.0, std::ceil ((from - start) / step));
}
} // namespace

void fillHalftone (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float pitch, float radius)
{
    if (! geometry::usableArea (area) || ! (pitch >= 1.0f) || ! (radius > 0.0f)
        || ! geometry::usable (pitch) || ! geometry::usable (radius))
        return;

    const auto tile = halftoneTile (colour, pitch, radius);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    g.setFillType (juce::FillType (tile, juce::AffineTransform::translation (area.getX(), area.getY())));
    g.fillRect (area);
}

void fillHalftoneRamp (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float pitch,
                       float maxRadius, juce::Point<float> direction)
{
    juce::Point<float> u;

    if (! geometry::usableArea (area) || ! (pitch >= 2.0f) || ! geometry::usable (pitch)
        || ! (maxRadius > 0.0f) || ! geometry::usable (maxRadius) || ! geometry::unitDirection (direction, u))
        return;

    float pMin = 0.0f, pMax = 0.0f;
    geometry::projectCorners (area, u, pMin, pMax);
    const float range = std::max (pMax - pMin, 1.0f);

    const auto container = area.getSmallestIntegerContainer();
    const auto visible = visiblePart (g, container);

    if (visible.isEmpty())
        return;

    // A dot centred within a pitch of the area with a radius of the container's diagonal plus two
    // pitches covers the whole clip, so larger radii change nothing; and only dots that can reach
    // the visible part are collected.
    const float radiusCap = container.toFloat().getTopLeft().getDistanceFrom (container.toFloat().getBottomRight()) + 2.0f * pitch + 2.0f;
    const float reach = std::min (maxRadius, radiusCap);

    const double rowStep = pitch / 2.0;
    const double y0 = (double) area.getY() - pitch;
    const double yEnd = std::min ((double) area.getBottom() + pitch, (double) visible.getBottom() + reach);

    juce::Path dots;

    for (double k = firstStepAtOrAfter (y0, rowStep, visible.getY() - reach);; k += 1.0)
    {
        const double y = y0 + k * rowStep;

        if (y > yEnd)
            break;

        const bool oddRow = std::fmod (k, 2.0) != 0.0;
        const double x0 = (double) area.getX() - pitch + (oddRow ? pitch / 2.0 : 0.0);
        const double xEnd = std::min ((double) area.getRight() + pitch, (double) visible.getRight() + reach);

        for (double i = firstStepAtOrAfter (x0, pitch, visible.getX() - reach);; i += 1.0)
        {
            const double x = x0 + i * pitch;

            if (x > xEnd)
                break;

            const float t = juce::jlimit (0.0f, 1.0f, (u.getDotProduct ({ (float) x, (float) y }) - pMin) / range);
            const float r = std::min (maxRadius * t, radiusCap);

            if (r > 0.35f)
                dots.addEllipse ((float) x - r, (float) y - r, 2.0f * r, 2.0f * r);
        }
    }

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (container);
    g.setColour (colour);

    if (! g.isClipEmpty() && ! dots.isEmpty())
        g.fillPath (dots);
}

void fillToFraction (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> direction, float fraction)
{
    juce::Point<float> u;

    if (! geometry::usableArea (area) || ! geometry::unitDirection (direction, u))
        return;

    const juce::Point<float> n { -u.y, u.x };
    float pMin = 0.0f, pMax = 0.0f;
    geometry::projectCorners (area, u, pMin, pMax);

    // A fraction that is not a number inks nothing, like 1.
    const float f = std::isnan (fraction) ? 1.0f : juce::jlimit (0.0f, 1.0f, fraction);
    const float c = pMin + (pMax - pMin) * f;
    const juce::Point<float> p = u * c;
    const float spread = area.getWidth() + area.getHeight();

    const auto container = area.getSmallestIntegerContainer();
    const auto visible = visiblePart (g, container);

    if (visible.isEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (container);
    g.setColour (ComicPalette::ink);

    // Everything of the area beyond the cut: a quad on the cut line, long and deep enough to cover
    // the area wherever it lies (centred on the area's own place along the cut).
    const juce::Point<float> onCut = p + n * n.getDotProduct (area.getCentre() - p);
    float extent = spread;

    for (const auto corner : { area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight() })
        extent = std::max (extent, corner.getDistanceFrom (onCut) + 1.0f);

    juce::Path inked;
    inked.startNewSubPath (onCut + n * extent);
    inked.lineTo (onCut - n * extent);
    inked.lineTo (onCut - n * extent + u * extent);
    inked.lineTo (onCut + n * extent + u * extent);
    inked.closeSubPath();
    g.fillPath (inked);

    // The hatch fringe: strokes from the cut line, 6 apart along it from P - spread * n, leaning
    // back into the uninked part; only those that can reach the visible part are drawn (which for
    // an area near the origin are those within spread of P).
    const float lean = std::max (0.16f * (pMax - pMin), 6.0f);
    float vMin = 0.0f, vMax = 0.0f;
    geometry::projectCorners (visible.translated (-p.x, -p.y), n, vMin, vMax);
    const double sFrom = (double) vMin - 0.35 * lean - 2.0;
    const double sTo = (double) vMax + 2.0;

    juce::Path hatch;

    for (double k = std::ceil ((sFrom + spread) / 6.0);; k += 1.0)
    {
        const double s = -spread + 6.0 * k;

        if (s > sTo)
            break;

        const auto q = p + n * (float) s;
        hatch.startNewSubPath (q);
        hatch.lineTo (q - u * lean + n * (0.35f * lean));
    }

    if (! hatch.isEmpty())
        g.strokePath (hatch, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Plonkwerk::UI
