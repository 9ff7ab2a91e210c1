#pragma once

#include "document/DropRecords.h"

#include <array>

namespace pk::drop
{

inline constexpr int numPresets = 10;

/** One preset: the texts of its card, its own macro values and the 32 settings
    of the live preset voice, in the order the voice reads them. */
struct PresetRow
{
    const char* name = "";
    const char* shortName = "";
    const char* description = "";

    /** The preset's own values of the macros riser, laser, crush, space and throw (0..1). */
    std::array<float, numMacros> macros {};

    // Live preset voice settings. The first nine are the EqChain settings, in EqChain order.
    float lowCutHz = 0.0f;
    float highCutHz = 0.0f;
    float lowShelfHz = 0.0f;
    float lowShelfDb = 0.0f;
    float midHz = 0.0f;
    float midDb = 0.0f;
    float presenceHz = 0.0f;
    float presenceDb = 0.0f;
    float airDb = 0.0f;
    float compThresholdDb = 0.0f;
    float compRatio = 0.0f;
    float compAttackMs = 0.0f;
    float compReleaseMs = 0.0f;
    float compMakeupDb = 0.0f;
    float deEss = 0.0f;
    float microDelayWidth = 0.0f;
    float slapEchoMs = 0.0f;
    float slapLevel = 0.0f;
    float reverbAmount = 0.0f;
    float reverbDamping = 0.0f;
    float preDelayMs = 0.0f;
    bool gatedReverb = false;
    float tapeStopEndSpeed = 0.0f;
    float tapeStopBrakeSeconds = 0.0f;
    float stutterAmount = 0.0f;
    float stutterSliceBeats = 0.0f;
    float boomLevel = 0.0f;
    float clickLevel = 0.0f;
    float reverseGrainMix = 0.0f;
    float riserNoise = 0.0f;
    float stereoWidth = 0.0f;
    float outputDb = 0.0f;
};

/** The ten presets, indexed 0..9. */
extern const std::array<PresetRow, numPresets> PresetTable;

/** The accessor of the table. */
const std::array<PresetRow, numPresets>& presetTable() noexcept;

/** A preset index clamped to 0..9. */
int clampPresetIndex (int index) noexcept;

/** Row clamp(index, 0, 9) of the table. */
const PresetRow& presetRow (int index) noexcept;

/** Appends preset `index`'s recipe blocks to `effects` and `sounds` in recipe order; touches
    nothing else and removes nothing. An index outside 0..8 (negative too) gives recipe 9. */
void buildRecipe (int index, Treatment& treatment);

/** A new Treatment of preset clamp(index, 0, 9): that recipe index, the row's macros, automatic
    length, 4.0 s, and the recipe's blocks. */
Treatment treatmentFromRecipe (int index);

} // namespace pk::drop
