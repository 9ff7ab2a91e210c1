// The reader of outside bytes: hostile texts that crash, hang or mislead JUCE's XML parser are
// refused (or their oversized binary attributes dropped) quickly and before the parser sees
// them, while everything JUCE itself writes reads back unchanged.

#include "processor/files/UntrustedXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace ux = Plonkwerk::UntrustedXml;
using Clock = std::chrono::steady_clock;

// The length goes in explicitly, so a NUL inside the string reaches the reader instead of cutting
// the text short at this call.
ux::XmlResult readText (const std::string& text)
{
    return ux::readXml (text.data(), text.size());
}

// Reads the same kind of text as readText, but on to a ValueTree, where JUCE's "base64:"
// attributes turn into binary properties.
ux::TreeResult readTree (const std::string& text)
{
    return ux::readValueTree (text.data(), text.size());
}

// The steady clock never goes backwards, so a change of the system time during a test cannot
// distort the limits measured here.
double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// Opens all elements before closing them, so depth 2 gives "<a><a></a></a>" and the innermost
// element is empty. Depth 0 gives an empty text, which has no root.
std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// Numbers the names so that no attribute repeats: a count of 2 gives <r a0="1" a1="1"/>. A refusal
// then comes from the count and not from a duplicate name.
std::string manyAttributes (int count)
{
    std::string text = "<r";
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"1\"";
    return text + "/>";
}

/** JUCE's own base64 form of n bytes: "<n>.<characters>". */
std::string base64Of (std::size_t n)
{
    // A MemoryBlock made from a size alone is not cleared, so the loop has to write each byte. The
    // values 1, 8, 15 and so on keep neighbouring bytes different.
    juce::MemoryBlock block (n);
    for (std::size_t i = 0; i < n; ++i)
        static_cast<char*> (block.getData())[i] = static_cast<char> (i * 7 + 1);
    return block.toBase64Encoding().toStdString();
}

// One text that must be refused. The name also becomes the GoogleTest case name, so it has to be
// unique and made of letters, digits and underscores only.
struct HostileCase
{
    const char* name;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name for a case, where
// it would otherwise dump the object's raw bytes.
void PrintTo (const HostileCase& c, std::ostream* os) { *os << c.name; }

class UntrustedXmlHostile : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P (UntrustedXmlHostile, IsRefusedQuicklyWithAReason)
{
    // The text was built as the test parameter before this point, so the clock covers the reading
    // alone, even for the case with two million attributes.
    const auto start = Clock::now();
    const auto result = readText (GetParam().text);
    EXPECT_LT (secondsSince (start), 1.0);
    EXPECT_FALSE (result.ok());
    EXPECT_TRUE (result.refusal.startsWith ("refused: ")) << result.refusal;

    // The tree reader must refuse the same text too, or a caller could get a tree from input that
    // readText turns down.
    const auto tree = readTree (GetParam().text);
    EXPECT_FALSE (tree.ok());
}

INSTANTIATE_TEST_SUITE_P (
    Inputs, UntrustedXmlHostile,
    ::testing::Values (
        // The four inputs that crash or hang JUCE 7's parser, and the two that exhaust it.
        HostileCase { "selfReferencingEntity", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"&e;&e;\">]><r a=\"&e;\">&e;</r>" },
        HostileCase { "processingInstructionInsideAnElement", "<Drop><?x?>b</Drop>" },
        HostileCase { "brokenLeadByteAtTheEnd", std::string ("<r\rn=\"") + '\xff' },
        HostileCase { "thirtyThousandLevels", nested (30000) },
        HostileCase { "millionsOfAttributes", manyAttributes (2000000) },
        // Entities and document types that would read other files or devices.
        HostileCase { "externalEntityNamingAFile", "<!DOCTYPE r [<!ENTITY x SYSTEM \"/etc/hostname\">]><r>&x;</r>" },
        HostileCase { "externalDocumentTypeNamingAnEndlessDevice", "<!DOCTYPE r SYSTEM \"/dev/zero\"><r>&x;</r>" },
        HostileCase { "parameterEntity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"/dev/zero\"> %p;]><r/>" },
        HostileCase { "entityDeclarationAlone", "<r><!ENTITY e \"x\"></r>" },
        HostileCase { "undeclaredEntity", "<r>&e;</r>" },
        HostileCase { "entityNameHidingAnElement", "<r>&<a><?x?>b</a>;</r>" },
        HostileCase { "processingInstructionBeforeTheRoot", "<?xml version=\"1.0\"?><?php x?><r/>" },
        HostileCase { "processingInstructionAfterTheRoot", "<r/><?x?>" },
        HostileCase { "processingInstructionInsideATag", "<r <?x?> a=\"1\"/>" },
        HostileCase { "lessThanInAnAttribute", "<r a=\"<?x?>\"/>" },
        // Text that is not UTF-8.
        HostileCase { "overlongSlash", "<r a=\"\xc0\xaf\"/>" },
        HostileCase { "surrogateHalf", "<r>\xed\xa0\x80</r>" },
        HostileCase { "aboveTheLastCodePoint", "<r>\xf4\x90\x80\x80</r>" },
        HostileCase { "truncatedSequence", "<r>\xe2\x82</r>" },
        HostileCase { "loneContinuationByte", "<r>\x80</r>" },
        // Character references a string cannot hold.
        HostileCase { "referenceToNul", "<r a=\"&#0;\"/>" },
        HostileCase { "referenceToASurrogate", "<r>&#xD800;</r>" },
        HostileCase { "referenceBeyondUnicode", "<r>&#x110000;</r>" },
        HostileCase { "hugeDecimalReference", "<r>&#99999999999999999999;</r>" },
        HostileCase { "emptyReference", "<r>&#;</r>" },
        // Malformed structure.
        HostileCase { "unclosedRoot", "<r><a/>" },
        HostileCase { "mismatchedEndTag", "<r><a></b></r>" },
        HostileCase { "unquotedValue", "<r a=1/>" },
        HostileCase { "textAfterTheRoot", "<r/>tail" },
        HostileCase { "secondRoot", "<r/><s/>" },
        HostileCase { "noRoot", "just text" },
        HostileCase { "nonAsciiName", "<r\xc3\xa9/>" },
        // Names JUCE's parser reads but its elements assert on (found by fuzzing).
        HostileCase { "attributeNameStartingWithADigit", "<PlonkwerkState><Take 0d=\"t\"/></PlonkwerkState>" },
        HostileCase { "attributeNameStartingWithADot", "<r .a=\"1\"/>" },
        HostileCase { "attributeNameStartingWithAHyphen", "<r -a=\"1\"/>" },
        HostileCase { "elementNameStartingWithADigit", "<r><9a/></r>" },
        HostileCase { "cdataBeforeTheRoot", "<![CDATA[x]]><r/>" },
        HostileCase { "byteOrderMark", "\xef\xbb\xbf<r/>" },
        HostileCase { "empty", "" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Tries each default bound on both sides: 64 levels and 256 attributes pass, while 65 and 257 do
// not. The root counts as the first level.
TEST (UntrustedXml, BoundsAreFarAboveWhatStatesUseAndEnforcedExactly)
{
    EXPECT_TRUE (readText (nested (64)).ok());
    EXPECT_FALSE (readText (nested (65)).ok());
    EXPECT_TRUE (readText (manyAttributes (256)).ok());
    EXPECT_FALSE (readText (manyAttributes (257)).ok());

    // Limits given by the caller replace the defaults: with maxDepth 3, three levels are read and
    // the fourth is refused, although the default would allow it.
    ux::Limits tight;
    tight.maxDepth = 3;
    tight.maxAttributesPerElement = 2;
    const std::string text = nested (3);
    EXPECT_TRUE (ux::readXml (text.data(), text.size(), tight).ok());
    const std::string deeper = nested (4);
    EXPECT_FALSE (ux::readXml (deeper.data(), deeper.size(), tight).ok());
}

TEST (UntrustedXml, BinaryAttributesThatCannotHoldTheirSizeAreDropped)
{
    const auto valid = base64Of (40); // "40." and 54 characters: room for 40 bytes
    // JUCE's base64 alphabet contains '.' itself, so only the first dot separates the size from
    // the characters.
    const auto characters = valid.substr (valid.find ('.') + 1);
    // Each character carries 6 bits, and the division rounds down: 54 * 6 / 8 = 324 / 8 = 40 whole
    // bytes. A stated size of 41 would need 328 bits, which is why capacity + 1 is the first size
    // to be dropped.
    const auto capacity = characters.size() * 6 / 8;

    struct Case
    {
        std::string value;
        // True if the attribute must survive as a property, false if it must be left out while the
        // element around it is still read.
        bool kept;
    };
    const Case cases[] = {
        { valid, true },
        { std::to_string (capacity) + "." + characters, true }, // exactly what the text holds
        { std::to_string (capacity + 1) + "." + characters, false },
        { "-1." + characters, false },
        { "1099511627776." + characters, false }, // 2^40
        { "4294967295." + characters, false },    // wraps to -1 in JUCE's int
        { " 12." + characters, false },
        { "+12." + characters, false },
        { "&#52;0." + characters, false }, // a size spelt with a reference
        { "." + characters, true },        // no size: nothing to allocate
        { "no dot at all", false },        // no binary value: left out, never a text beside one
    };

    for (const auto& c : cases)
    {
        // The values can be pasted in unescaped because JUCE's base64 alphabet has no quotes, '&'
        // or '<'. The one '&' among the cases is a deliberate character reference.
        const std::string text = "<Take id=\"t\" base64:flac=\"" + c.value + "\" name=\"n\"/>";
        const auto start = Clock::now();
        const auto result = readTree (text);
        EXPECT_LT (secondsSince (start), 1.0);
        // An impossible size does not refuse the document: the read succeeds and the loss shows
        // only in droppedBinaryAttributes.
        ASSERT_TRUE (result.ok()) << c.value << ": " << result.refusal;
        EXPECT_EQ (result.droppedBinaryAttributes, c.kept ? 0 : 1) << c.value;
        // JUCE stores a decoded value under "flac", but keeps one it cannot decode as plain text
        // under the full name "base64:flac". A dropped attribute must therefore be missing under
        // both names.
        EXPECT_EQ (result.tree.hasProperty ("flac") || result.tree.hasProperty ("base64:flac"), c.kept) << c.value;
        EXPECT_EQ (result.tree["id"].toString(), "t"); // the rest of the element is read
        EXPECT_EQ (result.tree["name"].toString(), "n");
    }

    const auto ok = readTree ("<Take base64:flac=\"" + valid + "\"/>");
    ASSERT_TRUE (ok.ok());
    // The pointer belongs to the property inside ok.tree, so it is valid only while that tree
    // keeps the value. It is null if the property is not binary, hence the assertion before it is
    // used.
    const auto* bytes = ok.tree["flac"].getBinaryData();
    ASSERT_NE (bytes, nullptr);
    EXPECT_EQ (bytes->getSize(), 40u);
}

TEST (UntrustedXml, WhatJuceWritesReadsBackUnchanged)
{
    juce::ValueTree root ("PlonkwerkState");
    // Mixes markup characters, both kinds of quotes, multi-byte UTF-8 and control characters,
    // which survive only if the writer's escapes are accepted and decoded by the reader.
    root.setProperty ("text", juce::String::fromUTF8 ("<tag> & \"quotes\" 'apos' \xe2\x80\x94 Gr\xc3\xbc\xc3\x9f \xf0\x9f\x8e\xa4 \x01\x1f\t\r\n"), nullptr);
    root.setProperty ("number", 1.25, nullptr);
    juce::MemoryBlock block;
    // Appends the first byte in memory of each int. On a little-endian machine these run from 0 to
    // 255 and start again, so 1000 bytes cover every byte value.
    for (int i = 0; i < 1000; ++i)
        block.append (&i, 1);
    root.setProperty ("flac", block, nullptr);
    juce::ValueTree child ("Drop");
    child.setProperty ("vocalPath", juce::String::fromUTF8 ("/home/\xc3\xa9/take 1.wav"), nullptr);
    child.appendChild (juce::ValueTree ("Treatment"), nullptr);
    root.appendChild (child, nullptr);

    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine(),
                                juce::XmlElement::TextFormat().withoutHeader() })
    {
        const auto text = root.createXml()->toString (format).toStdString();
        const auto read = readTree (text);
        ASSERT_TRUE (read.ok()) << read.refusal << "\n"
                                << text;
        // isEquivalentTo compares types, properties and children by value. The == of ValueTree
        // would ask whether both refer to the same node, which a tree read from text never does.
        EXPECT_TRUE (read.tree.isEquivalentTo (root)) << text;
    }

    // The same state again in the binary framing that plugins hand to a host, a short header in
    // front of the text, so that the chunk reader is held to the same result.
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*root.createXml(), chunk);
    const auto fromChunk = ux::readStateChunkTree (chunk.getData(), (int) chunk.getSize());
    ASSERT_TRUE (fromChunk.ok()) << fromChunk.refusal;
    EXPECT_TRUE (fromChunk.tree.isEquivalentTo (root));
}

TEST (UntrustedXml, CommentsCdataAndReferencesAreRead)
{
    // Markup that is refused elsewhere is harmless data here: the processing instruction and bare
    // '&' stand in a comment, and "<?x?>&e;" stands in CDATA, where it is plain text.
    const auto result = readText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand <?x?> & -->\n"
                                  "<r a='&lt;&#65;&#x42;&amp;&quot;&apos;&gt;'><!-- <r> --><![CDATA[<?x?>&e;]]>t&#x1F3A4;</r>\n<!-- end -->\n");
    ASSERT_TRUE (result.ok()) << result.refusal;
    // &#65; is 'A' and &#x42; (66) is 'B'; the named references give the other five characters.
    EXPECT_EQ (result.xml->getStringAttribute ("a"), "<AB&\"'>");
    EXPECT_EQ (result.xml->getAllSubText(), juce::String::fromUTF8 ("<?x?>&e;t\xf0\x9f\x8e\xa4"));
}

TEST (UntrustedXml, TheTextEndsAtItsFirstNulAsAJuceStringDoes)
{
    // The explicit length is needed because a std::string made from a bare literal would stop at
    // the first NUL. The 26 bytes are the 25 written ones and the literal's own terminator.
    const std::string text ("<r a=\"1\"/>\0<?x?><!DOCTYPE", 26);
    const auto result = readText (text);
    ASSERT_TRUE (result.ok()) << result.refusal;
    EXPECT_EQ (result.xml->getIntAttribute ("a"), 1);

    const auto check = ux::check (text.data(), text.size());
    // The element <r a="1"/> is 10 bytes long, so the NUL stands at offset 10 and what follows it
    // is not examined.
    EXPECT_EQ (check.textEnd, 10u);
}

TEST (UntrustedXml, StateChunksWithoutJucesFramingAreRefused)
{
    const std::string text = "<r/>";
    EXPECT_FALSE (ux::readStateChunk (text.data(), (int) text.size()).ok());
    EXPECT_FALSE (ux::readStateChunk (nullptr, 0).ok());

    juce::MemoryBlock chunk;
    // The framed text ends with a NUL. The loop below stops before the length that lacks only this
    // last byte, because the XML is already complete there.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("r"), chunk);
    EXPECT_TRUE (ux::readStateChunk (chunk.getData(), (int) chunk.getSize()).ok());
    // Cut at every length: the header alone is refused, a cut text is refused as unclosed.
    for (int size = 0; size < (int) chunk.getSize() - 1; ++size)
        EXPECT_FALSE (ux::readStateChunk (chunk.getData(), size).ok()) << size;

    // A stated length beyond the chunk reads only what is there, as JUCE does.
    static_cast<juce::uint32*> (chunk.getData())[1] = 1000000;
    // The second 32-bit word of JUCE's header holds the text length, so the line above claims a
    // million bytes for a chunk of a few dozen.
    EXPECT_TRUE (ux::readStateChunk (chunk.getData(), (int) chunk.getSize()).ok());
}

TEST (UntrustedXml, RandomBytesAndMutatedStatesNeverCrashAndStayQuick)
{
    // The fixed seed gives the same 3000 texts in each run, so a failure can be repeated.
    std::mt19937 rng (2130u);
    juce::ValueTree root ("PlonkwerkParams");
    for (int i = 0; i < 7; ++i)
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", "p" + juce::String (i), nullptr);
        param.setProperty ("value", i * 0.125, nullptr);
        root.appendChild (param, nullptr);
    }
    const auto valid = root.createXml()->toString().toStdString();
    // Weighted towards markup, keywords, digits and broken UTF-8 pieces, so that random texts get
    // further into the reader than plain noise would. The sizeof - 1 used with it leaves out the
    // terminating NUL.
    const char alphabet[] = "<>/?!&;#x=\"' \n-[]DOCTYPEENTITYbase64:.0123456789\xff\xc3\xa9\xed\xa0";

    const auto start = Clock::now();
    int accepted = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::string text;
        // Of every four rounds, round 0 is raw bytes, round 2 is drawn from the alphabet, and
        // rounds 1 and 3 damage the valid state with one to four edits.
        if (round % 2 == 0)
        {
            text.resize (rng() % 300);
            for (auto& c : text)
                c = (round % 4 == 0) ? static_cast<char> (rng()) : alphabet[rng() % (sizeof (alphabet) - 1)];
        }
        else
        {
            text = valid;
            for (int m = 0, count = 1 + (int) (rng() % 4); m < count; ++m)
            {
                const auto at = rng() % text.size();
                switch (rng() % 3)
                {
                    case 0: text[at] = alphabet[rng() % (sizeof (alphabet) - 1)]; break;
                    // Cuts out one to eight bytes. The clamp matters near the end, since substr
                    // throws if it starts beyond the size: with 10 bytes, a cut of 6 at offset 8
                    // would start at 14 and is held to 10.
                    case 1: text = text.substr (0, at) + text.substr (std::min (text.size(), at + 1 + rng() % 8)); break;
                    default: text = text.substr (0, at) + alphabet[rng() % (sizeof (alphabet) - 1)] + text.substr (at); break;
                }
                // A cut can remove everything, and the next edit's rng() % text.size() would then
                // divide by zero.
                if (text.empty())
                    text.push_back ('<');
            }
        }
        const auto result = readTree (text);
        accepted += result.ok() ? 1 : 0;
        // Either outcome is fine for a random text, but a refusal must state its reason.
        EXPECT_TRUE (result.ok() || result.refusal.isNotEmpty());
    }
    EXPECT_LT (secondsSince (start), 20.0);
    EXPECT_GT (accepted, 0); // some mutations leave a well-formed text
}
} // namespace
