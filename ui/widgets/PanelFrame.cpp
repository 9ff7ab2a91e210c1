/*
 * Draws a 6 pixel ink border that ignores the mouse, with a second border inside it while
 * highlighted.
 */
#include "ui/widgets/PanelFrame.h"

#include "ui/look/ComicPalette.h"

namespace Plonkwerk::UI
{

PanelFrame::PanelFrame()
{
    setInterceptsMouseClicks (false, false);
}

void PanelFrame::setHighlighted (bool shouldBeHighlighted)
{
    if (highlighted == shouldBeHighlighted)
        return;

    highlighted = shouldBeHighlighted;
    repaint();
}

void PanelFrame::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (ComicPalette::ink);
    g.drawRect (bounds, 6.0f);

    if (highlighted)
    {
        g.setColour (ComicPalette::teal);
        // Reducing by the ink's width makes the teal start where the ink ends, 6 to 11 pixels in.
        g.drawRect (bounds.reduced (6.0f), 5.0f);
    }
}

} // namespace Plonkwerk::UI
