#pragma once

// The names, burst words and colours of the Blorts as the drop strip, its caption and the editor
// show them, and the captions of the strip's blocks.

#include "document/DropRecords.h"

#include <juce_graphics/juce_graphics.h>

namespace Plonkwerk::UI
{

/** "WHOOSH", "REESE", "LASER SHOT", "EXPLOSION", "IMPACT", "RISER SWEEP", "DOWNLIFTER", "SAMPLE";
    "BLORT" for any other value. */
juce::String blortDisplayName (pk::drop::BlortKind kind);

/** The word a Blort's block shouts: "WHOOSH!", "REESE BASS ~~~~", "PEW-PEW!", "KRA-KOOM!!",
    "KA-BLAM!", "FWOOOSH!", "VWOOOM…", "SAMPLE"; empty for any other value. */
juce::String blortBurstWord (pk::drop::BlortKind kind);

/** A sample Blort with a path: its file name without the extension, in capitals. Any other
    Blort: `blortDisplayName` of its kind. */
juce::String sampleDisplayName (const pk::drop::SoundBlock& blort);

/** The file name of a sample path by this platform's separator (the "MISSING: " label). */
juce::String sampleFileName (const pk::drop::SoundBlock& blort);

/** The file name of a sample path cut after the last "/" and then after the last "\", whichever
    platform wrote it (the hover caption and the colour of a sample's block). */
juce::String sampleFileNameAnySeparator (const pk::drop::SoundBlock& blort);

/** The fill of a Blort's block: one colour per synthesised kind; for a sample (or an unknown kind)
    one of five, picked by a hash over its file name. */
juce::Colour blortBlockColour (const pk::drop::SoundBlock& blort);

/** A Zorp's caption: "→ BLORTS · " for one on all Blorts or "→ " + its Blort's name + " · " for
    one on a Blort, then its kind's label in capitals, then (unless it sits on one Blort) " · " and
    where it works; that last part in capitals when asked. */
juce::String zorpBlockCaption (const pk::drop::EffectBlock& zorp, const pk::drop::Treatment& treatment,
                               double phraseLength, bool capitals);

/** A Blort's hover caption: its name (for a sample its file name as written) + " · " + where it
    lies on the phrase. */
juce::String blortBlockCaption (const pk::drop::SoundBlock& blort, double phraseLength);

} // namespace Plonkwerk::UI
