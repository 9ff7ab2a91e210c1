/*
 * Holds ten presets and turns a preset number into a complete treatment: the number is clamped,
 * the row's macros are copied, and a switch appends the preset's effect and sound blocks. The
 * blocks are written out as finished numbers, not computed from the row, so the table and the
 * switch are two separate sources that have to be edited together. A treatment can later be
 * compared with a freshly built one to tell whether its blocks and length still match the preset.
 * The table is const, and building a treatment changes no shared state.
 */
#include "document/PresetTable.h"

#include <algorithm>

namespace pk::drop
{

// The ten presets. Preset 3's description keeps its two inner quotation marks.
const std::array<PresetRow, numPresets> PresetTable { {
    // 0
    PresetRow {
        .name = "Name Drop Classic",
        .shortName = "CLASSIC",
        .description = "Light compression, plate reverb, tight EQ",
        .macros = { 0.0f, 0.0f, 0.0f, 0.3f, 0.08f },
        .lowCutHz = 100.0f,
        .highCutHz = 14000.0f,
        .lowShelfHz = 150.0f,
        .lowShelfDb = 0.0f,
        .midHz = 400.0f,
        .midDb = -1.5f,
        .presenceHz = 3000.0f,
        .presenceDb = 2.5f,
        .airDb = 0.0f,
        .compThresholdDb = -20.0f,
        .compRatio = 3.0f,
        .compAttackMs = 10.0f,
        .compReleaseMs = 120.0f,
        .compMakeupDb = 4.0f,
        .deEss = 0.0f,
        .microDelayWidth = 0.0f,
        .slapEchoMs = 0.0f,
        .slapLevel = 0.0f,
        .reverbAmount = 0.55f,
        .reverbDamping = 0.3f,
        .preDelayMs = 18.0f,
        .gatedReverb = false,
        .tapeStopEndSpeed = 1.0f,
        .tapeStopBrakeSeconds = 2.0f,
        .stutterAmount = 0.0f,
        .stutterSliceBeats = 0.5f,
        .boomLevel = 0.0f,
        .clickLevel = 0.0f,
        .reverseGrainMix = 0.0f,
        .riserNoise = 0.7f,
        .stereoWidth = 0.0f,
        .outputDb = -0.5f,
    },
    // 1
    PresetRow {
        .name = "Hype Booster",
        .shortName = "HYPE",
        .description = "Doubling, slapback delay, bright EQ boost",
        .macros = { 0.0f, 0.0f, 0.08f, 0.14f, 0.3f },
        .lowCutHz = 120.0f,
        .highCutHz = 20000.0f,
        .lowShelfHz = 150.0f,
        .lowShelfDb = 0.0f,
        .midHz = 400.0f,
        .midDb = 0.0f,
        .presenceHz = 3000.0f,
        .presenceDb = 3.5f,
        .airDb = 5.0f,
        .compThresholdDb = -22.0f,
        .compRatio = 4.0f,
        .compAttackMs = 6.0f,
        .compReleaseMs = 120.0f,
        .compMakeupDb = 5.0f,
        .deEss = 0.0f,
        .microDelayWidth = 0.6f,
        .slapEchoMs = 120.0f,
        .slapLevel = 0.28f,
        .reverbAmount = 0.5f,
        .reverbDamping = 0.45f,
        .preDelayMs = 12.0f,
        .gatedReverb = false,
        .tapeStopEndSpeed = 1.0f,
        .tapeStopBrakeSeconds = 2.0f,
        .stutterAmount = 0.0f,
        .stutterSliceBeats = 0.5f,
        .boomLevel = 0.0f,
        .clickLevel = 0.0f,
        .reverseGrainMix = 0.0f,
        .riserNoise = 0.7f,
        .stereoWidth = 0.0f,
        .outputDb = -1.2f,
    },
    // 2
    PresetRow {
        .name = "Riser Drop",
        .shortName = "RISER",
        .description = "Exponential pitch ramp to +7 semitones, noise sweep, filter climb",
        .macros = { 0.7f, 0.0f, 0.0f, 0.25f, 0.0f },
        .lowCutHz = 60.0f,
        .highCutHz = 20000.0f,
        .lowShelfHz = 150.0f,
        .lowShelfDb = 0.0f,
        .midHz = 400.0f,
        .midDb = 0.0f,
        .presenceHz = 3000.0f,
        .presenceDb = 0.0f,
        .airDb = 0.0f,
        .compThresholdDb = -18.0f,
        .compRatio = 2.5f,
        .compAttackMs = 8.0f,
        .compReleaseMs = 120.0f,
        .compMakeupDb = 3.0f,
        .deEss = 0.0f,
        .microDelayWidth = 0.0f,
        .slapEchoMs = 0.0f,
        .slapLevel = 0.0f,
        .reverbAmount = 0.55f,
        .reverbDamping = 0.45f,
        .preDelayMs = 12.0f,
        .gatedReverb = false,
        .tapeStopEndSpeed = 1.0f,
        .tapeStopBrakeSeconds = 2.0f,
        .stutterAmount = 0.0f,
        .stutterSliceBeats = 0.5f,
        .boomLevel = 0.0f,
        .clickLevel = 0.0f,
        .reverseGrainMix = 0.0f,
        .riserNoise = 1.8f,
        .stereoWidth = 0.0f,
        .outputDb = 0.3f,
    },
    // 3
    PresetRow {
        .name = "Laser Alien",
        .shortName = "LASER",
        .description = "Ring modulation at 800 Hz and +220 Hz frequency shift (PRD: \"+1200 cents\")",
        .macros = { 0.0f, 0.5f, 0.0f, 0.18f, 0.15f },
        .lowCutHz = 90.0f,
        .highCutHz = 20000.0f,
        .lowShelfHz = 150.0f,
        .lowShelfDb = 0.0f,
        .midHz = 400.0f,
        .midDb = 0.0f,
        .presenceHz = 3000.0f,
        .presenceDb = 0.0f,
        .airDb = 0.0f,
        .compThresholdDb = -18.0f,
        .compRatio = 3.0f,
        .compAttackMs = 8.0f,
        .compReleaseMs = 120.0f,
        .compMakeupDb = 3.0f,
        .deEss = 0.0f,
        .microDelayWidth = 0.0f,
        .slapEchoMs = 0.0f,
        .slapLevel = 0.0f,
        .reverbAmount = 0.5f,
        .reverbDamping = 0.45f,
        .preDelayMs = 12.0f,
        .gatedReverb = false,
        .tapeStopEndSpeed = 1.0f,
        .tapeStopBrakeSeconds = 2.0f,
        .stutterAmount = 0.0f,
        .stutterSliceBeats = 0.5f,
        .boomLevel = 0.0f,
        .clickLevel = 0.0f,
        .reverseGrainMix = 0.0f,
        .riserNoise = 0.7f,
        .stereoWidth = 0.0f,
        .outputDb = 3.2f,
    },
    // 4
    PresetRow {
        .name = "Tape Stop Brake",
        .shortName = "TAPE STOP",
        .description = "Playback rate decays to 60% over 2 seconds",
        .macros = { 0.0f, 0.0f, 0.0f, 0.1f, 0.0f },
        .lowCutHz = 70.0f,
        .highCutHz = 20000.0f,
        .lowShelfHz = 150.0f,
        .lowShelfDb = 0.0f,
        .midHz = 400.0f,
        .midDb = 0.0f,
        .presenceHz = 3000.0f,
        .presenceDb = 0.0f,
        .airDb = 0.0f,
        .compThresholdDb = -18.0f,
        .compRatio = 2.5f,
        .compAttackMs = 8.0f,
        .compReleaseMs = 120.0f,
        .compMakeupDb = 3.0f,
        .deEss = 0.0f,
        .microDelayWidth = 0.0f,
        .slapEchoMs = 0.0f,
        .slapLevel = 0.0f,
        .reverbAmount = 0.5f,
        .reverbDamping = 0.45f,
        .preDelayMs = 12.0f,
        .gatedReverb = false,
        .tapeStopEndSpeed = 0.6f,
        .tapeStopBrakeSeconds = 2.0f,
        .stutterAmount = 0.0f,
        .stutterSliceBeats = 0.5f,
        .boomLevel = 0.0f,
        .clickLevel = 0.0f,
        .reverseGrainMix = 0.0f,
        .riserNoise = 0.7f,
        .stereoWidth = 0.0f,
        .outputDb = 0.4f,
    },
    // 5
    PresetRow {
        .name = "Reverse Swell",
        .shortName = "REVERSE",
        .description = "Reverse, FDN reverb, reverse again: a swell into the word (reversed echoes on live audio)",
        .macros = { 0.0f, 0.0f, 0.0f, 0.6f, 0.0f },
        .lowCutHz = 80.0f,
        .highCutHz = 20000.0f,
        .lowShelfHz = 150.0f,
        .lowShelfDb = 0.0f,
        .midHz = 400.0f,
        .midDb = 0.0f,
        .presenceHz = 3000.0f,
        .presenceDb = 0.0f,
        .airDb = 0.0f,
        .compThresholdDb = -18.0f,
        .compRatio = 2.5f,
        .compAttackMs = 8.0f,
        .compReleaseMs = 120.0f,
        .compMakeupDb = 3.0f,
        .deEss = 0.0f,
        .microDelayWidth = 0.0f,
        .slapEchoMs = 0.0f,
        .slapLevel = 0.0f,
        .reverbAmount = 0.75f,
        .reverbDamping = 0.35f,
        .preDelayMs = 5.0f,
        .gatedReverb = false,
        .tapeStopEndSpeed = 1.0f,
        .tapeStopBrakeSeconds = 2.0f,
        .stutterAmount = 0.0f,
        .stutterSliceBeats = 0.5f,
        .boomLevel = 0.0f,
        .clickLevel = 0.0f,
        .reverseGrainMix = 0.85f,
        .riserNoise = 0.7f,
        .stereoWidth = 0.0f,
        .outputDb = 0.5f,
    },
    // 6
    PresetRow {
        .name = "Stutter Chopper",
        .shortName = "STUTTER",
        .description = "Beat repeat at 1/8 notes with a randomised gate",
        .macros = { 0.0f, 0.0f, 0.0f, 0.05f, 0.12f },
        .lowCutHz = 90.0f,
        .highCutHz = 20000.0f,
        .lowShelfHz = 150.0f,
        .lowShelfDb = 0.0f,
        .midHz = 400.0f,
        .midDb = 0.0f,
        .presenceHz = 3000.0f,
        .presenceDb = 0.0f,
        .airDb = 0.0f,
        .compThresholdDb = -18.0f,
        .compRatio = 3.0f,
        .compAttackMs = 3.0f,
        .compReleaseMs = 120.0f,
        .compMakeupDb = 4.0f,
        .deEss = 0.0f,
        .microDelayWidth = 0.0f,
        .slapEchoMs = 0.0f,
        .slapLevel = 0.0f,
        .reverbAmount = 0.5f,
        .reverbDamping = 0.45f,
        .preDelayMs = 12.0f,
        .gatedReverb = true,
        .tapeStopEndSpeed = 1.0f,
        .tapeStopBrakeSeconds = 2.0f,
        .stutterAmount = 1.0f,
        .stutterSliceBeats = 0.5f,
        .boomLevel = 0.0f,
        .clickLevel = 0.0f,
        .reverseGrainMix = 0.0f,
        .riserNoise = 0.7f,
        .stereoWidth = 0.0f,
        .outputDb = 0.7f,
    },
    // 7
    PresetRow {
        .name = "Impact Boom",
        .shortName = "IMPACT",
        .description = "Sub sine thump, transient click, long tail",
        .macros = { 0.0f, 0.0f, 0.05f, 0.7f, 0.0f },
        .lowCutHz = 70.0f,
        .highCutHz = 20000.0f,
        .lowShelfHz = 150.0f,
        .lowShelfDb = 0.0f,
        .midHz = 400.0f,
        .midDb = 0.0f,
        .presenceHz = 3000.0f,
        .presenceDb = 2.0f,
        .airDb = 0.0f,
        .compThresholdDb = -20.0f,
        .compRatio = 4.0f,
        .compAttackMs = 12.0f,
        .compReleaseMs = 120.0f,
        .compMakeupDb = 5.0f,
        .deEss = 0.0f,
        .microDelayWidth = 0.0f,
        .slapEchoMs = 0.0f,
        .slapLevel = 0.0f,
        .reverbAmount = 0.55f,
        .reverbDamping = 0.55f,
        .preDelayMs = 12.0f,
        .gatedReverb = false,
        .tapeStopEndSpeed = 1.0f,
        .tapeStopBrakeSeconds = 2.0f,
        .stutterAmount = 0.0f,
        .stutterSliceBeats = 0.5f,
        .boomLevel = 0.85f,
        .clickLevel = 0.45f,
        .reverseGrainMix = 0.0f,
        .riserNoise = 0.7f,
        .stereoWidth = 0.0f,
        .outputDb = -2.1f,
    },
    // 8
    PresetRow {
        .name = "Telephone Lo-Fi",
        .shortName = "LO-FI",
        .description = "Band-pass 300-3400 Hz, 8-bit crush, heavy compression",
        .macros = { 0.0f, 0.0f, 0.6666667f, 0.05f, 0.0f },
        .lowCutHz = 300.0f,
        .highCutHz = 3400.0f,
        .lowShelfHz = 150.0f,
        .lowShelfDb = 0.0f,
        .midHz = 400.0f,
        .midDb = 0.0f,
        .presenceHz = 3000.0f,
        .presenceDb = 3.0f,
        .airDb = 0.0f,
        .compThresholdDb = -30.0f,
        .compRatio = 8.0f,
        .compAttackMs = 3.0f,
        .compReleaseMs = 80.0f,
        .compMakeupDb = 12.0f,
        .deEss = 0.0f,
        .microDelayWidth = 0.0f,
        .slapEchoMs = 0.0f,
        .slapLevel = 0.0f,
        .reverbAmount = 0.5f,
        .reverbDamping = 0.45f,
        .preDelayMs = 12.0f,
        .gatedReverb = false,
        .tapeStopEndSpeed = 1.0f,
        .tapeStopBrakeSeconds = 2.0f,
        .stutterAmount = 0.0f,
        .stutterSliceBeats = 0.5f,
        .boomLevel = 0.0f,
        .clickLevel = 0.0f,
        .reverseGrainMix = 0.0f,
        .riserNoise = 0.7f,
        .stereoWidth = 0.0f,
        .outputDb = 0.8f,
    },
    // 9
    PresetRow {
        .name = "Radio Announcer",
        .shortName = "RADIO",
        .description = "Wide stereo, de-essing, compression, tone that sits over a music bed",
        .macros = { 0.0f, 0.0f, 0.0f, 0.05f, 0.0f },
        .lowCutHz = 70.0f,
        .highCutHz = 20000.0f,
        .lowShelfHz = 160.0f,
        .lowShelfDb = 3.0f,
        .midHz = 420.0f,
        .midDb = -2.5f,
        .presenceHz = 4500.0f,
        .presenceDb = 2.5f,
        .airDb = 2.0f,
        .compThresholdDb = -24.0f,
        .compRatio = 4.0f,
        .compAttackMs = 8.0f,
        .compReleaseMs = 120.0f,
        .compMakeupDb = 7.0f,
        .deEss = 1.0f,
        .microDelayWidth = 0.0f,
        .slapEchoMs = 0.0f,
        .slapLevel = 0.0f,
        .reverbAmount = 0.5f,
        .reverbDamping = 0.45f,
        .preDelayMs = 12.0f,
        .gatedReverb = false,
        .tapeStopEndSpeed = 1.0f,
        .tapeStopBrakeSeconds = 2.0f,
        .stutterAmount = 0.0f,
        .stutterSliceBeats = 0.5f,
        .boomLevel = 0.0f,
        .clickLevel = 0.0f,
        .reverseGrainMix = 0.0f,
        .riserNoise = 0.7f,
        .stereoWidth = 0.8f,
        .outputDb = -1.6f,
    },
} };

// Hands out the whole table for callers that walk over all presets; the position of a row is the
// preset number used everywhere else here.
const std::array<PresetRow, numPresets>& presetTable() noexcept
{
    // A reference and not a copy, valid until the program ends. Indexing it directly bypasses the
    // clamp that presetRow applies, so the caller has to keep its index in 0..9.
    return PresetTable;
}

// The one rule for turning any int into a preset number, shared by presetRow and
// treatmentFromRecipe, so that both settle on the same preset for the same wrong input.
int clampPresetIndex (int index) noexcept
{
    // Both ends are inclusive: -5 gives 0, 9 stays 9 and 12 gives 9. std::clamp returns a
    // reference, possibly to the temporary that holds the upper limit, so the result has to be
    // returned by value as it is here; a reference return type would dangle.
    return std::clamp (index, 0, numPresets - 1);
}

// Looks up one row and never fails. A wrong number silently gives the first or the last preset, so
// a caller that needs to notice it has to check the range itself.
const PresetRow& presetRow (int index) noexcept
{
    // The clamp comes before the cast, so a negative index becomes row 0 and not a huge unsigned
    // number that the unchecked operator[] would use as it is.
    return PresetTable[(std::size_t) clampPresetIndex (index)];
}

//==============================================================================
void buildRecipe (int index, Treatment& treatment)
{
    // The blocks are appended and nothing is cleared, so the treatment has to arrive with both
    // lists empty; a second call on the same treatment would add the blocks again. Only the two
    // lists are touched here; the recipe number, macros and length are set by treatmentFromRecipe.
    // Each recipe starts with polish, and its Zorps follow one another in non-decreasing catalogue
    // stage.
    auto& effects = treatment.effects;
    // Stays empty for most presets: only 2 and 7 add Blorts. The largest recipe has 5 Zorps
    // (preset 1) and the largest number of Blorts is 2 (preset 7), well within the 8 of each that
    // the tree reader takes.
    auto& sounds = treatment.sounds;

    // Every Zorp is made by makeEffectBlock (spanning the vocal); the comments name the
    // catalogue ids of the values, in slot order. Every Blort is made by makeSoundBlock.
    switch (index)
    {
        // The numbers can be checked against the row. With the space macro at 0.3, the reverb
        // amount is 0.55 * 0.3 = 0.165, the decay is 0.25 + 7.5 * 0.3 * 0.3 = 0.925 and the
        // damping is 0.3 * (1 - 0.3 * 0.3) = 0.273. Decay and damping fit the same sums, to
        // rounding, in the other presets as well. Nothing computes this at run time, so a changed
        // macro or reverb value in the table needs new numbers here.
        case 0: // "Name Drop Classic"
            // amount, hp_hz, presence_db, comp, deess, width, lp_hz, low_db, mid_db, air_db, gain_db
            effects.push_back (makeEffectBlock (ZorpKind::polish, { 1.0f, 100.0f, 2.5f, 0.6666667f, 0.0f, 0.0f, 14000.0f, 0.0f, -1.5f, 0.0f, -0.5f }));
            // amount, time_s, slap_ms, feedback, tail_s, sync_beats
            effects.push_back (makeEffectBlock (ZorpKind::echo_throw, { 0.044f, 0.25f, 0.0f, 0.2246f, 1.032f, 0.5f }));
            // amount, decay_s, damping, predelay_ms, gate_hold_s
            effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.165f, 0.925f, 0.273f, 18.0f, 0.0f }));
            // The return is what ends the case. Without it, control would fall into the next case
            // and append that preset's blocks too.
            return;
        // The only recipe with a fixed slap: slap_ms is 120.12 and sync_beats is 0, which its
        // label gives as off. The crush values go with the macro 0.08: 16 - 12 * 0.08 = 15.04 bits
        // and 18 * 0.08 = 1.44 dB of drive. The output gain is -2.3 although the row's outputDb is
        // -1.2, so the row can't be used to predict it.
        case 1: // "Hype Booster"
            // amount, hp_hz, presence_db, comp, deess, width, lp_hz, low_db, mid_db, air_db, gain_db
            effects.push_back (makeEffectBlock (ZorpKind::polish, { 1.0f, 120.0f, 3.5f, 0.8333333f, 0.0f, 0.0f, 20000.0f, 0.0f, 0.0f, 5.0f, -2.3f }));
            // amount, detune_cents, delay_ms, spread
            effects.push_back (makeEffectBlock (ZorpKind::doubler, { 0.6f, 5.4f, 19.0f, 1.0f }));
            // amount, bits, rate_hz, drive_db
            effects.push_back (makeEffectBlock (ZorpKind::crush, { 0.28f, 15.04f, 35830.0f, 1.44f }));
            // amount, time_s, slap_ms, feedback, tail_s, sync_beats
            effects.push_back (makeEffectBlock (ZorpKind::echo_throw, { 0.37f, 0.25f, 120.12f, 0.321f, 2.22f, 0.0f }));
            // amount, decay_s, damping, predelay_ms, gate_hold_s
            effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.07f, 0.397f, 0.431f, 12.0f, 0.0f }));
            return;
        // The riser's 10 semitones times its amount 0.7 give the 7 semitones named in the row's
        // description. A sweep_s of 0 means that the climb fits the block, as the catalogue label
        // says, so it follows the block's length instead of a fixed time.
        case 2: // "Riser Drop"
            // amount, hp_hz, presence_db, comp, deess, width, lp_hz, low_db, mid_db, air_db, gain_db
            effects.push_back (makeEffectBlock (ZorpKind::polish, { 1.0f, 60.0f, 0.0f, 0.5f, 0.0f, 0.0f, 20000.0f, 0.0f, 0.0f, 0.0f, 0.3f }));
            // amount, semitones, sweep_s, noise, filter_hz
            effects.push_back (makeEffectBlock (ZorpKind::riser, { 0.7f, 10.0f, 0.0f, 0.0f, 2170.0f }));
            // amount, decay_s, damping, predelay_ms, gate_hold_s
            effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.1375f, 0.719f, 0.416f, 12.0f, 0.0f }));
            // The riser Zorp above has its noise parameter at 0, and this recipe adds a separate
            // riser_sweep Blort. Raising that parameter would therefore add noise on top of this
            // sound, not in place of it.
            sounds.push_back (makeSoundBlock (BlortKind::riser_sweep, 0.0, 1.89, -13.0f));
            return;
        // The ring and shift frequencies are the 800 Hz and 220 Hz of the row's description. The
        // echo amount is 0.55 times the throw macro 0.15, which is 0.0825, and its fade-out is 0.6
        // + 5.4 * 0.15 = 1.41 seconds. The gain of 4.5 differs from the row's outputDb of 3.2.
        case 3: // "Laser Alien"
            // amount, hp_hz, presence_db, comp, deess, width, lp_hz, low_db, mid_db, air_db, gain_db
            effects.push_back (makeEffectBlock (ZorpKind::polish, { 1.0f, 90.0f, 0.0f, 0.5f, 0.0f, 0.0f, 20000.0f, 0.0f, 0.0f, 0.0f, 4.5f }));
            // amount, ring_hz, shift_hz, comb, ring_mix, shift_mix
            effects.push_back (makeEffectBlock (ZorpKind::laser, { 1.0f, 800.0f, 220.0f, 0.5f, 0.7f, 0.8f }));
            // amount, time_s, slap_ms, feedback, tail_s, sync_beats
            effects.push_back (makeEffectBlock (ZorpKind::echo_throw, { 0.0825f, 0.25f, 0.0f, 0.238f, 1.41f, 0.5f }));
            // amount, decay_s, damping, predelay_ms, gate_hold_s
            effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.09f, 0.493f, 0.426f, 12.0f, 0.0f }));
            return;
        // The end rate 0.6 and the 2 seconds repeat tapeStopEndSpeed and tapeStopBrakeSeconds of
        // the row, so the two places have to change together. The tape stop is a time edit in
        // stage 3, and the reverb after it is in stage 4.
        case 4: // "Tape Stop Brake"
            // amount, hp_hz, presence_db, comp, deess, width, lp_hz, low_db, mid_db, air_db, gain_db
            effects.push_back (makeEffectBlock (ZorpKind::polish, { 1.0f, 70.0f, 0.0f, 0.5f, 0.0f, 0.0f, 20000.0f, 0.0f, 0.0f, 0.0f, 0.4f }));
            // amount, end_rate, seconds
            effects.push_back (makeEffectBlock (ZorpKind::tape_stop, { 1.0f, 0.6f, 2.0f }));
            // amount, decay_s, damping, predelay_ms, gate_hold_s
            effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.05f, 0.325f, 0.4365f, 12.0f, 0.0f }));
            return;
        // The one recipe in which the reverb is not the last Zorp. Both it and reverse_swell are
        // in stage 4, so the stage does not order them and the order of these lines is the only
        // order given. The reverb amount 0.09 also departs from the usual product, as 0.75 * 0.6
        // would be 0.45.
        case 5: // "Reverse Swell"
            // amount, hp_hz, presence_db, comp, deess, width, lp_hz, low_db, mid_db, air_db, gain_db
            effects.push_back (makeEffectBlock (ZorpKind::polish, { 1.0f, 80.0f, 0.0f, 0.5f, 0.0f, 0.0f, 20000.0f, 0.0f, 0.0f, 0.0f, 0.0f }));
            // amount, decay_s, damping, predelay_ms, gate_hold_s
            effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.09f, 2.95f, 0.287f, 5.0f, 0.0f }));
            // amount, grain_ms, mix, damping
            effects.push_back (makeEffectBlock (ZorpKind::reverse_swell, { 0.6f, 2520.0f, 0.7f, 0.35f }));
            return;
        // Half a beat per repeat is the 1/8 note of the description, and pattern 0 is the random
        // one according to the catalogue label. This is the only row with gatedReverb set and also
        // the only recipe with a gate hold above 0, here 0.51 seconds; a change to the flag alone
        // would not reach the block.
        case 6: // "Stutter Chopper"
            // amount, hp_hz, presence_db, comp, deess, width, lp_hz, low_db, mid_db, air_db, gain_db
            effects.push_back (makeEffectBlock (ZorpKind::polish, { 1.0f, 90.0f, 0.0f, 0.5f, 0.0f, 0.0f, 20000.0f, 0.0f, 0.0f, 0.0f, 0.7f }));
            // amount, beats, gate, pattern, seed
            effects.push_back (makeEffectBlock (ZorpKind::stutter, { 1.0f, 0.5f, 0.75f, 0.0f, 0.0f }));
            // amount, time_s, slap_ms, feedback, tail_s, sync_beats
            effects.push_back (makeEffectBlock (ZorpKind::echo_throw, { 0.066f, 0.25f, 0.0f, 0.187f, 1.248f, 0.5f }));
            // amount, decay_s, damping, predelay_ms, gate_hold_s
            effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.025f, 0.269f, 0.443f, 12.0f, 0.51f }));
            return;
        // With the space macro at 0.7 the reverb gets the longest decay of all presets: 0.25 + 7.5
        // * 0.7 * 0.7 = 3.925 seconds, with an amount of 0.55 * 0.7 = 0.385. The light crush
        // belongs to the macro 0.05: 16 - 12 * 0.05 = 15.4 bits.
        case 7: // "Impact Boom"
            // amount, hp_hz, presence_db, comp, deess, width, lp_hz, low_db, mid_db, air_db, gain_db
            effects.push_back (makeEffectBlock (ZorpKind::polish, { 1.0f, 70.0f, 2.0f, 0.6666667f, 0.0f, 0.0f, 20000.0f, 0.0f, 0.0f, 0.0f, -0.7f }));
            // amount, bits, rate_hz, drive_db
            effects.push_back (makeEffectBlock (ZorpKind::crush, { 0.175f, 15.4f, 38860.0f, 0.9f }));
            // amount, decay_s, damping, predelay_ms, gate_hold_s
            effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.385f, 3.925f, 0.4345f, 12.0f, 0.0f }));
            // The low thump of this preset comes from Blorts and not from a Zorp, so someone who
            // removes them is left with just the polished, lightly crushed and reverberated voice.
            sounds.push_back (makeSoundBlock (BlortKind::impact, 0.0, 2.0, -1.5f));
            sounds.push_back (makeSoundBlock (BlortKind::explosion, 0.0, 0.01, -6.0f));
            return;
        // The polish does the 300 to 3400 Hz band-pass, so the radio Zorp has its two cuts at the
        // catalogue limits, 60 and 16000, to avoid narrowing the band again. Compression is split
        // the other way round: 0 in the polish and 1 in the radio. Crush and radio share stage 2,
        // so their order is given only by the order of these lines. The crush has 16 - 12 *
        // 0.6666667 = 8 bits.
        case 8: // "Telephone Lo-Fi"
            // amount, hp_hz, presence_db, comp, deess, width, lp_hz, low_db, mid_db, air_db, gain_db
            effects.push_back (makeEffectBlock (ZorpKind::polish, { 1.0f, 300.0f, 3.0f, 0.0f, 0.0f, 0.0f, 3400.0f, 0.0f, 0.0f, 0.0f, 0.8f }));
            // amount, bits, rate_hz, drive_db
            effects.push_back (makeEffectBlock (ZorpKind::crush, { 1.0f, 8.0f, 7973.0f, 12.0f }));
            // amount, low_hz, high_hz, presence_db, comp
            effects.push_back (makeEffectBlock (ZorpKind::radio, { 1.0f, 60.0f, 16000.0f, 0.0f, 1.0f }));
            // amount, decay_s, damping, predelay_ms, gate_hold_s
            effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.025f, 0.269f, 0.443f, 12.0f, 0.0f }));
            return;
        // Sharing the default means that buildRecipe (-1, ...) gives this preset, whereas
        // clampPresetIndex (-1) gives preset 0. The two agree only because treatmentFromRecipe
        // clamps first. A tenth index added to the table needs its own case, or it would get these
        // blocks under another name.
        default: // 9 "Radio Announcer", and any index outside 0..8
            // amount, hp_hz, presence_db, comp, deess, width, lp_hz, low_db, mid_db, air_db, gain_db
            effects.push_back (makeEffectBlock (ZorpKind::polish, { 1.0f, 70.0f, 2.5f, 1.0f, 1.0f, 0.8f, 20000.0f, 3.0f, -2.5f, 2.0f, -1.0f }));
            // amount, decay_s, damping, predelay_ms, gate_hold_s
            effects.push_back (makeEffectBlock (ZorpKind::reverb, { 0.025f, 0.269f, 0.443f, 12.0f, 0.0f }));
            return;
    }
}

// Builds a new treatment in full on each call, so the caller owns the result and can edit it
// without affecting the table. It is also the yardstick for isUnchangedRecipe, so a change to what
// is set here changes which existing treatments count as unchanged.
Treatment treatmentFromRecipe (int index)
{
    // One clamped number is used for the stored recipe, the macros and the blocks. With the raw
    // index, -1 would pair the macros of preset 0 with the blocks of preset 9.
    const int preset = clampPresetIndex (index);

    // Starts from a default treatment, since buildRecipe only appends to its lists.
    Treatment treatment;
    // Stores the clamped number, so an index of 12 is remembered as 9 and passes the range check
    // in isUnchangedRecipe.
    treatment.recipe = preset;
    // The macros are the only part of the row that goes into the treatment; the row's other sound
    // settings have no effect on it.
    treatment.macros = presetRow (preset).macros;
    // Part of what counts as unchanged: switching this off makes isUnchangedRecipe false, even if
    // all blocks stay as they are.
    treatment.autoLength = true;
    // The same starting length for every preset. It is set even though the automatic length is on,
    // because isUnchangedRecipe compares it exactly.
    treatment.lengthSeconds = defaultLengthSeconds;
    buildRecipe (preset, treatment);
    return treatment;
}

// Answers by building the preset again and comparing, so there is no "edited" flag to keep up to
// date, and an edit that is undone exactly counts as unchanged again. The comparison is with the
// recipe as it is in this build: after a number in buildRecipe is changed, a treatment saved with
// the old number reports false.
bool Treatment::isUnchangedRecipe() const
{
    // Has to come before the rebuild, because treatmentFromRecipe clamps: a recipe of 12 would
    // otherwise be compared with preset 9 and could come out as unchanged. A number outside 0..9
    // belongs to no preset, so the answer is false.
    if (recipe < 0 || recipe >= numPresets)
        return false;

    // Allocates new block lists on each call, which matters if this is asked often, such as on
    // every repaint.
    const auto fresh = treatmentFromRecipe (recipe);

    // An exact comparison without tolerance, so the smallest change of length counts as an edit. A
    // length that is not a number is unequal to everything and also gives false.
    if (autoLength != fresh.autoLength || lengthSeconds != fresh.lengthSeconds)
        return false;

    // The macros are not compared: turning the knobs leaves the drop its preset's recipe.
    return effects == fresh.effects && sounds == fresh.sounds;
}

} // namespace pk::drop
