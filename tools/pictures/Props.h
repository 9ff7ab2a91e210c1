#pragma once

// The objects of the pictures, each drawn in ink and the palette inside a design box of
// 100 × 100 units centred at (0, 0), placed by a transform (see placed()).

#include "tools/pictures/ArtKit.h"

namespace Plonkwerk::Pictures
{

/** Design units to pixels: the 100-unit box scaled to `size` pixels, turned by `rotation`
    degrees and centred at `centre`. */
juce::AffineTransform placed (Point centre, float size, float rotation = 0.0f);

/** A studio microphone: a capsule head with its grille and belly band, in a yoke on a stem. */
void drawMicrophone (Graphics& g, const juce::AffineTransform& place, Colour body = colours::paper, Colour band = colours::red);

/** A vinyl record seen flat: grooves, two shine wedges and a label of the colour. */
void drawRecord (Graphics& g, const juce::AffineTransform& place, Colour label = colours::red);

/** A tape reel: flange with three windows onto the wound tape, and a hub. */
void drawTapeReel (Graphics& g, const juce::AffineTransform& place, Colour flange = colours::sky, float turnDegrees = 0.0f);

/** A telephone handset lying tilted, with its coiled cord trailing to the lower left. */
void drawHandset (Graphics& g, const juce::AffineTransform& place, Colour body = colours::red);

/** A lattice radio mast with its beacon, broadcasting rings to both sides. */
void drawRadioMast (Graphics& g, const juce::AffineTransform& place, Colour rings = colours::teal);

/** A flying saucer with its dome and a ring of lights. */
void drawSaucer (Graphics& g, const juce::AffineTransform& place, Colour hull = colours::teal);

/** A rocket pointing up, flames below. */
void drawRocket (Graphics& g, const juce::AffineTransform& place, Colour body = colours::white, Colour fins = colours::red);

/** A cleaver, blade down, its edge along the bottom of the design box. */
void drawCleaver (Graphics& g, const juce::AffineTransform& place);

} // namespace Plonkwerk::Pictures
