#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Plonkwerk::UI
{

/** The seven shared colours of the comic page, plus the white and black that the widgets use
    (black only with an alpha, for soft shadows and veils). */
struct ComicPalette
{
    static inline const juce::Colour ink { 0xff050307 };
    static inline const juce::Colour paper { 0xfff2e8cc };
    static inline const juce::Colour yellow { 0xffffd23f };
    static inline const juce::Colour red { 0xffe8333a };
    static inline const juce::Colour purple { 0xff5b2a86 };
    static inline const juce::Colour orange { 0xffff7a1a };
    static inline const juce::Colour teal { 0xff22d3c5 };

    static inline const juce::Colour white { 0xffffffff };
    static inline const juce::Colour black { 0xff000000 };
};

/** The colour with alpha a: 0 when a is 0 or less (or not a number), 255 when a is 1 or more,
    else a × 255 rounded to the nearest byte, an exact half to the even neighbour. The colour
    channels stay. This is JUCE's own rule, without its assertion on values outside 0..1. */
inline juce::Colour withAlphaLimited (juce::Colour colour, float alpha) noexcept
{
    return colour.withAlpha (alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f);
}

} // namespace Plonkwerk::UI
