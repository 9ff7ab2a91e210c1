#pragma once

// Saved states and project files made by the tests: kept takes as the recorder keeps them, state
// chunks written and edited as XML, chunks around any text, an edited drop, and what a restore
// changed. Every state, drop and project a test makes is also offered to the fuzz targets' seeds
// (support/FuzzCorpus.h).

#include "FuzzCorpus.h"
#include "PlaybackFixture.h"

#include "processor/files/TakeAudio.h"

#include "document/DropTree.h"
#include "document/PresetTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace pk::test
{

/** A take as the recorder keeps it: a tone of `seconds` at `rate` encoded as FLAC, and, when a
    folder is given, its WAV file saved there. */
inline std::shared_ptr<Plonkwerk::VocalData> keptTake (double rate, double seconds, const juce::String& id,
                                                       const juce::String& name, const juce::File& wavFolder = {})
{
    const auto tone = toneVocal (rate, seconds);
    auto kept = Plonkwerk::encodeTakeFlac (tone->samples, rate, id, name);
    if (kept.vocal != nullptr && wavFolder != juce::File())
        kept = Plonkwerk::withTakeFile (kept, Plonkwerk::saveTakeWav (*kept.vocal, wavFolder));
    return kept.vocal;
}

/** Seeds for the fuzz targets: the state chunk, its "Drop" tree as XML text, and any project. */
inline void seedState (const juce::MemoryBlock& chunk)
{
    addToFuzzCorpus ("state_chunk", chunk.getData(), chunk.getSize());
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()))
        if (auto* drop = xml->getChildByName ("Drop"))
        {
            const auto text = drop->toString();
            addToFuzzCorpus ("drop", text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
}

inline void seedProject (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (file.getSize() < (1 << 24) && file.loadFileAsData (bytes))
        addToFuzzCorpus ("project", bytes.getData(), bytes.getSize());
}

/** The processor's state chunk. */
inline juce::MemoryBlock stateOf (PlonkwerkAudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    seedState (chunk);
    return chunk;
}

/** The processor's state as XML. */
inline std::unique_ptr<juce::XmlElement> stateXmlOf (PlonkwerkAudioProcessor& p)
{
    const auto chunk = stateOf (p);
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

/** A chunk in JUCE's framing around any text (the magic number, the length, the text, a zero). */
inline juce::MemoryBlock chunkOfText (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock chunkOfXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    seedState (chunk);
    return chunk;
}

inline void restore (PlonkwerkAudioProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

inline void restoreText (PlonkwerkAudioProcessor& p, const std::string& text)
{
    restore (p, chunkOfText (text));
}

inline void restoreXml (PlonkwerkAudioProcessor& p, const juce::XmlElement& xml)
{
    restore (p, chunkOfXml (xml));
}

/** A drop edited away from every recipe: a radio Zorp on the vocal, a reverb over the whole vocal,
    an impact and a sample Blort, custom macros and a fixed length, trimmed to 0.25..1.75 s. */
inline pk::drop::DropDocument editedDrop (const juce::String& vocalPath, const juce::String& samplePath)
{
    pk::drop::DropDocument d;
    d.vocalPath = vocalPath.toStdString();
    d.trimStart = 0.25;
    d.trimEnd = 1.75;
    d.treatment = pk::drop::treatmentFromRecipe (2);
    d.treatment.recipe = -1;
    d.treatment.autoLength = false;
    d.treatment.lengthSeconds = 3.125;
    d.treatment.macros = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f };
    auto radio = pk::drop::makeEffectBlock (pk::drop::ZorpKind::radio, { 0.625f });
    radio.spansVocal = false;
    radio.start = 0.5;
    radio.end = 1.25;
    d.treatment.effects = { radio, pk::drop::makeEffectBlock (pk::drop::ZorpKind::reverb) };
    auto sample = pk::drop::makeSoundBlock (pk::drop::BlortKind::sample, 0.0, 0.75, -6.0f);
    sample.samplePath = samplePath.toStdString();
    d.treatment.sounds = { pk::drop::makeSoundBlock (pk::drop::BlortKind::impact, 1.0, 1.5, -3.0f), sample };
    pk::drop::sanitiseTreatment (d.treatment);
    return d;
}

/** Everything a restore may change, read back from a processor (the document under its lock). */
struct RestorableState
{
    bool inputOn = true;
    bool loop = false;
    float inputTrimDb = 0.0f;
    float editorScale = 0.0f;
    juce::String parameters;
    pk::drop::DropDocument document;

    static RestorableState of (PlonkwerkAudioProcessor& p)
    {
        return { p.inputOn.load(), p.loopEnabled.load(), p.inputTrimDb.load(), p.editorScale.load(),
                 p.parameters.copyState().toXmlString(), documentOf (p) };
    }

    bool operator== (const RestorableState& o) const
    {
        return inputOn == o.inputOn && loop == o.loop && inputTrimDb == o.inputTrimDb && editorScale == o.editorScale
            && parameters == o.parameters && document == o.document;
    }
};

/** Sets the state that a restore is expected to leave alone to values no restore gives by chance. */
inline void setUnusualState (PlonkwerkAudioProcessor& p)
{
    p.inputOn.store (false);
    p.loopEnabled.store (true);
    p.inputTrimDb.store (-7.5f);
    p.editorScale.store (0.9f);
    hostSets (p, "space", 0.625f);
    auto t = pk::drop::treatmentFromRecipe (6);
    t.lengthSeconds = 2.5;
    t.autoLength = false;
    p.setTreatment (t, false);
}

} // namespace pk::test
