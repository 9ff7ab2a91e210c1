/*
 * Holds a constant table of 25 effect kinds and answers lookups into it by number or by text id. A
 * number is forced into the table's range, so those lookups always give a row, while a text that
 * equals no id gives nothing. A row's position, its kind field and its ZorpKind value are the same
 * number, and an added or moved row has to keep the three equal. Each row has "amount" as its
 * first parameter. The data is const and built from constants, so callers share it by reference
 * and nothing has to be called beforehand.
 */
#include "document/EffectCatalogue.h"

namespace pk::drop
{

namespace
{
// The rows store the class as a plain std::uint8_t, and a scoped enumeration does not convert to
// that by itself, so the cast is done once here and the rows stay readable. The macro constants
// need no such step, because MacroIndex is an unscoped enumeration over the same 8 bits. Rows with
// this class sit in stages 0, 1, 2 and 4, so the class can't be worked out from the stage.
constexpr auto inPlace = static_cast<std::uint8_t> (EditClass::inPlace);
// Used by stutter, tape_stop, reverse, rewind and scratch in stage 3, and by reverse_swell in
// stage 4, next to the echo and the reverb. Code that looks for the kinds that rearrange audio
// therefore has to test this class; a test for stage 3 would miss reverse_swell. Giving this class
// to a new row means its sound has to come from the offline renderer, as EditClass describes.
constexpr auto timeEdit = static_cast<std::uint8_t> (EditClass::timeEdit);
// Used by echo_throw, reverb and ghost. All three are in stage 4, but so are spin and pump, which
// replace the signal, so stage 4 alone does not mean that a block rings on. The choice matters for
// mixing: by the rules of EditClass, a reverb marked inPlace would take the place of the voice
// instead of being added to it.
constexpr auto tail = static_cast<std::uint8_t> (EditClass::tail);
} // namespace

// The fixed table of Zorp kinds, row k describing kind k. Slots beyond a row's parameter
// count hold no texts and zeros. The block effects read their parameters by the enumeration
// next to their processing (engine/effects), in the order of these rows.
const std::array<EffectKindSpec, numZorpKinds> EffectCatalogue { {
    {
        .kind = 0,
        .id = "polish",
        .label = "Polish",
        .stage = 0,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 11,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "hp_hz", .label = "Low cut", .minValue = 20.0f, .maxValue = 400.0f, .defaultValue = 80.0f },
            { .id = "presence_db", .label = "Presence", .minValue = -6.0f, .maxValue = 8.0f, .defaultValue = 2.5f },
            { .id = "comp", .label = "Compression", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.5f },
            { .id = "deess", .label = "De-ess", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.0f },
            { .id = "width", .label = "Width", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.0f },
            { .id = "lp_hz", .label = "High cut", .minValue = 1000.0f, .maxValue = 20000.0f, .defaultValue = 20000.0f },
            { .id = "low_db", .label = "Low shelf", .minValue = -6.0f, .maxValue = 8.0f, .defaultValue = 0.0f },
            { .id = "mid_db", .label = "Mid", .minValue = -8.0f, .maxValue = 6.0f, .defaultValue = 0.0f },
            { .id = "air_db", .label = "Air", .minValue = -6.0f, .maxValue = 8.0f, .defaultValue = 0.0f },
            { .id = "gain_db", .label = "Output", .minValue = -12.0f, .maxValue = 12.0f, .defaultValue = 0.0f },
        } },
    },
    {
        .kind = 1,
        .id = "pitch",
        .label = "Pitch",
        .stage = 1,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 3,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "semitones", .label = "Semitones", .minValue = -12.0f, .maxValue = 12.0f, .defaultValue = 0.0f },
            { .id = "cents", .label = "Fine", .minValue = -50.0f, .maxValue = 50.0f, .defaultValue = 0.0f },
        } },
    },
    {
        .kind = 2,
        .id = "riser",
        .label = "Riser",
        .stage = 1,
        .editClass = inPlace,
        .macroIndex = macroRiser,
        .paramCount = 5,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "semitones", .label = "Pitch climb", .minValue = 0.0f, .maxValue = 12.0f, .defaultValue = 7.0f },
            { .id = "sweep_s", .label = "Sweep time (0 = fit block)", .minValue = 0.0f, .maxValue = 8.0f, .defaultValue = 2.0f },
            { .id = "noise", .label = "Noise", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.4f },
            { .id = "filter_hz", .label = "Filter climb", .minValue = 70.0f, .maxValue = 5000.0f, .defaultValue = 2000.0f },
        } },
    },
    {
        .kind = 3,
        .id = "radio",
        .label = "Tin Can",
        .stage = 2,
        .editClass = inPlace,
        .macroIndex = macroCrush,
        .paramCount = 5,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "low_hz", .label = "Low cut", .minValue = 60.0f, .maxValue = 1200.0f, .defaultValue = 300.0f },
            { .id = "high_hz", .label = "High cut", .minValue = 1500.0f, .maxValue = 16000.0f, .defaultValue = 3400.0f },
            { .id = "presence_db", .label = "Presence", .minValue = -6.0f, .maxValue = 8.0f, .defaultValue = 3.0f },
            { .id = "comp", .label = "Compression", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.8f },
        } },
    },
    {
        .kind = 4,
        .id = "crush",
        .label = "Crush",
        .stage = 2,
        .editClass = inPlace,
        .macroIndex = macroCrush,
        .paramCount = 4,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "bits", .label = "Bit depth", .minValue = 4.0f, .maxValue = 16.0f, .defaultValue = 8.0f },
            { .id = "rate_hz", .label = "Sample rate", .minValue = 2000.0f, .maxValue = 48000.0f, .defaultValue = 11025.0f },
            { .id = "drive_db", .label = "Drive", .minValue = 0.0f, .maxValue = 24.0f, .defaultValue = 6.0f },
        } },
    },
    {
        .kind = 5,
        .id = "laser",
        .label = "Laser",
        .stage = 2,
        .editClass = inPlace,
        .macroIndex = macroLaser,
        .paramCount = 6,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "ring_hz", .label = "Ring freq", .minValue = 200.0f, .maxValue = 3200.0f, .defaultValue = 800.0f },
            { .id = "shift_hz", .label = "Freq shift", .minValue = 0.0f, .maxValue = 880.0f, .defaultValue = 220.0f },
            { .id = "comb", .label = "Metal", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.3f },
            { .id = "ring_mix", .label = "Ring mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "shift_mix", .label = "Shift mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
        } },
    },
    {
        .kind = 6,
        .id = "doubler",
        .label = "Doubler",
        .stage = 2,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 4,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "detune_cents", .label = "Detune", .minValue = 0.0f, .maxValue = 30.0f, .defaultValue = 12.0f },
            { .id = "delay_ms", .label = "Delay", .minValue = 5.0f, .maxValue = 40.0f, .defaultValue = 18.0f },
            { .id = "spread", .label = "Spread", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.7f },
        } },
    },
    {
        .kind = 7,
        .id = "stutter",
        .label = "Stutter",
        .stage = 3,
        .editClass = timeEdit,
        .macroIndex = macroNone,
        .paramCount = 5,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "beats", .label = "Repeat (beats)", .minValue = 0.125f, .maxValue = 2.0f, .defaultValue = 0.5f },
            { .id = "gate", .label = "Gate", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.5f },
            { .id = "pattern", .label = "Pattern (0 random, 1 straight 1/8, 2 roll 1/16, 3 build-up)", .minValue = 0.0f, .maxValue = 3.0f, .defaultValue = 0.0f },
            { .id = "seed", .label = "Random seed", .minValue = 0.0f, .maxValue = 9999.0f, .defaultValue = 0.0f },
        } },
    },
    {
        .kind = 8,
        .id = "tape_stop",
        .label = "Tape stop",
        .stage = 3,
        .editClass = timeEdit,
        .macroIndex = macroNone,
        .paramCount = 3,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "end_rate", .label = "End speed", .minValue = 0.05f, .maxValue = 1.0f, .defaultValue = 0.6f },
            { .id = "seconds", .label = "Brake time", .minValue = 0.2f, .maxValue = 4.0f, .defaultValue = 2.0f },
        } },
    },
    {
        .kind = 9,
        .id = "reverse_swell",
        .label = "Reverse swell",
        .stage = 4,
        .editClass = timeEdit,
        .macroIndex = macroSpace,
        .paramCount = 4,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "grain_ms", .label = "Swell length", .minValue = 100.0f, .maxValue = 6000.0f, .defaultValue = 400.0f },
            { .id = "mix", .label = "Mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.85f },
            { .id = "damping", .label = "Damping", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.35f },
        } },
    },
    {
        .kind = 10,
        .id = "echo_throw",
        .label = "Echo throw",
        .stage = 4,
        .editClass = tail,
        .macroIndex = macroThrow,
        .paramCount = 6,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "time_s", .label = "Time", .minValue = 0.02f, .maxValue = 2.0f, .defaultValue = 0.25f },
            { .id = "slap_ms", .label = "Slap (fixed ms, 0 = off)", .minValue = 0.0f, .maxValue = 400.0f, .defaultValue = 0.0f },
            { .id = "feedback", .label = "Feedback", .minValue = 0.0f, .maxValue = 0.9f, .defaultValue = 0.1f },
            { .id = "tail_s", .label = "Fade-out", .minValue = 0.1f, .maxValue = 6.0f, .defaultValue = 0.6f },
            { .id = "sync_beats", .label = "Sync (beats, 0 = off)", .minValue = 0.0f, .maxValue = 2.0f, .defaultValue = 0.0f },
        } },
    },
    {
        .kind = 11,
        .id = "reverb",
        .label = "Reverb",
        .stage = 4,
        .editClass = tail,
        .macroIndex = macroSpace,
        .paramCount = 5,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "decay_s", .label = "Decay", .minValue = 0.1f, .maxValue = 8.0f, .defaultValue = 1.5f },
            { .id = "damping", .label = "Damping", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.45f },
            { .id = "predelay_ms", .label = "Pre-delay", .minValue = 0.0f, .maxValue = 100.0f, .defaultValue = 12.0f },
            { .id = "gate_hold_s", .label = "Gate hold", .minValue = 0.0f, .maxValue = 1.5f, .defaultValue = 0.0f },
        } },
    },
    {
        .kind = 12,
        .id = "reverse",
        .label = "Reverse",
        .stage = 3,
        .editClass = timeEdit,
        .macroIndex = macroNone,
        .paramCount = 1,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
        } },
    },
    {
        .kind = 13,
        .id = "beef",
        .label = "Beef",
        .stage = 1,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 4,
        .params = { {
            { .id = "amount", .label = "Amount", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "body_db", .label = "Body", .minValue = 0.0f, .maxValue = 12.0f, .defaultValue = 5.0f },
            { .id = "depth_st", .label = "Depth", .minValue = -7.0f, .maxValue = 0.0f, .defaultValue = -3.0f },
            { .id = "width", .label = "Width", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.4f },
        } },
    },
    {
        .kind = 14,
        .id = "vocoder",
        .label = "Vocoder",
        .stage = 2,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 4,
        .params = { {
            { .id = "amount", .label = "Mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "carrier_note", .label = "Carrier pitch", .minValue = 28.0f, .maxValue = 64.0f, .defaultValue = 45.0f },
            { .id = "tone", .label = "Tone", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.5f },
            { .id = "clarity", .label = "Clarity", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.5f },
        } },
    },
    {
        .kind = 15,
        .id = "roaring_20s",
        .label = "Roaring 20's",
        .stage = 2,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 6,
        .params = { {
            { .id = "amount", .label = "Mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "crackle", .label = "Crackle", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.5f },
            { .id = "pops", .label = "Pops", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.4f },
            { .id = "hiss", .label = "Hiss", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.3f },
            { .id = "wobble", .label = "Wobble", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.3f },
            { .id = "gramophone", .label = "Gramophone", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.7f },
        } },
    },
    {
        .kind = 16,
        .id = "rewind",
        .label = "Rewind",
        .stage = 3,
        .editClass = timeEdit,
        .macroIndex = macroNone,
        .paramCount = 3,
        .params = { {
            { .id = "amount", .label = "Mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "speed", .label = "Spin speed", .minValue = 1.0f, .maxValue = 8.0f, .defaultValue = 3.0f },
            { .id = "slow", .label = "Slow-down", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.6f },
        } },
    },
    {
        .kind = 17,
        .id = "scratch",
        .label = "Scratch",
        .stage = 3,
        .editClass = timeEdit,
        .macroIndex = macroNone,
        .paramCount = 4,
        .params = { {
            { .id = "amount", .label = "Mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "per_beat", .label = "Scratches per beat", .minValue = 0.5f, .maxValue = 4.0f, .defaultValue = 2.0f },
            { .id = "reach_s", .label = "Reach", .minValue = 0.03f, .maxValue = 0.5f, .defaultValue = 0.15f },
            { .id = "cuts", .label = "Fader cuts", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.5f },
        } },
    },
    {
        .kind = 18,
        .id = "filter_sweep",
        .label = "Filter sweep",
        .stage = 2,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 5,
        .params = { {
            { .id = "amount", .label = "Mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "mode", .label = "Mode (0 low-pass, 1 high-pass, 2 band-pass)", .minValue = 0.0f, .maxValue = 2.0f, .defaultValue = 0.0f },
            { .id = "from_hz", .label = "From", .minValue = 40.0f, .maxValue = 18000.0f, .defaultValue = 300.0f },
            { .id = "to_hz", .label = "To", .minValue = 40.0f, .maxValue = 18000.0f, .defaultValue = 12000.0f },
            { .id = "resonance", .label = "Resonance", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.4f },
        } },
    },
    {
        .kind = 19,
        .id = "jet",
        .label = "Jet",
        .stage = 2,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 4,
        .params = { {
            { .id = "amount", .label = "Mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "rate_hz", .label = "Rate", .minValue = 0.05f, .maxValue = 2.0f, .defaultValue = 0.3f },
            { .id = "depth", .label = "Depth", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.8f },
            { .id = "feedback", .label = "Feedback", .minValue = 0.0f, .maxValue = 0.9f, .defaultValue = 0.6f },
        } },
    },
    {
        .kind = 20,
        .id = "hard_tune",
        .label = "Hard-tune",
        .stage = 1,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 4,
        .params = { {
            { .id = "amount", .label = "Mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "key", .label = "Key (0 C .. 11 B)", .minValue = 0.0f, .maxValue = 11.0f, .defaultValue = 0.0f },
            { .id = "scale", .label = "Scale (0 chromatic, 1 major, 2 minor)", .minValue = 0.0f, .maxValue = 2.0f, .defaultValue = 0.0f },
            { .id = "speed", .label = "Speed", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.9f },
        } },
    },
    {
        .kind = 21,
        .id = "megaphone",
        .label = "Megaphone",
        .stage = 2,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 3,
        .params = { {
            { .id = "amount", .label = "Mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "drive", .label = "Drive", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.5f },
            { .id = "size", .label = "Size", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.0f },
        } },
    },
    {
        .kind = 22,
        .id = "spin",
        .label = "Spin",
        .stage = 4,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 3,
        .params = { {
            { .id = "amount", .label = "Mix", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 1.0f },
            { .id = "rate_hz", .label = "Rate", .minValue = 0.05f, .maxValue = 2.0f, .defaultValue = 0.5f },
            { .id = "width", .label = "Width", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.9f },
        } },
    },
    {
        .kind = 23,
        .id = "ghost",
        .label = "Ghost",
        .stage = 4,
        .editClass = tail,
        .macroIndex = macroNone,
        .paramCount = 4,
        .params = { {
            { .id = "amount", .label = "Level", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.6f },
            { .id = "pitch_st", .label = "Pitch", .minValue = 0.0f, .maxValue = 24.0f, .defaultValue = 12.0f },
            { .id = "air", .label = "Air", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.6f },
            { .id = "decay_s", .label = "Decay", .minValue = 0.5f, .maxValue = 8.0f, .defaultValue = 4.0f },
        } },
    },
    {
        .kind = 24,
        .id = "pump",
        .label = "Pump",
        .stage = 4,
        .editClass = inPlace,
        .macroIndex = macroNone,
        .paramCount = 3,
        .params = { {
            { .id = "amount", .label = "Depth", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.8f },
            { .id = "beats", .label = "Rate (beats)", .minValue = 0.25f, .maxValue = 4.0f, .defaultValue = 1.0f },
            { .id = "release", .label = "Release", .minValue = 0.1f, .maxValue = 1.0f, .defaultValue = 0.6f },
        } },
    },
} };

// Takes whatever number it is given and returns the nearest row, so there is no failure result to
// check and the reference is never to a missing entry. The reference points into the table itself,
// not to a copy, and stays valid until the program ends. A caller that must tell a wrong number
// from a real one has to test the range first, since the row returned for 40 is simply the one for
// 24.
const EffectKindSpec& catalogueEntry (int kind) noexcept
{
    // Clamps at both ends: -3 gives row 0 (polish), 7 stays 7 (stutter), and 24 and 40 both give
    // row 24 (pump). The upper limit comes from numZorpKinds, so it follows the table when a kind
    // is added, but the kind that stands in for numbers that are too large then becomes the new
    // last row.
    const int row = kind < 0 ? 0 : (kind > numZorpKinds - 1 ? numZorpKinds - 1 : kind);
    // std::array's operator[] does not check its index, so the clamp above is what keeps this read
    // inside the table. The cast to std::size_t has to come after the clamp: a negative int
    // converted first would become a huge unsigned number, and the result would be the last row
    // instead of row 0.
    return EffectCatalogue[(std::size_t) row];
}

// Gives the same row as the int overload and exists so that callers holding a ZorpKind need no
// cast. The enumeration has a fixed 8-bit base, so a variable of this type can legally hold any
// value from 0 to 255, not just the 25 named ones. Values from 25 up end at the pump row, and the
// lower clamp never comes into play because the base type is unsigned.
const EffectKindSpec& catalogueEntry (ZorpKind kind) noexcept
{
    // Goes through the 8-bit base type and then to int. The int argument is what selects the other
    // overload; passing kind on unchanged would pick this function again and recurse without end.
    // For example, ZorpKind::reverb becomes 11 and reads row 11, and a stored value of 200 becomes
    // int 200, which is clamped to 24.
    return catalogueEntry ((int) static_cast<std::uint8_t> (kind));
}

// The way back from a saved id to a kind, by a linear scan over the 25 rows. Only the id is
// compared, not the label: "radio" is found as kind 3, while its label "Tin Can" is not found. The
// text is used as it stands, without trimming or case folding, so " reverb" and "Reverb" fail too.
// Nothing is allocated and the text is not kept after the call.
std::optional<ZorpKind> findEffectKind (std::string_view id) noexcept
{
    // Comparing string views takes the length into account, so a shared beginning is not a match:
    // "reverse" passes over "reverse_swell" in row 9 and is found in row 12. The first match wins,
    // which makes the result unique only as long as the ids are. Building the view measures the id
    // up to its terminating zero, so each row needs a non-null id. The result is taken from the
    // row's kind field and not from its position, so a row whose field differed from its place
    // would make this lookup disagree with catalogueEntry.
    for (const auto& row : EffectCatalogue)
        if (id == std::string_view (row.id))
            return static_cast<ZorpKind> (row.kind);

    return std::nullopt;
}

// The counterpart of findEffectKind: for the 25 named kinds, passing this id to that function
// gives the same kind back. A value past the end does not survive the trip, since 30 is named
// "pump" and comes back as 24. Renaming an id in the table breaks documents already saved with the
// old text, because findEffectKind then no longer knows it; a label can be changed freely as far
// as this lookup is concerned.
const char* zorpKindId (ZorpKind kind) noexcept
{
    // The pointer is to a string literal in the table, so the caller must neither free nor modify
    // it and may keep it for as long as the program runs. It is never null, because the clamped
    // lookup always lands on a row and each row sets its id.
    return catalogueEntry (kind).id;
}

} // namespace pk::drop
