#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Plonkwerk::UI
{

/** The typeface of the comic lettering, chosen once per process from the installed fonts.
    "Impact" is the face the page is drawn for; where it is not installed the condensed bold
    of DejaVu Sans stands in (close in width and weight, and it carries every symbol the page
    writes as text). JUCE would silently give some other face for a missing family, so the
    choice is made here, explicitly, from the font list. */
struct ComicFace
{
    enum class Source
    {
        impact,          // "Impact" is installed
        condensedBold,   // "DejaVu Sans", style "Condensed Bold"
        defaultSansBold, // neither: the default sans-serif, bold
    };

    juce::String family;
    juce::String style;
    Source source = Source::defaultSansBold;
};

/** The resolved face (the same object for the life of the process). */
const ComicFace& comicFace();

/** The comic lettering face at the given height (JUCE limits heights to 0.1..10000; a value that
    is not a number counts as the smallest). */
juce::Font comicFont (float height);

/** comicFont (height) with letters spaced by 0.04 × height (the ink buttons and the caption tag). */
juce::Font comicFontSpaced (float height);

/** The small print: the platform's default sans-serif typeface, bold, at the given height. */
juce::Font smallPrintFont (float height);

} // namespace Plonkwerk::UI
