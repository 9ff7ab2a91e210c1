#include "document/EffectCatalogue.h"

namespace pk::drop
{

// The fixed table of Zorp kinds, row k describing kind k. Slots beyond a row's
// parameter count hold no texts and zeros.
const std::array<EffectKindSpec, numZorpKinds> EffectCatalogue { {
    // 0: polish
    EffectKindSpec { 0, "polish", "Polish", 0, 0, macroNone, 11, { {
                                                                     { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                     { "hp_hz", "Low cut", 20.0f, 400.0f, 80.0f },
                                                                     { "presence_db", "Presence", -6.0f, 8.0f, 2.5f },
                                                                     { "comp", "Compression", 0.0f, 1.0f, 0.5f },
                                                                     { "deess", "De-ess", 0.0f, 1.0f, 0.0f },
                                                                     { "width", "Width", 0.0f, 1.0f, 0.0f },
                                                                     { "lp_hz", "High cut", 1000.0f, 20000.0f, 20000.0f },
                                                                     { "low_db", "Low shelf", -6.0f, 8.0f, 0.0f },
                                                                     { "mid_db", "Mid", -8.0f, 6.0f, 0.0f },
                                                                     { "air_db", "Air", -6.0f, 8.0f, 0.0f },
                                                                     { "gain_db", "Output", -12.0f, 12.0f, 0.0f },
                                                                 } } },
    // 1: pitch
    EffectKindSpec { 1, "pitch", "Pitch", 1, 0, macroNone, 3, { {
                                                                  { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                  { "semitones", "Semitones", -12.0f, 12.0f, 0.0f },
                                                                  { "cents", "Fine", -50.0f, 50.0f, 0.0f },
                                                              } } },
    // 2: riser
    EffectKindSpec { 2, "riser", "Riser", 1, 0, macroRiser, 5, { {
                                                                   { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                   { "semitones", "Pitch climb", 0.0f, 12.0f, 7.0f },
                                                                   { "sweep_s", "Sweep time (0 = fit block)", 0.0f, 8.0f, 2.0f },
                                                                   { "noise", "Noise", 0.0f, 1.0f, 0.4f },
                                                                   { "filter_hz", "Filter climb", 70.0f, 5000.0f, 2000.0f },
                                                               } } },
    // 3: radio
    EffectKindSpec { 3, "radio", "Tin Can", 2, 0, macroCrush, 5, { {
                                                                     { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                     { "low_hz", "Low cut", 60.0f, 1200.0f, 300.0f },
                                                                     { "high_hz", "High cut", 1500.0f, 16000.0f, 3400.0f },
                                                                     { "presence_db", "Presence", -6.0f, 8.0f, 3.0f },
                                                                     { "comp", "Compression", 0.0f, 1.0f, 0.8f },
                                                                 } } },
    // 4: crush
    EffectKindSpec { 4, "crush", "Crush", 2, 0, macroCrush, 4, { {
                                                                   { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                   { "bits", "Bit depth", 4.0f, 16.0f, 8.0f },
                                                                   { "rate_hz", "Sample rate", 2000.0f, 48000.0f, 11025.0f },
                                                                   { "drive_db", "Drive", 0.0f, 24.0f, 6.0f },
                                                               } } },
    // 5: laser
    EffectKindSpec { 5, "laser", "Laser", 2, 0, macroLaser, 6, { {
                                                                   { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                   { "ring_hz", "Ring freq", 200.0f, 3200.0f, 800.0f },
                                                                   { "shift_hz", "Freq shift", 0.0f, 880.0f, 220.0f },
                                                                   { "comb", "Metal", 0.0f, 1.0f, 0.3f },
                                                                   { "ring_mix", "Ring mix", 0.0f, 1.0f, 1.0f },
                                                                   { "shift_mix", "Shift mix", 0.0f, 1.0f, 1.0f },
                                                               } } },
    // 6: doubler
    EffectKindSpec { 6, "doubler", "Doubler", 2, 0, macroNone, 4, { {
                                                                      { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                      { "detune_cents", "Detune", 0.0f, 30.0f, 12.0f },
                                                                      { "delay_ms", "Delay", 5.0f, 40.0f, 18.0f },
                                                                      { "spread", "Spread", 0.0f, 1.0f, 0.7f },
                                                                  } } },
    // 7: stutter
    EffectKindSpec { 7, "stutter", "Stutter", 3, 1, macroNone, 5, { {
                                                                      { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                      { "beats", "Repeat (beats)", 0.125f, 2.0f, 0.5f },
                                                                      { "gate", "Gate", 0.0f, 1.0f, 0.5f },
                                                                      { "pattern", "Pattern (0 random, 1 straight 1/8, 2 roll 1/16, 3 build-up)", 0.0f, 3.0f, 0.0f },
                                                                      { "seed", "Random seed", 0.0f, 9999.0f, 0.0f },
                                                                  } } },
    // 8: tape_stop
    EffectKindSpec { 8, "tape_stop", "Tape stop", 3, 1, macroNone, 3, { {
                                                                          { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                          { "end_rate", "End speed", 0.05f, 1.0f, 0.6f },
                                                                          { "seconds", "Brake time", 0.2f, 4.0f, 2.0f },
                                                                      } } },
    // 9: reverse_swell
    EffectKindSpec { 9, "reverse_swell", "Reverse swell", 4, 1, macroSpace, 4, { {
                                                                                   { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                                   { "grain_ms", "Swell length", 100.0f, 6000.0f, 400.0f },
                                                                                   { "mix", "Mix", 0.0f, 1.0f, 0.85f },
                                                                                   { "damping", "Damping", 0.0f, 1.0f, 0.35f },
                                                                               } } },
    // 10: echo_throw
    EffectKindSpec { 10, "echo_throw", "Echo throw", 4, 2, macroThrow, 6, { {
                                                                              { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                              { "time_s", "Time", 0.02f, 2.0f, 0.25f },
                                                                              { "slap_ms", "Slap (fixed ms, 0 = off)", 0.0f, 400.0f, 0.0f },
                                                                              { "feedback", "Feedback", 0.0f, 0.9f, 0.1f },
                                                                              { "tail_s", "Fade-out", 0.1f, 6.0f, 0.6f },
                                                                              { "sync_beats", "Sync (beats, 0 = off)", 0.0f, 2.0f, 0.0f },
                                                                          } } },
    // 11: reverb
    EffectKindSpec { 11, "reverb", "Reverb", 4, 2, macroSpace, 5, { {
                                                                      { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                      { "decay_s", "Decay", 0.1f, 8.0f, 1.5f },
                                                                      { "damping", "Damping", 0.0f, 1.0f, 0.45f },
                                                                      { "predelay_ms", "Pre-delay", 0.0f, 100.0f, 12.0f },
                                                                      { "gate_hold_s", "Gate hold", 0.0f, 1.5f, 0.0f },
                                                                  } } },
    // 12: reverse
    EffectKindSpec { 12, "reverse", "Reverse", 3, 1, macroNone, 1, { {
                                                                       { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                   } } },
    // 13: beef
    EffectKindSpec { 13, "beef", "Beef", 1, 0, macroNone, 4, { {
                                                                 { "amount", "Amount", 0.0f, 1.0f, 1.0f },
                                                                 { "body_db", "Body", 0.0f, 12.0f, 5.0f },
                                                                 { "depth_st", "Depth", -7.0f, 0.0f, -3.0f },
                                                                 { "width", "Width", 0.0f, 1.0f, 0.4f },
                                                             } } },
    // 14: vocoder
    EffectKindSpec { 14, "vocoder", "Vocoder", 2, 0, macroNone, 4, { {
                                                                       { "amount", "Mix", 0.0f, 1.0f, 1.0f },
                                                                       { "carrier_note", "Carrier pitch", 28.0f, 64.0f, 45.0f },
                                                                       { "tone", "Tone", 0.0f, 1.0f, 0.5f },
                                                                       { "clarity", "Clarity", 0.0f, 1.0f, 0.5f },
                                                                   } } },
    // 15: roaring_20s
    EffectKindSpec { 15, "roaring_20s", "Roaring 20's", 2, 0, macroNone, 6, { {
                                                                                { "amount", "Mix", 0.0f, 1.0f, 1.0f },
                                                                                { "crackle", "Crackle", 0.0f, 1.0f, 0.5f },
                                                                                { "pops", "Pops", 0.0f, 1.0f, 0.4f },
                                                                                { "hiss", "Hiss", 0.0f, 1.0f, 0.3f },
                                                                                { "wobble", "Wobble", 0.0f, 1.0f, 0.3f },
                                                                                { "gramophone", "Gramophone", 0.0f, 1.0f, 0.7f },
                                                                            } } },
    // 16: rewind
    EffectKindSpec { 16, "rewind", "Rewind", 3, 1, macroNone, 3, { {
                                                                     { "amount", "Mix", 0.0f, 1.0f, 1.0f },
                                                                     { "speed", "Spin speed", 1.0f, 8.0f, 3.0f },
                                                                     { "slow", "Slow-down", 0.0f, 1.0f, 0.6f },
                                                                 } } },
    // 17: scratch
    EffectKindSpec { 17, "scratch", "Scratch", 3, 1, macroNone, 4, { {
                                                                       { "amount", "Mix", 0.0f, 1.0f, 1.0f },
                                                                       { "per_beat", "Scratches per beat", 0.5f, 4.0f, 2.0f },
                                                                       { "reach_s", "Reach", 0.03f, 0.5f, 0.15f },
                                                                       { "cuts", "Fader cuts", 0.0f, 1.0f, 0.5f },
                                                                   } } },
    // 18: filter_sweep
    EffectKindSpec { 18, "filter_sweep", "Filter sweep", 2, 0, macroNone, 5, { {
                                                                                 { "amount", "Mix", 0.0f, 1.0f, 1.0f },
                                                                                 { "mode", "Mode (0 low-pass, 1 high-pass, 2 band-pass)", 0.0f, 2.0f, 0.0f },
                                                                                 { "from_hz", "From", 40.0f, 18000.0f, 300.0f },
                                                                                 { "to_hz", "To", 40.0f, 18000.0f, 12000.0f },
                                                                                 { "resonance", "Resonance", 0.0f, 1.0f, 0.4f },
                                                                             } } },
    // 19: jet
    EffectKindSpec { 19, "jet", "Jet", 2, 0, macroNone, 4, { {
                                                               { "amount", "Mix", 0.0f, 1.0f, 1.0f },
                                                               { "rate_hz", "Rate", 0.05f, 2.0f, 0.3f },
                                                               { "depth", "Depth", 0.0f, 1.0f, 0.8f },
                                                               { "feedback", "Feedback", 0.0f, 0.9f, 0.6f },
                                                           } } },
    // 20: hard_tune
    EffectKindSpec { 20, "hard_tune", "Hard-tune", 1, 0, macroNone, 4, { {
                                                                           { "amount", "Mix", 0.0f, 1.0f, 1.0f },
                                                                           { "key", "Key (0 C .. 11 B)", 0.0f, 11.0f, 0.0f },
                                                                           { "scale", "Scale (0 chromatic, 1 major, 2 minor)", 0.0f, 2.0f, 0.0f },
                                                                           { "speed", "Speed", 0.0f, 1.0f, 0.9f },
                                                                       } } },
    // 21: megaphone
    EffectKindSpec { 21, "megaphone", "Megaphone", 2, 0, macroNone, 3, { {
                                                                           { "amount", "Mix", 0.0f, 1.0f, 1.0f },
                                                                           { "drive", "Drive", 0.0f, 1.0f, 0.5f },
                                                                           { "size", "Size", 0.0f, 1.0f, 0.0f },
                                                                       } } },
    // 22: spin
    EffectKindSpec { 22, "spin", "Spin", 4, 0, macroNone, 3, { {
                                                                 { "amount", "Mix", 0.0f, 1.0f, 1.0f },
                                                                 { "rate_hz", "Rate", 0.05f, 2.0f, 0.5f },
                                                                 { "width", "Width", 0.0f, 1.0f, 0.9f },
                                                             } } },
    // 23: ghost
    EffectKindSpec { 23, "ghost", "Ghost", 4, 2, macroNone, 4, { {
                                                                   { "amount", "Level", 0.0f, 1.0f, 0.6f },
                                                                   { "pitch_st", "Pitch", 0.0f, 24.0f, 12.0f },
                                                                   { "air", "Air", 0.0f, 1.0f, 0.6f },
                                                                   { "decay_s", "Decay", 0.5f, 8.0f, 4.0f },
                                                               } } },
    // 24: pump
    EffectKindSpec { 24, "pump", "Pump", 4, 0, macroNone, 3, { {
                                                                 { "amount", "Depth", 0.0f, 1.0f, 0.8f },
                                                                 { "beats", "Rate (beats)", 0.25f, 4.0f, 1.0f },
                                                                 { "release", "Release", 0.1f, 1.0f, 0.6f },
                                                             } } },
} };

const EffectKindSpec& catalogueEntry (int kind) noexcept
{
    const int row = kind < 0 ? 0 : (kind > numZorpKinds - 1 ? numZorpKinds - 1 : kind);
    return EffectCatalogue[(std::size_t) row];
}

const EffectKindSpec& catalogueEntry (ZorpKind kind) noexcept
{
    return catalogueEntry ((int) static_cast<std::uint8_t> (kind));
}

std::optional<ZorpKind> findEffectKind (std::string_view id) noexcept
{
    for (const auto& row : EffectCatalogue)
        if (id == std::string_view (row.id))
            return static_cast<ZorpKind> (row.kind);

    return std::nullopt;
}

const char* zorpKindId (ZorpKind kind) noexcept
{
    return catalogueEntry (kind).id;
}

} // namespace pk::drop
