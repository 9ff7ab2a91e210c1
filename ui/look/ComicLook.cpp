/*
 * Connects the comic style to JUCE's widgets: rotary sliders are painted by drawComicKnob, while a
 * separate function writes menu and tooltip colours into the look-and-feel it is given, a step the
 * ComicLook constructor does not do itself.
 */
#include "ui/look/ComicLook.h"

#include "ui/look/ComicDrawing.h"

namespace Plonkwerk::UI
{

void ComicLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                  float /*rotaryStartAngle*/, float /*rotaryEndAngle*/, juce::Slider& /*slider*/)
{
    // The knob's sweep is fixed at 270 degrees, whatever angles the slider is set to.
    drawComicKnob (g, juce::Rectangle<int> (x, y, width, height).toFloat(), sliderPosProportional);
}

void setComicMenuColours (juce::LookAndFeel& look)
{
    look.setColour (juce::PopupMenu::backgroundColourId, ComicPalette::paper);
    look.setColour (juce::PopupMenu::textColourId, ComicPalette::ink);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, ComicPalette::yellow);
    look.setColour (juce::PopupMenu::highlightedTextColourId, ComicPalette::ink);
    look.setColour (juce::TooltipWindow::backgroundColourId, ComicPalette::yellow);
    look.setColour (juce::TooltipWindow::textColourId, ComicPalette::ink);
    look.setColour (juce::TooltipWindow::outlineColourId, ComicPalette::ink);
}

} // namespace Plonkwerk::UI
