/*
 * Draws a push button whose look depends on one flag, lit, kept apart from JUCE's own toggle
 * state. setLit changes the flag and requests a repaint; paintButton then reads it for the fill,
 * dots and lettering, taking its geometry from tileArea.
 */
#include "ui/widgets/ZorpTile.h"

#include "ui/look/ComicDrawing.h"

#include "document/EffectCatalogue.h"

namespace Plonkwerk::UI
{

ZorpTile::ZorpTile (const juce::String& buttonText)
    : juce::Button (buttonText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::String ZorpTile::textFor (pk::drop::ZorpKind kind)
{
    return juce::String::fromUTF8 (pk::drop::catalogueEntry (kind).label).toUpperCase();
}

void ZorpTile::setLit (bool shouldBeLit)
{
    if (lit == shouldBeLit)
        return;

    lit = shouldBeLit;
    repaint();
}

juce::Rectangle<float> ZorpTile::tileArea (bool down) const
{
    const float offset = down ? 5.0f : 2.0f;
    // The 9 pixels leave room for the shadow: at width 100 the tile spans 2 to 93, or 5 to 96
    // while down, and the shadow 7 to 98. Clamping keeps tiny buttons from giving negative sizes.
    return { offset, offset, std::max (0.0f, (float) getWidth() - 9.0f), std::max (0.0f, (float) getHeight() - 9.0f) };
}

void ZorpTile::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto tile = tileArea (shouldDrawButtonAsDown);
    const float w = tile.getWidth(), h = tile.getHeight();

    if (! shouldDrawButtonAsDown)
    {
        g.setColour (ComicPalette::ink);
        g.fillRect (juce::Rectangle<float> (7.0f, 7.0f, w, h));
    }

    auto fill = lit ? ComicPalette::yellow : ComicPalette::purple;

    if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.1f);

    g.setColour (fill);
    g.fillRect (tile);
    fillHalftoneRamp (g, tile,
                      lit ? ComicPalette::red.withAlpha ((juce::uint8) 0xbf) : ComicPalette::ink.withAlpha ((juce::uint8) 0x99),
                      7.0f, 2.6f, { 1.0f, 0.7f });
    fillToFraction (g, tile, { 1.0f, 0.55f }, 0.86f);
    // Drawn after the fills, which would otherwise cover the outline's inner edge.
    g.setColour (ComicPalette::ink);
    g.drawRect (tile, 4.0f);

    // The tick is added only to the drawn string, so getButtonText() stays unchanged.
    const auto lettering = lit ? getButtonText() + juce::String::fromUTF8 (" \xe2\x9c\x93") : getButtonText(); // " ✓"
    drawFittedText (g, lettering, { tile.getX() + w / 2.0f - 4.0f, tile.getY() + h / 2.0f }, std::min (0.62f * h, 28.0f),
                    w - 30.0f, lit ? ComicPalette::white : ComicPalette::paper, -2.0f);
}

} // namespace Plonkwerk::UI
