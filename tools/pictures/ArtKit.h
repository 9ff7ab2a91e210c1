#pragma once

// The picture maker's drawing kit: shapes, screens and strokes of comic art, built on the comic
// look's routines (dot screens, ramps, ink shading, lettering) and its palette. Every routine
// leaves the graphics state as it found it. Randomness comes only from the juce::Random passed in,
// so a picture drawn from a fixed seed is the same every time.

#include "ui/look/ComicDrawing.h"
#include "ui/look/ComicPalette.h"

#include <juce_graphics/juce_graphics.h>

namespace Plonkwerk::Pictures
{

using juce::Colour;
using juce::Graphics;
using juce::Path;
using Point = juce::Point<float>;
using Rect = juce::Rectangle<float>;

/** The page's colours (the palette and the two further colours of the Blort bursts). */
namespace colours
{
inline const Colour ink = UI::ComicPalette::ink;
inline const Colour paper = UI::ComicPalette::paper;
inline const Colour yellow = UI::ComicPalette::yellow;
inline const Colour red = UI::ComicPalette::red;
inline const Colour purple = UI::ComicPalette::purple;
inline const Colour orange = UI::ComicPalette::orange;
inline const Colour teal = UI::ComicPalette::teal;
inline const Colour white = UI::ComicPalette::white;
inline const Colour pink { 0xffff5fa8 };
inline const Colour sky { 0xff3fa9f5 };
/** The deep purple of the comic knob's body: night skies and dark metal. */
inline const Colour night { 0xff2a1240 };
} // namespace colours

/** A point at the angle (degrees clockwise from 12 o'clock) and radius from the centre. */
Point onCircle (Point centre, float radius, float degrees) noexcept;

/** A straight line from a to b, as a path to stroke. */
Path segment (Point a, Point b);

/** A rectangle, with rounded corners when corner is above 0. */
Path box (Rect area, float corner = 0.0f);

/** Fills the path, then strokes it in ink `outline` wide (centred on the edge, rounded joints);
    a shadow offset other than (0, 0) first puts an ink copy of the shape, moved by it, underneath. */
void inkShape (Graphics& g, const Path& path, Colour fill, float outline, Point shadow = {});

/** A shape made of overlapping parts, outlined as one: an ink stroke 2 × outline wide along every
    part, then the fill over all of them, so only the outer edge stays inked. */
void inkSilhouette (Graphics& g, const Path& parts, Colour fill, float outline, Point shadow = {});

/** A stroke in the colour with rounded joints and ends. */
void strokeLine (Graphics& g, const Path& path, float width, Colour colour = colours::ink);

/** A coloured stroke with an ink edge `edge` wide on both sides. */
void edgedLine (Graphics& g, const Path& path, float width, float edge, Colour colour);

/** Growing dots (the look's fillHalftoneRamp) over the path's bounds, clipped to the path. */
void rampInside (Graphics& g, const Path& path, Colour colour, float pitch, float maxRadius, Point direction);

/** Ink shading with its hatch fringe (the look's fillToFraction) clipped to the path. */
void shadeInside (Graphics& g, const Path& path, Point direction, float fraction);

/** A spiky burst of `points` spikes: outer corners at the radii, inner ones at innerRatio of
    them, every corner's radius moved by up to ± jitter (a fraction) by the random source. */
Path burstShape (Point centre, float radiusX, float radiusY, int points, float innerRatio, float jitter,
                 juce::Random& random, float turnDegrees = 0.0f);

/** A cloud-edged puff (scalloped circle) of `lobes` bulges around the ellipse. */
Path puffShape (Point centre, float radiusX, float radiusY, int lobes, float bulge, juce::Random& random);

/** Rays from the centre covering the area: `rays` wedges alternating between the two colours. */
void sunburst (Graphics& g, Rect area, Point centre, int rays, Colour a, Colour b, float turnDegrees = 0.0f);

/** Tapered speed lines radiating from the focus, starting between innerRadius and its 1.25 times
    and running out to outerRadius; each is a thin wedge, widest (`width`) at its outer end. */
void radialSpeedLines (Graphics& g, Point focus, float innerRadius, float outerRadius, int count,
                       juce::Random& random, Colour colour, float width);

/** Motion lines behind something moving along `direction`: `count` tapered strokes that start
    on the segment from a to b and trail back by up to `length`. */
void motionLines (Graphics& g, Point a, Point b, Point direction, int count, float length, juce::Random& random,
                  Colour colour, float width);

/** Concentric arcs around the centre, between two angles (degrees clockwise from 12 o'clock):
    `count` arcs from firstRadius, `step` apart, each a coloured stroke with an ink edge. */
void soundArcs (Graphics& g, Point centre, float firstRadius, float step, int count, float fromDegrees,
                float toDegrees, float width, Colour colour);

/** A four-pointed sparkle of the radius; waist is the width of its arms as a fraction of it. */
Path sparkle (Point centre, float radius, float waist = 0.22f);

/** A lightning bolt filling the box from its top to its bottom. */
Path lightningBolt (Rect box);

/** A zigzag line across the box with `teeth` teeth (a stroke path, not closed). */
Path zigzag (Rect box, int teeth);

/** A thick arrow along a quadratic curve from `from` through `control` to `to`: a shaft `width`
    wide and a head twice as wide, as one closed outline. */
Path curvedArrow (Point from, Point control, Point to, float width);

/** Scattered sparkles and dots of the colour over the area (a night sky's stars). */
void starField (Graphics& g, Rect area, int count, juce::Random& random, Colour colour, float largest);

} // namespace Plonkwerk::Pictures
