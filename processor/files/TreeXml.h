#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/*  A value tree written as XML text, byte for byte as JUCE writes `tree.createXml()`, but with its
    binary properties (a take's FLAC bytes: megabytes) encoded by JuceBase64 straight into the
    output: JUCE would encode them bit by bit and then write the text a character at a time through
    its escaping. The rest of the text is still JUCE's own writer's. */
namespace Plonkwerk::TreeXml
{

/** Writes what `tree.createXml()->writeTo (out, format)` writes. False when the stream fails. */
bool write (const juce::ValueTree& tree, juce::OutputStream& out, const juce::XmlElement::TextFormat& format);

/** The plug-in state chunk that juce::AudioProcessor::copyXmlToBinary makes of `tree.createXml()`:
    its magic number, the text's length, the text (single line, with the XML declaration) and a
    zero byte. */
void writeChunk (const juce::ValueTree& tree, juce::MemoryBlock& chunk);

} // namespace Plonkwerk::TreeXml
