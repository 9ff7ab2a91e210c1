#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** A white hint bubble with an ink outline and a tail at its lower left, holding up to three lines
    of small print. */
class SpeechBubble : public juce::Component
{
public:
    SpeechBubble();

    /** Repaints only when the text changes. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeechBubble)
};

} // namespace Plonkwerk::UI
