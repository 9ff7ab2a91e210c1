#pragma once

// What one notch of a mouse wheel is worth in JUCE's wheel deltas on this platform. The strip
// counts wheel movement in notches ("steps"): Ctrl+wheel zooms by 1.25 a step, the ZORP lane
// scrolls 48 px a step, and a sideways scroll moves the view by the same share of the lane a
// notch as on every platform.

#include <juce_core/juce_core.h>

namespace Plonkwerk::UI
{

#if JUCE_LINUX || JUCE_BSD
/** JUCE's X11 peer reports a wheel button press (buttons 4 and 5) as ±50/256. */
inline constexpr float wheelStepDelta = 50.0f / 256.0f;
#else
/** JUCE reports one notch of a Windows wheel (WHEEL_DELTA, 120) as 120/256; other platforms
    have no fixed notch and use the same figure. */
inline constexpr float wheelStepDelta = 0.46875f;
#endif

/** The share of the lane width one notch scrolls sideways: half of a Windows notch's delta. */
inline constexpr double sidewaysLaneSharePerStep = 0.5 * 0.46875;

} // namespace Plonkwerk::UI
