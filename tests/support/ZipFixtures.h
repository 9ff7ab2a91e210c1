#pragma once

// ZIP archives made at run time for the sound-pack tests: through JUCE's own ZipFile::Builder,
// or byte by byte where an archive must say what no builder writes (a symbolic-link entry, a
// size in its headers that differs from what its data unpacks to). Every archive made here is
// also a seed of the "pack_archive" fuzz target (FuzzCorpus.h).

#include "FuzzCorpus.h"

#include <juce_core/juce_core.h>
#include <sodium.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pk::test
{

struct RawZipEntry
{
    RawZipEntry (std::string entryName, std::string content, bool deflated = false, juce::uint32 attributes = 0,
                 std::optional<juce::uint32> claimedSize = std::nullopt)
        : name (std::move (entryName)), data (std::move (content)), deflate (deflated), externalAttributes (attributes), declaredSize (claimedSize)
    {
    }

    std::string name;
    std::string data; // what the entry unpacks to
    bool deflate = false;
    juce::uint32 externalAttributes = 0;
    std::optional<juce::uint32> declaredSize; // the unpacked size the headers claim; the real one by default
};

/** External attributes of a symbolic link made on a Unix system (file type 0xA, mode 0777). */
inline constexpr juce::uint32 symbolicLinkAttributes = 0xA1FF0000u;

inline juce::uint32 crc32Of (const std::string& bytes)
{
    juce::uint32 crc = 0xffffffffu;
    for (const unsigned char byte : bytes)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string rawDeflate (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream compressor (out, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
        compressor.write (bytes.data(), bytes.size());
    }
    if (out.getDataSize() == 0)
        return {};
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** An archive written byte by byte: local headers with their data, the central directory and its
    end record, exactly as given. */
inline juce::MemoryBlock rawZip (const std::vector<RawZipEntry>& entries)
{
    juce::MemoryOutputStream out;
    juce::MemoryOutputStream directory;
    for (const auto& entry : entries)
    {
        const auto stored = entry.deflate ? rawDeflate (entry.data) : entry.data;
        const auto unpacked = entry.declaredSize.value_or ((juce::uint32) entry.data.size());
        const auto crc = crc32Of (entry.data);
        const auto offset = (juce::uint32) out.getPosition();
        const auto method = (short) (entry.deflate ? 8 : 0);

        out.writeInt (0x04034b50);
        out.writeShort (20);
        out.writeShort (0);
        out.writeShort (method);
        out.writeInt (0); // time and date
        out.writeInt ((int) crc);
        out.writeInt ((int) stored.size());
        out.writeInt ((int) unpacked);
        out.writeShort ((short) entry.name.size());
        out.writeShort (0);
        out.write (entry.name.data(), entry.name.size());
        out.write (stored.data(), stored.size());

        directory.writeInt (0x02014b50);
        directory.writeShort ((short) 0x0314); // made on Unix
        directory.writeShort (20);
        directory.writeShort (0);
        directory.writeShort (method);
        directory.writeInt (0);
        directory.writeInt ((int) crc);
        directory.writeInt ((int) stored.size());
        directory.writeInt ((int) unpacked);
        directory.writeShort ((short) entry.name.size());
        directory.writeShort (0); // extra
        directory.writeShort (0); // comment
        directory.writeShort (0); // disk
        directory.writeShort (0); // internal attributes
        directory.writeInt ((int) entry.externalAttributes);
        directory.writeInt ((int) offset);
        directory.write (entry.name.data(), entry.name.size());
    }

    const auto directoryOffset = (juce::uint32) out.getPosition();
    out << directory;
    out.writeInt (0x06054b50);
    out.writeShort (0);
    out.writeShort (0);
    out.writeShort ((short) entries.size());
    out.writeShort ((short) entries.size());
    out.writeInt ((int) directory.getDataSize());
    out.writeInt ((int) directoryOffset);
    out.writeShort (0);

    juce::MemoryBlock block (out.getData(), out.getDataSize());
    addToFuzzCorpus ("pack_archive", block.getData(), block.getSize());
    return block;
}

/** An archive written by JUCE's ZipFile::Builder from (stored path, content) pairs, compressed. */
inline juce::MemoryBlock builtZip (const std::vector<std::pair<juce::String, std::string>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [path, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content.data(), content.size(), true), 9, path, juce::Time (2030, 0, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    juce::MemoryBlock block (out.getData(), out.getDataSize());
    addToFuzzCorpus ("pack_archive", block.getData(), block.getSize());
    return block;
}

inline std::string bytesOfBlock (const juce::MemoryBlock& block)
{
    return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** The SHA-256 of the bytes, in small hexadecimal digits (libsodium's, not the code's own). */
inline juce::String sha256Hex (const std::string& bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256 (digest, reinterpret_cast<const unsigned char*> (bytes.data()), bytes.size());
    return juce::String::toHexString (digest, (int) sizeof (digest), 0);
}

} // namespace pk::test
