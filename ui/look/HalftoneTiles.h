#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Plonkwerk::UI
{

/** A tile of sixteen dots (4 × 4) in the colour, dot pitch `pitch`, dot radius `radius`: an
    n × n ARGB image with n = 4 × pitch rounded (at least 1), transparent between the dots.

    Tiles are kept in one process-wide cache keyed by the colour and by pitch and radius in
    sixteenths, so repeated dot screens reuse them; when the cache already holds more than 64
    tiles it is emptied before the new one is stored. Tiles handed out stay valid after that.
    Message thread only (no lock).

    Pitch is limited to 0..256 and radius to 0..512 (a value that is not a number counts as 0):
    larger dots cover the whole tile anyway, and the limit keeps a tile at most 1024 pixels wide. */
juce::Image halftoneTile (juce::Colour colour, float pitch, float radius);

/** How many tiles the cache holds now (for diagnostics and tests). */
int halftoneTileCacheSize();

} // namespace Plonkwerk::UI
