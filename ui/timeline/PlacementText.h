#pragma once

// The short texts that say where a block sits on the drop: on the timeline's blocks, in the
// close-up row's header and on the Zorp target switch.

#include "ui/timeline/TimelineGeometry.h"

#include <juce_core/juce_core.h>

namespace Plonkwerk::UI
{

/** The value with a fixed number of decimals, as printf's "%.Nf" writes it but in every locale
    ("inf" and "nan" for values that are not finite). */
juce::String fixedDecimals (double value, int decimals);

/** Two decimals with the trailing zeros and then a bare trailing point removed: 1.5 gives "1.5",
    2.0 gives "2", 0.004 gives "0", -0.001 gives "-0". */
juce::String secondsText (double seconds);

/** Where a span lies on a vocal phrase of length L: "whole vocal", "before the vocal", "after the
    vocal", "first ... sec of the vocal", "last ... sec of the vocal", or "1.0–2.0 s". */
juce::String placementText (TimeSpan span, bool spansVocal, double phraseLength);

/** What a Zorp works on, as the close-up row says it: "moves with its Blort" for one on a Blort,
    "all Blorts" for one on all Blorts covering exactly the enabled Blorts, else where it lies. */
juce::String zorpTargetText (const pk::drop::EffectBlock& zorp, const pk::drop::Treatment& treatment,
                             double phraseLength);

} // namespace Plonkwerk::UI
