#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/*  JUCE's own Base64 text of a block of bytes, as juce::MemoryBlock::toBase64Encoding writes it and
    fromBase64Encoding reads it (and as XML keeps a value tree's binary property, in a "base64:"
    attribute): the byte count in decimal, a dot, then six bits per character, taken from the bytes
    as one little-endian stream of bits, in the alphabet ".A-Za-z0-9+". JUCE works bit by bit
    through a function call per character; these do the same a word at a time, with the same
    result for every text, so that a state holding a minute of take saves and restores quickly. */
namespace Plonkwerk::JuceBase64
{

/** The number of characters after the dot for `numBytes` bytes. */
constexpr std::size_t numCharsFor (std::size_t numBytes) noexcept
{
    return ((numBytes << 3) + 5) / 6;
}

/** Exactly what juce::MemoryBlock::toBase64Encoding returns for the bytes. */
juce::String encode (const void* data, std::size_t numBytes);

/** Writes `encode (data, numBytes)` to the stream without making the text first. */
bool write (juce::OutputStream& out, const void* data, std::size_t numBytes);

/** Exactly what juce::MemoryBlock::fromBase64Encoding does: false, leaving `out` alone, for a text
    without a dot; otherwise `out` becomes the declared number of bytes (zeros where the text runs
    short), characters outside JUCE's table skipped. A declared size that is not a plain decimal
    number within int is left to JUCE itself. */
bool decode (juce::StringRef text, juce::MemoryBlock& out);

} // namespace Plonkwerk::JuceBase64
