#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>
#include <vector>

/*  The only way the processor turns bytes from outside (a host's state chunk, a project file)
    into XML. JUCE's parser trusts its input: it expands entities from an inline document type
    (a self-referencing one overflows its stack), reads external ones named in the text, never
    returns from a processing instruction inside an element, reads past the end of a text that
    ends in a broken UTF-8 lead byte, recurses once per level of nesting, and lets a "base64:"
    attribute allocate whatever size it declares.

    So every text is checked first, in one pass over its bytes, and refused with a reason unless
    it is well-formed UTF-8 (up to its first NUL byte, where a JUCE string ends), holds no
    document type, entity or other markup declaration and no processing instruction after the
    XML declaration, refers only to the five predefined entities and to valid characters, keeps
    its tags well-formed (quoted attribute values without '<', matching end tags, nothing but
    comments after the document element) and stays within the nesting and attribute bounds.
    A "base64:" attribute whose declared size is negative, unreadable or larger than its text can
    hold is dropped before parsing (its tree then lacks that binary property, as for a damaged
    one). Only then does JUCE's parser see the text, from memory; running out of memory anywhere
    is caught and reported as a refusal. */
namespace Plonkwerk::UntrustedXml
{

/** Bounds far above anything the state and the project files hold (their deepest element is the
    fourth level, their widest has some twenty attributes). */
struct Limits
{
    int maxDepth = 64;
    int maxAttributesPerElement = 256;
};

/** The parsed document element, or nothing and the reason the text was refused. */
struct XmlResult
{
    std::unique_ptr<juce::XmlElement> xml; // null when refused
    juce::String refusal;                  // empty when read
    int droppedBinaryAttributes = 0;       // "base64:" attributes left out for their declared size

    bool ok() const noexcept { return xml != nullptr; }
};

/** The document as a value tree (text elements left out), or an invalid tree and the reason. */
struct TreeResult
{
    juce::ValueTree tree; // invalid when refused
    juce::String refusal;
    int droppedBinaryAttributes = 0; // as in XmlResult, and those that hold no binary value at all

    bool ok() const noexcept { return tree.isValid(); }
};

/** A byte range [begin, end) of the text. */
struct Span
{
    std::size_t begin = 0;
    std::size_t end = 0;
};

/** What the checks found: the reason for refusing (empty when the text may be parsed), where the
    text ends (its first NUL byte, or its size) and the "base64:" attributes to leave out. */
struct Check
{
    juce::String refusal;
    std::size_t textEnd = 0;
    std::vector<Span> droppedAttributes;
};

/** Runs every check on UTF-8 bytes without parsing them. */
Check check (const char* text, std::size_t numBytes, const Limits& limits = {});

/** Checks UTF-8 bytes and, when they pass, parses them from memory. */
XmlResult readXml (const void* utf8, std::size_t numBytes, const Limits& limits = {});
XmlResult readXml (const juce::MemoryBlock& utf8, const Limits& limits = {});

/** readXml, then the document as a value tree ("base64:" attributes become binary properties; one
    that holds no binary value is left out). */
TreeResult readValueTree (const void* utf8, std::size_t numBytes, const Limits& limits = {});
TreeResult readValueTree (const juce::MemoryBlock& utf8, const Limits& limits = {});

/** The XML text of a plug-in state chunk in JUCE's framing (copyXmlToBinary: the magic number,
    the text's length and the text), read like getXmlFromBinary reads it; a chunk without that
    framing is refused. */
XmlResult readStateChunk (const void* data, int sizeInBytes, const Limits& limits = {});
TreeResult readStateChunkTree (const void* data, int sizeInBytes, const Limits& limits = {});

} // namespace Plonkwerk::UntrustedXml
