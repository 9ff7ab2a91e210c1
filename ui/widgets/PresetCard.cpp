/*
 * Paints a preset button whose look depends on its active, hover, down and focus states and on a
 * flash level. cardArea gives the rectangle that the layers in paintFace are placed from, so the
 * picture, frames and flash move together when the card is raised or pressed. setActive and setPop
 * change the stored state and ask for a repaint; advancePop lowers the flash by one step per call
 * and must be called repeatedly for it to fade.
 */
#include "ui/widgets/PresetCard.h"

#include "ui/look/ComicDrawing.h"
#include "ui/widgets/PictureDecoding.h"

#include "document/PresetTable.h"

namespace Plonkwerk::UI
{
namespace
{
constexpr float popStep = 0.17f;
}

PresetCard::PresetCard (int index, const void* imageData, size_t imageSize)
    : juce::Button (juce::String::fromUTF8 (pk::drop::presetRow (index).name)),
      presetIndex (index),
      image (decodeEmbeddedPicture (imageData, imageSize)),
      description (juce::String::fromUTF8 (pk::drop::presetRow (index).description))
{
    setComponentID ("card" + juce::String (index));
    setTitle (getName());
    setDescription (description);
    setTooltip (description);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

void PresetCard::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    repaint();
}

void PresetCard::setPop (float newPop)
{
    // The comparison is false for a value that is not a number, which so becomes 0. Stored as it
    // is, such a value would never equal itself and would defeat the check below.
    newPop = newPop > 0.0f ? std::min (newPop, 1.0f) : 0.0f;

    if (pop == newPop)
        return;

    pop = newPop;
    repaint();
}

void PresetCard::advancePop()
{
    if (pop > 0.0f)
        setPop (std::max (0.0f, pop - popStep));
}

juce::Rectangle<float> PresetCard::cardArea (bool down) const
{
    const float y = active ? 5.0f : 8.0f;
    return { down ? 6.0f : 4.0f, down ? y + 2.0f : y, std::max (0.0f, (float) getWidth() - 8.0f),
             std::max (0.0f, (float) getHeight() - 14.0f) };
}

void PresetCard::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    paintFace (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, hasKeyboardFocus (false));
}

// Layers are drawn from back to front: shadow, picture, veil, frames, then the flash over them
// all. A pressed card has no shadow, as it has moved towards where the shadow lay.
void PresetCard::paintFace (juce::Graphics& g, bool highlighted, bool down, bool focused)
{
    const auto card = cardArea (down);

    if (! down)
    {
        g.setColour (ComicPalette::ink);
        g.fillRect (juce::Rectangle<float> (7.0f, card.getY() + 4.0f, card.getWidth(), card.getHeight()));
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        // The picture is scaled to cover the card and may overhang it to the right or below, so it
        // is clipped. The saved state ends with this block, because the active frame reaches 3
        // pixels outside the card.
        g.reduceClipRegion (card.getSmallestIntegerContainer());

        if (image.isValid())
            g.drawImage (image, card,
                         juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop
                                                   | juce::RectanglePlacement::fillDestination));

        if (! active && ! highlighted)
        {
            g.setColour (ComicPalette::black.withAlpha ((juce::uint8) 0x2e));
            g.fillRect (card);
        }
    }

    g.setColour (ComicPalette::ink);
    g.drawRect (card, 3.0f);

    if (active)
    {
        g.setColour (ComicPalette::teal);
        g.drawRect (card.expanded (3.0f), 4.0f);
    }
    else if (highlighted)
    {
        g.setColour (ComicPalette::yellow);
        g.drawRect (card.reduced (3.0f), 2.0f);
    }

    if (focused)
    {
        g.setColour (ComicPalette::orange);
        // Starts 6 pixels in, clear of the hover frame, which covers 3 to 5, so both can show at
        // once.
        g.drawRect (card.reduced (6.0f), 2.0f);
    }

    if (pop > 0.0f)
    {
        // Both veil and letters fade with pop: at 0.5 the veil's alpha is 0.275 and the letters'
        // 0.5.
        g.setColour (ComicPalette::paper.withAlpha (0.55f * pop));
        g.fillRect (card);
        g.setFont (comicFont (48.0f));
        g.setColour (ComicPalette::ink.withAlpha (pop));
        g.drawText ("POW!", card.translated (3.0f, 3.0f), juce::Justification::centred, false);
        g.setColour (ComicPalette::orange.withAlpha (pop));
        g.drawText ("POW!", card, juce::Justification::centred, false);
    }
}

} // namespace Plonkwerk::UI
