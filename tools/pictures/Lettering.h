#pragma once

// Title lettering for the pictures, in the comic look's lettering face: bouncing, extruded,
// two-tone letters with a glint, as on a comic's cover.

#include "tools/pictures/ArtKit.h"

namespace Plonkwerk::Pictures
{

/** The text split at the space nearest its middle (spaces at either end do not count; on a tie
    the earlier one); a text without such a space stays one line. */
juce::StringArray titleLines (const juce::String& text);

struct TitleStyle
{
    Colour face = colours::yellow;      // the upper part of each letter
    Colour lowerFace = colours::orange; // below the split line
    float split = 0.55f;                // where the lower face starts, as a fraction of the letters' height
    Colour lowerDots = colours::red;    // a dot ramp over the lower face (transparent: none)
    Colour extrusion = colours::red;    // the letters' depth
    Point depth { 4.0f, 5.0f };         // how far the depth reaches, down-right in pixels
    float outline = 3.0f;               // ink outline of the face and the depth
    float bounce = 0.0f;                // letters alternate up and down by this fraction of the height
    float tilt = 0.0f;                  // and turn by ± this many degrees
    Colour glint = colours::white;      // a sliver along the upper-left edges (transparent: none)
    float glintWidth = -1.0f;           // how much of it shows, in pixels (below 0: 2.8 % of the height)
    Point shadow { 0.0f, 0.0f };        // an ink shadow of the whole title, beyond the depth
};

/** The text's letters as one path: each glyph placed in one line by the face's metrics, then
    bounced and tilted about its own centre as the style says. The path's bounds are centred at (0, 0). */
Path letterPaths (const juce::String& text, float height, const TitleStyle& style);

/** Title lettering centred at `centre` and turned by `rotation` degrees: the letters at `height`,
    narrowed (at most to 70 % width, then scaled down) until they fit maxWidth. */
void drawTitle (Graphics& g, const juce::String& text, Point centre, float height, float maxWidth, float rotation,
                const TitleStyle& style);

/** The same lettering as a path in its final place (for clipping and for tests of placement). */
Path titlePath (const juce::String& text, Point centre, float height, float maxWidth, float rotation, const TitleStyle& style);

} // namespace Plonkwerk::Pictures
