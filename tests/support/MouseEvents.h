#pragma once

// Mouse events made by hand for widget tests: JUCE's handlers are called directly with them, as the
// component's peer would call them, without a window or a display.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace pktest
{

/** A mouse event on the component at the point (its own coordinates), at `timeMs` on JUCE's
    clock, with the modifiers, the click count and the press position (the point itself when not
    given). */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> point, juce::ModifierKeys mods = {},
                                 juce::int64 timeMs = 0, int clicks = 1, std::optional<juce::Point<float>> downAt = std::nullopt)
{
    const juce::Time time (timeMs);
    return { juce::Desktop::getInstance().getMainMouseSource(),
             point,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             time,
             downAt.value_or (point),
             time,
             clicks,
             downAt.has_value() && *downAt != point };
}

/** The left button held down, with extra modifiers. */
inline juce::ModifierKeys leftButton (int extra = 0)
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra);
}

/** A wheel movement of one notch. */
inline juce::MouseWheelDetails wheelBy (float deltaY, float deltaX = 0.0f)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

} // namespace pktest
