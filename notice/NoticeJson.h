#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace pk::notice
{

/** Deepest nesting of arrays and objects that checkedJson accepts. */
inline constexpr int maxJsonNesting = 64;

/** Reads untrusted text with JUCE's JSON reader, but only once the text has passed a strict
    check first: JSON as RFC 8259 defines it (nothing after the value but white space), at most
    maxJsonNesting levels of arrays and objects, no member name that is empty, no integer part of
    more than 18 digits and no exponent of more than 9. JUCE's reader recurses once per level,
    asserts on an empty member name and overflows on longer numbers; the check keeps every such
    text away from it. Gives nothing for a text that fails the check or that JUCE refuses. */
std::optional<juce::var> checkedJson (const juce::String& text);

/** True when the text passes the check of checkedJson. */
bool isCheckedJsonText (const juce::String& text);

} // namespace pk::notice
