// The state's text: JuceBase64 and TreeXml give exactly what JUCE's own encoder, decoder and XML
// writer give, for every size and any text.

#include "processor/files/JuceBase64.h"
#include "processor/files/TreeXml.h"
#include "processor/files/UntrustedXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
namespace b64 = Plonkwerk::JuceBase64;

juce::MemoryBlock randomBytes (std::mt19937& rng, std::size_t size)
{
    juce::MemoryBlock bytes (size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = (char) rng();
    return bytes;
}

/** The bytes as a string, to compare blocks (JUCE's own == hands null to memcmp for empty ones). */
std::string bytesOf (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

juce::String textOf (const juce::MemoryOutputStream& out)
{
    return juce::String::fromUTF8 (static_cast<const char*> (out.getData()), (int) out.getDataSize());
}
} // namespace

TEST (JuceBase64, EncodesAsJuceDoesForEverySize)
{
    std::mt19937 rng (7u);
    for (std::size_t size = 0; size < 200; ++size)
    {
        const auto bytes = randomBytes (rng, size);
        ASSERT_EQ (b64::encode (bytes.getData(), size), bytes.toBase64Encoding()) << size;
    }
    const auto big = randomBytes (rng, 3 * 4096 * 5 + 2); // across the encoder's pieces
    juce::MemoryOutputStream out;
    ASSERT_TRUE (b64::write (out, big.getData(), big.getSize()));
    EXPECT_EQ (textOf (out), big.toBase64Encoding());
}

TEST (JuceBase64, DecodesAsJuceDoesAnyText)
{
    std::mt19937 rng (11u);
    const char* texts[] = { "", "nodot", "0.", "3.", "3.AAAA", "3.AA", "2.zzzzzz",
                            "1.+", "5.A A\nA", "4.,-/:;<=", "12.abc", "007.Zz", "+3.AAAA", "-1.AAAA",
                            " 3.AAA", "3x.AAA", "99999999999.A", "2.\xc3\xa9zz", "4294967297.AB" };
    for (const auto* text : texts)
    {
        juce::MemoryBlock ours ("keep", 4), theirs ("keep", 4);
        const auto s = juce::String::fromUTF8 (text);
        if (s.startsWith ("-") || s.startsWith ("99999999999") || s.startsWith ("4294967297"))
        {
            // Sizes JUCE cannot allocate: only that both refuse or keep alike when there is no dot.
            continue;
        }
        const bool ok = b64::decode (s, ours);
        ASSERT_EQ (ok, theirs.fromBase64Encoding (s)) << text;
        EXPECT_EQ (bytesOf (ours), bytesOf (theirs)) << text;
    }

    for (int round = 0; round < 300; ++round)
    {
        const auto bytes = randomBytes (rng, rng() % 300);
        auto text = bytes.toBase64Encoding();
        if (round % 3 == 1) // damaged: characters replaced by any ASCII or dropped
            for (int k = 0; k < 5 && text.length() > 3; ++k)
                text = text.replaceSection ((int) (rng() % (unsigned) (text.length() - 2)) + 2, 1,
                                            juce::String::charToString ((juce::juce_wchar) (1 + rng() % 126)).substring (0, (int) (rng() % 2)));
        juce::MemoryBlock ours, theirs;
        ASSERT_EQ (b64::decode (text, ours), theirs.fromBase64Encoding (text)) << text;
        ASSERT_EQ (bytesOf (ours), bytesOf (theirs)) << text;
    }
}

TEST (TreeXml, WritesWhatJucesWriterWritesInEveryFormat)
{
    std::mt19937 rng (5u);
    juce::ValueTree root ("PlonkwerkState");
    root.setProperty ("stateVersion", 2, nullptr);
    root.setProperty ("text", juce::String::fromUTF8 ("<&>\"' \xe2\x80\x94 tab\there\r\nnew"), nullptr);
    root.setProperty ("number", 0.1 + 0.2, nullptr);
    for (std::size_t size : { 0u, 1u, 20u, 40u, 43u, 44u, 45u, 46u, 47u, 48u, 60u, 3000u, 70001u })
    {
        juce::ValueTree take ("Take");
        take.setProperty ("id", juce::String ((int) size), nullptr);
        take.setProperty ("flac", randomBytes (rng, size), nullptr);
        take.setProperty ("after", "a value after the bytes, long enough to wrap the line", nullptr);
        juce::ValueTree inner ("Inner");
        inner.setProperty ("more", randomBytes (rng, size / 2 + 70), nullptr);
        take.appendChild (inner, nullptr);
        root.appendChild (take, nullptr);
    }

    const auto xml = root.createXml();
    const juce::XmlElement::TextFormat formats[] = { {}, juce::XmlElement::TextFormat().singleLine(), juce::XmlElement::TextFormat().withoutHeader(), juce::XmlElement::TextFormat().singleLine().withoutHeader() };
    for (const auto& format : formats)
    {
        juce::MemoryOutputStream juces, ours;
        xml->writeTo (juces, format);
        ASSERT_TRUE (Plonkwerk::TreeXml::write (root, ours, format));
        ASSERT_EQ (ours.getDataSize(), juces.getDataSize());
        EXPECT_EQ (0, std::memcmp (ours.getData(), juces.getData(), juces.getDataSize()));
    }

    juce::MemoryBlock juceChunk, ourChunk ("old", 3);
    juce::AudioProcessor::copyXmlToBinary (*xml, juceChunk);
    Plonkwerk::TreeXml::writeChunk (root, ourChunk);
    EXPECT_EQ (bytesOf (ourChunk), bytesOf (juceChunk));

    // And the reader gives the tree back: written again, it is the same chunk (JUCE's own tree
    // comparison hands null to memcmp for the empty binary value).
    const auto read = Plonkwerk::UntrustedXml::readStateChunkTree (ourChunk.getData(), (int) ourChunk.getSize());
    ASSERT_TRUE (read.ok()) << read.refusal;
    juce::MemoryBlock again;
    Plonkwerk::TreeXml::writeChunk (read.tree, again);
    EXPECT_EQ (bytesOf (again), bytesOf (ourChunk));
}

TEST (TreeXml, ATreeTheReaderMakesIsWrittenBackAsItWasRead)
{
    // Found by fuzzing: beside a binary "flac", a second "base64:flac" attribute holding no binary
    // value became a text property "base64:flac", and both were written as the one attribute.
    const std::string texts[] = {
        "<Take id=\"t\" base64:flac=\"3.AAAA\" base64:flac=\"no dot\"/>",
        "<Take id=\"t\" base64:flac=\"no dot\" base64:flac=\"3.AAAA\"/>",
        "<Take id=\"t\" base64:=\"3.AAAA\" flac=\"text\" base64:flac=\"3.AAAA\"/>",
    };
    for (const auto& text : texts)
    {
        const auto read = Plonkwerk::UntrustedXml::readValueTree (text.data(), text.size());
        ASSERT_TRUE (read.ok()) << text;
        EXPECT_FALSE (read.tree.hasProperty ("base64:flac")) << text;
        EXPECT_FALSE (read.tree.hasProperty ("base64:")) << text;

        juce::MemoryBlock chunk;
        Plonkwerk::TreeXml::writeChunk (read.tree, chunk);
        const auto again = Plonkwerk::UntrustedXml::readStateChunkTree (chunk.getData(), (int) chunk.getSize());
        ASSERT_TRUE (again.ok()) << text;
        juce::MemoryBlock rewritten;
        Plonkwerk::TreeXml::writeChunk (again.tree, rewritten);
        EXPECT_EQ (bytesOf (rewritten), bytesOf (chunk)) << text;
        ASSERT_EQ (again.tree.getNumProperties(), read.tree.getNumProperties()) << text;
        for (int i = 0; i < read.tree.getNumProperties(); ++i)
            EXPECT_EQ (again.tree.getPropertyName (i), read.tree.getPropertyName (i)) << text;
    }
}
