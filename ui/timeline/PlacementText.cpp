/*
 * Words the position of a block relative to the vocal phrase. zorpTargetText settles the cases
 * that depend on a Zorp's target and hands the rest to placementText, which tries its phrases in a
 * fixed order and falls back to a plain range in seconds.
 */
#include "ui/timeline/PlacementText.h"

#include <charconv>
#include <system_error>

namespace Plonkwerk::UI
{

juce::String fixedDecimals (double value, int decimals)
{
    char text[400] {}; // the longest double in fixed notation has 309 digits before the point
    const auto result = std::to_chars (text, text + sizeof (text) - 1, value, std::chars_format::fixed, decimals);
    // Fails when the digits do not fit the buffer, as with a huge value and very many decimals;
    // the result is then empty.
    if (result.ec != std::errc())
        return {};
    // to_chars writes no terminating zero, so the length comes from its end pointer.
    return juce::String (text, (size_t) (result.ptr - text));
}

namespace
{
/** Both ends with one decimal, joined by an en dash, then " s". */
juce::String rangeText (TimeSpan span)
{
    return fixedDecimals (span.start, 1) + juce::String::fromUTF8 ("\xe2\x80\x93") + fixedDecimals (span.end, 1) + " s";
}
} // namespace

juce::String secondsText (double seconds)
{
    auto text = fixedDecimals (seconds, 2);
    // The point stops this loop, so zeros before it survive: "10.00" becomes "10." and then "10".
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);
    return text;
}

juce::String placementText (TimeSpan span, bool spansVocal, double phraseLength)
{
    const double start = span.start, end = span.end, length = phraseLength;

    if (spansVocal)
        return "whole vocal";
    // The last condition matters for a phrase of length 0: a span from -1 to 0 would otherwise
    // count as the whole vocal instead of lying before it.
    if (start <= 0.02 && end >= length - 0.02 && end > 0.001)
        return "whole vocal";
    if (end <= 0.001)
        return "before the vocal";
    if (start >= length - 0.001)
        return "after the vocal";
    // Only the part inside the phrase counts: on a 4 s phrase, 1.5 to 5 gives "last 2.5 sec" and
    // -1 to 1.5 gives "first 1.5 sec".
    if (end >= length - 0.02 && start > 0.02)
        return "last " + secondsText (length - start) + " sec of the vocal";
    if (start <= 0.02 && end < length - 0.02)
        return "first " + secondsText (end) + " sec of the vocal";
    return rangeText (span);
}

juce::String zorpTargetText (const pk::drop::EffectBlock& zorp, const pk::drop::Treatment& treatment,
                             double phraseLength)
{
    const TimeSpan span = zorp.spansVocal ? TimeSpan { 0.0, phraseLength } : TimeSpan { zorp.start, zorp.end };

    switch (zorp.target)
    {
        case pk::drop::ZorpTarget::blort:
            return "moves with its Blort";
        case pk::drop::ZorpTarget::blorts:
        {
            const auto blorts = enabledBlortsSpan (treatment);
            // The ends are compared exactly, so the slightest shift of either shows the range
            // instead.
            if (! zorp.spansVocal && blorts.any && zorp.start == blorts.start && zorp.end == blorts.end)
                return "all Blorts";
            return rangeText (span);
        }
        case pk::drop::ZorpTarget::vocal:
        default:
            return placementText (span, zorp.spansVocal, phraseLength);
    }
}

} // namespace Plonkwerk::UI
