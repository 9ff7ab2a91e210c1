#include "ui/look/ComicFonts.h"

#include <cmath>

namespace Plonkwerk::UI
{
namespace
{
ComicFace resolveComicFace()
{
    const auto families = juce::Font::findAllTypefaceNames();

    if (families.contains ("Impact"))
    {
        const auto styles = juce::Font::findAllTypefaceStyles ("Impact");
        const juce::String style = styles.contains ("Regular") || styles.isEmpty() ? juce::String ("Regular") : styles[0];
        return { "Impact", style, ComicFace::Source::impact };
    }

    if (juce::Font::findAllTypefaceStyles ("DejaVu Sans").contains ("Condensed Bold"))
        return { "DejaVu Sans", "Condensed Bold", ComicFace::Source::condensedBold };

    // Neither face is installed (the install script brings the second): say so once, and use
    // the default sans-serif in bold on purpose rather than whatever JUCE would pick.
    DBG ("Comic lettering: neither Impact nor DejaVu Sans Condensed Bold is installed; using the default sans-serif, bold");
    return { juce::Font::getDefaultSansSerifFontName(), "Bold", ComicFace::Source::defaultSansBold };
}

float usableHeight (float height) noexcept
{
    return std::isnan (height) ? 0.0f : height; // the font limits it to 0.1..10000
}
} // namespace

const ComicFace& comicFace()
{
    static const ComicFace face = resolveComicFace();
    return face;
}

juce::Font comicFont (float height)
{
    const auto& face = comicFace();
    return juce::Font (face.family, face.style, usableHeight (height));
}

juce::Font comicFontSpaced (float height)
{
    return comicFont (height).withExtraKerningFactor (0.04f);
}

juce::Font smallPrintFont (float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), usableHeight (height), juce::Font::bold);
}

} // namespace Plonkwerk::UI
