#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** The look-and-feel of the comic page: JUCE's V4 look with the comic knob in place of the rotary
    slider. It has no data of its own; the editor owns one for the whole page and every close-up
    row one for its knobs. */
class ComicLook : public juce::LookAndFeel_V4
{
public:
    ComicLook() = default;

    /** Draws drawComicKnob over (x, y, width, height) at the slider's proportional position; the
        rotary angles and the slider are not used. */
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComicLook)
};

/** Sets the page's popup-menu and tooltip colours on a look-and-feel: menus on paper with ink
    text and a yellow highlight, tooltips yellow with ink text and outline. */
void setComicMenuColours (juce::LookAndFeel& look);

} // namespace Plonkwerk::UI
