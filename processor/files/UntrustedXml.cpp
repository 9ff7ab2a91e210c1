#include "processor/files/UntrustedXml.h"

#include "processor/files/JuceBase64.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Plonkwerk::UntrustedXml
{
namespace
{

/** Thrown inside the scanner with the reason for refusing; caught at its top. */
struct Refusal
{
    const char* reason;
};

/** What a byte can be outside attribute values: white space, a name byte, or neither. */
struct ByteClasses
{
    bool space[256] {};
    bool name[256] {};

    constexpr ByteClasses()
    {
        // The white space JUCE's parser skips between the parts of a tag.
        for (int c : { ' ', '\t', '\n', '\v', '\f', '\r' })
            space[c] = true;
        // Exactly the ASCII characters JUCE's parser takes into names. Names beyond ASCII are
        // refused: the parser's own test for them depends on the locale.
        for (int c = 0; c < 256; ++c)
            name[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'
                || c == '.' || c == '-';
    }
};

constexpr ByteClasses byteClasses;

bool isSpace (unsigned char c) noexcept { return byteClasses.space[c]; }
bool isNameByte (unsigned char c) noexcept { return byteClasses.name[c]; }

bool isSpecial (unsigned char c, unsigned char quote) noexcept
{
    return c == '<' || c == '&' || c == quote || c == 0 || c >= 0x80;
}

#if defined(__x86_64__)
/** The offset of the first byte in [from, from + count) that is '<', '&', the quote, NUL or 0x80
    and above, or count when there is none; 64 bytes at a time. */
__attribute__ ((target ("avx2"))) std::size_t findSpecialAvx2 (const unsigned char* from, std::size_t count, unsigned char quote) noexcept
{
    const __m256i lt = _mm256_set1_epi8 ('<');
    const __m256i amp = _mm256_set1_epi8 ('&');
    const __m256i q = _mm256_set1_epi8 (static_cast<char> (quote));
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64)
    {
        const __m256i v = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (from + i));
        const __m256i w = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (from + i + 32));
        const __m256i hits = _mm256_or_si256 (
            _mm256_or_si256 (_mm256_or_si256 (_mm256_cmpeq_epi8 (v, lt), _mm256_cmpeq_epi8 (v, amp)),
                             _mm256_or_si256 (_mm256_cmpeq_epi8 (v, q), _mm256_cmpeq_epi8 (v, zero))),
            _mm256_or_si256 (_mm256_or_si256 (_mm256_cmpeq_epi8 (w, lt), _mm256_cmpeq_epi8 (w, amp)),
                             _mm256_or_si256 (_mm256_cmpeq_epi8 (w, q), _mm256_cmpeq_epi8 (w, zero))));
        // The sign bits of v and w mark the bytes of 0x80 and above.
        if (_mm256_movemask_epi8 (_mm256_or_si256 (hits, _mm256_or_si256 (v, w))) != 0)
            break;
    }
    for (; i < count; ++i)
        if (isSpecial (from[i], quote))
            return i;
    return count;
}

std::size_t findSpecialSse2 (const unsigned char* from, std::size_t count, unsigned char quote) noexcept
{
    const __m128i lt = _mm_set1_epi8 ('<');
    const __m128i amp = _mm_set1_epi8 ('&');
    const __m128i q = _mm_set1_epi8 (static_cast<char> (quote));
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (from + i));
        const __m128i special = _mm_or_si128 (_mm_or_si128 (_mm_cmpeq_epi8 (v, lt), _mm_cmpeq_epi8 (v, amp)),
                                              _mm_or_si128 (_mm_or_si128 (_mm_cmpeq_epi8 (v, q), _mm_cmpeq_epi8 (v, zero)), v));
        if (const auto mask = static_cast<unsigned> (_mm_movemask_epi8 (special)); mask != 0)
            return i + static_cast<std::size_t> (__builtin_ctz (mask));
    }
    for (; i < count; ++i)
        if (isSpecial (from[i], quote))
            return i;
    return count;
}

const bool haveAvx2 = __builtin_cpu_supports ("avx2");
#endif

/** Where the plain ASCII that needs no look of its own ends. */
std::size_t findSpecial (const unsigned char* from, std::size_t count, unsigned char quote) noexcept
{
#if defined(__x86_64__)
    if (count >= 128 && haveAvx2)
        return findSpecialAvx2 (from, count, quote);
    return findSpecialSse2 (from, count, quote);
#else
    for (std::size_t i = 0; i < count; ++i)
        if (isSpecial (from[i], quote))
            return i;
    return count;
#endif
}

/** One pass over the text. Positions are byte offsets. A NUL byte ends the text, as it ends a
    JUCE string: inside the document element that leaves it unclosed, after it the text is done. */
class Scanner
{
public:
    Scanner (const char* text, std::size_t size, const Limits& limits) noexcept
        : p (reinterpret_cast<const unsigned char*> (text)), n (size), bounds (limits)
    {
        openNames.reserve (16);
    }

    void run (Check& result)
    {
        end = n;
        drops = &result.droppedAttributes;

        prolog();
        element();
        epilog();
        result.textEnd = at;
    }

private:
    const unsigned char* p;
    std::size_t n;
    std::size_t end = 0;
    std::size_t at = 0;
    Limits bounds;
    std::vector<Span> openNames;
    std::vector<Span>* drops = nullptr;

    [[noreturn]] static void refuse (const char* reason) { throw Refusal { reason }; }

    bool startsWith (const char* literal) const noexcept
    {
        const auto length = std::strlen (literal);
        return end - at >= length && std::memcmp (p + at, literal, length) == 0;
    }

    void skipSpace() noexcept
    {
        while (at < end && isSpace (p[at]))
            ++at;
    }

    /** Checks one UTF-8 sequence starting at a byte of 0x80 or more and steps over it. */
    void multiByte()
    {
        const unsigned char lead = p[at];
        int extra = 0;
        unsigned char lo = 0x80, hi = 0xbf; // the range of the first continuation byte
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            if (lead == 0xe0)
                lo = 0xa0; // no overlong forms
            else if (lead == 0xed)
                hi = 0x9f; // no surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            if (lead == 0xf0)
                lo = 0x90;
            else if (lead == 0xf4)
                hi = 0x8f; // nothing above U+10FFFF
        }
        else
            refuse ("it is not UTF-8");

        if (end - at <= static_cast<std::size_t> (extra))
            refuse ("it is not UTF-8");
        if (p[at + 1] < lo || p[at + 1] > hi)
            refuse ("it is not UTF-8");
        for (int k = 2; k <= extra; ++k)
            if ((p[at + static_cast<std::size_t> (k)] & 0xc0) != 0x80)
                refuse ("it is not UTF-8");
        at += static_cast<std::size_t> (extra) + 1;
    }

    /** Steps over plain ASCII up to the next '<', '&', `quote`, NUL or byte of 0x80 or more. */
    void skipPlain (unsigned char quote) noexcept { at += findSpecial (p + at, end - at, quote); }

    /** Steps over a run of text of any kind up to `terminator`, checking its UTF-8. */
    void skipUntil (const char* terminator, const char* whenMissing)
    {
        const auto length = std::strlen (terminator);
        while (at < end && p[at] != 0)
        {
            if (p[at] >= 0x80)
            {
                multiByte();
                continue;
            }
            if (p[at] == static_cast<unsigned char> (terminator[0]) && startsWith (terminator))
            {
                at += length;
                return;
            }
            ++at;
        }
        refuse (whenMissing);
    }

    /** A reference after '&': one of the five predefined entities or a character reference to a
        character a string can hold. Any other name would be looked up in a document type. */
    void reference()
    {
        ++at; // '&'
        for (const char* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (at < end && p[at] == static_cast<unsigned char> (name[0]) && startsWith (name))
            {
                at += std::strlen (name);
                return;
            }

        if (at >= end || p[at] != '#')
            refuse ("it refers to an entity that is not declared");
        ++at;

        const bool hex = at < end && (p[at] == 'x' || p[at] == 'X');
        if (hex)
            ++at;

        std::uint64_t value = 0;
        int digits = 0;
        for (; at < end && p[at] != ';'; ++at)
        {
            const unsigned char c = p[at];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0 || ++digits > 12)
                refuse ("it holds a malformed character reference");
            value = value * (hex ? 16u : 10u) + static_cast<std::uint64_t> (digit);
        }
        if (at >= end || digits == 0)
            refuse ("it holds a malformed character reference");
        ++at; // ';'

        const bool valid = (value >= 1 && value < 0xd800) || (value >= 0xe000 && value <= 0x10ffff);
        if (! valid)
            refuse ("it refers to a character that cannot be held");
    }

    /** Markup after '<' that is neither an element nor a comment. */
    [[noreturn]] void refuseMarkup() const
    {
        if (startsWith ("<?"))
            refuse ("it holds a processing instruction");
        if (startsWith ("<!DOCTYPE"))
            refuse ("it holds a document type declaration");
        if (startsWith ("<!ENTITY"))
            refuse ("it holds an entity declaration");
        if (startsWith ("<!"))
            refuse ("it holds a markup declaration");
        refuse ("it holds a malformed tag");
    }

    void comment()
    {
        at += 4; // "<!--"
        skipUntil ("-->", "it holds an unterminated comment");
    }

    void prolog()
    {
        if (startsWith ("\xef\xbb\xbf"))
            refuse ("it starts with a byte order mark"); // JUCE's string parser cannot read past one

        skipSpace();
        if (startsWith ("<?xml") && end - at > 5 && (isSpace (p[at + 5]) || p[at + 5] == '?'))
        {
            at += 5;
            skipUntil ("?>", "its XML declaration is not closed");
        }

        for (;;)
        {
            skipSpace();
            if (at >= end)
                refuse ("it holds no document element");
            if (startsWith ("<!--"))
            {
                comment();
                continue;
            }
            if (p[at] == '<' && end - at > 1 && isNameByte (p[at + 1]))
                return;
            if (p[at] == '<')
                refuseMarkup();
            refuse ("it holds no document element");
        }
    }

    Span name()
    {
        const auto from = at;
        while (at < end && isNameByte (p[at]))
            ++at;
        if (at == from)
            refuse ("it holds a malformed tag");
        // JUCE's parser reads such a name, but an element or attribute may not be named so (its
        // XmlElement asserts on it).
        if ((p[from] >= '0' && p[from] <= '9') || p[from] == '.' || p[from] == '-')
            refuse ("it holds a name that starts with a digit, a dot or a hyphen");
        return { from, at };
    }

    bool sameName (Span a, Span b) const noexcept
    {
        return a.end - a.begin == b.end - b.begin && std::memcmp (p + a.begin, p + b.begin, a.end - a.begin) == 0;
    }

    /** A start tag at '<'; true when it opened an element that has content. */
    bool startTag()
    {
        if (static_cast<int> (openNames.size()) >= bounds.maxDepth)
            refuse ("it nests elements too deeply");

        ++at; // '<'
        const Span tagName = name();
        int attributes = 0;

        for (;;)
        {
            skipSpace();
            if (at >= end)
                refuse ("it holds an unclosed tag");

            const unsigned char c = p[at];
            if (c == '>')
            {
                ++at;
                openNames.push_back (tagName);
                return true;
            }
            if (c == '/')
            {
                if (end - at < 2 || p[at + 1] != '>')
                    refuse ("it holds a malformed tag");
                at += 2;
                return false;
            }
            if (! isNameByte (c))
                refuse ("it holds a malformed tag");

            if (++attributes > bounds.maxAttributesPerElement)
                refuse ("it has too many attributes on one element");
            attribute();
        }
    }

    void attribute()
    {
        const Span attributeName = name();
        skipSpace();
        if (at >= end || p[at] != '=')
            refuse ("it holds a malformed attribute");
        ++at;
        skipSpace();
        if (at >= end || (p[at] != '"' && p[at] != '\''))
            refuse ("it holds an unquoted attribute value");

        const unsigned char quote = p[at++];
        const auto valueBegin = at;
        bool hasReference = false;
        for (;;)
        {
            skipPlain (quote);
            if (at >= end || p[at] == 0)
                refuse ("it holds an unterminated attribute value");
            const unsigned char c = p[at];
            if (c == quote)
                break;
            if (c == '<')
                refuse ("it holds '<' in an attribute value");
            if (c == '&')
            {
                hasReference = true;
                reference();
            }
            else
                multiByte();
        }
        const Span value { valueBegin, at };
        ++at; // the closing quote

        constexpr const char* binaryPrefix = "base64:";
        constexpr std::size_t binaryPrefixLength = 7;
        const bool binary = attributeName.end - attributeName.begin > binaryPrefixLength
            && std::memcmp (p + attributeName.begin, binaryPrefix, binaryPrefixLength) == 0;
        if (binary && ! binaryValueFits (value, hasReference))
            drops->push_back ({ attributeName.begin, at });
    }

    /** Whether a "base64:" value is one JUCE can decode without an allocation its text cannot
        fill: "<size>.<characters>", the size a plain decimal number no larger than the bytes six
        bits of each character make up. JUCE's writer uses no character that needs a reference. */
    bool binaryValueFits (Span value, bool hasReference) const noexcept
    {
        const auto* first = p + value.begin;
        const auto* last = p + value.end;
        const auto* dot = static_cast<const unsigned char*> (std::memchr (first, '.', value.end - value.begin));
        if (dot == nullptr)
            return true; // not binary for JUCE either: it stays a text property
        if (hasReference)
            return false;

        std::uint64_t declared = 0;
        for (const auto* d = first; d < dot; ++d)
        {
            if (*d < '0' || *d > '9')
                return false; // a sign, a blank or anything else JUCE would read its own way
            declared = declared * 10 + static_cast<std::uint64_t> (*d - '0');
            if (declared > static_cast<std::uint64_t> (INT_MAX))
                return false;
        }

        const auto characters = static_cast<std::uint64_t> (last - dot - 1);
        return declared <= characters * 6 / 8;
    }

    void endTag()
    {
        at += 2; // "</"
        const Span closing = name();
        skipSpace();
        if (at >= end || p[at] != '>')
            refuse ("it holds a malformed end tag");
        ++at;
        if (! sameName (closing, openNames.back()))
            refuse ("its end tags do not match its start tags");
        openNames.pop_back();
    }

    /** The document element and everything in it. */
    void element()
    {
        if (! startTag())
            return;

        while (! openNames.empty())
        {
            skipPlain ('<');
            if (at >= end || p[at] == 0)
                refuse ("it holds an unclosed element");

            const unsigned char c = p[at];
            if (c == '&')
            {
                reference();
                continue;
            }
            if (c >= 0x80)
            {
                multiByte();
                continue;
            }

            // c is '<'
            if (end - at < 2)
                refuse ("it holds an unclosed element");
            const unsigned char next = p[at + 1];
            if (next == '/')
                endTag();
            else if (isNameByte (next))
                startTag();
            else if (startsWith ("<!--"))
                comment();
            else if (startsWith ("<![CDATA["))
            {
                at += 9;
                skipUntil ("]]>", "it holds an unterminated CDATA section");
            }
            else
                refuseMarkup();
        }
    }

    void epilog()
    {
        for (;;)
        {
            skipSpace();
            if (at >= end || p[at] == 0)
                return;
            if (startsWith ("<!--"))
                comment();
            else if (p[at] == '<')
                refuseMarkup();
            else
                refuse ("it holds more after its document element");
        }
    }
};

/** As juce::ValueTree::fromXml, with text elements left out (JUCE's converter stops on them) and
    "base64:" values decoded by JuceBase64 (JUCE decodes them a bit at a time). Of attributes of
    one name the first counts, as it does for JUCE's getProperty. A "base64:" attribute that holds
    no binary value (no dot, or no name after the prefix) is left out and counted: JUCE would keep
    it as a text property named "base64:...", which a tree cannot write back beside the binary
    property of the same name (both are the one attribute). */
juce::ValueTree treeOf (const juce::XmlElement& xml, int& dropped)
{
    juce::ValueTree tree (xml.getTagName());
    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        const auto& name = xml.getAttributeName (i);
        const auto& value = xml.getAttributeValue (i);
        if (name.startsWith ("base64:"))
        {
            juce::MemoryBlock bytes;
            if (name.length() > 7 && JuceBase64::decode (value, bytes))
            {
                const juce::Identifier property (name.substring (7));
                if (! tree.hasProperty (property))
                    tree.setProperty (property, juce::var (std::move (bytes)), nullptr);
            }
            else
            {
                ++dropped;
            }
            continue;
        }
        const juce::Identifier property (name);
        if (! tree.hasProperty (property))
            tree.setProperty (property, value, nullptr);
    }
    for (auto* child : xml.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (treeOf (*child, dropped), nullptr);
    return tree;
}

juce::String refusedBecause (const char* reason)
{
    return juce::String ("refused: ") + reason;
}

} // namespace

Check check (const char* text, std::size_t numBytes, const Limits& limits)
{
    Check result;
    try
    {
        Scanner (text, numBytes, limits).run (result);
    }
    catch (const Refusal& r)
    {
        result.refusal = refusedBecause (r.reason);
        result.droppedAttributes.clear();
    }
    catch (const std::bad_alloc&)
    {
        result.refusal = refusedBecause ("there is not enough memory to check it");
        result.droppedAttributes.clear();
    }
    return result;
}

XmlResult readXml (const void* utf8, std::size_t numBytes, const Limits& limits)
{
    XmlResult result;
    if (utf8 == nullptr || numBytes == 0)
    {
        result.refusal = refusedBecause ("it is empty");
        return result;
    }
    if (numBytes > static_cast<std::size_t> (INT_MAX))
    {
        result.refusal = refusedBecause ("it is too large");
        return result;
    }

    const auto* text = static_cast<const char*> (utf8);
    const auto checked = check (text, numBytes, limits);
    if (checked.refusal.isNotEmpty())
    {
        result.refusal = checked.refusal;
        return result;
    }

    try
    {
        juce::String source;
        if (checked.droppedAttributes.empty())
        {
            source = juce::String::fromUTF8 (text, static_cast<int> (checked.textEnd));
        }
        else
        {
            // The text without the attributes that would allocate more than they hold.
            std::string kept;
            kept.reserve (checked.textEnd);
            std::size_t from = 0;
            for (const auto& span : checked.droppedAttributes)
            {
                kept.append (text + from, span.begin - from);
                from = span.end;
            }
            kept.append (text + from, checked.textEnd - from);
            source = juce::String::fromUTF8 (kept.data(), static_cast<int> (kept.size()));
            result.droppedBinaryAttributes = static_cast<int> (checked.droppedAttributes.size());
        }

        juce::XmlDocument document (source);
        result.xml = document.getDocumentElement();
        if (result.xml == nullptr)
            result.refusal = "not XML: " + document.getLastParseError();
    }
    catch (const std::bad_alloc&)
    {
        result.xml.reset();
        result.refusal = refusedBecause ("there is not enough memory to read it");
    }
    return result;
}

XmlResult readXml (const juce::MemoryBlock& utf8, const Limits& limits)
{
    return readXml (utf8.getData(), utf8.getSize(), limits);
}

namespace
{
TreeResult toTree (XmlResult read)
{
    TreeResult result;
    result.refusal = std::move (read.refusal);
    result.droppedBinaryAttributes = read.droppedBinaryAttributes;
    if (read.xml == nullptr)
        return result;

    try
    {
        result.tree = treeOf (*read.xml, result.droppedBinaryAttributes);
    }
    catch (const std::bad_alloc&)
    {
        result.tree = {};
        result.refusal = refusedBecause ("there is not enough memory to read it");
    }
    return result;
}

/** The text of a chunk in JUCE's framing, as getXmlFromBinary finds it; null when it has none. */
const char* chunkText (const void* data, int sizeInBytes, std::size_t& length)
{
    constexpr std::uint32_t magicXmlNumber = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return nullptr;

    const auto stated = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (stated <= 0)
        return nullptr;

    length = static_cast<std::size_t> (juce::jmin (sizeInBytes - 8, stated));
    return static_cast<const char*> (data) + 8;
}
} // namespace

TreeResult readValueTree (const void* utf8, std::size_t numBytes, const Limits& limits)
{
    return toTree (readXml (utf8, numBytes, limits));
}

TreeResult readValueTree (const juce::MemoryBlock& utf8, const Limits& limits)
{
    return readValueTree (utf8.getData(), utf8.getSize(), limits);
}

XmlResult readStateChunk (const void* data, int sizeInBytes, const Limits& limits)
{
    std::size_t length = 0;
    const char* text = chunkText (data, sizeInBytes, length);
    if (text == nullptr)
    {
        XmlResult result;
        result.refusal = refusedBecause ("it is not an XML state chunk");
        return result;
    }
    return readXml (text, length, limits);
}

TreeResult readStateChunkTree (const void* data, int sizeInBytes, const Limits& limits)
{
    return toTree (readStateChunk (data, sizeInBytes, limits));
}

} // namespace Plonkwerk::UntrustedXml
