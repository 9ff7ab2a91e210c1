#pragma once

#include "ui/look/ComicFonts.h"
#include "ui/look/ComicPalette.h"
#include "ui/look/HalftoneTiles.h"

#include <juce_graphics/juce_graphics.h>

namespace Plonkwerk::UI
{

// The comic drawing routines. They draw into g in its current coordinates and leave its state as
// they found it; angles are in degrees. Every routine takes values that are not finite, and
// sizes of zero or less, without drawing anything broken: an area, point or size that is not
// finite draws nothing, and coordinates beyond ±1e6 (far outside any page at any scale) count
// as not finite.

/** A regular dot screen over the area: one tiled fill of halftoneTile (colour, pitch, radius),
    anchored at the area's top-left corner. Nothing when the area is empty, pitch is below 1 or
    radius is 0 or less. */
void fillHalftone (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float pitch, float radius);

/** A staggered dot screen whose dots grow along the direction, from nothing at the area's first
    corner to maxRadius at the last; dots of radius 0.35 or less are left out. Nothing when the
    area is empty, pitch is below 2, maxRadius is 0 or less or the direction has length 0. */
void fillHalftoneRamp (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float pitch,
                       float maxRadius, juce::Point<float> direction);

/** Ink shading of the part of the area that lies beyond `fraction` (limited to 0..1) along the
    direction, with a fringe of hatch strokes, 6 apart, that lean back from the cut into the
    uninked part. Fraction 0 inks the whole area, 1 none of it. */
void fillToFraction (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> direction, float fraction);

/** A flat box: an ink shadow at the offset, the fill, an ink outline of the given thickness inside
    the area's edge; all rotated by `rotation` about the area's centre. */
void drawInkBox (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill, float rotation,
                 float thickness, juce::Point<float> shadowOffset);

/** The height drawFittedText uses: startHeight, lowered by 1 while the text is wider than maxWidth
    in comicFont and the height is above 10 (so never below 10, or startHeight when that is
    smaller). Heights above the font's own limit of 10000 count as 10000. */
float fittedTextHeight (const juce::String& text, float startHeight, float maxWidth);

/** A comic word in outlined lettering, shrunk to fit maxWidth (see fittedTextHeight), centred on
    `centre` and rotated: an ink shadow, an ink outline and the fill. */
void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float startHeight,
                     float maxWidth, juce::Colour fill, float rotation);

/** Outlined lettering that starts at origin and is centred on it vertically, sheared
    horizontally by `shear` degrees (limited to ±89) and rotated: the drop strip's block labels. */
void drawShearedText (juce::Graphics& g, const juce::String& text, juce::Point<float> origin, float height,
                      juce::Colour fill, float rotation, float shear);

/** The comic rotary knob, its 80 × 84 design scaled to fit the area and centred in it; position
    0..1 (a value that is not finite counts as 0) turns it from down-left over the top to
    down-right. */
void drawComicKnob (juce::Graphics& g, juce::Rectangle<float> area, float position);

/** The small glyphs of the ink buttons, filled in the current colour. */
enum class IconType
{
    none = 0,
    play = 1,
    stop = 2,
    download = 3,
    record = 4,
};

void drawIcon (juce::Graphics& g, IconType type, juce::Rectangle<float> area);

/** The two hard shadows under a page panel: black at alpha 0x40 offset by (14, 18), then ink
    offset by (8, 10). */
void dropShadow (juce::Graphics& g, juce::Rectangle<float> area);

} // namespace Plonkwerk::UI
