#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace Plonkwerk
{

/** A text that another program wrote into memory (a host, a driver): read up to its first zero
    byte but never more than maxBytes, as UTF-8, with every byte that does not belong to a valid
    UTF-8 sequence (a stray byte, a sequence cut by the limit) read as U+FFFD. Null gives an
    empty text. */
juce::String textFromHostBytes (const char* bytes, size_t maxBytes);

} // namespace Plonkwerk
