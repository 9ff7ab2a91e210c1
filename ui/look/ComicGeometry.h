#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Checks shared by the drawing routines: which values they accept, and the part of an area that
// the graphics context can show at all.
namespace Plonkwerk::UI::geometry
{

/** Coordinates beyond this are refused: JUCE's rasteriser works in 24.8 fixed point, so far larger
    values would overflow it. No page at any scale comes near. */
inline constexpr float coordinateLimit = 1.0e6f;

inline bool usable (float v) noexcept
{
    return std::isfinite (v) && std::abs (v) <= coordinateLimit;
}

inline bool usable (juce::Point<float> p) noexcept
{
    return usable (p.x) && usable (p.y);
}

/** Finite, within the limit, and with a width and height above 0. */
inline bool usableArea (juce::Rectangle<float> r) noexcept
{
    return usable (r.getX()) && usable (r.getY()) && usable (r.getWidth()) && usable (r.getHeight())
        && r.getWidth() > 0.0f && r.getHeight() > 0.0f;
}

/** The direction as a unit vector, or nothing for a zero, non-finite or degenerate direction. */
inline bool unitDirection (juce::Point<float> direction, juce::Point<float>& unit) noexcept
{
    if (! std::isfinite (direction.x) || ! std::isfinite (direction.y))
        return false;

    const double length = std::hypot ((double) direction.x, (double) direction.y);

    if (! (length > 0.0) || ! std::isfinite (length))
        return false;

    unit = { (float) (direction.x / length), (float) (direction.y / length) };
    return unit.x != 0.0f || unit.y != 0.0f;
}

/** Least and greatest projection of the area's corners on the unit vector. */
inline void projectCorners (juce::Rectangle<float> area, juce::Point<float> u, float& pMin, float& pMax) noexcept
{
    const juce::Point<float> corners[] = { area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight() };
    pMin = pMax = u.getDotProduct (corners[0]);

    for (const auto& c : corners)
    {
        const float p = u.getDotProduct (c);
        pMin = std::min (pMin, p);
        pMax = std::max (pMax, p);
    }
}

/** A value in degrees that is not finite counts as 0. */
inline float degreesOrZero (float degrees) noexcept
{
    return std::isfinite (degrees) ? degrees : 0.0f;
}

inline float radians (float degrees) noexcept
{
    return degreesOrZero (degrees) * juce::MathConstants<float>::pi / 180.0f;
}

} // namespace Plonkwerk::UI::geometry
