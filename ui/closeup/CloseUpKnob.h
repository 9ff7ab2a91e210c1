#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Plonkwerk::UI
{

/** A block knob of the close-up row: a juce::Slider that tells a drag of the pointer from the
    other changes. JUCE 7 wraps a wheel step, a double-click reset and an Alt-click reset in drag
    start and end notices of their own; the row must treat those as changes outside a drag, which
    gather into one gesture, so it asks `isPointerDrag` before it opens or ends a drag gesture. */
class CloseUpKnob : public juce::Slider
{
public:
    CloseUpKnob() = default;

    /** A press of the pointer is in progress and no reset or wheel step is being handled. */
    bool isPointerDrag() const noexcept { return pressed && ! notFromPointer; }

    void mouseDown (const juce::MouseEvent& e) override
    {
        // With the reset modifier a press resets the value instead of starting a drag.
        const bool reset = e.mods.withoutMouseButtons() == juce::ModifierKeys (juce::ModifierKeys::altModifier);
        pressed = ! reset;
        const juce::ScopedValueSetter<bool> handling (notFromPointer, reset);
        juce::Slider::mouseDown (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        juce::Slider::mouseUp (e);
        pressed = false;
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        const juce::ScopedValueSetter<bool> handling (notFromPointer, true);
        juce::Slider::mouseDoubleClick (e);
    }

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        const juce::ScopedValueSetter<bool> handling (notFromPointer, true);
        juce::Slider::mouseWheelMove (e, wheel);
    }

private:
    bool pressed = false;
    bool notFromPointer = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseUpKnob)
};

} // namespace Plonkwerk::UI
