#include "processor/files/JuceBase64.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

namespace Plonkwerk::JuceBase64
{
namespace
{
constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
constexpr std::uint8_t skipped = 0xff;

/** Each byte of the text: its six bits, or `skipped` for a character JUCE's table lacks (JUCE maps
    every character from '+' to 'z' to a value, those between the alphabet's ranges to 0). */
constexpr std::array<std::uint8_t, 256> decodingTable()
{
    std::array<std::uint8_t, 256> table {};
    for (auto& entry : table)
        entry = skipped;
    for (int c = '+'; c <= 'z'; ++c)
        table[(std::size_t) c] = 0;
    for (int i = 0; i < 64; ++i)
        table[(std::size_t) (unsigned char) alphabet[i]] = (std::uint8_t) i;
    return table;
}

constexpr auto sixBits = decodingTable();

/** The declared byte count: a plain decimal number within int, else -1. */
long long declaredSize (const char* begin, const char* end) noexcept
{
    if (begin == end || end - begin > 10)
        return -1;
    long long value = 0;
    for (auto* p = begin; p != end; ++p)
    {
        if (*p < '0' || *p > '9')
            return -1;
        value = value * 10 + (*p - '0');
    }
    return value <= INT_MAX ? value : -1;
}

void encodeInto (char* out, const std::uint8_t* bytes, std::size_t numBytes) noexcept
{
    std::size_t i = 0;
    for (; i + 3 <= numBytes; i += 3)
    {
        const std::uint32_t v = (std::uint32_t) bytes[i] | ((std::uint32_t) bytes[i + 1] << 8) | ((std::uint32_t) bytes[i + 2] << 16);
        out[0] = alphabet[v & 63];
        out[1] = alphabet[(v >> 6) & 63];
        out[2] = alphabet[(v >> 12) & 63];
        out[3] = alphabet[v >> 18];
        out += 4;
    }

    // The last one or two bytes: bits past the end read as 0, and only the characters that hold a
    // bit of them are written.
    const std::size_t left = numBytes - i;
    if (left > 0)
    {
        std::uint32_t v = bytes[i];
        if (left == 2)
            v |= (std::uint32_t) bytes[i + 1] << 8;
        const std::size_t chars = (left * 8 + 5) / 6;
        for (std::size_t c = 0; c < chars; ++c)
            out[c] = alphabet[(v >> (6 * c)) & 63];
    }
}
} // namespace

juce::String encode (const void* data, std::size_t numBytes)
{
    juce::MemoryOutputStream out;
    write (out, data, numBytes);
    return out.toUTF8();
}

bool write (juce::OutputStream& out, const void* data, std::size_t numBytes)
{
    const auto prefix = juce::String ((unsigned int) numBytes) + ".";
    if (! out.write (prefix.toRawUTF8(), prefix.getNumBytesAsUTF8()))
        return false;

    // In pieces of 3 * 4096 bytes (16384 characters), so that no copy of the whole text is made.
    constexpr std::size_t pieceBytes = 3 * 4096;
    char text[numCharsFor (pieceBytes)];
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    for (std::size_t done = 0; done < numBytes; done += pieceBytes)
    {
        const auto n = std::min (pieceBytes, numBytes - done);
        encodeInto (text, bytes + done, n);
        if (! out.write (text, numCharsFor (n)))
            return false;
    }
    return true;
}

bool decode (juce::StringRef text, juce::MemoryBlock& out)
{
    const char* begin = text.text.getAddress();
    const char* dot = std::strchr (begin, '.');
    if (dot == nullptr)
        return false;

    const auto size = declaredSize (begin, dot);
    if (size < 0)
        return out.fromBase64Encoding (text);

    out.setSize ((std::size_t) size, true);
    auto* bytes = static_cast<std::uint8_t*> (out.getData());
    const auto numBytes = (std::size_t) size;

    // A stream of six-bit groups, the first in the lowest bits; whole bytes go out as they fill.
    std::uint64_t bits = 0;
    int numBits = 0;
    std::size_t written = 0;
    for (const auto* p = reinterpret_cast<const std::uint8_t*> (dot + 1); *p != 0 && written < numBytes; ++p)
    {
        const auto value = sixBits[*p];
        if (value == skipped)
            continue;
        bits |= (std::uint64_t) value << numBits;
        numBits += 6;
        if (numBits >= 24)
        {
            for (; numBits >= 8 && written < numBytes; numBits -= 8, bits >>= 8)
                bytes[written++] = (std::uint8_t) bits;
        }
    }
    for (; numBits >= 8 && written < numBytes; numBits -= 8, bits >>= 8)
        bytes[written++] = (std::uint8_t) bits;

    // A last, partly filled byte keeps its other bits, as JUCE's bit setter does.
    if (numBits > 0 && written < numBytes)
    {
        const auto mask = (std::uint8_t) ((1u << numBits) - 1u);
        bytes[written] = (std::uint8_t) ((bytes[written] & ~mask) | ((std::uint8_t) bits & mask));
    }
    return true;
}

} // namespace Plonkwerk::JuceBase64
