#include "processor/files/TreeXml.h"

#include "processor/files/JuceBase64.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace Plonkwerk::TreeXml
{
namespace
{
/** Stands in for a long binary value while JUCE writes the text around it. As long as JUCE's
    attribute-wrapping line length (60) or longer, like every value it stands for, so that JUCE
    breaks the lines of an indented text exactly where it would around the real value. */
constexpr int tokenLength = 64;

struct Stand
{
    juce::String token;
    const juce::MemoryBlock* bytes = nullptr;
};

juce::String tokenStem()
{
    auto& random = juce::Random::getSystemRandom();
    juce::String stem;
    while (stem.length() < tokenLength - 16)
        stem << juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16);
    return stem.substring (0, tokenLength - 16);
}

/** As ValueTree::createXml (properties as attributes in their order, a binary one as "base64:"
    and its name, children in order), with each long binary value replaced by a token. */
std::unique_ptr<juce::XmlElement> createXml (const juce::ValueTree& tree, const juce::String& stem, std::vector<Stand>& stands)
{
    auto xml = std::make_unique<juce::XmlElement> (tree.getType());
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);
        if (const auto* bytes = value.getBinaryData())
        {
            const auto text = juce::String ((unsigned int) bytes->getSize()) + ".";
            if ((std::size_t) text.length() + JuceBase64::numCharsFor (bytes->getSize()) >= (std::size_t) tokenLength)
            {
                auto token = stem + juce::String ((juce::int64) stands.size()).paddedLeft ('0', 16);
                xml->setAttribute ("base64:" + name.toString(), token);
                stands.push_back ({ std::move (token), bytes });
            }
            else
            {
                xml->setAttribute ("base64:" + name.toString(), JuceBase64::encode (bytes->getData(), bytes->getSize()));
            }
        }
        else
        {
            xml->setAttribute (name.toString(), value.toString());
        }
    }
    for (const auto& child : tree)
        xml->addChildElement (createXml (child, stem, stands).release());
    return xml;
}
} // namespace

bool write (const juce::ValueTree& tree, juce::OutputStream& out, const juce::XmlElement::TextFormat& format)
{
    std::vector<Stand> stands;
    const auto xml = createXml (tree, tokenStem(), stands);
    if (stands.empty())
    {
        xml->writeTo (out, format);
        return true;
    }

    juce::MemoryOutputStream text;
    xml->writeTo (text, format);
    const std::string_view written (static_cast<const char*> (text.getData()), text.getDataSize());

    // The tokens appear in the order they were made: the tree's order, attributes first.
    std::size_t from = 0;
    for (const auto& stand : stands)
    {
        const auto quoted = "=\"" + stand.token.toStdString() + "\"";
        const auto at = written.find (quoted, from);
        jassert (at != std::string_view::npos);
        if (at == std::string_view::npos)
            return false;
        const auto valueStart = at + 2;
        if (! out.write (written.data() + from, valueStart - from)
            || ! JuceBase64::write (out, stand.bytes->getData(), stand.bytes->getSize()))
            return false;
        from = valueStart + (std::size_t) tokenLength;
    }
    return out.write (written.data() + from, written.size() - from);
}

void writeChunk (const juce::ValueTree& tree, juce::MemoryBlock& chunk)
{
    constexpr std::uint32_t magicXmlNumber = 0x21324356; // JUCE's mark of an XML state chunk
    {
        juce::MemoryOutputStream out (chunk, false);
        out.writeInt ((int) magicXmlNumber);
        out.writeInt (0);
        write (tree, out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }
    const auto textLength = juce::ByteOrder::swapIfBigEndian ((std::uint32_t) (chunk.getSize() - 9));
    std::memcpy (static_cast<char*> (chunk.getData()) + 4, &textLength, 4);
}

} // namespace Plonkwerk::TreeXml
