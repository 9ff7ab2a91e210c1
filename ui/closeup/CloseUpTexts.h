#pragma once

// The fixed tables of the close-up row's knobs and the texts it writes for them and for the block
// it shows: knob titles and value texts, signed numbers, Blort names and a Blort's length.

#include "document/DropRecords.h"

#include <juce_core/juce_core.h>

#include <array>

namespace Plonkwerk::UI
{

/** One knob of a Blort: its spec and the SoundBlock field it shows and writes (the slots of
    DropEditController::setBlortParam). */
struct BlortKnobRow
{
    pk::drop::EffectParamSpec spec;
    int slot = 0;
};

/** The slot of the stretch knob, which a reese Blort does not have. */
inline constexpr int blortStretchSlot = 8;

/** A Blort's knobs, in the order they stand in the row. */
extern const std::array<BlortKnobRow, 11> BlortKnobTable;

/** How many knobs a Blort of the kind has: 10 for a reese (no stretch), else 11. */
int blortKnobCount (pk::drop::BlortKind kind) noexcept;

/** The value of a Blort's field by its slot (stretch as 0, 1, 2); a slot outside 0..10 reads 0. */
float blortSlotValue (const pk::drop::SoundBlock& blort, int slot) noexcept;

/** One macro knob: the parameter id, the knob's title and its description. */
struct MacroRow
{
    const char* id = nullptr;
    const char* title = nullptr;
    const char* description = nullptr;
};

/** The five macros in parameter order. */
extern const std::array<MacroRow, pk::drop::numMacros> MacroTable;

/** The knob description the macro knobs' value texts use: id "macro", range 0..1, default 0. */
extern const pk::drop::EffectParamSpec macroKnobSpec;

/** The value rounded to `decimals` places (halves away from zero) with its sign: "+2.5", "0.0",
    "-3" (an ASCII hyphen). A value that is not finite reads as 0. */
juce::String formatSigned (double value, int decimals);

/** A Blort kind's name in capitals; "SOUND" for a value outside the kinds. */
juce::String blortKindTitle (int kind);

/** A Blort's length ("0.50 s", "1.5 s") followed, when its pitch moves, by the shift in
    semitones after a middle dot ("0.50 s · +12 st", a minus sign U+2212 for a fall). */
juce::String blortLengthText (const pk::drop::SoundBlock& blort);

/** A file name without its extension (a name that starts with its only dot keeps it). */
juce::String fileNameWithoutExtension (const juce::String& fileName);

} // namespace Plonkwerk::UI
