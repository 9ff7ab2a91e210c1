#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** The drop strip's caption for the block under the pointer: comic lettering in ink on a yellow
    box with a hard ink shadow. It lets every mouse click through and starts hidden. */
class HoverCaption : public juce::Component
{
public:
    HoverCaption();

    /** Shows the text above the pointer (below it when there is no room above), kept inside the
        area (the parent's coordinates). A pointer that is not finite hides the caption. */
    void showAt (const juce::String& text, juce::Point<float> pointer, juce::Rectangle<int> area);
    void hide();

    const juce::String& getText() const noexcept { return text; }

    /** The lettering: comicFont 18 with letters spaced by 0.03 of the height. */
    static juce::Font captionFont();

    void paint (juce::Graphics& g) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverCaption)
};

} // namespace Plonkwerk::UI
