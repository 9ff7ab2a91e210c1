/*
 * Turns the records of a drop into the words and colours its blocks show. Kind lookups index fixed
 * tables by enum value, while sample Blorts take their name and colour from the file name in their
 * path. The two caption builders join such a name or label to a placement text with the shared
 * middle dot separator.
 */
#include "ui/strip/StripTexts.h"

#include "ui/timeline/PlacementText.h"

#include "document/EffectCatalogue.h"
#include "processor/PlatformPaths.h"

#include <array>
#include <cstdint>

namespace Plonkwerk::UI
{
namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// The length is passed along, so the conversion does not depend on a terminating zero.
juce::String pathOf (const pk::drop::SoundBlock& blort)
{
    return juce::String::fromUTF8 (blort.samplePath.data(), (int) blort.samplePath.size());
}

bool isSampleWithPath (const pk::drop::SoundBlock& blort)
{
    return blort.kind == pk::drop::BlortKind::sample && ! blort.samplePath.empty();
}

const juce::String middleDot = utf8 ("\xc2\xb7");
// Built from middleDot, which therefore has to stay defined above it.
const juce::String separator = " " + middleDot + " ";
} // namespace

juce::String blortDisplayName (pk::drop::BlortKind kind)
{
    static const std::array<const char*, pk::drop::numBlortKinds> names { "WHOOSH", "REESE", "LASER SHOT", "EXPLOSION",
                                                                          "IMPACT", "RISER SWEEP", "DOWNLIFTER", "SAMPLE" };
    // The tables follow the order of the enum. A negative value turns into a huge index here, so
    // one comparison catches it as well as values past the end.
    const auto k = (std::size_t) kind;
    return k < names.size() ? juce::String (names[k]) : juce::String ("BLORT");
}

juce::String blortBurstWord (pk::drop::BlortKind kind)
{
    static const std::array<const char*, pk::drop::numBlortKinds> words { "WHOOSH!", "REESE BASS ~~~~", "PEW-PEW!", "KRA-KOOM!!",
                                                                          "KA-BLAM!", "FWOOOSH!", "VWOOOM\xe2\x80\xa6", "SAMPLE" };
    const auto k = (std::size_t) kind;
    // One word holds the UTF-8 bytes of an ellipsis, so these go through utf8; the plain String
    // constructor expects ASCII.
    return k < words.size() ? utf8 (words[k]) : juce::String();
}

juce::String sampleFileName (const pk::drop::SoundBlock& blort)
{
    return Plonkwerk::fileNameOf (pathOf (blort));
}

juce::String sampleFileNameAnySeparator (const pk::drop::SoundBlock& blort)
{
    // A cut that finds no separator returns the whole string, so each step is harmless on paths of
    // the other style: "a/b\c.wav" becomes "b\c.wav", then "c.wav".
    return pathOf (blort).fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}

juce::String sampleDisplayName (const pk::drop::SoundBlock& blort)
{
    if (! isSampleWithPath (blort))
        return blortDisplayName (blort.kind);

    // The file name holds no separator, so any point in it comes after the folder's.
    auto name = sampleFileName (blort);
    // Only the last extension goes: "kick.final.wav" gives "KICK.FINAL". A name such as ".wav"
    // ends up empty.
    const int dot = name.lastIndexOfChar ('.');
    if (dot >= 0)
        name = name.substring (0, dot);
    return name.toUpperCase();
}

juce::Colour blortBlockColour (const pk::drop::SoundBlock& blort)
{
    using pk::drop::BlortKind;
    switch (blort.kind)
    {
        case BlortKind::whoosh: return juce::Colour (0xff3fa9f5);
        case BlortKind::reese: return juce::Colour (0xff8a3fd1);
        case BlortKind::laser_shot: return juce::Colour (0xff6fd14a);
        case BlortKind::explosion: return juce::Colour (0xffb8322f);
        case BlortKind::impact: return juce::Colour (0xffff4fa3);
        case BlortKind::riser_sweep: return juce::Colour (0xff17a89b);
        case BlortKind::downlifter: return juce::Colour (0xff4d5ff0);
        case BlortKind::sample:
        default: break;
    }

    static const std::array<juce::uint32, 5> sampleColours { 0xffc9762b, 0xff7a8aa6, 0xff9aa832, 0xffe07a8f, 0xff2e9e5b };

    // hash = 31 * hash + code point in 32-bit signed arithmetic that wraps: unsigned arithmetic
    // gives the same bits without the overflow.
    std::uint32_t hash = 0;
    // For "ab" the hash is 31 * 97 + 98 = 3105, and 3105 % 5 = 0 picks the first colour. An empty
    // path also hashes to 0. Reordering the colours or cutting the name differently would recolour
    // existing blocks.
    const auto name = sampleFileNameAnySeparator (blort);
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        hash = 31u * hash + (std::uint32_t) p.getAndAdvance();

    return juce::Colour (sampleColours[hash % sampleColours.size()]);
}

juce::String zorpBlockCaption (const pk::drop::EffectBlock& zorp, const pk::drop::Treatment& treatment,
                               double phraseLength, bool capitals)
{
    using pk::drop::ZorpTarget;
    // The sign is tested before the cast, so an index of -1 cannot wrap round. A Zorp whose index
    // matches no Blort gets no name in front, and its caption ends in "moves with its Blort"
    // instead.
    const bool onOneBlort = zorp.target == ZorpTarget::blort && zorp.sound >= 0
        && (std::size_t) zorp.sound < treatment.sounds.size();

    juce::String caption;
    if (zorp.target == ZorpTarget::blorts)
        caption << utf8 ("\xe2\x86\x92 BLORTS") << separator;
    else if (onOneBlort)
        caption << utf8 ("\xe2\x86\x92 ") << sampleDisplayName (treatment.sounds[(std::size_t) zorp.sound]) << separator;

    caption << utf8 (pk::drop::catalogueEntry (zorp.kind).label).toUpperCase();

    if (onOneBlort)
        return caption;

    const auto where = zorpTargetText (zorp, treatment, phraseLength);
    return caption + separator + (capitals ? where.toUpperCase() : where);
}

juce::String blortBlockCaption (const pk::drop::SoundBlock& blort, double phraseLength)
{
    // A Blort from 1 to 2 s on a 4 s phrase reads "REESE · 1.0–2.0 s".
    const auto name = isSampleWithPath (blort) ? sampleFileNameAnySeparator (blort) : blortDisplayName (blort.kind);
    return name + separator + placementText ({ blort.start, blort.end }, false, phraseLength);
}

} // namespace Plonkwerk::UI
