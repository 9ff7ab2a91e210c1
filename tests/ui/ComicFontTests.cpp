// The comic lettering face is resolved once, explicitly, and carries the page's symbols itself.

#include "PaintedImages.h"

#include "ui/look/ComicFonts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Plonkwerk::UI;

namespace
{
/** While it lives, JUCE's per-glyph fallback points at a face that does not exist, so a glyph
    outline can only come from the font's own face. */
struct NoFallbackFace
{
    // The member initialiser of previous runs before this body, so the old fallback name is
    // already stored when it is replaced here. Were it read inside the body after the call, the
    // destructor would put the bogus name back and spoil later tests.
    NoFallbackFace() { juce::Font::setFallbackFontName ("Plonkwerk Test No Such Face"); }
    ~NoFallbackFace() { juce::Font::setFallbackFontName (previous); }
    juce::String previous = juce::Font::getFallbackFontName();
};

bool hasOwnGlyph (const juce::Font& font, juce::juce_wchar c)
{
    // Must exist before the outline is asked for and live until the return expression has been
    // evaluated. A missing typeface, a refused outline and an empty outline all count as "no
    // glyph".
    NoFallbackFace noFallback;
    juce::Path outline;
    auto typeface = font.getTypefacePtr();
    return typeface != nullptr && typeface->getOutlineForGlyph ((int) c, outline) && ! outline.isEmpty();
}

TEST (ComicFace, IsImpactWhereInstalledElseDejaVuSansCondensedBold)
{
    const auto& face = comicFace();
    // Addresses are compared, not contents: two equal faces built by separate calls would fail
    // here.
    EXPECT_EQ (&face, &comicFace()) << "resolved once";

    if (juce::Font::findAllTypefaceNames().contains ("Impact"))
    {
        EXPECT_EQ (face.source, ComicFace::Source::impact);
        EXPECT_EQ (face.family, "Impact");
    }
    else
    {
        // Fatal on purpose, since without this style the expectations below would only repeat the
        // same cause. Which branch runs depends on the fonts of the machine.
        ASSERT_TRUE (juce::Font::findAllTypefaceStyles ("DejaVu Sans").contains ("Condensed Bold"))
            << "fonts-dejavu-extra is in the install script";
        EXPECT_EQ (face.source, ComicFace::Source::condensedBold);
        EXPECT_EQ (face.family, "DejaVu Sans");
        EXPECT_EQ (face.style, "Condensed Bold");
    }

    const auto font = comicFont (30.0f);
    EXPECT_EQ (font.getTypefaceName(), face.family);
    EXPECT_EQ (font.getTypefaceStyle(), face.style);
    EXPECT_FLOAT_EQ (font.getHeight(), 30.0f);
    EXPECT_TRUE (hasOwnGlyph (font, 'A')) << "the face is really installed, not JUCE's silent substitute";
}

TEST (ComicFace, CarriesEverySymbolThePageWritesAsText)
{
    // ✓ ↑ ↓ … — · – −, and the button symbols ▶ ■ ⬇ ▾ ● for texts that keep them as characters
    const juce::juce_wchar symbols[] = { 0x2713, 0x2191, 0x2193, 0x2026, 0x2014, 0x00b7, 0x2013, 0x2212,
                                         0x25b6, 0x25a0, 0x2b07, 0x25be, 0x25cf };
    const auto font = comicFont (24.0f);

    for (auto c : symbols)
        EXPECT_TRUE (hasOwnGlyph (font, c)) << "U+" << juce::String::toHexString ((int) c).toUpperCase();

    // And drawn as text they leave ink.
    for (auto c : symbols)
    {
        // Ellipsis is switched off (the last argument), so ink in the image comes from the symbol
        // and not from dots put in its place.
        const auto image = pktest::paintImage (40, 40, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::black);
            g.setFont (font);
            g.drawText (juce::String::charToString (c), 0, 0, 40, 40, juce::Justification::centred, false);
        });
        EXPECT_FALSE (pktest::paintedBounds (image).isEmpty()) << "U+" << juce::String::toHexString ((int) c).toUpperCase();
    }
}

TEST (ComicFace, SpacedVariantAddsFourHundredthsOfTheHeight)
{
    const auto plain = comicFont (20.0f);
    const auto spaced = comicFontSpaced (20.0f);
    EXPECT_FLOAT_EQ (spaced.getExtraKerningFactor(), 0.04f);
    EXPECT_EQ (spaced.getTypefaceName(), plain.getTypefaceName());
    // The kerning factor is a share of the height added after each character, the last one
    // included: 0.04 * 20 = 0.8 per letter, so five letters grow by 4.0 pixels.
    EXPECT_NEAR (spaced.getStringWidthFloat ("ABCDE") - plain.getStringWidthFloat ("ABCDE"), 5 * 0.04f * 20.0f, 0.01f);
}

TEST (ComicFace, HeightsOutsideTheFontsRangeAreLimited)
{
    // NaN compares false with everything and so needs a defined result: it lands on the lower
    // limit of 0.1, as negative heights do, while infinity lands on the upper limit of 10000.
    EXPECT_FLOAT_EQ (comicFont (std::numeric_limits<float>::quiet_NaN()).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (comicFont (-5.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (comicFont (std::numeric_limits<float>::infinity()).getHeight(), 10000.0f);
    EXPECT_FLOAT_EQ (smallPrintFont (std::numeric_limits<float>::quiet_NaN()).getHeight(), 0.1f);
}

TEST (SmallPrint, IsTheDefaultSansSerifInBold)
{
    const auto font = smallPrintFont (15.5f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), 15.5f);
    EXPECT_TRUE (hasOwnGlyph (font, 'a'));
    EXPECT_GT (font.getStringWidthFloat ("Every take is saved"), 0.0f);
}
} // namespace
