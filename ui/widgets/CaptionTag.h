#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** The yellow caption box that labels the drop strip: one line of comic lettering (red for an
    alert) and an optional second line of small print. */
class CaptionTag : public juce::Component
{
public:
    CaptionTag();

    /** Repaints only when one of the three changed. */
    void setText (const juce::String& newText, const juce::String& newSecondLine, bool isAlert);

    const juce::String& getText() const noexcept { return text; }
    const juce::String& getSecondLine() const noexcept { return secondLine; }
    bool isAlert() const noexcept { return alert; }

    /** The box in the component's coordinates for its current size and texts: width
        min(W − 3, t + 16), height H − 3 with a second line, else 27. */
    juce::Rectangle<float> boxBounds() const;

    void paint (juce::Graphics& g) override;

private:
    juce::String text, secondLine;
    bool alert = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptionTag)
};

} // namespace Plonkwerk::UI
