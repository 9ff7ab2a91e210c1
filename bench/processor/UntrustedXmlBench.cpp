// The untrusted-XML reader's checks against JUCE's own parse of the same 10 MB state text: the
// checks should cost under 5% of the parse. Two texts: a state holding a kept take (one long
// "base64:" attribute, as a real 60 s take makes) and one of many small elements.

#include "processor/files/UntrustedXml.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
namespace ux = Plonkwerk::UntrustedXml;

constexpr std::size_t targetBytes = 10u * 1024u * 1024u;

juce::ValueTree parameters()
{
    juce::ValueTree params ("PlonkwerkParams");
    for (const char* id : { "preset", "riser", "laser", "crush", "space", "throw", "bypass" })
    {
        juce::ValueTree p ("PARAM");
        p.setProperty ("id", id, nullptr);
        p.setProperty ("value", 0.25, nullptr);
        params.appendChild (p, nullptr);
    }
    return params;
}

/** A state with a take whose FLAC bytes make up nearly all of its 10 MB. */
std::string stateWithTake()
{
    juce::ValueTree root ("PlonkwerkState");
    root.setProperty ("stateVersion", 2, nullptr);
    root.setProperty ("vocalPath", "take:20240101-120000", nullptr);
    root.appendChild (parameters(), nullptr);

    juce::MemoryBlock flac (targetBytes * 3 / 4);
    auto* bytes = static_cast<juce::uint8*> (flac.getData());
    juce::uint32 x = 0x12345678u;
    for (std::size_t i = 0; i < flac.getSize(); ++i)
    {
        x = x * 1664525u + 1013904223u;
        bytes[i] = (juce::uint8) (x >> 24);
    }
    juce::ValueTree take ("Take");
    take.setProperty ("id", "20240101-120000", nullptr);
    take.setProperty ("name", juce::String::fromUTF8 ("Take \xe2\x80\x94 one"), nullptr);
    take.setProperty ("flac", flac, nullptr);
    root.appendChild (take, nullptr);
    return root.createXml()->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
}

/** A state of many elements with some twenty attributes each, like the drop's Blorts. */
std::string stateOfManyElements()
{
    juce::ValueTree root ("PlonkwerkState");
    root.appendChild (parameters(), nullptr);
    juce::ValueTree treatment ("Treatment");
    std::size_t size = 0;
    for (int i = 0; size < targetBytes; ++i)
    {
        juce::ValueTree sound ("Sound");
        sound.setProperty ("kind", "whoosh", nullptr);
        sound.setProperty ("samplePath", juce::String::fromUTF8 ("/home/me/Samples/Gr\xc3\xbc\xc3\x9f & \"hit\" ") + juce::String (i) + ".wav", nullptr);
        for (const char* name : { "start", "end", "levelDb", "pan", "width", "filterHz", "reverbSend", "echoSend",
                                  "fadeInSeconds", "fadeOutSeconds", "naturalSeconds", "panEnd", "pitchSemitones" })
            sound.setProperty (name, juce::String (0.1234567890123 * i, 16), nullptr);
        treatment.appendChild (sound, nullptr);
        size += 420;
    }
    juce::ValueTree drop ("Drop");
    drop.appendChild (treatment, nullptr);
    root.appendChild (drop, nullptr);
    return root.createXml()->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
}

const std::string& text (int which)
{
    static const std::string take = stateWithTake();
    static const std::string elements = stateOfManyElements();
    return which == 0 ? take : elements;
}

void label (benchmark::State& state, int which)
{
    state.SetLabel (std::string (which == 0 ? "take" : "elements") + ", " + std::to_string (text (which).size() / 1024) + " KiB");
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) text (which).size());
}

/** What JUCE's getXmlFromBinary does with the text: a string of it, then the parse. */
void BM_JuceParseOfAStateText (benchmark::State& state)
{
    const auto which = (int) state.range (0);
    const auto& t = text (which);
    for (auto _ : state)
    {
        auto xml = juce::parseXML (juce::String::fromUTF8 (t.data(), (int) t.size()));
        benchmark::DoNotOptimize (xml.get());
    }
    label (state, which);
}
BENCHMARK (BM_JuceParseOfAStateText)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

/** The reader's checks alone: one pass over the same bytes. */
void BM_UntrustedXmlChecks (benchmark::State& state)
{
    const auto which = (int) state.range (0);
    const auto& t = text (which);
    for (auto _ : state)
    {
        auto check = ux::check (t.data(), t.size());
        if (check.refusal.isNotEmpty())
            state.SkipWithError (check.refusal.toRawUTF8());
        benchmark::DoNotOptimize (check.textEnd);
    }
    label (state, which);
}
BENCHMARK (BM_UntrustedXmlChecks)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

/** The whole reader: the checks, then JUCE's parse from memory. */
void BM_UntrustedXmlRead (benchmark::State& state)
{
    const auto which = (int) state.range (0);
    const auto& t = text (which);
    for (auto _ : state)
    {
        auto result = ux::readXml (t.data(), t.size());
        if (! result.ok())
            state.SkipWithError (result.refusal.toRawUTF8());
        benchmark::DoNotOptimize (result.xml.get());
    }
    label (state, which);
}
BENCHMARK (BM_UntrustedXmlRead)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
