/*
 * Converts the bytes in one pass: the helper measures the UTF-8 sequence at the current position,
 * and the loop copies it whole or puts a replacement in for one byte, so JUCE receives well-formed
 * text.
 */
#include "processor/host/HostText.h"

#include <cstring>
#include <string>

namespace Plonkwerk
{

namespace
{
// The length of the valid UTF-8 sequence at text[0] (text holds `available` bytes), or 0.
size_t validSequenceLength (const unsigned char* text, size_t available)
{
    const unsigned char lead = text[0];
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    }
    else
        return 0;

    // The length is compared first, so no byte past the end is read. E2 82 with two bytes left
    // needs three, gives 0, and ends as two replacement characters.
    if (length > available || text[1] < low || text[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (text[i] < 0x80 || text[i] > 0xBF)
            return 0;
    return length;
}
} // namespace

juce::String textFromHostBytes (const char* bytes, size_t maxBytes)
{
    if (bytes == nullptr || maxBytes == 0)
        return {};

    const auto* text = reinterpret_cast<const unsigned char*> (bytes);
    const size_t length = strnlen (bytes, maxBytes);

    std::string clean;
    clean.reserve (length);
    for (size_t i = 0; i < length;)
    {
        const size_t n = validSequenceLength (text + i, length - i);
        if (n == 0)
        {
            clean += "\xEF\xBF\xBD";
            // One byte is skipped, not the whole expected sequence, so C3 41 still keeps its "A"
            // after the replacement.
            ++i;
            continue;
        }
        clean.append (bytes + i, n);
        i += n;
    }
    return juce::String::fromUTF8 (clean.data(), (int) clean.size());
}

} // namespace Plonkwerk
