/*
 * Places and paints a small caption box beside the pointer. showAt turns a text and a pointer
 * position into bounds inside the given area, and paint later draws from the stored text and the
 * component's own size. Both take their font from captionFont, so the measured width fits what is
 * drawn.
 */
#include "ui/strip/HoverCaption.h"
#include "ui/strip/StripMath.h"

#include "ui/look/ComicFonts.h"
#include "ui/look/ComicPalette.h"

#include <cmath>

namespace Plonkwerk::UI
{
using strip::keptWithin;

namespace
{
constexpr float shadowOffset = 3.0f;
// Paint uses 10 px on each side of the text and 3 px for the shadow, 23 in all, which leaves 4 px
// to spare.
constexpr float textWidthPadding = 27.0f;
constexpr float tallestBox = 35.0f;
constexpr float gapAbovePointer = 14.0f;
constexpr float gapBelowPointer = 20.0f;
// Beyond this a position names no place on any page (and would overflow integer bounds).
constexpr float farthestPosition = 1.0e6f;
} // namespace

HoverCaption::HoverCaption()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

juce::Font HoverCaption::captionFont()
{
    return comicFont (18.0f).withExtraKerningFactor (0.03f);
}

// The text stays stored, so getText still returns the last caption shown.
void HoverCaption::hide()
{
    setVisible (false);
}

void HoverCaption::showAt (const juce::String& newText, juce::Point<float> pointer, juce::Rectangle<int> area)
{
    if (! std::isfinite (pointer.x) || ! std::isfinite (pointer.y) || std::abs (pointer.x) > farthestPosition
        || std::abs (pointer.y) > farthestPosition || area.isEmpty())
    {
        hide();
        return;
    }

    text = newText;
    const auto box = area.toFloat();
    const float width = std::min (std::ceil (captionFont().getStringWidthFloat (text) + textWidthPadding), box.getWidth());
    const float height = std::min (box.getHeight(), tallestBox);

    // With the area's top at 0, height 35 and the pointer at y 40, y comes to -9, so the box moves
    // below the pointer to 60.
    float y = pointer.y - gapAbovePointer - height;
    if (y < box.getY())
        y = pointer.y + gapBelowPointer;
    float x = pointer.x - width / 2.0f;

    x = keptWithin (x, box.getX(), box.getRight() - width);
    y = keptWithin (y, box.getY(), box.getBottom() - height);

    // Rounding outwards can push the box a pixel past the area; the intersection cuts that off.
    setBounds (juce::Rectangle<float> (x, y, width, height).getSmallestIntegerContainer().getIntersection (area));
    setVisible (true);
    toFront (false);
    repaint();
}

void HoverCaption::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> face (0.0f, 0.0f, std::max (w - shadowOffset, 0.0f), std::max (h - shadowOffset, 0.0f));

    g.setColour (ComicPalette::ink);
    g.fillRect (face.translated (shadowOffset, shadowOffset));
    g.setColour (ComicPalette::yellow);
    g.fillRect (face);
    g.setColour (ComicPalette::ink);
    g.drawRect (face, 2.0f);

    g.setFont (captionFont());
    g.drawText (text, juce::Rectangle<float> (10.0f, 0.0f, std::max (w - shadowOffset - 20.0f, 0.0f), face.getHeight()),
                juce::Justification::centred, false);
}

} // namespace Plonkwerk::UI
