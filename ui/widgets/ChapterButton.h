#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** One of the four chapter tabs: a tilted yellow box while active, otherwise a smaller flat box,
    teal once its chapter is done, paper before. */
class ChapterButton : public juce::Button
{
public:
    explicit ChapterButton (const juce::String& buttonText);

    /** Repaints only when one of the two changes. */
    void setState (bool shouldBeActive, bool isDone);
    bool isActive() const noexcept { return active; }
    bool isDone() const noexcept { return done; }

    /** The box for the button's size and state. */
    juce::Rectangle<float> boxArea() const;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool active = false;
    bool done = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChapterButton)
};

} // namespace Plonkwerk::UI
